#pragma once

#include <QString>

#include <optional>

/// What a camera's host name holds: a UID, an address, or a full rtsp:// address.

namespace zelvaro {

/// A host name that came with a login, taken apart.
struct HostLogin
{
    QString hostname; ///< without the login
    QString username;
    QString password;
};

/// The user name and password in a typed address, as in "rtsp://user:password@host/path" (RFC 3986,
/// 3.2.1), with percent-encoded characters decoded. nullopt when there is none.
std::optional<HostLogin> loginInHostName(const QString &hostname);

/// The host name as it may be shown and written: without a login.
QString withoutLogin(const QString &hostname);

/// A host name as the name of a folder on every system, with "/" as separator: characters that
/// cannot be in a file name under Windows, a blank or dot at the end of a name, and names of
/// devices are percent-encoded, so that different host names keep different folders. A ".." is
/// written "_". A login is left out.
QString folderOfHost(const QString &hostname);

} // namespace zelvaro
