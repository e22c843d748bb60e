// The digital menu board: the menus the restaurant offers after a login, the chosen menu kept in the
// configuration, the three views, taps and timers, the video from the restaurant's host (and a new one
// when its address changes), and the staff password in front of the leave button.
#include "features/kdm/kdm_screen_menus_controller.h"
#include "features/kdm/kdm_video_playback.h"
#include "features/shared/drawer/app_drawer_controller.h"
#include "guest_rig.h"
#include "merrow/platform/window_utils.h"
#include "platform_fakes/fake_system.h"
#include "platform_fakes/http_peer.h"
#include "test_registry.h"

#include <QSignalSpy>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>

using namespace Qt::StringLiterals;
using namespace kds;
using namespace kdstest;

namespace {

// Builds one menu in the raw form KdmMenuItem::fromMap reads. The settings field is JSON text
// inside a string, not a nested object: seconds = 4 gives the text {"time": 4}.
Json menuRow(const QString &id, const QString &name, const QString &mode, QStringList urls, int seconds = 5)
{
    Json list = Json::array();
    for (const QString &url : urls)
        list.push_back(url);
    return Json{{"id", id},
                {"menuName", name},
                {"menuMode", mode},
                {"urls", list},
                {"settings", u"{\"time\": %1}"_s.arg(seconds)}};
}

// Goes through fromMap rather than filling the fields, so the tests also cover how a record is
// read. An interval below 1 cannot be set this way, and a menu left without a name is listed by
// its position.
KdmMenuItem menu(const QString &id, const QString &mode, QStringList urls, int seconds = 5, QString name = {})
{
    return KdmMenuItem::fromMap(menuRow(id, name, mode, std::move(urls), seconds));
}

// The board's controller over the rig's menu state, configuration and window, without a gate.
struct Board
{
    // The order of these members matters. windowUtils is built from the channel, control, starter
    // and the rig's clock, so they come before it, and the controller comes last so that it is
    // destroyed first, while everything it was built from still exists.
    GuestRig rig;
    FakeWindowChannel channel;
    FakeWindowControl control;
    FakeProcessStarter starter;
    QList<int> ended;
    // The exit callback records the code in ended instead of ending the test process. It captures
    // this, so a Board has to stay where it was constructed and must not be copied or moved.
    merrow::WindowUtils windowUtils{channel, control, starter, rig.clock, [this](int code) { ended.append(code); }};
    std::unique_ptr<KdmScreenMenusController> board;

    explicit Board(std::optional<StaffPasswordGate> gate = std::nullopt)
    {
        board = std::make_unique<KdmScreenMenusController>(
            KdmScreenMenusController::Deps{rig.tools(), rig.kdm, *rig.config, rig.clock, windowUtils, gate});
    }

    // The menus go in before the selection, so the chosen id already names a menu in the list.
    // Without a current argument the selection is left as the state has it; an empty string is
    // still a selection, because only the optional is tested.
    void show(QList<KdmMenuItem> menus, std::optional<QString> current = std::nullopt)
    {
        rig.kdm.updateHisKdm(std::move(menus));
        if (current)
            rig.kdm.selectCurrent(current);
    }
};

// Waits (real time) until a playback has started or failed.
bool settled(KdmVideoPlayback *video, int ms = 15000)
{
    // The answer is true for a null or a failed player as well, so callers check started() or
    // failed() afterwards; false means that the time ran out. The wait handles events in real time
    // and leaves a ManualClock where it is, so a playback's own time limit on that clock cannot
    // run out here.
    return QTest::qWaitFor([&] { return !video || video->started() || video->failed(); }, ms);
}

} // namespace

class MenuBoardTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // After a login the menus come from the restaurant; a saved id that names none of them is replaced by
    // the first menu's id and saved.
    void loginLoad_bringsTheMenus_andRewritesAMissingCurrentId_data()
    {
        // An empty saved id is treated like one whose menu is gone: both fall back to M1, the
        // first menu. M2 shows that a valid id is kept even though it is not the first.
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("current");
        QTest::newRow("none saved") << u""_s << u"M1"_s;
        QTest::newRow("a menu that is gone") << u"M9"_s << u"M1"_s;
        QTest::newRow("an existing menu") << u"M2"_s << u"M2"_s;
    }

    void loginLoad_bringsTheMenus_andRewritesAMissingCurrentId()
    {
        QFETCH(QString, saved);
        QFETCH(QString, current);
        GuestRig rig;
        QVERIFY(rig.mediaListening);
        QVERIFY(rig.connectLink());
        // The saved id has to be in the configuration before the load starts, since the load
        // compares it with the menus it receives.
        rig.configure([&](KdsConfig &c) {
            c.sysModelType = SysModelType::kdm;
            c.kdmCurrentId = saved;
        });
        kdstest::awaitTask(rig.loads->loginLoadData());
        rig.settle();
        QCOMPARE(rig.kdm.state().menuList.size(), 3);
        // The id is held twice, in the menu state and in the configuration, and the two must agree
        // after the load. Checking one alone would miss a replacement that is shown but not saved.
        QCOMPARE(rig.kdm.state().currentId, std::optional<QString>(current));
        QCOMPARE(rig.config->state().kdmCurrentId, current);
    }

    void chooser_confirmSavesTheChoice_whichOutlivesTheNextLoad()
    {
        Board b;
        QVERIFY(b.rig.connectLink());
        b.rig.configure([](KdsConfig &c) { c.sysModelType = SysModelType::kdm; });
        kdstest::awaitTask(b.rig.loads->loginLoadData());
        b.rig.settle();
        KdmScreenMenusController &board = *b.board;
        QCOMPARE(board.viewKind(), u"image"_s);
        // Tapping the picture pauses the board and shows the buttons, so confirming a menu further
        // down has three things to undo: the pause, the buttons and the panel.
        board.tapMedia();
        board.openChooser();
        QVERIFY(board.panelShown());

        // Anything but confirm changes nothing.
        board.chooseMenu(2);
        QCOMPARE(b.rig.dialogs.current()->title(), u"切换数字菜单"_s);
        QCOMPARE(b.rig.dialogs.current()->text(), u"确认切换到「视频菜单」？"_s);
        // Answer 0 declines and answer 1 confirms. After declining, the panel stays open and M1
        // stays saved, so the next choice starts from the same place.
        b.rig.dialogs.current()->answer(0);
        b.rig.settle();
        QCOMPARE(b.rig.config->state().kdmCurrentId, u"M1"_s);
        QVERIFY(board.panelShown());

        board.chooseMenu(2);
        b.rig.dialogs.current()->answer(1);
        b.rig.settle();
        QCOMPARE(b.rig.config->state().kdmCurrentId, u"M3"_s);
        QCOMPARE(b.rig.kdm.state().currentId, std::optional<QString>(u"M3"_s));
        QCOMPARE(board.viewKind(), u"video"_s);
        QVERIFY(!board.panelShown() && !board.buttonsShown() && !board.paused());
        QVERIFY(board.menus().at(2).toMap().value(u"chosen"_s).toBool());

        // A load rewrites only an id that is missing from the menus. M3 is among them, so the
        // second load has to leave the choice alone.
        kdstest::awaitTask(b.rig.loads->loginLoadData());
        b.rig.settle();
        QCOMPARE(b.rig.kdm.state().currentId, std::optional<QString>(u"M3"_s));
    }

    void view_followsTheMenuMode_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("icon");
        const QString a = u"http://h/a.png"_s;
        const QString b = u"http://h/b.png"_s;
        // Two addresses are given on purpose: a single-picture menu shows the first and ignores
        // the rest, while the MP row with the same two addresses keeps both.
        QTest::newRow("SP") << u"SP"_s << QStringList{a, b} << u"image"_s << u"单图"_s << u"image"_s;
        QTest::newRow("unknown mode: one picture")
            << u"XX"_s << QStringList{a} << u"image"_s << u"单图"_s << u"image"_s;
        QTest::newRow("MP") << u"MP"_s << QStringList{a, b} << u"carousel"_s << u"轮播"_s << u"collections"_s;
        QTest::newRow("VD") << u"VD"_s << QStringList{u"http://h/v.avi"_s} << u"video"_s << u"视频"_s << u"videocam"_s;
    }

    void view_followsTheMenuMode()
    {
        QFETCH(QString, mode);
        QFETCH(QStringList, urls);
        QFETCH(QString, kind);
        QFETCH(QString, tag);
        QFETCH(QString, icon);
        Board b;
        QCOMPARE(b.board->viewKind(), u"empty"_s);
        // The menu under test is second in the list and selected by id, so a board that simply
        // showed the first menu would fail. The first one has a name, to contrast with the
        // nameless second.
        b.show({menu(u"A"_s, u"SP"_s, {u"http://h/x.png"_s}, 5, u"早餐"_s), menu(u"B"_s, mode, urls)}, u"B"_s);
        QCOMPARE(b.board->viewKind(), kind);
        if (kind == u"image"_s)
            QCOMPARE(b.board->imageUrl(), QUrl(urls.first()));
        if (kind == u"carousel"_s)
            QCOMPARE(b.board->carouselUrls().size(), urls.size());
        if (kind == u"video"_s) {
            QVERIFY(b.board->video());
            QCOMPARE(b.board->video()->source(), QUrl(urls.first()));
        } else {
            QVERIFY(!b.board->video());
        }
        const QVariantMap entry = b.board->menus().at(1).toMap();
        QCOMPARE(entry.value(u"name"_s).toString(), u"套 2"_s); // nameless: its position
        QCOMPARE(entry.value(u"tag"_s).toString(), tag);
        QCOMPARE(entry.value(u"icon"_s).toString(), icon);
        QVERIFY(entry.value(u"chosen"_s).toBool());
        QCOMPARE(b.board->menus().at(0).toMap().value(u"name"_s).toString(), u"早餐"_s);
    }

    void addressesFromTheCashier_areLoadedOnlyFromTheWeb()
    {
        Board b;
        b.show({menu(u"A"_s, u"SP"_s, {u"file:///etc/passwd"_s})});
        QCOMPARE(b.board->imageUrl(), QUrl());
        b.show({menu(u"A"_s, u"MP"_s, {u"qrc:/a.png"_s, u"http://h/b.png"_s})});
        // A refused address leaves an empty URL in its place instead of being dropped, so two
        // addresses still give two entries and the second picture keeps its index.
        QCOMPARE(b.board->carouselUrls(), (QList<QUrl>{QUrl(), QUrl(u"http://h/b.png"_s)}));
        b.show({menu(u"A"_s, u"VD"_s, {u"\\\\server\\share\\v.mp4"_s})});
        QVERIFY(b.board->video());
        // A refused video address still gives a player, but one that has failed already: the check
        // follows at once, with no waiting and no clock step.
        QVERIFY(b.board->video()->failed());
    }

    void taps_toggleTheButtons_whichHide5sAfterTheLastTap()
    {
        Board b;
        KdmScreenMenusController &board = *b.board;
        board.tapPage(); // the empty view
        QVERIFY(board.buttonsShown());
        QVERIFY(!board.paused());
        b.rig.clock.advance(4999);
        QVERIFY(board.buttonsShown());
        b.rig.clock.advance(1);
        QVERIFY(!board.buttonsShown());

        // With two pictures and a 2 s interval the carousel has steps to make, so a pause can be
        // told from a carousel that has nothing to do.
        b.show({menu(u"C"_s, u"MP"_s, {u"http://h/1.png"_s, u"http://h/2.png"_s}, 2)});
        QSignalSpy advances(&board, &KdmScreenMenusController::advanceCarousel);
        board.tapMedia();
        // A tap on the media flips the pause and the buttons together, while the 5 s timer hides
        // the buttons alone. The two can therefore get out of step, which the following taps make
        // use of.
        QVERIFY(board.paused() && board.buttonsShown());
        b.rig.clock.advance(3000);
        board.tapMedia(); // hides and resumes at once
        QVERIFY(!board.paused() && !board.buttonsShown());
        board.tapMedia();
        b.rig.clock.advance(5000);
        QVERIFY(!board.buttonsShown());
        QVERIFY(board.paused()); // stays held until the next tap
        b.rig.clock.advance(10'000);
        // The count is taken once the board is already paused, so earlier steps do not matter. A
        // running carousel would step five times in the next 10 s at 2 s each; a paused one must
        // add none.
        const qsizetype whilePaused = advances.size();
        b.rig.clock.advance(10'000);
        QCOMPARE(advances.size(), whilePaused);

        // While the chooser is open taps do nothing, and the buttons do not hide.
        board.tapMedia();
        board.openChooser();
        board.tapMedia();
        board.tapPage();
        b.rig.clock.advance(6000);
        // The tap just before the chooser opened found the board paused with its buttons hidden,
        // so it resumed play and showed the buttons. Had the later tapMedia() counted, the board
        // would be paused again; had the hide timer run, 6 s would have been enough to hide the
        // buttons.
        QVERIFY(board.buttonsShown() && !board.paused() && board.panelShown());
        board.closeChooser();
        // Closing the chooser lets the buttons hide again, and 5 s later they are gone.
        b.rig.clock.advance(5000);
        QVERIFY(!board.buttonsShown());
    }

    void carousel_stepsEveryClampedInterval_data()
    {
        QTest::addColumn<int>("urls");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<qint64>("stepMs");
        // A step of -1 means that no timer runs. The other rows show the limits: 0 s is raised to
        // 1,000 ms, 4 s passes unchanged, and 5,000 s is cut to 3,600,000 ms.
        QTest::newRow("one picture: no timer") << 1 << 5 << qint64(-1);
        QTest::newRow("0 s: every second") << 2 << 0 << qint64(1000);
        QTest::newRow("4 s") << 3 << 4 << qint64(4000);
        QTest::newRow("5000 s: every hour") << 2 << 5000 << qint64(3'600'000);
    }

    void carousel_stepsEveryClampedInterval()
    {
        QFETCH(int, urls);
        QFETCH(int, seconds);
        QFETCH(qint64, stepMs);
        Board b;
        QStringList list;
        for (int i = 0; i < urls; ++i)
            list.append(u"http://h/%1.png"_s.arg(i));
        // The record reads an interval below 1 as 5; the board clamps whatever it is given.
        KdmMenuItem carousel = menu(u"C"_s, u"MP"_s, list);
        carousel.intervalSeconds = seconds;
        b.show({carousel});
        QCOMPARE(b.board->carouselIntervalMs(), stepMs);
        QSignalSpy advances(b.board.get(), &KdmScreenMenusController::advanceCarousel);
        // Advancing by exactly three intervals must give exactly three steps: at 4 s they fall at
        // 4,000, 8,000 and 12,000 ms, so the one due at the very end counts too. With one picture
        // 10 s pass without a step.
        b.rig.clock.advance(stepMs > 0 ? 3 * stepMs : 10'000);
        QCOMPARE(advances.size(), stepMs > 0 ? 3 : 0);
    }

    // A new address under the same menu plays the new video; other changes keep the player.
    void videoAddressChange_underTheSameMenu_playsTheNewVideo()
    {
        Board b;
        b.show({menu(u"V"_s, u"VD"_s, {u"http://h/old.avi"_s})});
        // A QPointer becomes null when its object is destroyed, which lets the test see later that
        // the old player is really gone and not merely stopped or replaced.
        QPointer<KdmVideoPlayback> first = b.board->video();
        QVERIFY(first);
        QSignalSpy replaced(b.board.get(), &KdmScreenMenusController::videoChanged);
        b.show({menu(u"V"_s, u"VD"_s, {u"http://h/old.avi"_s}, 5, u"改名"_s)});
        // Only the menu's name changed here. The same player object must remain and no
        // videoChanged may be sent, otherwise a renamed menu would restart its video.
        QCOMPARE(b.board->video(), first.data());
        QCOMPARE(replaced.size(), 0);
        b.show({menu(u"V"_s, u"VD"_s, {u"http://h/new.avi"_s})});
        QCOMPARE(replaced.size(), 1);
        QVERIFY(!first); // the old player is released
        QCOMPARE(b.board->video()->source(), QUrl(u"http://h/new.avi"_s));
        // The key is made of the view kind and the menu id, so it is the same for the old and the
        // new address. A view that watched the key alone would miss the new video; videoChanged is
        // what announces it.
        QCOMPARE(b.board->viewKey(), u"video:V"_s);
        b.show({menu(u"S"_s, u"SP"_s, {u"http://h/a.png"_s})});
        QVERIFY(!b.board->video());
    }

    // The restaurant's video plays from its host, muted and looped; a missing or stalled one ends failed.
    void video_playsFromThePictureHost()
    {
        LocalMediaServer media;
        media.serveDemoSet();
        QVERIFY(media.listen());
        ManualClock clock;
        // This clock is never advanced, so the 15 s limit cannot end the playback however slow the
        // machine is. Only the real-time waits below bound the test.
        KdmVideoPlayback video(QUrl(media.url(u"/menu.avi"_s)), clock, 15'000);
        QVideoSink sink;
        video.setOutput(&sink);
        QVERIFY(settled(&video));
        QVERIFY2(video.started(), "the video did not start");
        // Frames of the video reach the view. (The sink is read, not listened to: it reports frames from
        // the player's own thread.)
        QTRY_VERIFY_WITH_TIMEOUT(sink.videoFrame().isValid(), 10'000);
        QCOMPARE(sink.videoFrame().size(), QSize(320, 180));
        // The player takes up pausing and resuming with a delay, so both results are polled for
        // rather than checked at once.
        video.setPaused(true);
        QTRY_VERIFY(!video.isPlaying());
        video.setPaused(false);
        QTRY_VERIFY(video.isPlaying());
    }

    void video_missingOrStalled_endsFailed()
    {
        LocalMediaServer media;
        // The demo files are not served here, so the server is reachable but has nothing under the
        // requested path.
        QVERIFY(media.listen());
        ManualClock clock;
        KdmVideoPlayback missing(QUrl(media.url(u"/none.avi"_s)), clock, 15'000);
        QVERIFY(settled(&missing));
        QVERIFY(missing.failed());

        HttpPeer stalling;
        HttpPeer::Reply hang;
        hang.hang = true;
        stalling.reply(u"/slow.avi"_s, hang);
        KdmVideoPlayback slow(QUrl(stalling.url(u"/slow.avi"_s)), clock, 15'000);
        // Waiting for the request to arrive makes sure the playback is stuck on a silent server,
        // not still about to connect, when the clock moves.
        QTRY_VERIFY(!stalling.requestsTo(u"/slow.avi"_s).isEmpty());
        QVERIFY(!slow.failed());
        // The limit is reached at exactly 15,000 ms on the manual clock, so the timeout is tested
        // without waiting for it in real time.
        clock.advance(15'000);
        QVERIFY(slow.failed());
    }

    // The leave button asks for the staff password; only the right one brings the exit dialog.
    void leave_asksForTheStaffPassword_thenOffersDesktopOrExit()
    {
        ShellRig rig;
        LocalMediaServer media;
        media.serveDemoSet();
        QVERIFY(media.listen());
        rig.setMode(SysModelType::kdm, u"kdm"_s);
        KdsConfig c = rig.config->state();
        c.savedPassword = u"123456"_s;
        rig.config->setState(c);
        rig.container.kdmState().updateHisKdm({menu(u"M1"_s, u"SP"_s, {media.url(u"/menu.png"_s)})});
        rig.setAuthenticated(true);
        rig.router->go(routes::kdsScreenMenus);
        rig.settle();
        // The cast gives null if another page is showing, so the check below also proves that the
        // route opened the menu board.
        auto *board = qobject_cast<KdmScreenMenusController *>(rig.router->current()->controller());
        QVERIFY(board);

        // Runs the whole password step: leave, type, confirm, settle. Both attempts go through it,
        // so they differ only in the password and in what is checked afterwards.
        const auto tryPassword = [&](const QString &password) {
            board->leave();
            QCOMPARE(rig.currentDialogTitle(), u"员工验证"_s);
            qobject_cast<StaffPasswordController *>(rig.dialogs.current()->controller())->setPassword(password);
            QVERIFY(rig.answer(u"确认"_s));
            rig.settle();
        };
        tryPassword(u"000000"_s);
        // A wrong password must close the prompt with an error notice and reach neither the exit
        // dialog nor the window channel.
        QVERIFY(!rig.dialogs.current());
        QVERIFY(rig.dialogs.noticeIsError());
        QVERIFY(rig.channel.calls.isEmpty());
        tryPassword(u"123456"_s);
        QCOMPARE(rig.currentDialogTitle(), u"退出程序"_s);
        QCOMPARE(rig.dialogs.current()->text(), u"请选择操作"_s);
        // The host minimises the window when it confirms; the board asks nothing else of it.
        rig.channel.replies.insert(u"minimizeWindow"_s, merrow::ChannelReply::success(true));
        QVERIFY(rig.answer(u"返回桌面"_s));
        rig.settle();
        QCOMPARE(rig.channel.calls, QStringList{u"minimizeWindow"_s});
        // Going to the desktop only minimises the window: no exit code may have been recorded.
        QVERIFY(rig.endedWith.isEmpty());
    }

    // The board as the application shows it, with the restaurant's picture and video; screenshots of
    // each view at the usual sizes go to screenshots/ in the build folder.
    void screen_showsThePictureAndTheVideo_data() { addScreenSizes(); }

    void screen_showsThePictureAndTheVideo()
    {
        QFETCH(QSize, size);
        // The row's tag becomes part of each file name, so the screenshots of one size do not
        // overwrite those of another.
        const QString suffix = QString::fromLatin1(QTest::currentDataTag());
        GuestScreenRig screen(SysModelType::kdm, u"kdm"_s);
        QVERIFY(screen.mediaListening);
        ShellRig &rig = screen.rig;
        QList<KdmMenuItem> menus;
        for (const Json &row : screen.guest.digitalMenus())
            menus.append(KdmMenuItem::fromMap(row));
        rig.container.kdmState().updateHisKdm(menus);
        rig.container.kdmState().selectCurrent(u"M1"_s);
        rig.setAuthenticated(true);
        ShellStage stage(rig, size);
        QVERIFY2(stage.error().isEmpty(), qPrintable(stage.error()));
        rig.router->go(routes::kdsScreenMenus);
        rig.settle();

        QQuickItem *picture = stageItem(stage, u"kdmImage"_s);
        QVERIFY(picture);
        QTRY_COMPARE_WITH_TIMEOUT(picture->property("status").toInt(), 1 /* Image.Ready */, 5000);
        // A Ready status only says that the picture was loaded. Sampling its red, about (198, 40,
        // 40), from the drawn stage shows that it was painted as well.
        QVERIFY2(near(colourAt(stage, picture), QColor(0xC6, 0x28, 0x28)), "the menu picture is not on screen");
        saveShot(stage, u"kdm_image_"_s + suffix);

        auto *board = qobject_cast<KdmScreenMenusController *>(rig.router->current()->controller());
        board->tapMedia();
        board->openChooser();
        saveShot(stage, u"kdm_chooser_"_s + suffix);
        board->closeChooser();

        rig.container.kdmState().selectCurrent(u"M3"_s);
        rig.settle();
        QVERIFY(settled(board->video()));
        // settled() also returns true for a failed player, so the start is checked separately.
        QVERIFY2(board->video()->started(), "the menu video did not start");
        QQuickItem *video = stageItem(stage, u"kdmVideo"_s);
        QVERIFY(video);
        QTRY_VERIFY(video->isVisible());
        // The video's frames reach the board's video view. (The offscreen test window draws without a
        // graphics device, where this Qt's video view paints nothing, so the frames are checked at its sink.)
        auto *sink = video->property("videoSink").value<QVideoSink *>();
        QVERIFY(sink);
        QTRY_VERIFY_WITH_TIMEOUT(sink->videoFrame().isValid(), 10'000);
        QCOMPARE(sink->videoFrame().size(), QSize(320, 180));

        // An empty list takes the last menu away while its video is playing, which brings up the
        // empty view for the final screenshot.
        rig.container.kdmState().updateHisKdm({});
        rig.settle();
        saveShot(stage, u"kdm_empty_"_s + suffix);
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included at
// its end; without it the meta-object code would be missing when linking.
KDS_TEST_CLASS(MenuBoardTest)
#include "menu_board_test.moc"
