#include "platform/onvif/net_address.h"

#include <gtest/gtest.h>

namespace onvif {

namespace {

constexpr Ipv4 classC = 0xFFFFFF00;

std::string choose(const std::vector<std::string> &xaddrs, const std::string &sender,
                   Ipv4 mask = classC)
{
    return chooseXAddr(xaddrs, sender, mask);
}

} // namespace

TEST(Ipv4Text, ReadsDottedQuadsOnly)
{
    EXPECT_EQ(parseIpv4("192.168.1.20"), 0xC0A80114u);
    EXPECT_EQ(parseIpv4("0.0.0.0"), 0u);
    EXPECT_EQ(parseIpv4("255.255.255.255"), 0xFFFFFFFFu);
    for (const char *bad : {"", "1.2.3", "1.2.3.4.5", "1.2.3.256", "1.2.3.4 ", " 1.2.3.4",
                            "1.2.3.-4", "01.2.3.4", "1..2.3", "a.b.c.d", "1.2.3.4/24", "::1"})
        EXPECT_FALSE(parseIpv4(bad)) << bad;
    EXPECT_EQ(ipv4Text(0xC0A80114), "192.168.1.20");
}

TEST(Ipv4Mask, ConvertsBothWays)
{
    for (int prefix = 0; prefix <= 32; ++prefix)
        EXPECT_EQ(prefixFromMask(maskFromPrefix(prefix)), prefix);
    EXPECT_EQ(maskFromPrefix(24), 0xFFFFFF00u);
    EXPECT_EQ(maskFromPrefix(33), 0xFFFFFFFFu);
    EXPECT_EQ(maskFromPrefix(-1), 0u);
}

TEST(HttpAddress, ReadsAndWrites)
{
    const auto address = parseHttpAddress(" http://192.168.1.20:8080/onvif/device?x=1 ");
    ASSERT_TRUE(address);
    EXPECT_FALSE(address->secure);
    EXPECT_EQ(address->host, "192.168.1.20");
    EXPECT_EQ(address->port, 8080);
    EXPECT_EQ(address->text(), "http://192.168.1.20:8080/onvif/device?x=1");
    EXPECT_EQ(parseHttpAddress("HTTPS://cam.lan/a")->text(), "https://cam.lan/a");
    EXPECT_EQ(parseHttpAddress("http://[fe80::1]:81/a")->text(), "http://[fe80::1]:81/a");
    EXPECT_EQ(parseHttpAddress("http://1.2.3.4")->text(), "http://1.2.3.4/");
}

TEST(HttpAddress, RefusesOtherSchemesUsersAndControlCharacters)
{
    for (const char *bad :
         {"ftp://1.2.3.4/a", "file:///etc/passwd", "1.2.3.4/a", "http:///a", "http://",
          "http://admin@1.2.3.4/a", "http://a:b@1.2.3.4/a", "http://1.2.3.4/a\r\nX: y",
          "http://1.2.3.4:99999/a", "http://1.2.3.4/a b", ""})
        EXPECT_FALSE(parseHttpAddress(bad)) << bad;
    EXPECT_FALSE(parseHttpAddress("http://1.2.3.4/" + std::string(100'000, 'a')));
}

TEST(ChooseXAddr, TakesTheOneOfTheSender)
{
    EXPECT_EQ(choose({"http://169.254.1.1/d", "http://192.168.1.20:81/d", "http://10.0.0.1/d"},
                     "192.168.1.20"),
              "http://192.168.1.20:81/d");
}

TEST(ChooseXAddr, TakesTheOneInTheSendersSubnet)
{
    EXPECT_EQ(choose({"http://10.0.0.1/d", "http://192.168.1.30/d"}, "192.168.1.20"),
              "http://192.168.1.30/d");
}

TEST(ChooseXAddr, PrefersPlainHttpOnTheSameAddress)
{
    EXPECT_EQ(choose({"https://192.168.1.20/d", "http://192.168.1.20/d"}, "192.168.1.20"),
              "http://192.168.1.20/d");
    EXPECT_EQ(choose({"https://192.168.1.20/d", "http://192.168.1.21/d"}, "192.168.1.20"),
              "https://192.168.1.20/d");
}

TEST(ChooseXAddr, KeepsPortAndPathOfOneThatPointsElsewhere)
{
    for (const char *host : {"8.8.8.8", "192.168.2.20", "127.0.0.1", "cam.example", "[::1]"})
        EXPECT_EQ(choose({"http://" + std::string(host) + ":8899/d"}, "192.168.1.20"),
                  "http://192.168.1.20:8899/d")
            << host;
    EXPECT_EQ(choose({"http://192.168.1.30/d"}, "192.168.1.20", 0), "http://192.168.1.20/d")
        << "nothing is known of the sender's subnet";
    EXPECT_EQ(choose({"http://8.8.8.8:81/a", "http://192.168.1.20:82/b"}, "192.168.1.20"),
              "http://192.168.1.20:82/b");
    EXPECT_EQ(choose({"http://cam.example:8899/d"}, "fe80::1"), "http://[fe80::1]:8899/d");
}

TEST(ChooseXAddr, KeepsTheInterfaceOfALinkLocalSender)
{
    for (const char *xaddr :
         {"http://[fe80::1]:81/d", "http://[FE80:0:0:0::1]:81/d", "http://[fe80::1%25lan0]:81/d",
          "http://cam.example:81/d", "http://192.168.1.20:81/d"})
        EXPECT_EQ(choose({xaddr}, "fe80::1%eth0"), "http://[fe80::1%25eth0]:81/d") << xaddr;
    EXPECT_EQ(choose({}, "fe80::1%eth0"), "http://[fe80::1%25eth0]/onvif/device_service");
    EXPECT_EQ(choose({"http://192.168.1.20:82/d", "http://[fe80::1]:81/d"}, "fe80::1%eth0"),
              "http://[fe80::1%25eth0]:81/d");
}

TEST(HttpAddress, HasTheInterfaceOfALinkLocalHost)
{
    const auto address = parseHttpAddress("http://[fe80::1%25eth0]:81/a");
    ASSERT_TRUE(address);
    EXPECT_EQ(address->host, "fe80::1%eth0");
    EXPECT_EQ(address->text(), "http://[fe80::1%25eth0]:81/a");
}

TEST(SameHost, LooksAtTheAddressOnly)
{
    EXPECT_TRUE(isSameHost("fe80::1%eth0", "FE80:0::1"));
    EXPECT_TRUE(isSameHost("192.168.1.20", "192.168.1.20"));
    EXPECT_FALSE(isSameHost("fe80::1", "fe80::2"));
    EXPECT_FALSE(isSameHost("cam.example", "192.168.1.20"));
}

TEST(ChooseXAddr, TakesTheUsualOneWithoutAUsableOne)
{
    const std::string usual = "http://192.168.1.20/onvif/device_service";
    for (const char *unusable : {"ftp://192.168.1.20/d", "http://u:p@192.168.1.20/d", "x", ""})
        EXPECT_EQ(choose({unusable}, "192.168.1.20"), usual) << unusable;
    EXPECT_EQ(choose({}, "192.168.1.20"), usual);
}

TEST(ChooseXAddr, FollowsLoopbackFromLoopbackOnly)
{
    EXPECT_EQ(choose({"http://127.0.0.1:8001/d"}, "127.0.0.1"), "http://127.0.0.1:8001/d");
    EXPECT_EQ(choose({"http://127.0.0.2:8001/d"}, "127.0.0.1"), "http://127.0.0.2:8001/d");
    EXPECT_EQ(choose({"http://192.168.1.20/d"}, "127.0.0.1", 0), "http://127.0.0.1/d");
}

TEST(ServiceAtDevice, KnowsALinkLocalDeviceByAnyOfItsTexts)
{
    EXPECT_EQ(serviceAtDevice("http://[FE80::1]:8081/media",
                              "http://[fe80::1%25eth0]:81/onvif/device_service"),
              "http://[fe80::1%25eth0]:8081/media");
    EXPECT_EQ(streamAtHost("rtsp://[fe80::1]:8554/s", "fe80::1%eth0"),
              "rtsp://[fe80::1%25eth0]:8554/s");
}

TEST(ServiceAtDevice, KeepsToTheDevice)
{
    const std::string device = "http://192.168.1.20:8080/onvif/device_service";
    EXPECT_EQ(serviceAtDevice("http://192.168.1.20:8081/media", device),
              "http://192.168.1.20:8081/media");
    EXPECT_EQ(serviceAtDevice("http://10.0.0.5/media", device), "http://192.168.1.20:8080/media");
    EXPECT_EQ(serviceAtDevice("https://192.168.1.20/media", device),
              "http://192.168.1.20:8080/media");
    EXPECT_EQ(serviceAtDevice("gopher://192.168.1.20/media", device), "");
    EXPECT_EQ(serviceAtDevice("", device), "");
}

TEST(StreamAtHost, KeepsToTheHostWithoutCredentials)
{
    EXPECT_EQ(streamAtHost("rtsp://10.0.0.5:8554/live/0?x=1&y=2", "192.168.1.20"),
              "rtsp://192.168.1.20:8554/live/0?x=1&y=2");
    EXPECT_EQ(streamAtHost("rtsp://admin:secret@192.168.1.20/live", "192.168.1.20"),
              "rtsp://192.168.1.20/live");
    EXPECT_EQ(streamAtHost("RTSPS://cam/live", "cam.lan"), "rtsps://cam.lan/live");
    EXPECT_EQ(streamAtHost("rtsp://[fe80::1]/live", "fe80::2"), "rtsp://[fe80::2]/live");
    for (const char *bad : {"", "http://1.2.3.4/live", "rtsp://", "file:///etc/passwd",
                            "rtsp://1.2.3.4/a\nb", "live/0"})
        EXPECT_EQ(streamAtHost(bad, "192.168.1.20"), "") << bad;
}

} // namespace onvif
