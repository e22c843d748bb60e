/*
 * Exercises the updater's whole path: comparing versions, reading the version reply, asking the
 * server, downloading the installer, then launching it or falling back to the browser. A local
 * HTTP peer plays the server, fakes stand in for process starts and signature checks, and a manual
 * clock replaces real time, so timeouts are reached by advancing it. init() builds these parts
 * afresh and wires them into one AppUpdater, so each test starts with an empty folder and no
 * recorded requests or starts. Network calls return tasks that a test must await before looking at
 * files, logs or fakes.
 */
#include "await.h"
#include "log_capture.h"
#include "manual_clock.h"
#include "merrow/network/http_framework.h"
#include "merrow/platform/exe_launcher.h"
#include "merrow/updater/app_updater.h"
#include "platform_fakes/fake_system.h"
#include "platform_fakes/http_peer.h"
#include "test_json.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using kdstest::HttpPeer;
using merrow::AppUpdater;
using merrow::AppUpdateResult;
using merrow::DownloadProgress;
using merrow::DownloadResult;

// Qt Test calls init() before each test function and again before each data row, so rows do not
// share files, requests or clock time. The members are declared in dependency order: when the
// fixture is destroyed, updater goes first and the clock it was built with goes last.
class AppUpdaterTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<kdstest::ManualClock> clock;
    std::unique_ptr<HttpPeer> peer;
    std::unique_ptr<QTemporaryDir> temp;
    std::unique_ptr<merrow::DownloadService> downloads;
    std::unique_ptr<kdstest::FakeProcessStarter> starter;
    std::unique_ptr<kdstest::FakeSignatureVerifier> verifier;
    std::unique_ptr<merrow::ExeLauncher> launcher;
    std::unique_ptr<AppUpdater> updater;
    std::shared_ptr<kdstest::LogCapture> logs;

    // Uses the same file name that downloadUpdate saves under. The content is only a marker,
    // because the verdict on the signature comes from the fake verifier and not from these bytes.
    QString writeInstaller()
    {
        const QString path = temp->filePath(u"brolt_update.exe"_s);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("MZ installer");
        return path;
    }

private Q_SLOTS:
    void init()
    {
        logs = kdstest::LogCapture::install();
        clock = std::make_unique<kdstest::ManualClock>();
        peer = std::make_unique<HttpPeer>();
        temp = std::make_unique<QTemporaryDir>();
        downloads = std::make_unique<merrow::DownloadService>(*clock, temp->path());
        starter = std::make_unique<kdstest::FakeProcessStarter>();
        verifier = std::make_unique<kdstest::FakeSignatureVerifier>();
        launcher = std::make_unique<merrow::ExeLauncher>(*starter, *verifier);
        // The base address is the local peer, so version requests can be answered and inspected.
        // The updater gets the same starter, verifier and downloads objects the tests hold, which
        // is how a test can change their behaviour after init().
        updater = std::make_unique<AppUpdater>(merrow::AppUpdaterSettings{peer->baseUrl(), u"brolt"_s}, *clock,
                                               *downloads, *launcher, *verifier, *starter);
        // Pins the installed version, so a reply of 1.2.10 counts as newer whatever the test
        // binary's own version is.
        updater->setVersionSource([] { return u"1.2.9"_s; });
    }

    void isNewer_comparesPartByPart_data()
    {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("newer");
        // As text "1.2.10" sorts before "1.2.9"; as numbers the last part is 10 against 9, so the
        // update is found. The leading v must not count.
        QTest::newRow("patch as numbers") << u"v1.2.10"_s << u"1.2.9"_s << true;
        QTest::newRow("missing part is 0") << u"1.2"_s << u"1.2.0"_s << false;
        QTest::newRow("longer wins") << u"1.2.0.1"_s << u"1.2"_s << true;
        // The first differing part decides: 1 is below 2 in second place, so the 99 after it has
        // no say.
        QTest::newRow("older") << u"1.1.99"_s << u"1.2.0"_s << false;
        QTest::newRow("equal") << u"2.0.0"_s << u"2.0.0"_s << false;
        QTest::newRow("letters dropped") << u"V2.0.1-beta"_s << u"2.0.0"_s << true;
        // The empty middle part reads as 0, giving 1.0.3 against 1.0.2.
        QTest::newRow("unreadable part is 0") << u"1..3"_s << u"1.0.2"_s << true;
    }
    void isNewer_comparesPartByPart()
    {
        QFETCH(QString, candidate);
        QFETCH(QString, current);
        QFETCH(bool, newer);
        QCOMPARE(AppUpdater::isNewer(candidate, current), newer);
    }

    // The version object may be the first entry of a list under "data", an object under "data", or
    // the top level itself. An empty list or a null entry must read as no update instead of
    // failing.
    void readVersionReply_findsTheVersionInEachShape()
    {
        const auto listReply = "{\"data\":[{\"versionNum\":\"1.2.10\",\"outDownUrl\":\"https://dl.example.com/a.exe\","
                               "\"verDesc\":\"修复\",\"forceUpdate\":\"1\"}]}"_json_o;
        const AppUpdateResult fromList = AppUpdater::readVersionReply(listReply, u"1.2.9"_s);
        QCOMPARE(fromList.versionNum, std::optional<QString>(u"1.2.10"_s));
        QCOMPARE(fromList.outDownUrl, std::optional<QString>(u"https://dl.example.com/a.exe"_s));
        // The reply carries no manifestUrl, so the download address fills it. The later case with
        // only manifestUrl shows that a given value is kept.
        QCOMPARE(fromList.manifestUrl, fromList.outDownUrl);
        QCOMPARE(fromList.verDesc, std::optional<QString>(u"修复"_s));
        QVERIFY(fromList.forceUpdate);

        QVERIFY(!AppUpdater::readVersionReply("{\"data\":[]}"_json_o, u"1.0.0"_s).hasUpdate());
        QVERIFY(!AppUpdater::readVersionReply("{\"data\":[null]}"_json_o, u"1.0.0"_s).hasUpdate());
        QCOMPARE(
            AppUpdater::readVersionReply("{\"data\":{\"versionNum\":\"3.0\",\"manifestUrl\":\"m\"}}"_json_o, u"1.0"_s)
                .manifestUrl,
            std::optional<QString>(u"m"_s));
        QVERIFY(AppUpdater::readVersionReply("{\"versionNum\":\"3.0\"}"_json_o, u"1.0"_s).hasUpdate());
        // A well-formed reply naming the installed version is still no update.
        QVERIFY(!AppUpdater::readVersionReply("{\"data\":{\"versionNum\":\"1.0\"}}"_json_o, u"1.0"_s).hasUpdate());
    }

    void forceUpdate_readsBooleansTextsAndNumbers_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("forced");
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("text 1") << QByteArray("\"1\"") << true;
        QTest::newRow("text true") << QByteArray("\"true\"") << true;
        QTest::newRow("number 1") << QByteArray("1") << true;
        QTest::newRow("number 0") << QByteArray("0") << false;
        QTest::newRow("false") << QByteArray("false") << false;
    }
    void forceUpdate_readsBooleansTextsAndNumbers()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, forced);
        // The value is pasted in as raw JSON, so "1" with its quotes arrives as text and a bare 1
        // as a number. Version 9.0 against 1.0 keeps the update present in each row, leaving
        // forceUpdate as the only thing that varies.
        const Json reply = Json::parse("{\"versionNum\":\"9.0\",\"forceUpdate\":" + value.toStdString() + "}");
        QCOMPARE(AppUpdater::readVersionReply(reply, u"1.0"_s).forceUpdate, forced);
    }

    void checkUpdate_asksTheVersionEndpointWithoutCredentials()
    {
        // The token is set on the process-wide framework instance, so a request that used the
        // shared credentials would show an Authorization header at the peer.
        merrow::HttpFramework::instance().setAuthToken(u"secret-token"_s);
        peer->replyJson(u"/ucenter/TavuVerMgr/versions"_s, 200,
                        "{\"data\":[{\"versionNum\":\"1.2.10\",\"outDownUrl\":\"https://dl.example.com/a.exe\"}]}");
        const AppUpdateResult r = kdstest::awaitTask(updater->checkUpdate());
        QCOMPARE(r.versionNum, std::optional<QString>(u"1.2.10"_s));
        QCOMPARE(peer->requests().size(), 1);
        QCOMPARE(peer->requests()[0].query, u"sysNames=brolt-windows"_s);
        QVERIFY(!peer->requests()[0].hasHeader("Authorization"));
        // init() does not rebuild the framework instance, so the token would otherwise stay set
        // for later tests.
        merrow::HttpFramework::resetForTests();
    }

    void checkUpdate_givesNoUpdateOnEveryFailure_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("hang");
        // The body offers a valid newer version, so only the status 500 can be the reason for
        // finding no update.
        QTest::newRow("server error") << 500 << QByteArray("{\"versionNum\":\"9.0\"}") << false;
        QTest::newRow("not json") << 200 << QByteArray("<html>") << false;
        // A list is accepted under "data" but not as the whole reply, even when its entry names a
        // newer version.
        QTest::newRow("a list") << 200 << QByteArray("[{\"versionNum\":\"9.0\"}]") << false;
        QTest::newRow("no answer within 10 s") << 200 << QByteArray() << true;
    }
    void checkUpdate_givesNoUpdateOnEveryFailure()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, hang);
        HttpPeer::Reply reply;
        reply.status = status;
        reply.body = body;
        reply.hang = hang;
        peer->reply(u"/ucenter/TavuVerMgr/versions"_s, reply);
        auto task = updater->checkUpdate();
        if (hang) {
            // Time may move only once the request has reached the peer; the task is then really
            // waiting for an answer.
            QTRY_COMPARE(peer->requests().size(), 1);
            // One millisecond short of the limit the task must still be pending; the next step
            // brings the total to 10000 and ends it.
            clock->advance(9999);
            QVERIFY(!task.isReady());
            clock->advance(1);
        }
        QVERIFY(!kdstest::awaitTask(std::move(task)).hasUpdate());
    }

    void download_withAndWithoutAnnouncedSize_data()
    {
        QTest::addColumn<bool>("withoutLength");
        QTest::newRow("Content-Length") << false;
        QTest::newRow("no Content-Length") << true;
    }
    void download_withAndWithoutAnnouncedSize()
    {
        QFETCH(bool, withoutLength);
        // An older file of the same name is replaced.
        QFile old(temp->filePath(u"brolt_update.exe"_s));
        QVERIFY(old.open(QIODevice::WriteOnly));
        // If the download appended to this file, the result would be 362144 bytes instead of
        // 262144, and the content comparison below would fail.
        old.write(QByteArray(100000, 'o'));
        old.close();

        HttpPeer::Reply reply;
        reply.body = QByteArray(256 * 1024, 'x');
        reply.contentType = "application/octet-stream";
        reply.withoutLength = withoutLength;
        peer->reply(u"/dl/setup.exe"_s, reply);
        QList<DownloadProgress> progress;
        const DownloadResult r = kdstest::awaitTask(updater->downloadUpdate(
            [&progress](DownloadProgress p) { progress.append(p); }, peer->url(u"/dl/setup.exe"_s)));
        QVERIFY2(r.ok, qPrintable(r.error));
        // The file takes the updater's own name, not setup.exe from the address.
        QCOMPARE(r.path, QDir(temp->path()).filePath(u"brolt_update.exe"_s));
        QFile file(r.path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), reply.body);
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last().received, reply.body.size());
        // Without an announced size the total stays at zero or below, so a progress display cannot
        // work out a percentage from it.
        if (withoutLength)
            QVERIFY(progress.last().total <= 0);
        else
            QCOMPARE(progress.last().total, reply.body.size());
    }

    void download_failures_leaveNoFile_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("error");
        QTest::newRow("plain http to another machine")
            << u"http://dl.example.com/a.exe"_s << u"只允许通过 https 下载"_s;
        QTest::newRow("ftp") << u"ftp://dl.example.com/a.exe"_s << u"只允许通过 https 下载"_s;
        // The peer's own address passes the scheme rule, so this row fails on the server's answer
        // instead.
        QTest::newRow("not found") << u"PEER/missing.exe"_s << u"Not Found"_s;
    }
    void download_failures_leaveNoFile()
    {
        QFETCH(QString, url);
        QFETCH(QString, error);
        // Qt Test runs the _data function before init() creates the peer for a row, so the address
        // can be filled in only here.
        url.replace(u"PEER"_s, peer->baseUrl());
        const DownloadResult r = kdstest::awaitTask(updater->downloadUpdate({}, url));
        QVERIFY(!r.ok);
        QVERIFY(r.path.isEmpty());
        QVERIFY2(r.error.contains(error), qPrintable(r.error));
        QVERIFY(!QFile::exists(temp->filePath(u"brolt_update.exe"_s)));
        if (!url.startsWith(peer->baseUrl()))
            QVERIFY(peer->requests().isEmpty());
    }

    // Calls the download service directly, with its limit of 30 s against the 10 s of the version
    // check. The timeout must give its own error text and leave no file under the requested name.
    void download_thatStallsBeforeAnswering_endsAfter30s()
    {
        HttpPeer::Reply reply;
        reply.hang = true;
        peer->reply(u"/dl/stall.exe"_s, reply);
        auto task = downloads->download(u"x.exe"_s, {}, peer->url(u"/dl/stall.exe"_s));
        QTRY_COMPARE(peer->requests().size(), 1);
        clock->advance(30000);
        const DownloadResult r = kdstest::awaitTask(std::move(task));
        QVERIFY(!r.ok);
        QCOMPARE(r.error, u"下载超时"_s);
        QVERIFY(!QFile::exists(temp->filePath(u"x.exe"_s)));
    }

    void download_refusesAFileNameThatLeavesTheFolder()
    {
        const DownloadResult r = kdstest::awaitTask(downloads->download(u"../evil.exe"_s, {}, peer->url(u"/a"_s)));
        QVERIFY(!r.ok);
        // The name is refused before anything is sent, so the peer sees no request.
        QVERIFY(peer->requests().isEmpty());
    }

    void install_verifiedInstaller_isLaunched()
    {
        const QString path = writeInstaller();
        const merrow::InstallOutcome outcome =
            kdstest::awaitTask(updater->installUpdate(path, u"https://dl.example.com/a.exe"_s));
        QVERIFY(outcome.installerStarted && outcome.ok());
        QCOMPARE(starter->directStarts.size(), 1);
        QCOMPARE(starter->directStarts[0].program, path);
        QVERIFY(starter->opened.isEmpty());
        // Comparing the dumped text covers the whole record, so an additional field would fail as
        // well.
        QCOMPARE(logs->matching(u"[Update] 开始安装更新包"_s).at(0).data->dump(),
                 Json({{"path", path}, {"platform", "linux"}}).dump());
        const auto started = logs->matching(u"[Update] 安装包已启动"_s);
        QCOMPARE(started.size(), 1);
        QCOMPARE((*started[0].data)["method"], Json("createProcess"));
    }

    // A failed signature check differs from a missing or unstartable file: the installer is
    // deleted and there is no browser fallback. On the second call the file is already gone, which
    // alone would open the browser, so the updater has to remember that this address was refused.
    void install_unverifiedInstaller_isDeletedAndNeverOfferedThroughTheBrowser()
    {
        verifier->trusted = false;
        const QString path = writeInstaller();
        const QString url = u"https://dl.example.com/a.exe"_s;
        const merrow::InstallOutcome outcome = kdstest::awaitTask(updater->installUpdate(path, url));
        QVERIFY(!outcome.ok());
        QCOMPARE(outcome.error, u"安装包签名校验失败"_s);
        QVERIFY(!QFile::exists(path));
        QVERIFY(starter->directStarts.isEmpty() && starter->opened.isEmpty() && starter->elevated.isEmpty());
        QVERIFY(logs->contains(u"[Update] 安装包签名校验失败，已删除"_s));
        // Asked again for the same address, the browser still does not get it.
        kdstest::awaitTask(updater->installUpdate(path, url));
        QVERIFY(starter->opened.isEmpty());
    }

    void install_missingOrUnstartableInstaller_opensTheAddressInTheBrowser()
    {
        const QString url = u"https://dl.example.com/a.exe"_s;
        const merrow::InstallOutcome missing =
            kdstest::awaitTask(updater->installUpdate(temp->filePath(u"gone.exe"_s), url));
        // Handing the address to the browser counts as success, although no installer was started.
        QVERIFY(missing.openedInBrowser && missing.ok());
        QCOMPARE(starter->opened, QList<QUrl>({QUrl(url)}));
        QVERIFY(logs->contains(u"[Update] 安装包不存在，回退浏览器直链"_s));

        // With every way of starting made to fail, the installer exists and passes verification
        // but cannot run. The logged error is the one from the elevated start.
        starter->failDirect = true;
        starter->failOpen = true;
        starter->failElevated = true;
        const QString path = writeInstaller();
        kdstest::awaitTask(updater->installUpdate(path, url));
        const auto failed = logs->matching(u"[Update] 安装包启动失败，回退浏览器直链"_s);
        QCOMPARE(failed.size(), 1);
        QCOMPARE((*failed[0].data)["error"], Json("elevation refused"));
        QCOMPARE(starter->opened.last(), QUrl(url));

        // A browser address that is not https is not opened.
        const qsizetype before = starter->opened.size();
        // The missing file leads to the browser fallback as in the first case; only the scheme
        // differs, so an unchanged count shows that http was refused there.
        kdstest::awaitTask(updater->installUpdate(temp->filePath(u"gone.exe"_s), u"http://dl.example.com/a.exe"_s));
        QCOMPARE(starter->opened.size(), before);
    }

    // An empty version text from the source is replaced by 1.0.0, so later comparisons still have
    // a version to work with.
    void currentVersion_defaultsTo100()
    {
        updater->setVersionSource([] { return QString(); });
        QCOMPARE(kdstest::awaitTask(updater->getCurrentVersion()), u"1.0.0"_s);
    }
};

// The class has Q_OBJECT inside a .cpp file, so its moc output is included below, after the full
// class definition it needs.
KDS_TEST_CLASS(AppUpdaterTest)
#include "app_updater_test.moc"
