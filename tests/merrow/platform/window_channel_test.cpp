// The host's window method channel: its five methods over the Qt window, and the search for another
// program's window that "activateProcess" runs over the desktop's windows.
#include "await.h"
#include "merrow/platform/desktop_windows.h"
#include "merrow/platform/window_channel.h"
#include "test_registry.h"

#include "merrow/core/task.h"
#include <QTest>
#include <QWindow>

using namespace merrow;
using namespace Qt::StringLiterals;

namespace {

// A desktop as a list of windows, topmost first, each owned by a process that runs a program.
class ScriptedDesktop final : public DesktopWindows
{
public:
    // The tests fill this by position: {300, true, true} is a window of process 300, visible and
    // minimised. The order of the fields is therefore part of how the tests read.
    struct Window
    {
        qint64 pid = 0;
        bool visible = true;
        bool minimized = false;
    };

    // A window's handle is its index in this list, and the index is also its place from top to
    // bottom. The numbers in the recorded actions are these indexes, not process ids.
    QList<Window> windows;
    QHash<qint64, QString> programs; // a process without an entry cannot be opened
    // The process id the host takes for its own; a window with this pid stands for one of the
    // host's windows.
    qint64 self = 100;
    bool refuseForeground = false;

    // Each change asked of the desktop, in order, as a verb and a window index. Tests compare the
    // whole list, so one call too many fails as surely as one missing.
    QStringList actions;
    // The processes whose path was asked for, in order; it shows where the search stopped and
    // which windows were dropped before their path was needed.
    QList<qint64> queriedPids;

    QList<Handle> topLevelWindows() override
    {
        QList<Handle> handles;
        for (qsizetype i = 0; i < windows.size(); ++i)
            handles.append(Handle(i));
        return handles;
    }
    qint64 processIdOf(Handle w) override { return windows.at(w).pid; }
    // The pid is noted before the lookup, so a process that cannot be opened is on record as well.
    std::optional<QString> imagePathOf(qint64 pid) override
    {
        queriedPids.append(pid);
        if (!programs.contains(pid))
            return std::nullopt;
        return programs.value(pid);
    }
    // A minimised window counts as visible, as on Windows, where minimising leaves the visible
    // flag set. Only a window that is neither visible nor minimised is hidden here.
    bool isVisible(Handle w) override { return windows.at(w).visible || windows.at(w).minimized; }
    bool isMinimized(Handle w) override { return windows.at(w).minimized; }
    // Changes the window's state as well as noting the action, so a later question about the
    // window gets the new answer.
    void restore(Handle w) override
    {
        actions.append(u"restore %1"_s.arg(w));
        windows[w].minimized = false;
        windows[w].visible = true;
    }
    // Leaves the window visible for the next search; the test of the hidden window relies on this
    // for its second call.
    void show(Handle w) override
    {
        actions.append(u"show %1"_s.arg(w));
        windows[w].visible = true;
    }
    // The attempt is noted even when it is refused, so a test can see that the flash came after
    // it.
    bool setForeground(Handle w) override
    {
        actions.append(u"foreground %1"_s.arg(w));
        return !refuseForeground;
    }
    void flash(Handle w) override { actions.append(u"flash %1"_s.arg(w)); }
    qint64 currentProcessId() override { return self; }
};

// An argument left invalid leaves its key out of the map. So activation(QVariant(), u"D:\\kb"_s)
// holds only "dir", which lets the tests tell a missing key from one with a value of the wrong
// kind.
QVariantMap activation(const QVariant &names, const QVariant &dir = QVariant())
{
    QVariantMap map;
    if (names.isValid())
        map.insert(u"processNames"_s, names);
    if (dir.isValid())
        map.insert(u"dir"_s, dir);
    return map;
}

// Waits for the reply, so the channel's methods read like plain calls in the tests.
ChannelReply call(WindowChannel &channel, const QString &method, const QVariant &argument = QVariant())
{
    return kdstest::awaitTask(channel.invokeMethod(method, argument));
}

} // namespace

// Works from the inside out: reading the arguments, matching one path, choosing among a desktop's
// windows, and at last the channel that puts these together.
class WindowChannelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // In the rows marked unusable the names and the folder are only fillers, as the test compares
    // them only when a request came back.
    void activationArguments_data()
    {
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("folder");
        QTest::newRow("names and a folder")
            << QVariant(activation(QVariantList{u"tool.exe"_s, u"rustdesk.exe"_s}, u"C:\\Tools\\rd"_s)) << true
            << QStringList{u"tool.exe"_s, u"rustdesk.exe"_s} << u"C:\\Tools\\rd"_s;
        // The number and the null are dropped, while the empty text stays because it is a text:
        // four entries become two.
        QTest::newRow("only texts of the list count")
            << QVariant(activation(QVariantList{1, u"osk.exe"_s, QVariant(), u""_s})) << true
            << QStringList{u"osk.exe"_s, u""_s} << QString();
        QTest::newRow("a folder alone") << QVariant(activation(QVariant(), u"D:\\kb"_s)) << true << QStringList()
                                        << u"D:\\kb"_s;
        // Nothing of the right kind is left: the list has no texts, and the 7 is not turned into
        // the folder "7". Without a name or a folder there is no request.
        QTest::newRow("numbers and nulls, a number for the folder")
            << QVariant(activation(QVariantList{1, QVariant()}, 7)) << false << QStringList() << QString();
        QTest::newRow("not a map") << QVariant(QVariantList{u"tool.exe"_s}) << false << QStringList() << QString();
        QTest::newRow("nothing") << QVariant() << false << QStringList() << QString();
        // A single text is not taken as a list of one name.
        QTest::newRow("a list that is not one")
            << QVariant(activation(u"tool.exe"_s)) << false << QStringList() << QString();
    }
    void activationArguments()
    {
        QFETCH(QVariant, argument);
        QFETCH(bool, usable);
        QFETCH(QStringList, names);
        QFETCH(QString, folder);
        const std::optional<ProcessActivation> request = ProcessActivation::fromArgument(argument);
        QCOMPARE(bool(request), usable);
        if (request) {
            QCOMPARE(request->names, names);
            QCOMPARE(request->folder, folder);
        }
    }

    void matching_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("matches");
        const QString tool = u"C:\\Users\\k\\AppData\\Roaming\\com.vazzik.brolt\\Vazzik Brolt\\rd"_s;
        // Only the last part of the path is compared with the names: C:\Apps\RUSTDESK.EXE gives
        // RUSTDESK.EXE, which equals rustdesk.exe once case is ignored.
        QTest::newRow("name ignoring case")
            << QStringList{u"rustdesk.exe"_s} << QString() << u"C:\\Apps\\RUSTDESK.EXE"_s << true;
        QTest::newRow("name after a slash") << QStringList{u"osk.exe"_s} << QString() << u"C:/Win/osk.exe"_s << true;
        QTest::newRow("a path without separators") << QStringList{u"osk.exe"_s} << QString() << u"osk.exe"_s << true;
        QTest::newRow("another name") << QStringList{u"osk.exe"_s} << QString() << u"C:\\Win\\tabtip.exe"_s << false;
        QTest::newRow("inside the folder") << QStringList() << tool << tool + u"\\helper.exe"_s << true;
        QTest::newRow("folder ignoring case") << QStringList() << tool << tool.toUpper() + u"\\x.exe"_s << true;
        QTest::newRow("a sibling folder with a longer name") << QStringList() << tool << tool + u"2\\x.exe"_s << true;
        QTest::newRow("shorter than the folder") << QStringList() << tool << u"C:\\Users"_s << false;
        // One of the two conditions is enough: the path lies on another drive, yet its file name
        // is in the list.
        QTest::newRow("folder does not match, name does")
            << QStringList{u"x.exe"_s} << tool << u"D:\\other\\X.exe"_s << true;
    }
    void matching()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, folder);
        QFETCH(QString, path);
        QFETCH(bool, matches);
        QCOMPARE((ProcessActivation{names, folder}.matches(path)), matches);
    }

    // A visible, minimised window of the program is restored and brought forward.
    void activate_minimisedVisibleWindow_isRestoredAndForeground()
    {
        ScriptedDesktop desktop;
        // The window on top belongs to another program and is hidden; it must neither be shown nor
        // stop the search, so the actions name only window 1.
        desktop.windows = {{200, false, false}, {300, true, true}};
        desktop.programs = {{200, u"C:\\Win\\explorer.exe"_s}, {300, u"C:\\Tools\\rustdesk.exe"_s}};
        QVERIFY(activateProcessWindow(desktop, {{u"rustdesk.exe"_s}, QString()}));
        QCOMPARE(desktop.actions, (QStringList{u"restore 1"_s, u"foreground 1"_s}));
    }

    // The only window is hidden: it is shown, but that is not yet a success; the next call is.
    void activate_hiddenOnlyWindow_isShownAndTheNextCallSucceeds()
    {
        ScriptedDesktop desktop;
        desktop.windows = {{300, false, false}};
        desktop.programs = {{300, u"C:\\Tools\\rustdesk.exe"_s}};
        // The show is noted and the fake marks the window visible, but the call still reports
        // failure.
        QVERIFY(!activateProcessWindow(desktop, {{u"rustdesk.exe"_s}, QString()}));
        QCOMPARE(desktop.actions, QStringList{u"show 0"_s});
        desktop.actions.clear();
        // The window is now a visible match, so it goes straight to the foreground without a
        // second show.
        QVERIFY(activateProcessWindow(desktop, {{u"rustdesk.exe"_s}, QString()}));
        QCOMPARE(desktop.actions, QStringList{u"foreground 0"_s});
    }

    // The search stops at the first visible match; hidden matches before it are passed over, and a
    // refused foreground is answered with a flash, still a success.
    void activate_firstVisibleMatchWins_andARefusalFlashes()
    {
        ScriptedDesktop desktop;
        // All three windows match the folder. Window 0 is hidden and must stay so, because a
        // hidden match is shown only when the search finds no visible one.
        desktop.windows = {{300, false, false}, {301, true, false}, {302, true, false}};
        desktop.programs = {{300, u"C:\\rd\\a.exe"_s}, {301, u"C:\\rd\\b.exe"_s}, {302, u"C:\\rd\\c.exe"_s}};
        desktop.refuseForeground = true;
        // No names are given, and the folder is written in another case than in the programs'
        // paths.
        QVERIFY(activateProcessWindow(desktop, {{}, u"c:\\RD"_s}));
        QCOMPARE(desktop.actions, (QStringList{u"foreground 1"_s, u"flash 1"_s}));
        QCOMPARE(desktop.queriedPids, (QList<qint64>{300, 301})); // 302 was never looked at
    }

    // The host's own windows never match, nor do processes that cannot be opened, nor ownerless ones.
    void activate_skipsItsOwnUnopenableAndOwnerlessWindows()
    {
        ScriptedDesktop desktop;
        desktop.windows = {{100, true, false}, {0, true, false}, {400, true, false}};
        // The host's window and the ownerless one get paths that fit both the name and the folder,
        // so only the rule that skips them can keep them from matching.
        desktop.programs = {{100, u"C:\\KDS\\rustdesk.exe"_s}, {0, u"C:\\KDS\\rustdesk.exe"_s}};
        QVERIFY(!activateProcessWindow(desktop, {{u"rustdesk.exe"_s}, u"C:\\KDS"_s}));
        QVERIFY(desktop.actions.isEmpty());
        // The first two windows were dropped by their pid alone; only process 400 had its path
        // asked for, and it has none to give.
        QCOMPARE(desktop.queriedPids, QList<qint64>{400});
    }

    void qtChannel_answersEveryMethodOfTheProtocol()
    {
        // Collects the exit codes, so the end of the program can be observed without ending the
        // test run.
        QList<int> ended;
        // Shared with the channels, while the test keeps its own hold on it to read the actions
        // later.
        auto desktop = std::make_shared<ScriptedDesktop>();
        desktop->windows = {{300, true, false}};
        desktop->programs = {{300, u"C:\\Tools\\rustdesk.exe"_s}};

        QtWindowChannel noWindow([] { return static_cast<QWindow *>(nullptr); },
                                 [&ended](int code) { ended.append(code); }, desktop);
        for (const QString &method : {u"minimizeWindow"_s, u"restoreWindow"_s}) {
            const ChannelReply reply = call(noWindow, method);
            QCOMPARE(reply.kind, ChannelReply::Kind::error);
            QCOMPARE(reply.errorCode, u"NO_WINDOW"_s);
            QCOMPARE(reply.errorMessage, u"Native window handle is null"_s);
        }
        // Unlike the two methods above, this one has an answer without a window: false, and no
        // error.
        QCOMPARE(call(noWindow, u"isMinimized"_s).value, QVariant(false));

        QWindow window;
        window.resize(320, 200);
        window.show();
        // Called before the switch to full screen, so that this state is known when the window is
        // minimised later. Without it there would be no record to restore from.
        rememberStatesBeforeMinimized(window);
        window.showFullScreen();
        QtWindowChannel channel([&window] { return &window; }, [&ended](int code) { ended.append(code); }, desktop);

        QVERIFY(call(channel, u"minimizeWindow"_s).isTrue());
        QVERIFY(call(channel, u"isMinimized"_s).isTrue());
        QVERIFY(call(channel, u"restoreWindow"_s).isTrue());
        // The states are separate flags, so leaving the minimised state and being full screen are
        // checked one by one.
        QVERIFY(!(window.windowStates() & Qt::WindowMinimized));
        QVERIFY(window.windowStates() & Qt::WindowFullScreen); // back to what it was
        QCOMPARE(call(channel, u"isMinimized"_s).value, QVariant(false));

        const ChannelReply activated =
            call(channel, u"activateProcess"_s, activation(QVariantList{u"RUSTDESK.exe"_s}, u""_s));
        QVERIFY(activated.isTrue());
        // The window was already visible, so there is no show or restore, and the whole list also
        // proves that the window methods before did not touch the desktop.
        QCOMPARE(desktop->actions, QStringList{u"foreground 0"_s});
        // A number is no map, so no request can be read from it and the channel answers with an
        // error instead of a plain false.
        const ChannelReply invalid = call(channel, u"activateProcess"_s, QVariant(42));
        QCOMPARE(invalid.errorCode, u"INVALID_ARGS"_s);
        QCOMPARE(invalid.errorMessage, u"processNames or dir is required"_s);

        // Names are matched exactly, case included.
        QCOMPARE(call(channel, u"MinimizeWindow"_s).kind, ChannelReply::Kind::notImplemented);
        QCOMPARE(call(channel, u"exitprocess"_s).kind, ChannelReply::Kind::notImplemented);
        QVERIFY(ended.isEmpty());

        // The caller gets its reply while the program is still running; the exit code arrives only
        // once the event loop has run on, which is why the last check waits for it.
        QVERIFY(call(channel, u"exitProcess"_s).isTrue());
        QVERIFY(ended.isEmpty()); // replied first
        QTRY_COMPARE(ended, QList<int>({0}));
    }
};

KDS_TEST_CLASS(WindowChannelTest)
#include "window_channel_test.moc"
