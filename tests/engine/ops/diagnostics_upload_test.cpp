// The diagnostics upload against a fake cloud on loopback: the storage token request, the three jobs, the
// object keys (hostile store names included), the dialogs' run, and the token kept out of every log and status.
#include "await.h"
#include "core/l10n/kds_texts.h"
#include "core/ui/dialog_service.h"
#include "engine/ops/app_oss_token_provider.h"
#include "engine/ops/diagnostics_upload_service.h"
#include "engine/state/kds_state_notifier.h"
#include "features/shared/diagnostics/diagnostics_dialogs.h"
#include "manual_clock.h"
#include "merrow/crash/crash_file_writer.h"
#include "merrow/network/http_framework.h"
#include "merrow/platform/preferences_store.h"
#include "merrow/platform/window_utils.h"
#include "ops_fakes/fake_cloud.h"
#include "platform_fakes/fake_system.h"
#include "shell_fakes/shell_fixture.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

// The parent folder is made first because QFile does not create missing folders. A QVERIFY that
// fails here returns from this helper alone, so the calling test is marked as failed but runs on.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A display with its logs, databases and crash files in a sandbox, its upload going to the fake cloud.
struct UploadRig
{
    // The body runs after the members are built, so the fake cloud already has an address to hand
    // to the framework. The clock is set before initialize, and initialize is awaited, so a job
    // started by a test finds the HTTP layer ready.
    UploadRig()
    {
        // The framework is one instance for the whole process. Resetting it here drops what an
        // earlier test in the same run may have left, and the destructor does the same for the
        // next one.
        merrow::HttpFramework::resetForTests();
        merrow::HttpFramework::instance().setClock(&clock);
        merrow::HttpFrameworkConfig http;
        http.apiBaseUrl = cloud.apiBaseUrl();
        kdstest::awaitTask(merrow::HttpFramework::instance().initialize(http));
        databases.sandbox->useLogDir();
        // Fixes the crash folder inside the sandbox. writeCrash reads that cached folder back, so
        // it depends on this call.
        merrow::CrashFileWriter::cachePaths(databases.sandbox->path());
        // The databases exist once opened.
        databases.adapter(merrow::DatabaseCategory::base);
    }
    // A destructor's body runs before the members are destroyed, so the framework is reset while
    // the clock it was given and the fake cloud still exist.
    ~UploadRig() { merrow::HttpFramework::resetForTests(); }

    void writeLog(const QString &name) { writeFile(databases.sandbox->logDir() + u'/' + name, "log line\n"); }
    void writeCrash(const QString &name)
    {
        writeFile(merrow::CrashFileWriter::cachedCrashDir() + u'/' + name, "crash report\n");
    }
    // Every text that left the upload: log records, toolkit log lines and console lines.
    QStringList everythingLogged() const
    {
        QStringList all = databases.sandbox->consoleLines;
        for (const auto &e : databases.sandbox->logger->entries)
            all.append(e.message);
        // The structured data of a record is dumped next to its message, so a secret passed as a
        // data field is found as well as one written into the text.
        for (const merrow::LogRecord &r : databases.sandbox->logCapture->records())
            all.append(r.message + (r.data ? merrow::jsonDump(*r.data) : QString()));
        return all;
    }

    // A fixed time makes the object keys predictable: 2026-12-16 09:30:05 gives the folder
    // 2026-12-16 and the stamp 20261216093005.
    kdstest::ManualClock clock{QDateTime(QDate(2026, 12, 16), QTime(9, 30, 5))};
    kdstest::ShellDatabases databases;
    kdstest::FakeCloud cloud;
    KdsStateNotifier state;
    // Declared after the state, clock, cloud and databases because its initialiser uses them, and
    // members are built in the order of declaration.
    DiagnosticsUploadService uploads{state, clock,
                                     DiagnosticsUploadService::Settings{cloud.bucketUrl(),
                                                                        std::make_shared<AppOssTokenProvider>(),
                                                                        databases.sandbox->path()}};
    QList<merrow::UploadStatus> statuses;
    // The callback holds the rig's address, so the rig must stay in place while a job can still
    // report a status.
    DiagnosticsUploadService::StatusCallback record = [this](const merrow::UploadStatus &s) { statuses.append(s); };
};

} // namespace

// Qt Test runs each private slot as a test and takes the rows for a slot from the one of the same
// name ending in _data, so a rename has to cover both. Tests that upload build their own
// UploadRig, which keeps requests and statuses apart.
class DiagnosticsUploadTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void threeJobs_eachFetchAToken_andPostOneArchiveUnderItsKey()
    {
        UploadRig rig;
        rig.writeLog(u"app_2026-12-16.log"_s);
        rig.writeLog(u"other.txt"_s);
        rig.writeCrash(u"crash_20261215.txt"_s);

        // The jobs are awaited one after another, so the cloud receives logs, database and crash
        // files in that order. The index checks below rely on it.
        QVERIFY(kdstest::awaitTask(rig.uploads.uploadLogs(1, rig.record)).ok);
        QVERIFY(kdstest::awaitTask(rig.uploads.uploadDatabase(rig.record)).ok);
        QVERIFY(kdstest::awaitTask(rig.uploads.uploadCrash(rig.record)).ok);

        // Three requests for three jobs show that a token is not carried over from one job to the
        // next.
        QCOMPARE(rig.cloud.tokenRequests(), 3);
        const QList<kdstest::FakeCloud::Upload> uploads = rig.cloud.uploads();
        QCOMPARE(uploads.size(), 3);
        // No store was put into the rig's state, and the folder is then plain KDS instead of one
        // built from store fields.
        QCOMPARE(uploads.at(0).key, u"BROLTLOGS/2026-12-16/KDS/BROLT-20261216093005-logs.zip"_s);
        QCOMPARE(uploads.at(1).key, u"BROLTLOGS/2026-12-16/KDS/BROLT-20261216093005-db.zip"_s);
        QCOMPARE(uploads.at(2).key, u"BROLTLOGS/2026-12-16/KDS/BROLT-20261216093005-crash.zip"_s);
        for (const kdstest::FakeCloud::Upload &u : uploads) {
            QCOMPARE(u.accessKeyId, rig.cloud.token.accessKeyId);
            QCOMPARE(u.securityToken, rig.cloud.token.securityToken);
            QVERIFY(u.archive.startsWith("PK")); // a zip archive
        }
        // The run logs' archive holds the matching log only.
        QVERIFY(uploads.at(0).archive.contains("app_2026-12-16_20261216093005.log"));
        // A zip keeps its entry names uncompressed, so they can be searched in the raw bytes. The
        // entry name is the log's name with the upload stamp added before the extension.
        QVERIFY(!uploads.at(0).archive.contains("other"));
    }

    // The expected folder is "windows" followed by name, system code, user name and id, each after
    // an underscore. An empty field keeps its underscore, so an empty store gives four in a row.
    void keys_keepHostileStoreNames_insideTheirOneFolder_data()
    {
        QTest::addColumn<QByteArray>("store");
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain") << QByteArray(
            "{\"storeName\":\" 南京路店 \",\"storeSysCode\":\"S9\",\"userName\":\"li\",\"id\":\"88\"}")
                               << u"windows_南京路店_S9_li_88"_s;
        QTest::newRow("id null, storeId used")
            << QByteArray("{\"storeName\":\"A\",\"id\":null,\"storeId\":\"7\"}") << u"windows_A___7"_s;
        QTest::newRow("nothing known") << QByteArray("{}") << u"windows____"_s;
        // Each dot and slash becomes one underscore. "../../other" has six of them, which with the
        // separator makes seven before "other"; the user name adds six more after the two
        // separators around the empty system code.
        QTest::newRow("climbing out") << QByteArray("{\"storeName\":\"../../other\",\"userName\":\"..\\\\..\\\\x\"}")
                                      << u"windows_______other________x_"_s;
        QTest::newRow("a folder of its own")
            << QByteArray("{\"storeName\":\"a/b\",\"storeSysCode\":\"c?d#e\",\"id\":\"1 2\"}")
            << u"windows_a_b_c_d_e__1_2"_s;
        QTest::newRow("control and spaces")
            << QByteArray("{\"storeName\":\"x\\ny\\tz %2F\"}") << u"windows_x_y_z__2F___"_s;
    }
    void keys_keepHostileStoreNames_insideTheirOneFolder()
    {
        QFETCH(QByteArray, store);
        QFETCH(QString, folder);
        const QString key = AppOssPathProvider::keyFor(StoreInfo::fromMap(Json::parse(store.toStdString())),
                                                       QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)), u"logs"_s);
        QCOMPARE(key, u"BROLTLOGS/2026-01-02/"_s + folder + u"/BROLT-20260102030405-logs.zip"_s);
        // Three slashes mean exactly root, date, store folder and file name. This holds apart from
        // the expected text, so a wrong row could not hide an extra path level.
        QCOMPARE(key.count(u'/'), 3);
        QVERIFY(!key.contains(u".."_s));
    }

    void aStoreValueThatIsNotText_failsTheArchive()
    {
        // A number where text is expected must throw and not be turned into "5". The time passed
        // in does not matter, as no key comes out.
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 AppOssPathProvider::keyFor(StoreInfo::fromMap(Json{{"storeName", 5}}),
                                                            QDateTime::currentDateTime(), u"db"_s));
    }

    void theTokenNeverReachesALogLine_aStatusOrTheDump()
    {
        UploadRig rig;
        rig.writeLog(u"app_2026-12-16.log"_s);
        rig.state.updateStore(StoreInfo::fromMap(Json{{"storeName", "店"}, {"id", "1"}}));
        QVERIFY(kdstest::awaitTask(rig.uploads.uploadLogs(1, rig.record)).ok);
        // The first upload succeeded; this one is refused, so the search below covers what is
        // written on the failure path too.
        rig.cloud.bucketStatus = 403;
        const UploadResult refused = kdstest::awaitTask(rig.uploads.uploadLogs(1, rig.record));
        QVERIFY(!refused.ok);

        QStringList texts = rig.everythingLogged();
        for (const merrow::UploadStatus &s : rig.statuses)
            texts.append(DiagnosticsUploadService::statusLine(s));
        texts.append(refused.diagnostics.toReadable());
        // Guards against an empty pass: with no texts collected, the loops below would check
        // nothing and still succeed.
        QVERIFY(texts.size() > 5);
        for (const QString &secret :
             {rig.cloud.token.accessKeySecret, rig.cloud.token.securityToken, rig.cloud.token.accessKeyId}) {
            for (const QString &text : texts)
                QVERIFY2(!text.contains(secret), qPrintable(text));
        }
    }

    // The token is granted and only the bucket answers 403, so the diagnostics must say that the
    // upload stage was reached.
    void aRefusedUpload_failsTheJob_withTheStageItReached()
    {
        UploadRig rig;
        rig.writeLog(u"app_2026-12-16.log"_s);
        rig.cloud.bucketStatus = 403;
        const UploadResult r = kdstest::awaitTask(rig.uploads.uploadLogs(1, rig.record));
        QVERIFY(!r.ok);
        QVERIFY(r.diagnostics.reachedUpload);
        QCOMPARE(r.diagnostics.failureReason, std::optional<QString>(u"上传失败"_s));
        QCOMPARE(rig.statuses.last().phase, merrow::UploadPhase::failed);
    }

    void aRefusedToken_failsTheJob()
    {
        UploadRig rig;
        rig.writeLog(u"app_2026-12-16.log"_s);
        rig.cloud.refuseToken = true;
        const UploadResult r = kdstest::awaitTask(rig.uploads.uploadLogs(1, rig.record));
        QVERIFY(!r.ok);
        // Without a token the job must stop before it sends anything to the bucket.
        QVERIFY(rig.cloud.uploads().isEmpty());
    }

    // No crash file is written, so the result is not ok, yet the progress row must show the empty
    // sign and not the failed one. The reason text carries nothingToSend, which tells the two
    // cases apart.
    void nothingToSend_isNoFailureOfTheRun()
    {
        UploadRig rig;
        const UploadResult r = kdstest::awaitTask(rig.uploads.uploadCrash(rig.record));
        QVERIFY(!r.ok);
        QVERIFY(r.diagnostics.failureReason->contains(DiagnosticsUploadService::nothingToSend));
        QCOMPARE(UploadProgressController::statusText(u"崩溃日志"_s, rig.statuses.last()), u"崩溃日志 无上传文件"_s);
        QCOMPARE(UploadProgressController::signOf(rig.statuses.last()), UploadProgressController::Sign::empty);
    }

    // Phase and sign travel as int, which Qt Test can store in a column without registering the
    // enum types.
    void progressRows_followThePhase_notTheWordsOfTheText_data()
    {
        QTest::addColumn<int>("phase");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("sign");
        using P = merrow::UploadPhase;
        using S = UploadProgressController::Sign;
        QTest::newRow("done") << int(P::done) << QString() << u"运行日志 上传成功"_s << int(S::done);
        // The error text itself contains the words for a successful upload. A sign chosen by
        // searching the text would come out as done here.
        QTest::newRow("failed with a text that says success")
            << int(P::failed) << u"上传成功率低"_s << u"运行日志 上传失败: 上传成功率低"_s << int(S::failed);
        QTest::newRow("collecting") << int(P::collecting) << QString() << u"运行日志 收集中..."_s << int(S::busy);
    }
    void progressRows_followThePhase_notTheWordsOfTheText()
    {
        QFETCH(int, phase);
        QFETCH(QString, error);
        QFETCH(QString, text);
        QFETCH(int, sign);
        merrow::UploadStatus s;
        s.phase = merrow::UploadPhase(phase);
        // The error is set only when the row has one, so the other rows run with the status's
        // default error.
        if (!error.isEmpty())
            s.error = error;
        QCOMPARE(UploadProgressController::statusText(u"运行日志"_s, s), text);
        QCOMPARE(int(UploadProgressController::signOf(s)), sign);
    }

    // The steps are powers of 1024: 1023 is still bytes, 1536 / 1024 is 1.5 KB, and 1048576 is 1
    // M. Megabytes are shown without decimals, so 1572864, which is 1.5, rounds to 2.
    void sizes_ofTheProgressRows_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("bytes") << qint64(1023) << u"1023 B"_s;
        QTest::newRow("kilobytes") << qint64(1536) << u"1.5 KB"_s;
        QTest::newRow("a megabyte") << qint64(1048576) << u"1 M"_s;
        QTest::newRow("rounded megabytes") << qint64(1572864) << u"2 M"_s;
    }
    void sizes_ofTheProgressRows()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(UploadProgressController::formatSize(bytes), text);
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output included below must stay after the
// class definition.
KDS_TEST_CLASS(DiagnosticsUploadTest)
#include "diagnostics_upload_test.moc"
