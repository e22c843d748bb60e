// One instance per user: the guard, and a later start asking the running instance to come forward.
#include "await.h"
#include "manual_clock.h"
#include "merrow/platform/single_instance.h"
#include "platform_fakes/fake_system.h"
#include "test_registry.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace merrow;
using namespace Qt::StringLiterals;

namespace {

// A later start's request: real time for the sockets, virtual time for the waits between tries.
constexpr kdstest::Pace kActivationPace{.stepMs = 100, .limitMs = 400000, .pauseMs = 5};

} // namespace

class SingleInstanceTest : public QObject
{
    Q_OBJECT

    QString socketIn(const QTemporaryDir &dir) const { return dir.filePath(u"kds.sock"_s); }

private Q_SLOTS:
    void names_arePerUserAndShared()
    {
        const InstanceNames a = InstanceNames::forCurrentUser(u"/state"_s);
        const InstanceNames b = InstanceNames::forCurrentUser(u"/state"_s);
        QCOMPARE(a.socketName, b.socketName);
        QCOMPARE(a.lockFile, b.lockFile);
#if !defined(Q_OS_WIN)
        // The lock sits with the state two starts would share, whatever their runtime folders.
        QCOMPARE(a.lockFile, u"/state/vazzik_brolt.lock"_s);
#endif
        QVERIFY(!a.socketName.isEmpty());
        QCOMPARE(QString::fromLatin1(InstanceNames::mutexName), u"VazzikBrolt_SingleInstance_Mutex"_s);
    }

    // The running instance answers a later start: its window comes forward.
    void laterStart_bringsTheRunningWindowForward()
    {
        QTemporaryDir dir;
        int shown = 0;
        InstanceActivationServer server(socketIn(dir), [&shown] {
            ++shown;
            return true;
        });
        QVERIFY(server.listen());
        kdstest::ManualClock clock;
        QVERIFY(kdstest::finishTask(clock, activateRunningInstance(socketIn(dir), clock), kActivationPace));
        QCOMPARE(shown, 1);
    }

    // While the running instance has no window yet, the later start asks again every 100 ms; a window
    // that shows up within the twenty tries is brought forward.
    void runningInstanceStillStarting_isAskedAgainUntilItsWindowExists()
    {
        QTemporaryDir dir;
        int asked = 0;
        InstanceActivationServer server(socketIn(dir), [&asked] { return ++asked >= 5; });
        QVERIFY(server.listen());
        kdstest::ManualClock clock;
        const qint64 before = clock.monotonicMs();
        QVERIFY(kdstest::finishTask(clock, activateRunningInstance(socketIn(dir), clock), kActivationPace));
        QCOMPARE(asked, 5);
        QVERIFY(clock.monotonicMs() - before >= 400); // four waits of 100 ms between the five tries
    }

    // No window within the twenty tries (about two seconds), or nobody listening: the later start
    // gives up and says so.
    void noWindowInTime_orNobodyListening_givesUp()
    {
        QTemporaryDir dir;
        int asked = 0;
        InstanceActivationServer server(socketIn(dir), [&asked] {
            ++asked;
            return false;
        });
        QVERIFY(server.listen());
        kdstest::ManualClock clock;
        QVERIFY(!kdstest::finishTask(clock, activateRunningInstance(socketIn(dir), clock), kActivationPace));
        QCOMPARE(asked, 20);

        QVERIFY(!kdstest::finishTask(clock, activateRunningInstance(dir.filePath(u"nobody.sock"_s), clock, 3),
                                     kActivationPace));
    }

    // A socket left behind by an instance that ended without closing it does not stop the next one
    // from listening; a stranger's line gets no activation.
    void leftoverSocket_isReplaced_andStrangersAreIgnored()
    {
        QTemporaryDir dir;
        {
            QFile leftover(socketIn(dir)); // what a killed instance leaves at the socket's place
            QVERIFY(leftover.open(QIODevice::WriteOnly));
        }
        int shown = 0;
        InstanceActivationServer server(socketIn(dir), [&shown] { return ++shown > 0; });
        QVERIFY(server.listen());

        QLocalSocket stranger;
        stranger.connectToServer(socketIn(dir));
        QVERIFY(stranger.waitForConnected(1000));
        stranger.write("hello\n");
        stranger.flush();
        QTRY_COMPARE(stranger.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(shown, 0);
    }

#if !defined(Q_OS_WIN)
    // The lock file guard: one holder at a time; freed when its holder goes.
    void lockFileGuard_letsOneHolderAtATime()
    {
        QTemporaryDir dir;
        InstanceNames names;
        names.lockFile = dir.filePath(u"run/kds.lock"_s);
        auto first = createSystemInstanceGuard(names);
        QVERIFY(first->tryAcquire());
        QVERIFY(QFile::exists(names.lockFile));
        auto second = createSystemInstanceGuard(names);
        QVERIFY(!second->tryAcquire());
        first.reset();
        QVERIFY(second->tryAcquire());
    }
#endif
};

KDS_TEST_CLASS(SingleInstanceTest)
#include "single_instance_test.moc"
