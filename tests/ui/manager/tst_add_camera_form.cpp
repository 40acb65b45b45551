#include "resources/resources.h"
#include "settings/camera_record.h"
#include "tests/support/declared.h"
#include "tests/support/message_check.h"
#include "tests/support/modal_script.h"
#include "tests/support/page_recorder.h"
#include "ui/common/title_widget.h"
#include "ui/manager/add_button_form.h"
#include "ui/manager/add_camera_form.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class TestAddCameraForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { zelvaro::initResources(); }
    void init() { m_host = std::make_unique<PageRecorder>(); }
    void cleanup() { m_host.reset(); }

    void slotsStandInOrder();
    void theTitleStripMovesTheDialog();
    void hasTheImagesOfDialogs();
    void addingStartsEmpty();
    void modifyingIsFilledFromTheRecord();
    void thePasswordIsNotShown();
    void typedTextsAreReadBackAsTheyAre();
    void emptyUidAndUserNameReportOnlyTheUid();
    void emptyUserNameIsReported();
    void aUidOfBlanksIsAccepted();
    void passwordAndNameMayBeEmpty();
    void cancelAndEscapeReject();
    void discoverTakesTheChosenUid();
    void cancellingTheSearchLeavesTheUid();
    void anEmptyChoiceLeavesTheUid();
    void discoverIsDisabledWithoutAMainWindow();
    void enterInAFieldIsOkAndNotDiscover();
    void tabsGoThroughTheFieldsInOrder();
    void aTextThatTheSettingsFileWouldCutIsRefused_data();
    void aTextThatTheSettingsFileWouldCutIsRefused();
    void aLoginInTheAddressMovesIntoItsFields();
    void aLoginInTheAddressIsNeverHandedOut();
    void aLoginInTheAddressOfARecordIsNotShown_data();
    void aLoginInTheAddressOfARecordIsNotShown();
    void theAddTilePassesItsClickOn();

private:
    std::unique_ptr<PageRecorder> m_host;

    static QLineEdit *edit(CAddCameraForm &form, const char *name)
    {
        return form.findChild<QLineEdit *>(QLatin1String(name));
    }
    static void type(CAddCameraForm &form, const char *name, const QString &text)
    {
        edit(form, name)->clear();
        QTest::keyClicks(edit(form, name), text);
    }
    static void expectRefusal(QWidget *box, const QString &text)
    {
        expectMessage(box, CMessageBox::Error, "Error", text, false);
        press(box, "btnOk");
    }
};

void TestAddCameraForm::slotsStandInOrder()
{
    QCOMPARE(declared(CAddCameraForm::staticMetaObject, QMetaMethod::Slot),
             QStringList({"slotDiscovery()", "slotOK()", "slotClose()"}));
    const QMetaObject &tile = CAddButtonForm::staticMetaObject;
    QCOMPARE(declared(tile, QMetaMethod::Signal), QStringList("clicked()"));
    QCOMPARE(declared(tile, QMetaMethod::Slot), QStringList("slotClicked()"));
}

void TestAddCameraForm::theTitleStripMovesTheDialog()
{
    CAddCameraForm form(nullptr, nullptr);
    form.move(100, 100);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *title = form.findChild<CTitleWidget *>();
    QTest::mousePress(title, Qt::LeftButton, {}, QPoint(10, 5));
    QMouseEvent move(QEvent::MouseMove, QPointF(60, 35), title->mapToGlobal(QPoint(60, 35)),
                     Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(title, &move);
    QCOMPARE(form.pos(), QPoint(150, 130));
}

void TestAddCameraForm::hasTheImagesOfDialogs()
{
    const CAddCameraForm form(nullptr, nullptr);
    const QString look = zelvaro::applicationStyleSheet() + form.styleSheet();
    for (const char *image :
         {":/images/dlgctrl/text_default.png", ":/images/dlgctrl/button_default.png",
          ":/images/dlgctrl/search_default.png"}) {
        QVERIFY2(look.contains(QLatin1String(image)), image);
        QVERIFY2(QFile::exists(QLatin1String(image)), image);
    }
}

void TestAddCameraForm::addingStartsEmpty()
{
    CAddCameraForm form(nullptr, nullptr);
    QCOMPARE(form.findChild<QLabel *>("labelTitle")->text(), QString("Add Camera"));
    QCOMPARE(form.findChild<QLabel *>("labelUid")->text(), QString("UID or address"));
    for (const char *name : {"editUid", "editUserName", "editPassword", "editCameraName"})
        QVERIFY(edit(form, name)->text().isEmpty());
    QVERIFY(form.testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(form.windowFlags() & Qt::FramelessWindowHint);
}

void TestAddCameraForm::modifyingIsFilledFromTheRecord()
{
    CameraRecord record;
    record.hostname = "UID/1 & <2>";
    record.username = "admin";
    record.password = "p\"ss";
    record.name = "Garage";
    CAddCameraForm form(nullptr, &record);
    QCOMPARE(form.findChild<QLabel *>("labelTitle")->text(), QString("Modify Camera"));
    QCOMPARE(edit(form, "editUid")->text(), record.hostname);
    QCOMPARE(edit(form, "editUserName")->text(), record.username);
    QCOMPARE(edit(form, "editPassword")->text(), record.password);
    QCOMPARE(edit(form, "editCameraName")->text(), record.name);
    ModalScript script;
    script.then([](QWidget *dialog) { press(dialog, "btnOk"); });
    QCOMPARE(form.exec(), 1);
    QVERIFY(form.holds(record));
    record.multiLive = true;
    QVERIFY(form.holds(record));
    record.name = "garage";
    QVERIFY(!form.holds(record));
}

void TestAddCameraForm::thePasswordIsNotShown()
{
    CAddCameraForm form(nullptr, nullptr);
    QCOMPARE(edit(form, "editPassword")->echoMode(), QLineEdit::Password);
    type(form, "editPassword", "secret");
    QVERIFY(!edit(form, "editPassword")->displayText().contains("secret"));
}

void TestAddCameraForm::typedTextsAreReadBackAsTheyAre()
{
    CAddCameraForm form(nullptr, nullptr);
    type(form, "editUid", " UID-7 ");
    type(form, "editUserName", "ad min");
    type(form, "editPassword", " x=\"y\" ");
    type(form, "editCameraName", "Door #1");
    ModalScript script;
    script.then([](QWidget *dialog) { press(dialog, "btnOk"); });
    QCOMPARE(form.exec(), 1);
    QCOMPARE(form.uid(), QString(" UID-7 "));
    QCOMPARE(form.username(), QString("ad min"));
    QCOMPARE(form.password(), QString(" x=\"y\" "));
    QCOMPARE(form.cameraName(), QString("Door #1"));
}

void TestAddCameraForm::emptyUidAndUserNameReportOnlyTheUid()
{
    CAddCameraForm form(nullptr, nullptr);
    ModalScript script;
    script
        .then([](QWidget *dialog) {
            QTimer::singleShot(0, dialog, [dialog] { press(dialog, "btnOk"); });
        })
        .then([&](QWidget *box) {
            expectRefusal(box, "Please input UID.");
            QTimer::singleShot(0, &form, [&] { press(&form, "btnCancel"); });
        });
    QCOMPARE(form.exec(), 0);
    QVERIFY(script.done());
}

void TestAddCameraForm::emptyUserNameIsReported()
{
    CAddCameraForm form(nullptr, nullptr);
    ModalScript script;
    script
        .then([](QWidget *dialog) {
            type(*qobject_cast<CAddCameraForm *>(dialog), "editUid", "U");
            QTimer::singleShot(0, dialog, [dialog] { press(dialog, "btnOk"); });
        })
        .then([&](QWidget *box) {
            expectRefusal(box, "Please input user name.");
            QTimer::singleShot(0, &form, [&] {
                QVERIFY(form.isVisible());
                press(&form, "btnCancel");
            });
        });
    QCOMPARE(form.exec(), 0);
    QVERIFY(script.done());
}

void TestAddCameraForm::aUidOfBlanksIsAccepted()
{
    CAddCameraForm form(nullptr, nullptr);
    type(form, "editUid", "   ");
    type(form, "editUserName", "admin");
    ModalScript script;
    script.then([](QWidget *dialog) { press(dialog, "btnOk"); });
    QCOMPARE(form.exec(), 1);
    QCOMPARE(form.uid(), QString("   "));
    QVERIFY(script.done());
}

void TestAddCameraForm::passwordAndNameMayBeEmpty()
{
    CAddCameraForm form(nullptr, nullptr);
    type(form, "editUid", "U");
    type(form, "editUserName", "admin");
    ModalScript script;
    script.then([](QWidget *dialog) { press(dialog, "btnOk"); });
    QCOMPARE(form.exec(), 1);
    QCOMPARE(form.password(), QString());
    QCOMPARE(form.cameraName(), QString());
}

void TestAddCameraForm::cancelAndEscapeReject()
{
    CAddCameraForm form(nullptr, nullptr);
    {
        ModalScript script;
        script.then([](QWidget *dialog) { press(dialog, "btnCancel"); });
        QCOMPARE(form.exec(), 0);
    }
    ModalScript script;
    script.then([](QWidget *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    QCOMPARE(form.exec(), 0);
}

void TestAddCameraForm::discoverTakesTheChosenUid()
{
    m_host->found = "FOUND-1";
    CAddCameraForm form(nullptr, nullptr);
    type(form, "editUid", "old");
    type(form, "editUserName", "admin");
    form.show();
    press(&form, "btnDiscovery");
    QCOMPARE(m_host->searchedOver, &form);
    QCOMPARE(edit(form, "editUid")->text(), QString("FOUND-1"));
    QCOMPARE(edit(form, "editUserName")->text(), QString("admin"));
}

void TestAddCameraForm::cancellingTheSearchLeavesTheUid()
{
    CAddCameraForm form(nullptr, nullptr);
    type(form, "editUid", "old");
    form.show();
    press(&form, "btnDiscovery");
    QCOMPARE(m_host->searches, 1);
    QCOMPARE(edit(form, "editUid")->text(), QString("old"));
}

void TestAddCameraForm::anEmptyChoiceLeavesTheUid()
{
    m_host->found = "";
    CAddCameraForm form(nullptr, nullptr);
    type(form, "editUid", "old");
    form.show();
    press(&form, "btnDiscovery");
    QCOMPARE(edit(form, "editUid")->text(), QString("old"));
}

void TestAddCameraForm::discoverIsDisabledWithoutAMainWindow()
{
    m_host.reset();
    CAddCameraForm form(nullptr, nullptr);
    form.show();
    QVERIFY(!form.findChild<QPushButton *>("btnDiscovery")->isEnabled());
    press(&form, "btnDiscovery");
    QCOMPARE(form.findChild<QPushButton *>("btnDiscovery")->text(), QString("Discover"));
}

void TestAddCameraForm::enterInAFieldIsOkAndNotDiscover()
{
    m_host->found = "FOUND-1";
    CAddCameraForm form(nullptr, nullptr);
    type(form, "editUid", "U");
    type(form, "editUserName", "admin");
    ModalScript script;
    script.then([&](QWidget *) { QTest::keyClick(edit(form, "editUid"), Qt::Key_Return); });
    QCOMPARE(form.exec(), 1);
    QCOMPARE(m_host->searches, 0);
}

void TestAddCameraForm::tabsGoThroughTheFieldsInOrder()
{
    CAddCameraForm form(nullptr, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    edit(form, "editUid")->setFocus();
    QStringList order;
    for (int i = 0; i < 7; ++i) {
        order += form.focusWidget()->objectName();
        QTest::keyClick(form.focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(order, QStringList({"editUid", "btnDiscovery", "editUserName", "editPassword",
                                 "editCameraName", "btnOk", "btnCancel"}));
}

void TestAddCameraForm::aTextThatTheSettingsFileWouldCutIsRefused_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("label");
    QTest::newRow("UID") << "editUid"
                         << "UID or address";
    QTest::newRow("user name") << "editUserName"
                               << "User Name";
    QTest::newRow("password") << "editPassword"
                              << "Password";
    QTest::newRow("name") << "editCameraName"
                          << "Camera Name";
}

void TestAddCameraForm::aTextThatTheSettingsFileWouldCutIsRefused()
{
    QFETCH(QString, edit);
    QFETCH(QString, label);
    CAddCameraForm form(nullptr, nullptr);
    type(form, "editUid", "U");
    type(form, "editUserName", "admin");
    auto *field = form.findChild<QLineEdit *>(edit);
    field->setText(QString(300, 'x'));
    ModalScript script;
    script
        .then([](QWidget *dialog) {
            QTimer::singleShot(0, dialog, [dialog] { press(dialog, "btnOk"); });
        })
        .then([&](QWidget *box) {
            expectRefusal(box, label + ": too long to be saved. Please enter a shorter text.");
            QTimer::singleShot(0, &form, [&] {
                QCOMPARE(form.focusWidget(), field);
                field->setText(QString(200, 'x'));
                press(&form, "btnOk");
            });
        });
    QCOMPARE(form.exec(), 1);
    QVERIFY(script.done());
}

void TestAddCameraForm::aLoginInTheAddressMovesIntoItsFields()
{
    CAddCameraForm form(nullptr, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    edit(form, "editUid")->setFocus();
    type(form, "editUid", "rtsp://root:p%40ss@cam.lan/stream");
    QTest::keyClick(edit(form, "editUid"), Qt::Key_Tab);
    QCOMPARE(edit(form, "editUid")->text(), QString("rtsp://cam.lan/stream"));
    QCOMPARE(edit(form, "editUserName")->text(), QString("root"));
    QCOMPARE(edit(form, "editPassword")->text(), QString("p@ss"));
    // What an address does not contain stays.
    edit(form, "editUid")->setFocus();
    type(form, "editUid", "rtsp://admin@cam.lan");
    edit(form, "editUserName")->setFocus();
    QCOMPARE(edit(form, "editUid")->text(), QString("rtsp://cam.lan"));
    QCOMPARE(edit(form, "editUserName")->text(), QString("admin"));
    QCOMPARE(edit(form, "editPassword")->text(), QString("p@ss"));
}

void TestAddCameraForm::aLoginInTheAddressIsNeverHandedOut()
{
    m_host->found = "rtsp://u:v@found.lan";
    CAddCameraForm form(nullptr, nullptr);
    ModalScript script([&](QWidget *dialog) {
        press(dialog, "btnDiscovery");
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    QCOMPARE(form.exec(), 1);
    QCOMPARE(form.uid(), QString("rtsp://found.lan"));
    QCOMPARE(form.username(), QString("u"));
    QCOMPARE(form.password(), QString("v"));
}

void TestAddCameraForm::aLoginInTheAddressOfARecordIsNotShown_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("shownPassword");
    QTest::newRow("of its own") << "own"
                                << "admin"
                                << "own";
    QTest::newRow("in the address only") << ""
                                         << "root"
                                         << "pass";
}

void TestAddCameraForm::aLoginInTheAddressOfARecordIsNotShown()
{
    QFETCH(QString, password);
    CameraRecord record;
    record.hostname = "rtsp://root:pass@cam.lan";
    record.username = "admin";
    record.password = password;
    CAddCameraForm form(nullptr, &record);
    QCOMPARE(edit(form, "editUid")->text(), QString("rtsp://cam.lan"));
    QTEST(edit(form, "editUserName")->text(), "username");
    QTEST(edit(form, "editPassword")->text(), "shownPassword");
    ModalScript script([](QWidget *dialog) { press(dialog, "btnOk"); });
    QCOMPARE(form.exec(), 1);
    QVERIFY(!form.holds(record)); // it is to be stored without the login
}

void TestAddCameraForm::theAddTilePassesItsClickOn()
{
    CAddButtonForm tile;
    QSignalSpy clicked(&tile, &CAddButtonForm::clicked);
    tile.show();
    press(&tile, "btnAdd");
    QCOMPARE(clicked.count(), 1);
    QTest::keyClick(tile.findChild<QWidget *>("btnAdd"), Qt::Key_Space);
    QCOMPARE(clicked.count(), 2);
}

QTEST_MAIN(TestAddCameraForm)
#include "tst_add_camera_form.moc"
