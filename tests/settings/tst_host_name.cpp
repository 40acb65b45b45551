#include "settings/host_name.h"

#include <QSet>
#include <QtTest>

using zelvaro::folderOfHost;
using zelvaro::loginInHostName;

class TestHostName : public QObject
{
    Q_OBJECT

private slots:
    void loginIsTakenOut_data();
    void loginIsTakenOut();
    void hasNoLogin_data();
    void hasNoLogin();
    void folderNames_data();
    void folderNames();
    void differentHostsHaveDifferentFolders();
};

void TestHostName::loginIsTakenOut_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("hostname");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    const auto row = [](const char *typed, const char *hostname, const char *username,
                        const char *password) {
        QTest::newRow(typed) << typed << hostname << username << QString::fromUtf8(password);
    };
    row("rtsp://root:pass@cam.lan/stream", "rtsp://cam.lan/stream", "root", "pass");
    row("RTSPS://root:pass@cam.lan:322", "RTSPS://cam.lan:322", "root", "pass");
    row("rtsp://root@cam.lan", "rtsp://cam.lan", "root", "");
    row("rtsp://:pass@cam.lan", "rtsp://cam.lan", "", "pass");
    row("rtsp://root:a:b@cam.lan", "rtsp://cam.lan", "root", "a:b");
    row("rtsp://root:p@ss@cam.lan/x", "rtsp://cam.lan/x", "root", "p@ss");
    row("rtsp://ro%20ot:p%40%C3%BC%2f@cam.lan", "rtsp://cam.lan", "ro ot", "p@ü/");
    row("rtsp://root:100%@cam.lan", "rtsp://cam.lan", "root", "100%");
    row("rtsp://root:%zz%4@cam.lan", "rtsp://cam.lan", "root", "%zz%4");
    row("rtsp://root:a/b@cam.lan/x", "rtsp://cam.lan/x", "root", "a/b");
    row("rtsp://root:pass@[fe80::1]:554/x?y=@z", "rtsp://[fe80::1]:554/x?y=@z", "root", "pass");
    row("rtsp://root:pass@", "rtsp://", "root", "pass");
    row("http://root:pass@cam.lan", "http://cam.lan", "root", "pass");
    row("root:pass@cam.lan:8554", "cam.lan:8554", "root", "pass");
}

void TestHostName::loginIsTakenOut()
{
    QFETCH(QString, typed);
    QFETCH(QString, hostname);
    const auto login = loginInHostName(typed);
    QVERIFY(login);
    QCOMPARE(login->hostname, hostname);
    QTEST(login->username, "username");
    QTEST(login->password, "password");
    QCOMPARE(zelvaro::withoutLogin(typed), hostname);
}

void TestHostName::hasNoLogin_data()
{
    QTest::addColumn<QString>("hostname");
    for (const char *text :
         {"", " ", "ZLV-1", "urn:uuid:1", "192.168.1.20:8554", "[fe80::1]:554", "fe80::1",
          "rtsp://cam.lan/live/@door", "rtsp://cam.lan:554/a@b", "rtsp://[fe80::1%eth0]/a@b",
          "rtsp://cam.lan?x=@", "serial@maker", "@", "a@b:c"})
        QTest::newRow(text) << text;
}

void TestHostName::hasNoLogin()
{
    QFETCH(QString, hostname);
    QVERIFY(!loginInHostName(hostname));
    QCOMPARE(zelvaro::withoutLogin(hostname), hostname);
}

void TestHostName::folderNames_data()
{
    QTest::addColumn<QString>("hostname");
    QTest::addColumn<QString>("folder");
    const auto row = [](const char *hostname, const char *folder) {
        QTest::newRow(hostname) << hostname << folder;
    };
    row("ZLV-1", "ZLV-1");
    row("192.168.1.20", "192.168.1.20");
    row("cam.lan:8554", "cam.lan%3A8554");
    row("[fe80::1]", "[fe80%3A%3A1]");
    row("rtsp://cam.lan/x?a=1", "rtsp%3A//cam.lan/x%3Fa=1");
    row("rtsp://root:pass@cam.lan/x", "rtsp%3A//cam.lan/x");
    row("a*b<c>d\"e|f", "a%2Ab%3Cc%3Ed%22e%7Cf");
    row("a\tb", "a%09b");
    row("end.", "end%2E");
    row("end. ", "end.%20");
    row(" ", "%20");
    row(".", "%2E");
    row("a./b /c", "a%2E/b%20/c");
    row("..", "_");
    row("a\\..\\b", "a/_/b");
    row("100%", "100%");
    row("a%3Ab", "a%253Ab");
    row("CON", "%43ON");
    row("com1.txt", "%63om1.txt");
    row("console", "console");
    row("", "");
}

void TestHostName::folderNames()
{
    QFETCH(QString, hostname);
    QTEST(folderOfHost(hostname), "folder");
}

void TestHostName::differentHostsHaveDifferentFolders()
{
    const QStringList hosts{"a:b", "a%3Ab", "a%253Ab", "a_b", "a?b", "a b", "ab", "ab ", "ab%20"};
    QSet<QString> folders;
    for (const QString &host : hosts)
        folders.insert(folderOfHost(host));
    QCOMPARE(folders.size(), hosts.size());
}

QTEST_GUILESS_MAIN(TestHostName)
#include "tst_host_name.moc"
