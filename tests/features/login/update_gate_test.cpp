// The forced update gate over the real updater, against an HTTP peer on loopback, with the installer's
// start and signature check faked.
#include "core/l10n/kds_texts.h"
#include "features/login/kds_update_gate.h"
#include "log_capture.h"
#include "manual_clock.h"
#include "merrow/platform/exe_launcher.h"
#include "merrow/updater/app_updater.h"
#include "platform_fakes/fake_system.h"
#include "platform_fakes/http_peer.h"
#include "test_registry.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;
using kdstest::HttpPeer;

namespace {

// Shared by the normal version replies and the hanging one, so both answer the same request of the
// updater.
const QString kVersions = u"/ucenter/TavuVerMgr/versions"_s;

// Members are built in declaration order and destroyed in reverse, and the later ones hold on to
// the earlier ones: the updater needs the peer's base URL, the download service the temporary
// path, and the gate the updater and texts. Keep that order when adding a member.
struct GateRig
{
    kdstest::ManualClock clock;
    std::shared_ptr<kdstest::LogCapture> logs = kdstest::LogCapture::install();
    HttpPeer peer;
    QTemporaryDir temp;
    merrow::DownloadService downloads{clock, temp.path()};
    kdstest::FakeProcessStarter starter;
    kdstest::FakeSignatureVerifier verifier;
    merrow::ExeLauncher launcher{starter, verifier};
    merrow::AppUpdater updater{
        merrow::AppUpdaterSettings{peer.baseUrl(), u"brolt"_s}, clock, downloads, launcher, verifier, starter};
    KdsTexts texts{QLocale(u"zh_CN"_s)};
    QStringList uncaught;
    // Errors that reach the gate's handler are only collected here, so a test can check that an
    // expected failure did not also end up as an uncaught one.
    KdsUpdateGate gate{updater, texts, [this](std::exception_ptr) { uncaught.append(u"error"_s); }};

    GateRig()
    {
        // Fixes the running version, so 1.2.9 from the server counts as the same and 1.3.0 as
        // newer. It has to be set before the gate starts.
        updater.setVersionSource([] { return u"1.2.9"_s; });
    }

    // The argument is the whole JSON body, normally made by versionReply(), not a bare version
    // number.
    void offer(const QByteArray &version) { peer.replyJson(kVersions, 200, version); }
    // Waits for both conditions because they are reached separately: the label can already be
    // there while the check is still running, as the hanging reply in the first test shows.
    void startAndSettle()
    {
        gate.start();
        QTRY_VERIFY(!gate.checking() && !gate.versionLabel().isEmpty());
    }
    // Registers a 64 KiB body on the peer and returns its URL, which the caller puts into the
    // version reply. Without a length the download has no total to measure progress against.
    QString serveInstaller(bool withoutLength = false)
    {
        HttpPeer::Reply reply;
        reply.body = QByteArray(64 * 1024, 'x');
        reply.contentType = "application/octet-stream";
        reply.withoutLength = withoutLength;
        peer.reply(u"/dl/setup.exe"_s, reply);
        return peer.url(u"/dl/setup.exe"_s);
    }
};

// The values go into the JSON text unescaped, so they must not contain quotes or backslashes.
// Passing them to one arg() call replaces all places in a single pass, so a percent sign in a URL
// or note is not taken for a placeholder.
QByteArray versionReply(const QString &version, const QString &url, const QString &notes = QString(), bool force = true)
{
    return u"{\"data\":{\"versionNum\":\"%1\",\"outDownUrl\":\"%2\",\"verDesc\":\"%3\",\"forceUpdate\":%4}}"_s
        .arg(version, url, notes, force ? u"true"_s : u"false"_s)
        .toUtf8();
}

} // namespace

class UpdateGateTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sameVersion_noGate_theCheckTextGoes()
    {
        GateRig rig;
        HttpPeer::Reply slow;
        // The server never answers, so only the updater's own timeout, reached by moving the
        // manual clock, can end the check. A check that times out must not block the login.
        slow.hang = true;
        rig.peer.reply(kVersions, slow);
        rig.gate.start();
        QTRY_COMPARE(rig.gate.versionLabel(), u"v1.2.9"_s);
        QVERIFY(rig.gate.checking());
        rig.clock.advance(merrow::AppUpdater::checkTimeoutMs);
        QTRY_VERIFY(!rig.gate.checking());
        QVERIFY(!rig.gate.dialogOpen());

        GateRig same;
        // The address "x" is never used, since an equal version raises no gate.
        same.offer(versionReply(u"1.2.9"_s, u"x"_s));
        same.startAndSettle();
        QVERIFY(!same.gate.dialogOpen());
    }

    // Any newer release blocks the login, forced by the server or not.
    void newerVersion_raisesTheGate_data()
    {
        QTest::addColumn<bool>("force");
        QTest::addColumn<QString>("notes");
        QTest::newRow("forced, with notes") << true << u"修复若干问题"_s;
        QTest::newRow("not forced, no notes") << false << QString();
    }
    void newerVersion_raisesTheGate()
    {
        QFETCH(bool, force);
        QFETCH(QString, notes);
        GateRig rig;
        rig.offer(versionReply(u"1.3.0"_s, u"https://dl.example.com/a.exe"_s, notes, force));
        rig.startAndSettle();
        QVERIFY(rig.gate.dialogOpen());
        QCOMPARE(rig.gate.title(), u"发现新版本"_s);
        QCOMPARE(rig.gate.currentVersionText(), u"当前版本: v1.2.9"_s);
        QCOMPARE(rig.gate.latestVersionText(), u"最新版本: v1.3.0"_s);
        // Missing notes give an empty text and a false flag, while the gate and its other texts
        // stay the same in both rows.
        QCOMPARE(rig.gate.hasReleaseNotes(), !notes.isEmpty());
        QCOMPARE(rig.gate.releaseNotes(), notes);
        QCOMPARE(rig.gate.requiredText(), u"请更新到最新版本后再使用，否则无法进入软件。"_s);
        QCOMPARE(rig.gate.updateNowText(), u"立即更新"_s);
    }

    void noDownloadAddress_showsTheNotice_gateStays()
    {
        GateRig rig;
        rig.offer(versionReply(u"1.3.0"_s, QString()));
        rig.startAndSettle();
        rig.gate.updateNow();
        QCOMPARE(rig.gate.notice(), u"未获取到下载地址，请联系管理员"_s);
        QVERIFY(rig.gate.dialogOpen());
        QVERIFY(!rig.gate.downloading());
        // The one request is the version check; updateNow() asked the peer for nothing.
        QCOMPARE(rig.peer.requests().size(), 1);
    }

    // The download's progress, then the installer, which the updater verifies before it starts it.
    void download_thenVerifiedInstallerStarts_data()
    {
        QTest::addColumn<bool>("withoutLength");
        QTest::newRow("size announced") << false;
        QTest::newRow("size unknown") << true;
    }
    void download_thenVerifiedInstallerStarts()
    {
        QFETCH(bool, withoutLength);
        GateRig rig;
        const QString url = rig.serveInstaller(withoutLength);
        rig.offer(versionReply(u"1.3.0"_s, url));
        rig.startAndSettle();
        QList<double> fractions;
        // Connected only after the check has settled, so the list holds the progress at each
        // change from the download onwards.
        connect(&rig.gate, &KdsUpdateGate::changed, &rig.gate, [&] { fractions.append(rig.gate.progress()); });
        rig.gate.updateNow();
        // Checked before the event loop runs again, so no data has arrived and the percentage must
        // still be zero.
        QVERIFY(rig.gate.downloading());
        QCOMPARE(rig.gate.percentText(), u"0.0%"_s);
        QCOMPARE(rig.gate.downloadTitle(), u"正在下载更新"_s);
        QTRY_VERIFY(!rig.gate.downloading());
        // The installer's start may come after the download has ended, so it gets a wait of its
        // own.
        QTRY_COMPARE(rig.starter.directStarts.size(), 1);
        QCOMPARE(rig.verifier.checked.size(), 1);
        // The program started must be the very path that was verified, not another copy of the
        // download.
        QCOMPARE(rig.starter.directStarts[0].program, rig.verifier.checked[0]);
        QVERIFY(rig.gate.errorText().isEmpty());
        QVERIFY(rig.gate.dialogOpen());
        if (withoutLength) {
            // Unknown total: the bar stays at 0 until the end.
            for (double f : std::as_const(fractions))
                QCOMPARE(f, 0.0);
        } else {
            QCOMPARE(rig.gate.progress(), 1.0);
            QCOMPARE(rig.gate.percentText(), u"100.0%"_s);
        }
    }

    void installerRefused_showsTheInstallError()
    {
        GateRig rig;
        // Makes the signature check fail after a download that succeeds. Neither way of starting a
        // program may then be used, and closing the error must leave the gate up.
        rig.verifier.trusted = false;
        rig.offer(versionReply(u"1.3.0"_s, rig.serveInstaller()));
        rig.startAndSettle();
        rig.gate.updateNow();
        QTRY_VERIFY(!rig.gate.errorText().isEmpty());
        QCOMPARE(rig.gate.errorText(), u"安装失败: 安装包签名校验失败"_s);
        QVERIFY(rig.starter.directStarts.isEmpty());
        QVERIFY(rig.starter.opened.isEmpty());
        QVERIFY(rig.gate.dialogOpen());
        QCOMPARE(rig.gate.errorTitle(), u"错误"_s);
        rig.gate.closeError();
        QVERIFY(rig.gate.errorText().isEmpty());
        QVERIFY(rig.gate.dialogOpen());
    }

    void downloadFails_showsTheDownloadError_andCanRetry()
    {
        GateRig rig;
        // Nothing is registered under this path yet, so the first download fails.
        rig.offer(versionReply(u"1.3.0"_s, rig.peer.url(u"/dl/missing.exe"_s)));
        rig.startAndSettle();
        rig.gate.updateNow();
        QTRY_VERIFY(!rig.gate.errorText().isEmpty());
        // Only the prefix is compared, because the rest of the text carries the cause of the
        // failure.
        QVERIFY2(rig.gate.errorText().startsWith(u"下载失败: "_s), qPrintable(rig.gate.errorText()));
        QVERIFY(!rig.gate.downloading());
        rig.gate.closeError();
        rig.serveInstaller();
        HttpPeer::Reply found;
        found.body = QByteArray(10, 'x');
        found.contentType = "application/octet-stream";
        // The retry asks for the same address again without a new version check, so the installer
        // has to appear under the path that failed before.
        rig.peer.reply(u"/dl/missing.exe"_s, found);
        rig.gate.updateNow();
        QTRY_COMPARE(rig.starter.directStarts.size(), 1);
        QVERIFY(rig.uncaught.isEmpty());
    }

    void fraction_isZeroWithoutATotal()
    {
        QCOMPARE(KdsUpdateGate::fractionOf(50, 100), 0.5);
        // A total of zero or below counts as unknown and gives 0.0 instead of a division by zero
        // or a negative fraction.
        QCOMPARE(KdsUpdateGate::fractionOf(50, 0), 0.0);
        QCOMPARE(KdsUpdateGate::fractionOf(50, -1), 0.0);
        QCOMPARE(KdsUpdateGate::fractionOf(100, 100), 1.0);
    }
};

KDS_TEST_CLASS(UpdateGateTest)
#include "update_gate_test.moc"
