// Remote assistance on a Windows-like rig: downloads over a loopback peer with their digest check and an
// in-place replace, starts with an argument vector, the raise-or-start rounds on the manual clock, and the
// screen's progress texts.
#include "await.h"
#include "engine/ops/remote_assist_service.h"
#include "features/ops/remote_assist_controller.h"
#include "manual_clock.h"
#include "merrow/platform/exe_launcher.h"
#include "merrow_core/toolkit_sandbox.h"
#include "platform_fakes/fake_system.h"
#include "platform_fakes/http_peer.h"
#include "test_registry.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

// The peer serves these bytes and the expected digest is computed from them, so the two agree
// unless a test changes one side. Other bytes stored under the tool's path count as a foreign
// file.
const QByteArray toolBytes = "MZ remote desktop tool, build 1.2.4";
const QByteArray keyboardBytes = "MZ touch keyboard installer";

// The hex digits come out in lower case. The rig upper-cases one of the digests afterwards to
// cover the other spelling.
QString digestOf(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// A file that is missing or cannot be opened reads as empty. The comparisons with toolBytes, which
// is not empty, therefore also prove that the file exists.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

kdstest::HttpPeer::Reply fileReply(int status, const QByteArray &body, const QByteArray &contentType)
{
    kdstest::HttpPeer::Reply reply;
    reply.status = status;
    reply.body = body;
    reply.contentType = contentType;
    return reply;
}

// One service with its fakes, separate for each test. A test changes the peer's replies, the
// channel's answers or the sources, then calls service(); neither the clock nor the host's answer
// changes unless the test or runLaunch does it.
struct AssistRig
{
    AssistRig()
    {
        peer.reply(u"/tool.exe"_s, fileReply(200, toolBytes, "application/octet-stream"));
        peer.reply(u"/keyboard.exe"_s, fileReply(200, keyboardBytes, "application/octet-stream"));
    }

    // The service is built on the first call and reused afterwards. A test that needs other
    // sources has to change them before that call, and one that needs two sets of sources needs
    // two rigs.
    RemoteAssistService &service()
    {
        if (!m_service) {
            m_service = std::make_unique<RemoteAssistService>(RemoteAssistService::Deps{
                downloads, launcher, channel, starter, clock, home.path(), RemoteAssistPlatform::windows, sources});
        }
        return *m_service;
    }
    // Writes straight to the path that launch() uses, replacing what is there, so a test can put a
    // good or a foreign file in place without a download. QFile creates no folders, so the tool
    // folder has to exist by then. A failed QVERIFY leaves only this helper; the calling test runs
    // on, marked as failed.
    void placeTool(const QByteArray &bytes)
    {
        QFile f(service().windowsExePath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The windows of the started program show from the given raise attempt (1-based) on; 0 never.
    void windowShowsFrom(int attempt, merrow::ChannelReply otherwise = merrow::ChannelReply::success(false))
    {
        m_attempt = attempt;
        m_otherwise = otherwise;
        // Attempt 1 has to be answered from here: runLaunch changes the answer only in the step it
        // runs between attempts, and the tests that await launch() directly have no such step.
        channel.replies[u"activateProcess"_s] = attempt == 1 ? merrow::ChannelReply::success(true) : otherwise;
    }
    // Runs a launch to its end, moving virtual time on; the channel's answer turns once its attempt is reached.
    bool runLaunch(merrow::Task<bool> task)
    {
        return kdstest::driveTask(
            std::move(task),
            [this] {
                // The answer turns one call early, so that the wanted attempt already sees it.
                // With m_attempt 4, three recorded calls give 3 + 1 >= 4, and the fourth call gets
                // true. With 0 the first condition keeps the answer as it was set.
                if (m_attempt > 0 && channel.calls.size() + 1 >= m_attempt)
                    channel.replies[u"activateProcess"_s] = merrow::ChannelReply::success(true);
                // One step moves the clock by exactly one poll interval, so the virtual time that
                // has passed can be read as a number of polls.
                clock.advance(RemoteAssistService::pollMs);
            },
            200, 1);
    }

    // The order of the members matters. They are built from top to bottom: downloads needs clock
    // and temp, launcher needs starter and verifier, and sources asks peer for its addresses.
    // m_service comes after them, so it is destroyed before the objects it was given.
    kdstest::ManualClock clock;
    kdstest::ToolkitSandbox sandbox;
    QTemporaryDir home;
    QTemporaryDir temp;
    kdstest::HttpPeer peer;
    // Downloads work in temp, apart from the tool folder under home, so a test can look for
    // leftovers of a failed download there.
    merrow::DownloadService downloads{clock, temp.path()};
    kdstest::FakeProcessStarter starter;
    kdstest::FakeSignatureVerifier verifier;
    merrow::ExeLauncher launcher{starter, verifier};
    kdstest::FakeWindowChannel channel;
    // The tool's digest stays in lower case and the keyboard's is turned to upper case, so the two
    // downloads together cover both spellings.
    RemoteAssistSources sources{peer.url(u"/tool.exe"_s), digestOf(toolBytes), peer.url(u"/keyboard.exe"_s),
                                digestOf(keyboardBytes).toUpper()};

private:
    std::unique_ptr<RemoteAssistService> m_service;
    int m_attempt = 0;
    merrow::ChannelReply m_otherwise;
};

} // namespace

class RemoteAssistTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The result, the file on disk, the progress reports and the later check() have to tell the
    // same story. The progress list is captured by reference, which holds because the download is
    // awaited within the same statement.
    void download_placesTheCheckedFile_inTheToolFolder()
    {
        AssistRig rig;
        QList<merrow::DownloadProgress> progress;
        const merrow::DownloadResult r =
            kdstest::awaitTask(rig.service().download([&progress](merrow::DownloadProgress p) { progress.append(p); }));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.path, rig.service().windowsExePath());
        QVERIFY(r.path.endsWith(u"/RemoteAssist/vazzikrustdesk-1.2.4-x86_64.exe"_s));
        QCOMPARE(readAll(r.path), toolBytes);
        QVERIFY(!progress.isEmpty());
        QCOMPARE(kdstest::awaitTask(rig.service().check()).installed, true);
        // The digest is compared ignoring case.
        QVERIFY(kdstest::awaitTask(rig.service().downloadKeyboard({})).ok);
        QVERIFY(kdstest::awaitTask(rig.service().isKeyboardDownloaded()));
    }

    // Two ways to fail after a good download: a complete answer with the wrong content, and an
    // error status. After each, the tool from the first download must still be there byte for
    // byte.
    void aWrongDigest_leavesNoNewFile_andKeepsTheWorkingTool()
    {
        AssistRig rig;
        QVERIFY(kdstest::awaitTask(rig.service().download({})).ok);
        // Only the served bytes change; the sources keep the digest of toolBytes. The status is
        // still 200, so the digest alone can refuse this file.
        rig.peer.reply(u"/tool.exe"_s, fileReply(200, "MZ something else", "application/octet-stream"));
        const merrow::DownloadResult swapped = kdstest::awaitTask(rig.service().download({}));
        QVERIFY(!swapped.ok);
        QCOMPARE(swapped.path, QString());
        QCOMPARE(readAll(rig.service().windowsExePath()), toolBytes);
        rig.peer.reply(u"/tool.exe"_s, fileReply(404, "gone", "text/plain"));
        QVERIFY(!kdstest::awaitTask(rig.service().download({})).ok);
        QCOMPARE(readAll(rig.service().windowsExePath()), toolBytes);
        // Neither the download that succeeded nor the two that failed may leave a file in the
        // download folder.
        QVERIFY(QDir(rig.temp.path()).entryList(QDir::Files).isEmpty());
    }

    void addressesThatAreNotHttps_orNoDigest_fetchNothing()
    {
        AssistRig rig;
        // The address is changed before service() is called for the first time, since that call
        // hands the sources over.
        rig.sources.toolUrl = u"http://downloads.example.com/tool.exe"_s;
        QVERIFY(!kdstest::awaitTask(rig.service().download({})).ok);
        AssistRig other;
        other.sources.toolSha256.clear();
        QVERIFY(!kdstest::awaitTask(other.service().download({})).ok);
        // This rig's address still leads to the peer, so an empty request list shows that the
        // absent digest is noticed before anything is fetched, not after.
        QVERIFY(other.peer.requests().isEmpty());
        QVERIFY(rig.peer.requests().isEmpty());
    }

    // The channel would report a window at once, so a false result can only come from the file.
    // That no call reached the channel shows that the digest is checked before raising as well as
    // before starting.
    void aToolFileWithAnotherDigest_isNeverStarted()
    {
        AssistRig rig;
        rig.placeTool("MZ put here by hand");
        rig.windowShowsFrom(1);
        QVERIFY(!kdstest::awaitTask(rig.service().launch()));
        QVERIFY(rig.starter.directStarts.isEmpty());
        QVERIFY(rig.channel.calls.isEmpty());
    }

    // The first raise already succeeds, so the launch ends without waiting on the clock and a
    // plain awaitTask is enough.
    void aRunningTool_isRaised_withoutAStart()
    {
        AssistRig rig;
        rig.placeTool(toolBytes);
        rig.windowShowsFrom(1);
        QVERIFY(kdstest::awaitTask(rig.service().launch()));
        QVERIFY(rig.starter.directStarts.isEmpty());
        // The raise request names the processes whose windows count, in a fixed order, together
        // with the tool folder. The host side reads these keys, so renaming one here means
        // changing both ends.
        const QVariantMap argument = rig.channel.arguments.first().toMap();
        QCOMPARE(argument.value(u"processNames"_s).toStringList(),
                 (QStringList{u"vazzikrustdesk-1.2.4-x86_64.exe"_s, u"rustdesk.exe"_s}));
        QCOMPARE(argument.value(u"dir"_s).toString(), rig.service().windowsDirectory());
    }

    void theTool_isStartedAsAProgramWithNoArguments_thenRaised()
    {
        AssistRig rig;
        rig.placeTool(toolBytes);
        rig.windowShowsFrom(4); // the first poll after the start finds the window
        QVERIFY(rig.runLaunch(rig.service().launch()));
        // Attempts 1 to 3 are answered with false and the fourth with true. Exactly one start must
        // lie between them: a second one would mean that the window was not looked for again after
        // the first.
        QCOMPARE(rig.starter.directStarts.size(), 1);
        QCOMPARE(rig.starter.directStarts.first().program, rig.service().windowsExePath());
        QVERIFY(rig.starter.directStarts.first().arguments.isEmpty());
    }

    // A host that says no and a host without the method must lead to the same rounds and the same
    // result. The reply's kind travels as an int, and the test turns it back into a reply.
    void aWindowThatNeverShows_threeStartsThenFalse_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("the host answers no") << int(merrow::ChannelReply::Kind::success);
        QTest::newRow("the host lacks the method") << int(merrow::ChannelReply::Kind::notImplemented);
    }
    void aWindowThatNeverShows_threeStartsThenFalse()
    {
        QFETCH(int, kind);
        AssistRig rig;
        rig.placeTool(toolBytes);
        rig.windowShowsFrom(0,
                            kind == int(merrow::ChannelReply::Kind::success) ? merrow::ChannelReply::success(false)
                                                                             : merrow::ChannelReply::notImplemented());
        const qint64 before = rig.clock.monotonicMs();
        QVERIFY(!rig.runLaunch(rig.service().launch()));
        QCOMPARE(rig.starter.directStarts.size(), 3);
        // The clock moves only by the steps of runLaunch, so the difference counts polls: 3 starts
        // with 12 polls each make 36 intervals. A change to the number of rounds or polls shows up
        // here.
        QCOMPARE(rig.clock.monotonicMs() - before, 3 * 12 * RemoteAssistService::pollMs);
    }

    // The file is checked before every start, not only before the first: one replaced while the first start
    // showed no window is not started again.
    void aToolReplacedBetweenStarts_isNotStartedAgain()
    {
        AssistRig rig;
        rig.placeTool(toolBytes);
        rig.windowShowsFrom(0);
        // Keeps the swap to a single time and proves at the end that it took place, so the test
        // cannot pass on a launch that ended before the file was changed.
        bool replaced = false;
        const bool launched = kdstest::driveTask(
            rig.service().launch(),
            [&] {
                // The swap waits until the first start is recorded and happens before time moves
                // on, so the polls of that round and the check before the next start run with the
                // foreign file in place.
                if (!replaced && rig.starter.directStarts.size() == 1) {
                    rig.placeTool("MZ replaced after the first start");
                    replaced = true;
                }
                rig.clock.advance(RemoteAssistService::pollMs);
            },
            200, 1);
        QVERIFY(replaced);
        QVERIFY(!launched);
        QCOMPARE(rig.starter.directStarts.size(), 1);
    }

    // Unlike the tool, the keyboard needs no visible window to succeed: the channel keeps
    // answering false, yet the launch returns true after one start and does not repeat it. The
    // download comes first, because the launch needs the file.
    void theKeyboard_countsAsStarted_withoutAWindow()
    {
        AssistRig rig;
        QVERIFY(kdstest::awaitTask(rig.service().downloadKeyboard({})).ok);
        rig.windowShowsFrom(0);
        QVERIFY(rig.runLaunch(rig.service().launchKeyboard()));
        QCOMPARE(rig.starter.directStarts.size(), 1);
    }

    // The percentage is rounded, not cut off: 426 of 1000 is 42.6 and gives 43, and 5 of 1000 is
    // 0.5 and gives 1. A total of -1 stands for an unknown length and stays at 0 however much has
    // arrived.
    void progressTexts_data()
    {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("text");
        QTest::newRow("42.6 %") << qint64(426) << qint64(1000) << u"43%"_s;
        QTest::newRow("a half rounds up") << qint64(5) << qint64(1000) << u"1%"_s;
        QTest::newRow("no length") << qint64(5000) << qint64(-1) << u"0%"_s;
    }
    void progressTexts()
    {
        QFETCH(qint64, received);
        QFETCH(qint64, total);
        QFETCH(QString, text);
        QCOMPARE(RemoteAssistController::percentText(RemoteAssistController::progressOf({received, total})), text);
    }
};

// A class with Q_OBJECT in a .cpp file needs its .moc included at the end of that same file, or
// the link fails for want of its meta-object.
KDS_TEST_CLASS(RemoteAssistTest)
#include "remote_assist_test.moc"
