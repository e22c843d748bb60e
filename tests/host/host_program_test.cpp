// The real program on a real (virtual) X display, with the default scene-graph backend: what a person
// starting it would see, a second start, and a restart hand-over.
#include "fake_cashier/fake_restaurant.h"
#include "test_registry.h"
#include "xvfb_display.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using kdstest::FakeCashier;
using kdstest::FakeRestaurant;

namespace {

// A speech server that takes the connection and never answers: what a speech service without a working
// audio device looked like to the program.
class SilentSpeechServer
{
public:
    bool listen(const QString &path)
    {
        QLocalServer::removeServer(path);
        QObject::connect(&m_server, &QLocalServer::newConnection, &m_server, [this] {
            while (QLocalSocket *socket = m_server.nextPendingConnection()) {
                ++m_connections;
                QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] { socket->readAll(); });
            }
        });
        return m_server.listen(path);
    }
    int connections() const { return m_connections; }

private:
    QLocalServer m_server;
    int m_connections = 0;
};

} // namespace

class HostProgramTest : public QObject
{
    Q_OBJECT

    kdstest::XvfbDisplay m_display;
    QTemporaryDir m_home;
    QString m_program;
    QList<std::shared_ptr<QProcess>> m_started;

    // The program in a folder of its own: its databases, logs and crash files go beside it.
    QString installProgram()
    {
        const QString folder = m_home.filePath(u"app"_s);
        QDir().mkpath(folder);
        const QString target = folder + u"/vazzik_brolt"_s;
        QFile::remove(target);
        if (!QFile::copy(QStringLiteral(KDS_HOST_PROGRAM), target))
            return QString();
        return target;
    }

    QProcessEnvironment environment(const QString &display = QString()) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The default backend: not offscreen, not software.
        for (const char *name : {"QT_QPA_PLATFORM", "QT_QUICK_BACKEND", "QSG_RHI_BACKEND", "QT_OPENGL",
                                 "LIBGL_ALWAYS_SOFTWARE", "QT_LOGGING_RULES", "WAYLAND_DISPLAY"})
            env.remove(QString::fromLatin1(name));
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        env.insert(u"DISPLAY"_s, display.isEmpty() ? m_display.name() : display);
        env.insert(u"HOME"_s, m_home.path());
        env.insert(u"XDG_DATA_HOME"_s, m_home.filePath(u"data"_s));
        env.insert(u"XDG_CONFIG_HOME"_s, m_home.filePath(u"config"_s));
        env.insert(u"XDG_CACHE_HOME"_s, m_home.filePath(u"cache"_s));
        env.insert(u"XDG_RUNTIME_DIR"_s, m_home.filePath(u"run"_s));
        return env;
    }

    // Started with its output read as it comes: a program whose console pipe fills up stops.
    std::shared_ptr<QProcess> launch(const QStringList &arguments = {}, const QProcessEnvironment &env = {})
    {
        auto process = std::make_shared<QProcess>();
        process->setProcessEnvironment(env.isEmpty() ? environment() : env);
        process->setProcessChannelMode(QProcess::MergedChannels);
        QProcess *p = process.get();
        connect(p, &QProcess::readyReadStandardOutput, p, [p] {
            p->setProperty("output", QByteArray(p->property("output").toByteArray() + p->readAllStandardOutput()));
        });
        process->start(m_program, arguments);
        m_started.append(process);
        return process;
    }

    // Waits for the program to end without stopping the event loop (the others' output keeps flowing).
    static bool waitForEnd(QProcess &process, int limitMs)
    {
        return QTest::qWaitFor([&process] { return process.state() == QProcess::NotRunning; }, limitMs);
    }

    // Waits until the screen shows a picture: more than a couple of colours.
    bool waitForPicture(int limitMs)
    {
        return QTest::qWaitFor([this] { return m_display.colourCount() >= 3; }, limitMs);
    }

    static void stop(QProcess &process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    static QString outputOf(QProcess &process)
    {
        process.setProperty("output",
                            QByteArray(process.property("output").toByteArray() + process.readAllStandardOutput()));
        return QString::fromUtf8(process.property("output").toByteArray());
    }

    // Waits until the program has written the text count times.
    static bool waitForLine(QProcess &process, const QString &text, int limitMs, int count = 1)
    {
        return QTest::qWaitFor([&] { return outputOf(process).count(text) >= count; }, limitMs);
    }

    // --- a kitchen display that has logged in to the test's cashier before ---

    std::unique_ptr<FakeCashier> m_cashier;
    std::unique_ptr<FakeRestaurant> m_restaurant;

    // The cashier, and the preferences of a display that logged in to it on an earlier day: consent given,
    // the kitchen mode and board layout chosen, the credentials saved, so that it logs in by itself.
    bool prepareKitchenDisplay(const QString &outModel)
    {
        m_cashier = std::make_unique<FakeCashier>();
        // Frames of 1,016 bytes, as many servers send a long message: cut anywhere, inside a character too.
        m_cashier->setFrameSize(1016);
        m_restaurant = std::make_unique<FakeRestaurant>(merrow::SystemClock::instance(), 3);
        m_restaurant->install(*m_cashier);
        if (!m_cashier->listen())
            return false;
        const Json config{{"SYS_MODEL_TYPE", "KDS"},
                          {"SYS_MODEL_KEY", "KDS"},
                          {"OUT_MODEL_TYPE", outModel},
                          {"SAVED_IP", "127.0.0.1"},
                          {"SAVED_STAFF_CODE", FakeRestaurant::staffCode},
                          {"SAVED_PASSWORD", FakeRestaurant::password}};
        const Json preferences{{"privacy_policy_agreed", true}, {"kds_config", merrow::jsonDump(config)}};
        const QString folder = m_home.filePath(u"data/vazzik_brolt"_s);
        QDir().mkpath(folder);
        QFile file(folder + u"/preferences.json"_s);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && file.write(merrow::jsonDump(preferences).toUtf8()) > 0;
    }

    QProcessEnvironment kitchenEnvironment() const
    {
        QProcessEnvironment env = environment();
        env.insert(u"KDS_CASHIER_PORT"_s, QString::number(m_cashier->port()));
        // No speech service of the machine's: each case says which one the program meets.
        env.insert(u"SPEECHD_ADDRESS"_s, u"unix_socket:"_s + m_home.filePath(u"no-speech.sock"_s));
        return env;
    }

    // Taps a point until the condition holds (a tap on a page still being built may go unseen).
    bool tapUntil(QPoint at, const std::function<bool()> &done, int limitMs = 20000)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < limitMs) {
            if (!m_display.tap(at))
                return false;
            if (QTest::qWaitFor(done, 3000))
                return true;
        }
        return false;
    }

    // Starts the display, connects and logs in on its login page (at 1280x720) as a cook would, and waits
    // until its board has loaded the restaurant's orders.
    std::shared_ptr<QProcess> startKitchenDisplay(const QProcessEnvironment &env)
    {
        auto display = launch({}, env);
        const bool loaded = waitForLine(*display, u"[UI] 页面替换: splash -> kdsLogin"_s, 60000)
            && tapUntil({784, 252}, [this] { return m_cashier->openConnectionCount() > 0; }) // 连接
            && tapUntil({640, 507}, [this] { return !m_cashier->requests(u"LOGIN"_s).isEmpty(); }) // 登录
            && waitForLine(*display, u"loadSalesData 完成"_s, 30000);
        return loaded ? display : nullptr;
    }

    // Frames the display sent since the given number of frames was recorded.
    QStringList requestsSince(qsizetype from) const
    {
        QStringList out;
        const QList<kdstest::FakeFrame> &frames = m_cashier->frames();
        for (qsizetype i = from; i < frames.size(); ++i)
            if (!frames[i].isHeartbeat() && !frames[i].bizType.isEmpty())
                out.append(frames[i].bizType);
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!m_display.start())
            QSKIP(qPrintable(u"no virtual display for the program: "_s + m_display.why()));
        QVERIFY(QDir().mkpath(m_home.filePath(u"run"_s)));
        QFile::setPermissions(m_home.filePath(u"run"_s), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_program = installProgram();
        QVERIFY(!m_program.isEmpty());
    }

    // The next case starts on a plain screen: a window of this one's still on it (the server takes the
    // end of a stopped program's connection in its own time) would pass for the next program's picture,
    // and that program's second start would then race it for the instance lock.
    void cleanup()
    {
        for (const auto &process : std::as_const(m_started))
            stop(*process);
        m_started.clear();
        QVERIFY2(QTest::qWaitFor([this] { return m_display.colourCount() < 3; }, 15000),
                 "a stopped program's window stays on the screen");
    }

    // The first window shows its page (not a black or empty window), and the device log carries the
    // program's one version.
    void window_showsItsPageOnTheDefaultBackend()
    {
        auto first = launch();
        QVERIFY(first->waitForStarted());
        const bool picture = waitForPicture(45000);
        QVERIFY2(
            picture,
            qPrintable(u"the window is all one colour (%1 colours); program said:\n%2"_s.arg(m_display.colourCount())
                           .arg(outputOf(*first))));
        QCOMPARE(first->state(), QProcess::Running);
        // The device summary of the start-up.
        QTRY_VERIFY_WITH_TIMEOUT(outputOf(*first).contains(u"[DEVICE] 设备信息: 应用版本=1.1.6(build 1)"_s), 15000);
    }

    // A second start brings the running window forward and ends at once, with 0.
    void secondStart_bringsTheRunningWindowForwardAndEnds()
    {
        auto first = launch();
        QVERIFY(waitForPicture(45000));
        auto second = launch();
        QVERIFY2(waitForEnd(*second, 45000), // a loaded machine starts a second program slowly
                 qPrintable(u"the second start still runs; it said:\n%1\nthe first said:\n%2"_s.arg(outputOf(*second),
                                                                                                    outputOf(*first))));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QVERIFY2(outputOf(*second).contains(u"its window was brought to the front"_s), "no activation");
        QCOMPARE(first->state(), QProcess::Running);

        // The lock sits with the preferences and databases: a start with another runtime folder, or none,
        // would share them, and is turned away all the same.
        QVERIFY(QFile::exists(m_home.filePath(u"data/vazzik_brolt/vazzik_brolt.lock"_s)));
        for (const QString &runtime : {m_home.filePath(u"other-run"_s), QString()}) {
            QProcessEnvironment env = environment();
            if (runtime.isEmpty())
                env.remove(u"XDG_RUNTIME_DIR"_s);
            else
                env.insert(u"XDG_RUNTIME_DIR"_s, runtime);
            auto other = launch({}, env);
            QVERIFY2(waitForEnd(*other, 45000),
                     qPrintable(u"a start with runtime folder '%1' still runs; it said:\n%2"_s.arg(runtime,
                                                                                                   outputOf(*other))));
            QCOMPARE(other->exitCode(), 0);
            QVERIFY2(outputOf(*other).contains(u"another instance is running"_s), qPrintable(outputOf(*other)));
        }
        QCOMPARE(first->state(), QProcess::Running);
    }

    // On an X server with no window manager (a kiosk session) nothing carries out the full-screen state: the
    // window still covers the whole screen, not the size it was first given.
    void window_coversTheScreenWithoutAWindowManager()
    {
        kdstest::XvfbDisplay wide;
        if (!wide.start(1600, 900))
            QSKIP(qPrintable(u"no second virtual display: "_s + wide.why()));
        auto program = launch({}, environment(wide.name()));
        QVERIFY(program->waitForStarted());
        QVERIFY2(QTest::qWaitFor([&wide] { return wide.colourCount() >= 3; }, 45000), qPrintable(outputOf(*program)));
        QTRY_COMPARE_WITH_TIMEOUT(wide.drawnArea(), QRect(0, 0, 1600, 900), 15000);
        stop(*program);
    }

    // A restart's new instance is not turned away while the old one still runs: it waits for it to
    // end, then carries on as the running instance (a later start finds it).
    void restartedInstance_waitsForTheOldOneThenTakesOver()
    {
        auto old = launch();
        QVERIFY2(waitForPicture(45000), qPrintable(outputOf(*old)));
        auto restarted = launch({u"--restart-after-pid=%1"_s.arg(old->processId())});
        QVERIFY(restarted->waitForStarted());
        QTest::qWait(1500);
        QCOMPARE(restarted->state(), QProcess::Running); // waiting, neither gone nor turned away

        stop(*old);
        QVERIFY(QTest::qWaitFor([this] { return m_display.colourCount() < 3; }, 10000)); // its window went
        QVERIFY2(waitForPicture(45000), qPrintable(outputOf(*restarted)));
        auto later = launch();
        QVERIFY(waitForEnd(*later, 15000));
        QCOMPARE(later->exitCode(), 0);
        QVERIFY2(outputOf(*later).contains(u"its window was brought to the front"_s),
                 "the restarted instance does not hold the guard");
        QCOMPARE(restarted->state(), QProcess::Running);
    }

    // The kitchen cases come last: they leave a logged-in display's preferences behind.

    // A speech service that takes the connection and never answers: the program drops the hung engine and
    // works on, taking pushes and taps.
    void kitchenBoard_worksOnWhileTheSpeechEngineHangs()
    {
        QVERIFY(prepareKitchenDisplay(u"N"_s));
        SilentSpeechServer speech;
        const QString socket = m_home.filePath(u"hung-speech.sock"_s);
        QVERIFY(speech.listen(socket));
        QProcessEnvironment env = kitchenEnvironment();
        env.insert(u"SPEECHD_ADDRESS"_s, u"unix_socket:"_s + socket);
        auto display = startKitchenDisplay(env);
        QVERIFY2(display, qPrintable(outputOf(*m_started.last())));

        m_restaurant->pushNewOrder(*m_cashier);
        QVERIFY2(waitForLine(*display, u"[TtsService] 语音引擎无响应，已停用"_s, 30000),
                 qPrintable(outputOf(*display)));
        QVERIFY(speech.connections() > 0);
        m_restaurant->pushNewOrder(*m_cashier);
        QVERIFY2(waitForLine(*display, u"[KDS_WS] 收到 PUSHSALESUPDATE 推送"_s, 10000, 2),
                 qPrintable(outputOf(*display)));
        // A tap on the board's refresh button loads the orders again at once.
        const qsizetype before = m_cashier->frames().size();
        QVERIFY(m_display.tap({1242, 30}));
        QVERIFY2(QTest::qWaitFor([&] { return requestsSince(before).contains(u"LOADDATA"_s); }, 5000),
                 qPrintable(requestsSince(before).join(u", "_s)));
    }

    // Switching the board's views back and forth: the tapped tab is shown chosen, and no QML warning is
    // printed and no crash file written on the way.
    void boardViews_switchWithoutQmlWarningsOrCrashFiles_data()
    {
        QTest::addColumn<QString>("outModel");
        QTest::addColumn<QList<QPoint>>("tabs"); // 按菜, 按桌, 按单
        // Both boards share the top bar: the tabs after the search field.
        QTest::newRow("normal board") << u"N"_s << QList<QPoint>{{402, 30}, {490, 30}, {578, 30}};
        QTest::newRow("split board") << u"S"_s << QList<QPoint>{{402, 30}, {490, 30}, {578, 30}};
    }
    void boardViews_switchWithoutQmlWarningsOrCrashFiles()
    {
        QFETCH(QString, outModel);
        QFETCH(QList<QPoint>, tabs);
        QDir(m_home.filePath(u"app/crashes"_s)).removeRecursively();
        QVERIFY(prepareKitchenDisplay(outModel));
        auto display = startKitchenDisplay(kitchenEnvironment());
        QVERIFY2(display, qPrintable(outputOf(*m_started.last())));
        // The chosen tab is filled with its own colour: the commonest colour around 按菜's text at first,
        // which then fills most of the tapped tab's box.
        const auto box = [](QPoint centre) { return QRect(centre - QPoint(30, 12), QSize(60, 24)); };
        const auto share = [this, &box](QPoint centre, QRgb colour) {
            const QImage screen = m_display.image();
            const QRect r = box(centre);
            int same = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    same += screen.pixel(x, y) == colour ? 1 : 0;
            return double(same) / (r.width() * r.height());
        };
        QTest::qWait(1500); // the board drawn after its load
        QHash<QRgb, int> seen;
        const QImage first = m_display.image();
        for (int y = box(tabs[0]).top(); y <= box(tabs[0]).bottom(); ++y)
            for (int x = box(tabs[0]).left(); x <= box(tabs[0]).right(); ++x)
                ++seen[first.pixel(x, y)];
        const QRgb chosen = std::max_element(seen.cbegin(), seen.cend()).key();
        QVERIFY2(share(tabs[1], chosen) < 0.3, "the first tab does not show chosen");
        for (const int tab : {1, 2, 0, 2, 1, 0}) {
            QVERIFY(m_display.tap(tabs[tab]));
            QVERIFY2(QTest::qWaitFor([&] { return share(tabs[tab], chosen) > 0.5; }, 5000),
                     qPrintable(u"tab %1 not shown chosen"_s.arg(tab)));
        }
        QTest::qWait(1000); // what the last switch builds
        const QStringList warnings = outputOf(*display).split(u'\n').filter(u".qml:"_s);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
        const QStringList crashes = QDir(m_home.filePath(u"app/crashes"_s)).entryList(QDir::Files);
        QVERIFY2(crashes.isEmpty(), qPrintable(crashes.join(u", "_s)));
        QCOMPARE(display->state(), QProcess::Running);
    }

    // The cashier PC gone for 40 s (its program ended: connections cut, the port closed) and back: the
    // light goes red and the guard starts its reconnect at once, and the board comes back with the dish the
    // cashier took in the meantime.
    void kitchenBoard_comesBackAfterTheCashierWasGone()
    {
        QVERIFY(prepareKitchenDisplay(u"N"_s));
        auto display = startKitchenDisplay(kitchenEnvironment());
        QVERIFY2(display, qPrintable(outputOf(*m_started.last())));
        QVERIFY(outputOf(*display).contains(u"_assignSalesData 明细 9（"_s)); // three open orders

        QElapsedTimer gone;
        gone.start();
        m_cashier->stopListening();
        m_cashier->abortConnections();
        QVERIFY2(waitForLine(*display, u"[WS] 连接状态变化 - {\"state\":\"reconnecting\""_s, 10000),
                 qPrintable(outputOf(*display)));
        QVERIFY2(waitForLine(*display, u"[GUARD] 自动重连启动"_s, 10000), qPrintable(outputOf(*display)));
        // A guest orders while the display cannot hear of it: one dish more.
        const Json added = m_restaurant->newOrder();
        QCOMPARE(added["pos_salesdetail"].size(), 1u);

        QTest::qWait(int(qMax<qint64>(0, 40'000 - gone.elapsed())));
        QVERIFY(m_cashier->resumeListening());
        QVERIFY2(waitForLine(*display, u"[KDS] 重连后重新加载销售数据"_s, 30000), qPrintable(outputOf(*display)));
        QVERIFY2(waitForLine(*display, u"_assignSalesData 明细 10（"_s, 15000), qPrintable(outputOf(*display)));
    }
};

KDS_TEST_CLASS(HostProgramTest)
#include "host_program_test.moc"
