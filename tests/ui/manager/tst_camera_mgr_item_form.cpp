#include "camera/camera.h"
#include "tests/support/declared.h"
#include "tests/support/modal_script.h"
#include "tests/support/registry.h"
#include "tests/support/tool_tip_text.h"
#include "ui/common/image_mark.h"
#include "ui/common/message_box.h"
#include "ui/common/style_url.h"
#include "ui/manager/camera_mgr_item_form.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPixmapCache>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

constexpr int deadline = 20000; // milliseconds

void writePicture(const QString &path, QColor colour, QSize size = {64, 48})
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY2(image.save(path, "BMP"), qPrintable(path));
}

QColor centreOf(QWidget *widget)
{
    const QImage image = widget->grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

class TestCameraMgrItemForm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void showsUidAndName();
    void oddTextsAreShownAsTheyAre();
    void aLoginInTheAddressIsNotShown();
    void aLongNameDoesNotWidenTheTile();
    void refusedPasswordIsShown();
    void statusImageFollowsTheState();
    void showsAThumbnailThatExists();
    void showsTheDefaultPictureWithoutThumbnail();
    void aPathThatTheSyntaxTakesStandsBare();
    void thumbnailsOfOddAlbumPathsAreDrawn_data();
    void thumbnailsOfOddAlbumPathsAreDrawn();
    void signalsAndSlotsStandInOrder();
    void aNewThumbnailUnderTheSamePathIsDrawn();
    void thumbnailsLeaveTheOtherPicturesCached();
    void aTileThatIsNotSeenHoldsNoPicture();
    void aTileWithTheFocusStays();
    void aBrokenThumbnailLeavesTheTileUsable();
    void menuHasExactlyPlayDeleteModify();
    void menuActionsAskForThemselves();
    void motionAndRebootOnlyThroughTheirSlots();
    void leftDoubleClickPlays();
    void otherDoubleClicksDoNotPlay();
    void keysPlayAndDelete();
    void aTileForgetsItsSession();
    void hoveringTellsWhyItIsNotConnected();
    void hoveringTellsSinceWhen();
    void aReasonIsToldWhileItIsConnectedToo();
    void thePictureOfADisconnectedCameraIsDimmed();
    void theContextMenuCopiesTheReason();
    void aNewKeyIsTrustedAfterAQuestion();

private:
    CCamera *camera() { return Registry::cameras().at(0); }
    std::shared_ptr<fake_cammgr::Player> player() { return fake_cammgr::player("UID-1"); }
    QString text(const char *label) { return find<QLabel>(label)->text(); }
    template <typename Widget>
    Widget *find(const char *name)
    {
        return m_tile->findChild<Widget *>(QLatin1String(name));
    }
    /// The picture of a camera that is not connected is dimmed.
    void connectCamera()
    {
        player()->probeOk();
        QTRY_COMPARE_WITH_TIMEOUT(camera()->get_state(), int(CAMERA_STATE_CONNECTED), deadline);
    }
    QString pictureStyle() { return find<QFrame>("frameCameraItem")->styleSheet(); }
    QColor centre() { return centreOf(find<QFrame>("frameCameraItem")); }

    std::unique_ptr<Registry> m_registry;
    std::unique_ptr<CCameraMgrItemForm> m_tile;
};

void TestCameraMgrItemForm::init()
{
    m_registry = std::make_unique<Registry>();
    m_registry->add("UID-1", "Front door");
    m_registry->start();
    m_tile = std::make_unique<CCameraMgrItemForm>();
}

void TestCameraMgrItemForm::cleanup()
{
    m_tile.reset();
    m_registry.reset();
}

void TestCameraMgrItemForm::showsUidAndName()
{
    m_tile->setCamera(camera());
    QCOMPARE(text("labelUid"), QString("UID-1"));
    QCOMPARE(text("labelCameraName"), QString("Front door"));
    QCOMPARE(text("labelStatusText"), QString());
}

void TestCameraMgrItemForm::oddTextsAreShownAsTheyAre()
{
    CameraRecord record;
    record.hostname = "rtsp://10.0.0.1/a/b?c=<d>&e=1";
    record.name = "<b>Häuschen</b> & \"Tür\"";
    CCamera session;
    session.set_info(&record);
    m_tile->setCamera(&session);
    QCOMPARE(text("labelUid"), record.hostname);
    QCOMPARE(text("labelCameraName"), record.name);
    QCOMPARE(find<QLabel>("labelCameraName")->textFormat(), Qt::PlainText);
    QCOMPARE(shownByToolTip(find<QLabel>("labelUid")->toolTip()), record.hostname);
    QCOMPARE(shownByToolTip(find<QLabel>("labelCameraName")->toolTip()), record.name);
    m_tile->setCamera(nullptr);
}

void TestCameraMgrItemForm::aLoginInTheAddressIsNotShown()
{
    CameraRecord record;
    record.hostname = "rtsp://root:pass@cam.lan";
    CCamera session;
    session.set_info(&record);
    m_tile->setCamera(&session);
    QCOMPARE(text("labelUid"), QString("rtsp://cam.lan"));
    QCOMPARE(shownByToolTip(find<QLabel>("labelUid")->toolTip()), QString("rtsp://cam.lan"));
    QCOMPARE(m_tile->accessibleName(), QString("rtsp://cam.lan"));
    m_tile->setCamera(nullptr);
}

void TestCameraMgrItemForm::aLongNameDoesNotWidenTheTile()
{
    const int width = m_tile->sizeHint().width();
    CameraRecord record;
    record.hostname = QString("X").repeated(500);
    record.name = QString("long name ").repeated(100);
    CCamera session;
    session.set_info(&record);
    m_tile->setCamera(&session);
    m_tile->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_tile.get()));
    QCOMPARE(m_tile->width(), m_tile->minimumWidth());
    QVERIFY(m_tile->sizeHint().width() <= width);
    auto *menuButton = find<QToolButton>("btnMenu");
    QVERIFY(m_tile->rect().contains(
        QRect(menuButton->mapTo(m_tile.get(), QPoint(0, 0)), menuButton->size())));
    m_tile->setCamera(nullptr);
}

void TestCameraMgrItemForm::refusedPasswordIsShown()
{
    m_tile->setCamera(camera());
    player()->probeFailed(CAMMGR_ERROR_REFUSED);
    QTRY_COMPARE_WITH_TIMEOUT(text("labelStatusText"), QString("Invalid Password!"), deadline);
    QTRY_VERIFY_WITH_TIMEOUT(player()->probeOutstanding(), deadline);
    player()->probeOk();
    QTRY_COMPARE_WITH_TIMEOUT(text("labelStatusText"), QString(), deadline);
}

void TestCameraMgrItemForm::statusImageFollowsTheState()
{
    QVERIFY(find<zelvaro::ImageMark>("labelStatusImage")); // its tool tip is readable
    m_tile->setCamera(camera());
    auto *image = find<QLabel>("labelStatusImage");
    QCOMPARE(image->styleSheet(),
             QString("border-image:url(:/images/cameraitem/disconnected.png);"));
    player()->probeOk();
    QTRY_COMPARE_WITH_TIMEOUT(image->styleSheet(),
                              QString("border-image:url(:/images/cameraitem/connected.png);"),
                              deadline);
}

void TestCameraMgrItemForm::showsAThumbnailThatExists()
{
    writePicture(camera()->thumb_path(), Qt::red);
    connectCamera();
    m_tile->setCamera(camera());
    QVERIFY(pictureStyle().startsWith("QFrame#frameCameraItem{border-image:url("));
    QVERIFY(pictureStyle().contains(zelvaro::styleUrl(camera()->thumb_path())));
    QCOMPARE(centre(), QColor(Qt::red));
}

void TestCameraMgrItemForm::showsTheDefaultPictureWithoutThumbnail()
{
    const QString before = pictureStyle();
    QVERIFY(before.contains(":/images/cameraitem/novideo.png"));
    m_tile->setCamera(camera());
    QCOMPARE(pictureStyle(), before);
    emit camera()->signalThumbChanged();
    QCOMPARE(pictureStyle(), before);
}

void TestCameraMgrItemForm::aPathThatTheSyntaxTakesStandsBare()
{
    m_registry->settings().setAlbumPath(m_registry->path("album"));
    writePicture(camera()->thumb_path(), Qt::red);
    m_tile->setCamera(camera());
    QCOMPARE(pictureStyle(), "QFrame#frameCameraItem{border-image:url(" +
                                 m_registry->path("album/UID-1/thumb.jpeg") + ");}");
}

void TestCameraMgrItemForm::thumbnailsOfOddAlbumPathsAreDrawn_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("blank") << "My Album";
    QTest::newRow("brackets") << "album (2) [x] {y}";
    QTest::newRow("double quote") << "al\"bum";
    QTest::newRow("single quote") << "al'bum";
    QTest::newRow("not ASCII") << QString::fromUtf8("Альбом 写真");
    QTest::newRow("percent") << "100%1 %2";
    QTest::newRow("semicolon") << "a;b,c&d#e";
}

void TestCameraMgrItemForm::thumbnailsOfOddAlbumPathsAreDrawn()
{
    QFETCH(QString, folder);
    m_registry->settings().setAlbumPath(m_registry->path(folder));
    writePicture(camera()->thumb_path(), QColor(10, 200, 30));
    connectCamera();
    m_tile->setCamera(camera());
    QCOMPARE(centre(), QColor(10, 200, 30));
}

void TestCameraMgrItemForm::aNewThumbnailUnderTheSamePathIsDrawn()
{
    const QString path = camera()->thumb_path();
    const QDateTime second = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    const auto write = [&](QColor colour) {
        writePicture(path, colour);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(second, QFileDevice::FileModificationTime));
    };
    write(Qt::red);
    connectCamera();
    m_tile->setCamera(camera());
    m_tile->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_tile.get()));
    QCOMPARE(centre(), QColor(Qt::red));

    // Same size and time: a cache by path cannot see the difference.
    write(Qt::blue);
    emit camera()->signalThumbChanged();
    QCOMPARE(centre(), QColor(Qt::blue));
}

void TestCameraMgrItemForm::thumbnailsLeaveTheOtherPicturesCached()
{
    const QString key = "another picture of the program";
    QPixmap found;
    QVERIFY(QPixmapCache::insert(key, QPixmap(4, 4)));
    m_tile->setCamera(camera());
    emit camera()->signalThumbChanged(); // there is none
    emit camera()->signalThumbChanged();
    QVERIFY(QPixmapCache::find(key, &found));
    writePicture(camera()->thumb_path(), Qt::red);
    emit camera()->signalThumbChanged();
    emit camera()->signalThumbChanged(); // the same picture
    QVERIFY(QPixmapCache::find(key, &found));
}

void TestCameraMgrItemForm::aTileThatIsNotSeenHoldsNoPicture()
{
    writePicture(camera()->thumb_path(), Qt::red);
    connectCamera();
    m_tile->setCamera(camera());
    m_tile->setNear(false);
    QVERIFY(m_tile->isHidden());
    QVERIFY(pictureStyle().contains("novideo.png"));
    emit camera()->signalThumbChanged();
    QVERIFY(pictureStyle().contains("novideo.png"));
    m_tile->setNear(true);
    QVERIFY(!m_tile->isHidden());
    QCOMPARE(centre(), QColor(Qt::red));
}

void TestCameraMgrItemForm::aTileWithTheFocusStays()
{
    m_tile->setCamera(camera());
    m_tile->show();
    QVERIFY(QTest::qWaitForWindowActive(m_tile.get()));
    m_tile->setFocus();
    m_tile->setNear(false);
    QVERIFY(!m_tile->isHidden());
    find<QToolButton>("btnMenu")->setFocus();
    m_tile->setNear(false);
    QVERIFY(!m_tile->isHidden());
    find<QToolButton>("btnMenu")->clearFocus();
    m_tile->setNear(false);
    QVERIFY(m_tile->isHidden());
}

void TestCameraMgrItemForm::aBrokenThumbnailLeavesTheTileUsable()
{
    const QString path = camera()->thumb_path();
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("this is no picture");
    file.close();
    m_tile->setCamera(camera());
    m_tile->grab();
    QCOMPARE(text("labelUid"), QString("UID-1"));
}

void TestCameraMgrItemForm::menuHasExactlyPlayDeleteModify()
{
    auto *button = find<QToolButton>("btnMenu");
    QStringList texts;
    for (const QAction *action : button->menu()->actions())
        texts += action->text();
    QCOMPARE(texts, QStringList({"Play", "Delete", "Modify"}));
    QVERIFY(button->styleSheet().endsWith("QToolButton:menu-indicator{image:url(none.jpg);}"));

    m_tile->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_tile.get()));
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(button->menu()->isVisible(), deadline);
    QTest::keyClick(button->menu(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!button->menu()->isVisible(), deadline);
}

void TestCameraMgrItemForm::menuActionsAskForThemselves()
{
    QSignalSpy play(m_tile.get(), &CCameraMgrItemForm::playCamera);
    QSignalSpy remove(m_tile.get(), &CCameraMgrItemForm::deleteCamera);
    QSignalSpy modify(m_tile.get(), &CCameraMgrItemForm::modifyCamera);
    m_tile->setCamera(camera());
    m_tile->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_tile.get()));
    QMenu *menu = find<QToolButton>("btnMenu")->menu();
    for (QAction *action : menu->actions()) {
        m_tile->slotMenu();
        QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), deadline);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        QTRY_VERIFY_WITH_TIMEOUT(!menu->isVisible(), deadline);
    }
    for (QSignalSpy *spy : {&play, &remove, &modify}) {
        QCOMPARE(spy->count(), 1);
        QCOMPARE(spy->at(0).at(0).value<CCameraMgrItemForm *>(), m_tile.get());
    }
}

void TestCameraMgrItemForm::signalsAndSlotsStandInOrder()
{
    const QMetaObject &meta = CCameraMgrItemForm::staticMetaObject;
    QCOMPARE(declared(meta, QMetaMethod::Signal),
             QStringList({"deleteCamera(CCameraMgrItemForm*)", "playCamera(CCameraMgrItemForm*)",
                          "modifyCamera(CCameraMgrItemForm*)", "motionCamera(CCameraMgrItemForm*)",
                          "rebootCamera(CCameraMgrItemForm*)"}));
    QCOMPARE(
        declared(meta, QMetaMethod::Slot),
        QStringList({"slotDelete()", "slotPlay()", "slotMenu()", "slotModify()", "slotMotion()",
                     "slotReboot()", "slotCameraStatusChanged()", "slotCameraThumbChanged()"}));
}

void TestCameraMgrItemForm::motionAndRebootOnlyThroughTheirSlots()
{
    QSignalSpy motion(m_tile.get(), &CCameraMgrItemForm::motionCamera);
    QSignalSpy reboot(m_tile.get(), &CCameraMgrItemForm::rebootCamera);
    m_tile->setCamera(camera());
    m_tile->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_tile.get()));
    for (auto *button : m_tile->findChildren<QAbstractButton *>())
        button->click();
    for (auto *menu : m_tile->findChildren<QMenu *>()) {
        menu->close();
        for (QAction *action : menu->actions())
            action->trigger();
    }
    for (auto *action : m_tile->findChildren<QAction *>())
        action->trigger();
    for (auto *widget : m_tile->findChildren<QWidget *>()) {
        QTest::mouseClick(widget, Qt::LeftButton);
        QTest::mouseDClick(widget, Qt::LeftButton);
        QTest::mouseClick(widget, Qt::RightButton);
    }
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    for (int key = Qt::Key_Space; key <= Qt::Key_Z; ++key)
        QTest::keyClick(m_tile.get(), static_cast<Qt::Key>(key));
    QCOMPARE(motion.count() + reboot.count(), 0);
    m_tile->slotMotion();
    m_tile->slotReboot();
    for (QSignalSpy *spy : {&motion, &reboot}) {
        QCOMPARE(spy->count(), 1);
        QCOMPARE(spy->at(0).at(0).value<CCameraMgrItemForm *>(), m_tile.get());
    }
}

void TestCameraMgrItemForm::leftDoubleClickPlays()
{
    QSignalSpy play(m_tile.get(), &CCameraMgrItemForm::playCamera);
    m_tile->setCamera(camera());
    m_tile->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_tile.get()));
    QTest::mouseDClick(find<QFrame>("frameCameraItem"), Qt::LeftButton);
    QCOMPARE(play.count(), 1);
    QTest::mouseDClick(find<QLabel>("labelCameraName"), Qt::LeftButton);
    QCOMPARE(play.count(), 2);
}

void TestCameraMgrItemForm::otherDoubleClicksDoNotPlay()
{
    QSignalSpy play(m_tile.get(), &CCameraMgrItemForm::playCamera);
    QTest::mouseDClick(m_tile.get(), Qt::RightButton);
    QTest::mouseDClick(m_tile.get(), Qt::MiddleButton);
    QTest::mouseClick(m_tile.get(), Qt::LeftButton);
    QCOMPARE(play.count(), 0);
}

void TestCameraMgrItemForm::keysPlayAndDelete()
{
    QSignalSpy play(m_tile.get(), &CCameraMgrItemForm::playCamera);
    QSignalSpy remove(m_tile.get(), &CCameraMgrItemForm::deleteCamera);
    QTest::keyClick(m_tile.get(), Qt::Key_Return);
    QTest::keyClick(m_tile.get(), Qt::Key_Enter);
    QTest::keyClick(m_tile.get(), Qt::Key_A);
    QCOMPARE(play.count(), 2);
    QTest::keyClick(m_tile.get(), Qt::Key_Delete);
    QCOMPARE(remove.count(), 1);
}

void TestCameraMgrItemForm::aTileForgetsItsSession()
{
    m_tile->setCamera(camera());
    m_tile->setCamera(nullptr);
    QVERIFY(!m_tile->camera());
    emit camera()->signalStateChanged();
    emit camera()->signalThumbChanged();
    m_tile->slotCameraStatusChanged();
    m_tile->slotCameraThumbChanged();
}

void TestCameraMgrItemForm::hoveringTellsWhyItIsNotConnected()
{
    m_tile->setCamera(camera());
    const auto tip = [this](const char *name) {
        return shownByToolTip(find<QWidget>(name)->toolTip());
    };
    QCOMPARE(tip("labelStatusImage"), QString("Not connected"));
    player()->change([](auto &script) {
        script.reason = CAMMGR_REASON_NO_ANSWER;
        script.reasonDetail = "192.168.1.20:554";
    });
    player()->probeFailed();
    const QString expected("Not connected\nNo answer from 192.168.1.20:554. Is the camera on?");
    QTRY_COMPARE_WITH_TIMEOUT(tip("labelStatusImage"), expected, deadline);
    QCOMPARE(tip("frameCameraItem"), expected);
    QCOMPARE(find<QWidget>("labelStatusImage")->accessibleDescription(),
             QString("No answer from 192.168.1.20:554. Is the camera on?"));
    // The state stays, the reason does not.
    player()->change([](auto &script) { script.reason = CAMMGR_REASON_CONNECTION_REFUSED; });
    emit camera()->signalStateReport();
    QVERIFY(tip("labelStatusImage").contains("takes no connection"));
}

void TestCameraMgrItemForm::hoveringTellsSinceWhen()
{
    m_tile->setCamera(camera());
    player()->probeOk();
    auto *image = find<QWidget>("labelStatusImage");
    QTRY_COMPARE_WITH_TIMEOUT(image->toolTip(), QString("Connected"), deadline);
    QCOMPARE(find<QWidget>("frameCameraItem")->toolTip(), QString());
    QTRY_VERIFY_WITH_TIMEOUT(player()->probeOutstanding(), deadline);
    player()->probeFailed();
    QTRY_VERIFY_WITH_TIMEOUT(image->toolTip().startsWith("Not connected since "), deadline);
    QCOMPARE(image->accessibleName(), QString("Not connected"));
}

void TestCameraMgrItemForm::aReasonIsToldWhileItIsConnectedToo()
{
    player()->change([](auto &script) {
        script.reason = CAMMGR_REASON_CODEC_UNKNOWN;
        script.reasonDetail = "VP8";
    });
    m_tile->setCamera(camera());
    player()->probeOk();
    QTRY_COMPARE_WITH_TIMEOUT(
        shownByToolTip(find<QWidget>("labelStatusImage")->toolTip()),
        QString("Connected\nThe camera sends VP8, which cannot be shown. Set it to H.264, H.265 or "
                "MJPEG."),
        deadline);
}

void TestCameraMgrItemForm::thePictureOfADisconnectedCameraIsDimmed()
{
    writePicture(camera()->thumb_path(), Qt::white);
    m_tile->setCamera(camera());
    m_tile->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_tile.get()));
    QVERIFY(centre().lightness() < 140);
    QVERIFY(
        shownByToolTip(find<QWidget>("frameCameraItem")->toolTip()).contains("The picture is of "));
    player()->probeOk();
    QTRY_VERIFY_WITH_TIMEOUT(centre().lightness() > 240, deadline);
    QTRY_VERIFY_WITH_TIMEOUT(player()->probeOutstanding(), deadline);
    player()->probeFailed();
    QTRY_VERIFY_WITH_TIMEOUT(centre().lightness() < 140, deadline);
}

void TestCameraMgrItemForm::theContextMenuCopiesTheReason()
{
    player()->change([](auto &script) {
        script.reason = CAMMGR_REASON_HOST_NOT_FOUND;
        script.reasonDetail = "cam.lan";
    });
    m_tile->setCamera(camera());
    m_tile->show();
    QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(3, 3));
    QCoreApplication::sendEvent(m_tile.get(), &request);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << action->text();
    QCOMPARE(texts, QStringList({"Play", "Delete", "Modify", "", "Copy as text"}));
    menu->actions().last()->trigger();
    menu->close();
    QCOMPARE(
        QGuiApplication::clipboard()->text(),
        QString("Front door\nUID-1\nNot connected\ncam.lan is not found. Is the camera on, and "
                "in this network?"));
}

void TestCameraMgrItemForm::aNewKeyIsTrustedAfterAQuestion()
{
    player()->change([](auto &script) { script.reason = CAMMGR_REASON_KEY_CHANGED; });
    m_tile->setCamera(camera());
    m_tile->show();
    for (const bool agreed : {false, true}) {
        QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(3, 3));
        QCoreApplication::sendEvent(m_tile.get(), &request);
        const QPointer<QMenu> menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QCOMPARE(menu->actions().last()->text(), QString("Trust the new key..."));
        ModalScript answer([agreed](CMessageBox *box) { agreed ? box->accept() : box->reject(); });
        menu->actions().last()->trigger();
        if (menu)
            menu->close();
        QVERIFY(answer.done());
        QCOMPARE(player()->count("RtspPlayer_TrustKey"), agreed ? 1 : 0);
    }
}

QTEST_MAIN(TestCameraMgrItemForm)
#include "tst_camera_mgr_item_form.moc"
