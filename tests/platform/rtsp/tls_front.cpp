#include "tests/platform/rtsp/tls_front.h"

#include "platform/base/glib_ptr.h"

#include <stdexcept>
#include <thread>

namespace {

// Made for this test; they guard nothing.
constexpr const char *firstCertificate =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgvhQEG7hcDIJQsh/9\n"
    "j/qpzC/aVBWjhUJ5iol8sqdOKaqhRANCAASIBp7himGp6QEBFPE8B7IDLUXUx3pv\n"
    "oeyZLiW+CPWoPDKUOif1MU9FhYUZdXzrUCeeLBq3wEpV8UnUaXYyBtFf\n"
    "-----END PRIVATE KEY-----\n"
    "-----BEGIN CERTIFICATE-----\n"
    "MIIBejCCAR+gAwIBAgIUBgBY5XJ4Dg+FkIuCUsJCuJCDW9IwCgYIKoZIzj0EAwIw\n"
    "ETEPMA0GA1UEAwwGY2FtZXJhMCAXDTI2MTEyMjAzMTY0N1oYDzIxMjYxMDI5MDMx\n"
    "NjQ3WjARMQ8wDQYDVQQDDAZjYW1lcmEwWTATBgcqhkjOPQIBBggqhkjOPQMBBwNC\n"
    "AASIBp7himGp6QEBFPE8B7IDLUXUx3pvoeyZLiW+CPWoPDKUOif1MU9FhYUZdXzr\n"
    "UCeeLBq3wEpV8UnUaXYyBtFfo1MwUTAdBgNVHQ4EFgQUi4fbC0ucx4ZMBvK3gFr+\n"
    "WXBGCz0wHwYDVR0jBBgwFoAUi4fbC0ucx4ZMBvK3gFr+WXBGCz0wDwYDVR0TAQH/\n"
    "BAUwAwEB/zAKBggqhkjOPQQDAgNJADBGAiEA5PFb+StJvQV8Lk/BRKNHGS9Q0UmS\n"
    "KO3tVVWaewtW6MICIQD4PJhgtSyJF4JT8UUdM0fUbEOYAPNcx4z92mb+4hTP6A==\n"
    "-----END CERTIFICATE-----\n";

constexpr const char *secondCertificate =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgM5dR3UuXwEnLtaIT\n"
    "C/2GMDbATXDRhZhC6bMsN9sp+tmhRANCAARLAmWNG9mjX3711zYOUCS/ddzebjl1\n"
    "/DOcCN/HYg3TYneyf0KJNAMeZEhIFpaBD0zmMJCy7AS4yx0TlE7Zi5Y0\n"
    "-----END PRIVATE KEY-----\n"
    "-----BEGIN CERTIFICATE-----\n"
    "MIIBeDCCAR+gAwIBAgIUfTSd1R2z0fP//ePS3rDM+Y2nHPgwCgYIKoZIzj0EAwIw\n"
    "ETEPMA0GA1UEAwwGY2FtZXJhMCAXDTI2MTEyMjA1NDU1OFoYDzIxMjYxMDI5MDU0\n"
    "NTU4WjARMQ8wDQYDVQQDDAZjYW1lcmEwWTATBgcqhkjOPQIBBggqhkjOPQMBBwNC\n"
    "AARLAmWNG9mjX3711zYOUCS/ddzebjl1/DOcCN/HYg3TYneyf0KJNAMeZEhIFpaB\n"
    "D0zmMJCy7AS4yx0TlE7Zi5Y0o1MwUTAdBgNVHQ4EFgQUFwv9O79z4NCgonl93ZNp\n"
    "Fo9LvCMwHwYDVR0jBBgwFoAUFwv9O79z4NCgonl93ZNpFo9LvCMwDwYDVR0TAQH/\n"
    "BAUwAwEB/zAKBggqhkjOPQQDAgNHADBEAiBmJpfja2GRBhZMNZIjEtXmBN1MSDw8\n"
    "/oxutGu5Ha64pQIgcXi9t8LIUGB+1LZwbqvzAH1+iVycU30XyNZDjWhML1E=\n"
    "-----END CERTIFICATE-----\n";

/// Passes on what one side says until it, or the other one, ends.
void pump(GIOStream *from, GIOStream *to)
{
    g_output_stream_splice(g_io_stream_get_output_stream(to), g_io_stream_get_input_stream(from),
                           G_OUTPUT_STREAM_SPLICE_NONE, nullptr, nullptr);
}

} // namespace

class TlsFront::Private
{
public:
    Private(int target, Key key, int port) : m_target(static_cast<uint16_t>(target)), m_port(port)
    {
        m_certificate.reset(g_tls_certificate_new_from_pem(
            key == Key::First ? firstCertificate : secondCertificate, -1, nullptr));
        listen();
        g_signal_connect(m_service.get(), "run", G_CALLBACK(&Private::serve), this);
        m_loop = g_main_loop_new(m_context.get(), FALSE);
        m_thread = std::thread([this] {
            const base::ThreadDefaultContext mine(m_context.get());
            g_main_loop_run(m_loop);
            g_socket_service_stop(m_service.get());
            g_socket_listener_close(G_SOCKET_LISTENER(m_service.get()));
        });
    }
    ~Private()
    {
        GSource *quit = g_idle_source_new();
        g_source_set_callback(
            quit,
            [](gpointer loop) -> gboolean {
                g_main_loop_quit(static_cast<GMainLoop *>(loop));
                return G_SOURCE_REMOVE;
            },
            m_loop, nullptr);
        g_source_attach(quit, m_context.get());
        g_source_unref(quit);
        m_thread.join();
        g_main_loop_unref(m_loop);
    }
    Private(const Private &) = delete;
    Private &operator=(const Private &) = delete;

    int port() const { return m_port; }

private:
    void listen()
    {
        // Where the service waits for connections.
        const base::ThreadDefaultContext current(m_context.get());
        m_service.reset(g_threaded_socket_service_new(-1));
        const base::GObjectPtr<GInetAddress> loopback(
            g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
        const base::GObjectPtr<GSocketAddress> any(
            g_inet_socket_address_new(loopback.get(), static_cast<uint16_t>(m_port)));
        GSocketAddress *bound = nullptr;
        if (!m_certificate ||
            !g_socket_listener_add_address(G_SOCKET_LISTENER(m_service.get()), any.get(),
                                           G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr,
                                           &bound, nullptr))
            throw std::runtime_error("no TLS server");
        const base::GObjectPtr<GSocketAddress> address(bound);
        m_port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
    }
    static gboolean serve(GThreadedSocketService *, GSocketConnection *connection, GObject *,
                          Private *self)
    {
        const base::GObjectPtr<GIOStream> tls(g_tls_server_connection_new(
            G_IO_STREAM(connection), self->m_certificate.get(), nullptr));
        const base::GObjectPtr<GSocketClient> client(g_socket_client_new());
        const base::GObjectPtr<GSocketConnection> camera(g_socket_client_connect_to_host(
            client.get(), "127.0.0.1", self->m_target, nullptr, nullptr));
        if (!tls || !camera)
            return TRUE;
        std::thread back([&] {
            pump(G_IO_STREAM(camera.get()), tls.get());
            g_socket_shutdown(g_socket_connection_get_socket(connection), TRUE, TRUE, nullptr);
        });
        pump(tls.get(), G_IO_STREAM(camera.get()));
        g_socket_shutdown(g_socket_connection_get_socket(camera.get()), TRUE, TRUE, nullptr);
        back.join();
        return TRUE;
    }

    const uint16_t m_target;
    int m_port;
    base::GObjectPtr<GTlsCertificate> m_certificate;
    base::GObjectPtr<GSocketService> m_service;
    base::GMainContextPtr m_context{g_main_context_new()};
    GMainLoop *m_loop = nullptr;
    std::thread m_thread;
};

TlsFront::TlsFront(int targetPort, Key key, int port)
    : d(std::make_unique<Private>(targetPort, key, port))
{
}

TlsFront::~TlsFront() = default;

int TlsFront::port() const
{
    return d->port();
}
