// The real program on a real (virtual) X display, with the default scene-graph backend: what a person
// starting it would see, a second start, and a restart hand-over.
#include "test_registry.h"
#include "xvfb_display.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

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
        QTRY_VERIFY_WITH_TIMEOUT(outputOf(*first).contains(u"[DEVICE] 设备信息: 应用版本=1.0.3(build 0)"_s), 15000);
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
        QVERIFY(waitForPicture(45000));
        auto restarted = launch({u"--restart-after-pid=%1"_s.arg(old->processId())});
        QVERIFY(restarted->waitForStarted());
        QTest::qWait(1500);
        QCOMPARE(restarted->state(), QProcess::Running); // waiting, neither gone nor turned away

        stop(*old);
        QVERIFY(QTest::qWaitFor([this] { return m_display.colourCount() < 3; }, 10000)); // its window went
        QVERIFY(waitForPicture(45000));
        auto later = launch();
        QVERIFY(waitForEnd(*later, 15000));
        QCOMPARE(later->exitCode(), 0);
        QVERIFY2(outputOf(*later).contains(u"its window was brought to the front"_s),
                 "the restarted instance does not hold the guard");
        QCOMPARE(restarted->state(), QProcess::Running);
    }
};

KDS_TEST_CLASS(HostProgramTest)
#include "host_program_test.moc"
