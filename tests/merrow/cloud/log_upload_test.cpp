/*
 * Runs LogUploadService from collected files to finished form posts, with a local HttpPeer
 * standing in for the storage server. The log folder reaches the collector through ToolkitBridge,
 * while credentials, object paths and the clock come from fakes held by the fixture. An upload
 * collects, packs and posts the logs first and the databases second, and reports its phases
 * through statusChanged, which the tests record in statuses. The main test takes the posted bytes
 * apart again, from form fields to signature to zip entries; the others cover the ways an upload
 * stops early and the small formatting helpers.
 */
#include "await.h"
#include "log_capture.h"
#include "manual_clock.h"
#include "merrow/core/toolkit_bridge.h"
#include "merrow/upload/log_file_collector.h"
#include "merrow/upload/log_upload_service.h"
#include "platform_fakes/fake_system.h"
#include "platform_fakes/http_peer.h"
#include "test_json.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QTemporaryDir>
#include <QTest>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

using namespace Qt::StringLiterals;
using kdstest::HttpPeer;
using merrow::UploadPhase;
using merrow::UploadStatus;

namespace {

// Serves both provider interfaces with one fixed path, so the same class stands for the log folder
// and, as a second object, for the database folder.
class FixedFolder final : public merrow::LogDirProvider, public merrow::DatabasePathProvider
{
public:
    explicit FixedFolder(QString path)
        : m_path(std::move(path))
    { }
    // Copied out: QCoro 0.8 moves from any non-const value named in co_return.
    merrow::Task<QString> logDirPath() override
    {
        const QString path = m_path;
        co_return path;
    }
    merrow::Task<QString> basePath() override
    {
        const QString path = m_path;
        co_return path;
    }

private:
    QString m_path;
};

class FakeTokens final : public merrow::OssTokenProvider
{
public:
    // No expiration is given, so the policy must fall back on one hour from the clock's time. A
    // test may clear or change the token after the service was made, since both share this object.
    std::optional<merrow::OssToken> token = merrow::OssToken{u"AKID"_s, u"s3cr3t"_s, u"STS.token"_s, std::nullopt};
    int fetches = 0;
    merrow::Task<std::optional<merrow::OssToken>> fetchToken() override
    {
        ++fetches;
        // The const copy keeps the member intact for later fetches, for the same reason as in
        // FixedFolder.
        const std::optional<merrow::OssToken> copy = token;
        co_return copy;
    }
};

class FakePaths final : public merrow::OssPathProvider
{
public:
    merrow::Task<QString> buildPath() override
    {
        // Raised before use, so the first archive is numbered 1 and the second 2. That lets the
        // test tell which path went with which post.
        ++n;
        co_return u"BROLTLOGS/2026-12-13/KDS/BROLT-20261213143000-%1.zip"_s.arg(n);
    }
    int n = 0;
};

// Creates the file or replaces its content. The data is flushed and the file closed when f goes
// out of scope, so it can be read as soon as the call returns.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
}

struct FormPart
{
    QByteArray headers;
    QByteArray value;
};

// Splits a multipart body at its boundary; every line must end in CR LF.
QList<FormPart> splitForm(const QByteArray &body, const QByteArray &boundary, bool *wellFormed)
{
    QList<FormPart> parts;
    const QByteArray delimiter = "--" + boundary;
    *wellFormed = body.startsWith(QByteArray(delimiter + "\r\n")) && body.endsWith(QByteArray(delimiter + "--\r\n"));
    // Skips the first delimiter and its CR LF. With the boundary b1 the delimiter --b1 has 4
    // bytes, so the first part starts at 6.
    qsizetype pos = delimiter.size() + 2;
    while (true) {
        // The CR LF in front of a delimiter belongs to the delimiter, not to the value, so it is
        // searched for together with it and left out of the part.
        const qsizetype next = body.indexOf(QByteArray("\r\n" + delimiter), pos);
        if (next < 0)
            break;
        const QByteArray part = body.mid(pos, next - pos);
        // The first blank line ends the headers. Later ones belong to the value, which matters for
        // the binary archive; the 4 added below is the length of CR LF CR LF.
        const qsizetype split = part.indexOf("\r\n\r\n");
        parts.append({part.left(split), part.mid(split + 4)});
        pos = next + 2 + delimiter.size() + 2;
        // Two dashes right after a delimiter mark the end of the form, so the closing delimiter
        // does not begin another part.
        if (body.mid(next + 2 + delimiter.size(), 2) == "--")
            break;
    }
    return parts;
}

} // namespace

class LogUploadTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<kdstest::ManualClock> clock;
    std::unique_ptr<HttpPeer> peer;
    // Each folder is deleted with its content when init replaces it, so files of one test are not
    // seen by the next.
    std::unique_ptr<QTemporaryDir> logsDir, dbDir, tempDir;
    std::shared_ptr<FakeTokens> tokens;
    std::shared_ptr<FakePaths> paths;
    std::shared_ptr<kdstest::LogCapture> logs;
    // Filled by the statusChanged connections in the order of the signals. Two services made in
    // one test add to the same list.
    QList<UploadStatus> statuses;

    // Builds a service on the shared fakes and records its statuses. Without withTokens the option
    // stays unset, which sends the service to the toolkit's own provider. The connection captures
    // this, so the service must not outlive the fixture.
    std::unique_ptr<merrow::LogUploadService> makeService(std::shared_ptr<merrow::LogFileCollector> collector,
                                                          bool withTokens = true)
    {
        merrow::LogUploadOptions options;
        options.endpoint = peer->url(u"/"_s);
        if (withTokens)
            options.tokenProvider = tokens;
        options.tempFolder = tempDir->path();
        auto service = std::make_unique<merrow::LogUploadService>(std::move(collector), paths, *clock, options);
        QObject::connect(service.get(), &merrow::LogUploadService::statusChanged,
                         [this](const UploadStatus &s) { statuses.append(s); });
        return service;
    }
    std::shared_ptr<merrow::LogFileCollector> logCollector()
    {
        // Only the name prefix, the two endings and the log tag are passed; the folder comes from
        // the ToolkitBridge provider when logs are collected.
        return std::make_shared<merrow::LogDirFileCollector>(u"app_"_s, QStringList{u".log"_s, u".log.gz"_s},
                                                             u"LogDirFileCollector"_s, *clock);
    }

private Q_SLOTS:
    void init()
    {
        // The toolkit's state is static and outlives a test, so it is cleared before new providers
        // are registered.
        merrow::ToolkitBridge::resetForTests();
        logs = kdstest::LogCapture::install();
        // 2026-12-13 14:30:00 local time.
        clock = std::make_unique<kdstest::ManualClock>(QDateTime(QDate(2026, 12, 13), QTime(14, 30)));
        peer = std::make_unique<HttpPeer>();
        logsDir = std::make_unique<QTemporaryDir>();
        dbDir = std::make_unique<QTemporaryDir>();
        tempDir = std::make_unique<QTemporaryDir>();
        tokens = std::make_shared<FakeTokens>();
        paths = std::make_shared<FakePaths>();
        statuses.clear();
        merrow::ToolkitBridge::InitArgs args;
        // The temporary folders must exist by now, because their paths are copied into the
        // providers here.
        args.logDirProvider = std::make_shared<FixedFolder>(logsDir->path());
        merrow::ToolkitBridge::init(std::move(args));
        merrow::ToolkitBridge::setDbPathProvider(std::make_shared<FixedFolder>(dbDir->path()));
    }
    void cleanup() { merrow::ToolkitBridge::resetForTests(); }

    void logCollector_takesTheWindowOfDays()
    {
        // Of the ten files four drop out: 12-06 by its date, the .txt and .zip by their ending,
        // other_ by its prefix. Seven days before 14:30 on 12-13 is 14:30 on 12-06, and a file
        // dated that day counts from its midnight, so it is too old.
        for (const char *name : {"app_2026-12-06.log", "app_2026-12-07.log", "app_2026-12-13_2.log",
                                 "app_2026-12-13.txt", "app_2026-12-12.log.gz", "app_2026-12-12_1.log.gz",
                                 "app_2026-12-12.zip", "app_undated.log", "other_2026-12-13.log", "app_2026-13-45.log"})
            writeFile(logsDir->filePath(QString::fromLatin1(name)), "0123456789");
        QDir(logsDir->path()).mkdir(u"app_2026-12-13.log"_s); // a folder is not a file
        const merrow::CollectedFiles week = kdstest::awaitTask(logCollector()->collectLogs(7, false));
        QStringList names;
        for (const QFileInfo &f : week.files)
            names.append(f.fileName());
        // The order is by name. Files without a readable date are kept, and 2026-13-45 counts as
        // such because there is no month 13.
        QCOMPARE(names,
                 QStringList({u"app_2026-12-07.log"_s, u"app_2026-12-12.log.gz"_s, u"app_2026-12-12_1.log.gz"_s,
                              u"app_2026-12-13_2.log"_s, u"app_2026-13-45.log"_s, u"app_undated.log"_s}));
        // Six files of 10 bytes each; the folder with a matching name adds nothing.
        QCOMPARE(week.totalSize, 60);
        QVERIFY(logs->contains(u"[LogDirFileCollector] 日志目录: "_s + logsDir->path() + u", days=7"_s));
        QVERIFY(logs->contains(u"[LogDirFileCollector] 收集到 6 个文件, totalSize=60 字节"_s));

        // days = 0: today's midnight already lies before the cut-off; undated files stay.
        const merrow::CollectedFiles none = kdstest::awaitTask(logCollector()->collectLogs(0, false));
        // The two left are app_undated.log and app_2026-13-45.log.
        QCOMPARE(none.files.size(), 2);
    }

    void logCollector_withoutAFolderProvider_findsNothing()
    {
        merrow::ToolkitBridge::resetForTests();
        // The capture is installed again after the reset, in the same order as in init, so the
        // warning checked below is caught.
        logs = kdstest::LogCapture::install();
        const merrow::CollectedFiles r = kdstest::awaitTask(logCollector()->collectLogs(7, false));
        QVERIFY(r.files.isEmpty());
        QVERIFY(logs->contains(u"[LogDirFileCollector] 未配置 LogDirProvider，无法定位日志目录"_s));
    }

    // The prefix is matched without regard to case and the ending does not matter: Crash_old.json
    // counts, other.txt does not.
    void crashCollector_takesEveryCrashFile()
    {
        for (const char *name : {"crash.log", "crash_20261213.json", "Crash_old.json", "other.txt"})
            writeFile(logsDir->filePath(QString::fromLatin1(name)), "{}");
        const QString folder = logsDir->path();
        merrow::CrashDirFileCollector collector(u"crash"_s, [folder] { return folder; });
        QCOMPARE(kdstest::awaitTask(collector.collectLogs(1, false)).files.size(), 3);
        // A folder function may return this text in place of a path; the collector must then give
        // an empty list and not fail.
        merrow::CrashDirFileCollector unknown(u"crash"_s, [] { return u"未初始化"_s; });
        QVERIFY(kdstest::awaitTask(unknown.collectLogs(1, false)).files.isEmpty());
    }

    void upload_packsAndPostsLogsThenDatabases()
    {
        writeFile(logsDir->filePath(u"app_2026-12-13.log"_s), "line one\nline two\n");
        // The escape \x08 ends at g, which is no hex digit, so the literal has five bytes. They
        // must come back unchanged: a compressed log is packed as it is.
        writeFile(logsDir->filePath(u"app_2026-12-13.log.gz"_s), QByteArray("\x1f\x8b\x08gz", 5));
        writeFile(dbDir->filePath(u"pos_base.db"_s), QByteArray(3000, 'd'));
        writeFile(dbDir->filePath(u"pos_base.db-wal"_s), "wal");
        writeFile(dbDir->filePath(u"pos_base.db-shm"_s), "shm");
        // An empty body with status 200 is enough for an upload to count as accepted.
        peer->replyJson(u"/"_s, 200, QByteArray());
        bool checkpointed = false;
        // The database checkpoint hook runs before the files are taken.
        merrow::LogUploadOptions options;
        options.endpoint = peer->url(u"/"_s);
        options.tokenProvider = tokens;
        options.tempFolder = tempDir->path();
        options.checkpointDatabases = [&checkpointed]() -> merrow::Task<void> {
            checkpointed = true;
            co_return;
        };
        merrow::LogUploadService upload(logCollector(), paths, *clock, options);
        QObject::connect(&upload, &merrow::LogUploadService::statusChanged,
                         [this](const UploadStatus &s) { statuses.append(s); });

        QVERIFY(kdstest::awaitTask(upload.upload(7, true)));
        QVERIFY(checkpointed);
        QList<UploadPhase> phases;
        for (const UploadStatus &s : statuses)
            phases.append(s.phase);
        // One uploading status for each archive, so two in a row. The fixed order lets the checks
        // below address statuses by index.
        QCOMPARE(phases,
                 QList<UploadPhase>(
                     {UploadPhase::collecting, UploadPhase::uploading, UploadPhase::uploading, UploadPhase::done}));
        QCOMPARE(statuses[0].message, std::optional<QString>(u"正在收集文件..."_s));
        QVERIFY(statuses[1].message->startsWith(u"上传logs ("_s));
        QCOMPARE(statuses[1].fileCount, 2);
        QVERIFY(statuses[2].message->startsWith(u"上传db ("_s));
        // The final count is the sum over both archives: two logs and one database, without the
        // -wal and -shm files.
        QCOMPARE(statuses[3].fileCount, 3);
        QVERIFY(statuses[3].message->startsWith(u"上传成功: 3 文件, "_s));

        const auto posts = peer->requestsTo(u"/"_s);
        QCOMPARE(posts.size(), 2);
        // The archives are gone from the temporary folder once posted.
        QVERIFY(QDir(tempDir->path()).entryList({u"upload_pack_*"_s}).isEmpty());

        // Round 0 is the logs archive and round 1 the databases; i + 1 matches the number
        // FakePaths gave to that archive.
        for (int i = 0; i < 2; ++i) {
            const HttpPeer::Request &post = posts[i];
            QCOMPARE(post.method, QByteArray("POST"));
            const QByteArray contentType = post.header("Content-Type");
            QVERIFY(contentType.startsWith("multipart/form-data; boundary=boundary"));
            const QByteArray boundary = contentType.mid(contentType.indexOf("boundary=") + 9);
            // The clock stands still during the upload, so both posts carry the same boundary and
            // the same time stamp in their entry names.
            QCOMPARE(boundary, "boundary" + QByteArray::number(clock->nowMs()));
            // The header is compared with the bytes received, so the length must be computed from
            // the encoded body, delimiters included.
            QCOMPARE(post.header("Content-Length").toLongLong(), post.body.size());
            bool wellFormed = false;
            const QList<FormPart> parts = splitForm(post.body, boundary, &wellFormed);
            QVERIFY(wellFormed);
            // Seven text fields and the file. The file must stay last, because the storage service
            // ignores form fields that come after it.
            QCOMPARE(parts.size(), 8);
            const QStringList order = {u"key"_s,
                                       u"name"_s,
                                       u"policy"_s,
                                       u"OSSAccessKeyId"_s,
                                       u"signature"_s,
                                       u"success_action_status"_s,
                                       u"x-oss-security-token"_s};
            // Whole header blocks are compared, so a text field may carry no Content-Type or other
            // extra header.
            for (int f = 0; f < order.size(); ++f)
                QCOMPARE(parts[f].headers, "Content-Disposition: form-data; name=\"" + order[f].toUtf8() + "\"");
            const QByteArray key =
                "BROLTLOGS/2026-12-13/KDS/BROLT-20261213143000-" + QByteArray::number(i + 1) + ".zip";
            // The key and name fields both hold the full object path, while the filename of the
            // file part is only its last segment.
            QCOMPARE(parts[0].value, key);
            QCOMPARE(parts[1].value, key);
            QCOMPARE(parts[3].value, QByteArray("AKID"));
            QCOMPARE(parts[5].value, QByteArray("200"));
            QCOMPARE(parts[6].value, QByteArray("STS.token"));
            // Policy: one hour from now in UTC, 5 GiB at most; signed with the secret over its base64 text.
            QCOMPARE(QByteArray::fromBase64(parts[2].value),
                     QByteArray("{\"expiration\":\"2026-12-13T07:30:00.000Z\",\"conditions\":"
                                "[[\"content-length-range\",0,5368709120]]}"));
            QCOMPARE(parts[4].value,
                     QMessageAuthenticationCode::hash(parts[2].value, "s3cr3t", QCryptographicHash::Sha1).toBase64());
            QCOMPARE(parts[7].headers,
                     "Content-Disposition: form-data; name=\"file\"; filename=\"BROLT-20261213143000-"
                         + QByteArray::number(i + 1) + ".zip\"\r\nContent-Type: application/octet-stream");

            // The archive, read back.
            const QString zipPath = tempDir->filePath(u"received.zip"_s);
            // Written only after the check for left-over archives, and under a name that pattern
            // does not match. The second round overwrites it.
            writeFile(zipPath, parts[7].value);
            QuaZip zip(zipPath);
            QVERIFY(zip.open(QuaZip::mdUnzip));
            QHash<QString, QByteArray> entries;
            for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
                QuaZipFileInfo64 info;
                QVERIFY(zip.getCurrentFileInfo(&info));
                // The upper 16 bits of the attributes hold the Unix mode; masking with 0777 leaves
                // the permissions, which must be 0644.
                QCOMPARE((info.externalAttr >> 16) & 0777, 0644u);
                // Entries carry the clock's time, not the time the files were written. Zip times
                // have a step of two seconds, which 14:30:00 fits exactly.
                QCOMPARE(info.dateTime, QDateTime(QDate(2026, 12, 13), QTime(14, 30)));
                QuaZipFile entry(&zip);
                QVERIFY(entry.open(QIODevice::ReadOnly));
                entries.insert(info.name, entry.readAll());
            }
            // Closed before the next round writes to the same path.
            zip.close();
            if (i == 0) {
                QCOMPARE(entries.size(), 2);
                // The stamp goes in front of the last dot only: the .log file gets it before .log,
                // while .log.gz is split before .gz and keeps .log in the middle of its name.
                QCOMPARE(entries.value(u"app_2026-12-13_20261213143000.log"_s), QByteArray("line one\nline two\n"));
                QCOMPARE(entries.value(u"app_2026-12-13.log_20261213143000.gz"_s), QByteArray("\x1f\x8b\x08gz", 5));
            } else {
                // Only the database files themselves, not their log and shared-memory files.
                QCOMPARE(entries.keys(), QStringList({u"pos_base_20261213143000.db"_s}));
                QCOMPARE(entries.value(u"pos_base_20261213143000.db"_s), QByteArray(3000, 'd'));
            }
        }
    }

    void refusedLogsArchive_skipsTheDatabases()
    {
        writeFile(logsDir->filePath(u"app_2026-12-13.log"_s), "x");
        writeFile(dbDir->filePath(u"pos_base.db"_s), "d");
        peer->replyJson(u"/"_s, 403, "<Error>AccessDenied</Error>");
        auto service = makeService(logCollector());
        QVERIFY(!kdstest::awaitTask(service->upload(7, true)));
        // One request only: once the logs archive is refused, the database archive is not posted
        // although a database file is there.
        QCOMPARE(peer->requests().size(), 1);
        QCOMPARE(statuses.last().phase, UploadPhase::failed);
        QCOMPARE(statuses.last().error, std::optional<QString>(u"上传失败"_s));
        QVERIFY(logs->contains(u"OSS返回: 403"_s));
    }

    void nothingToSend_failsWithoutAskingForCredentials()
    {
        auto service = makeService(std::make_shared<merrow::EmptyLogFileCollector>());
        QVERIFY(!kdstest::awaitTask(service->upload(7, false)));
        // Just the collecting status and the failure; no uploading phase is reported when there is
        // nothing to pack.
        QCOMPARE(statuses.size(), 2);
        QCOMPARE(statuses.last().phase, UploadPhase::failed);
        QCOMPARE(statuses.last().error, std::optional<QString>(u"没有找到符合条件的数据"_s));
        QCOMPARE(tokens->fetches, 0);
    }

    void withoutCredentials_nothingIsPosted()
    {
        writeFile(logsDir->filePath(u"app_2026-12-13.log"_s), "x");
        // The provider is present but has no token to give. The upload must end with false and a
        // log line, before anything is posted.
        tokens->token = std::nullopt;
        auto service = makeService(logCollector());
        QVERIFY(!kdstest::awaitTask(service->upload(7, false)));
        QVERIFY(logs->contains(u"获取OSS Token失败"_s));

        // No provider registered at all: the toolkit's own one refuses.
        auto unregistered = makeService(logCollector(), false);
        QVERIFY(!kdstest::awaitTask(unregistered->upload(7, false)));
        QVERIFY(logs->contains(
            u"OSS上传失败: 未注入 OssTokenProvider，请在 ToolkitBridge.init() 中设置 ossTokenProvider"_s));
        QVERIFY(peer->requests().isEmpty());
    }

    // An expiration that comes with the credential is copied into the policy as written, here
    // without milliseconds. The time passed as second argument is then not used, so an invalid
    // QDateTime will do.
    void credentialWithExpiration_putsItInThePolicy()
    {
        QCOMPARE(
            merrow::LogUploadService::policyDocument(u"2026-12-13T09:00:00Z"_s, QDateTime()),
            QByteArray(
                "{\"expiration\":\"2026-12-13T09:00:00Z\",\"conditions\":[[\"content-length-range\",0,5368709120]]}"));
        // A known HMAC-SHA1 vector.
        QCOMPARE(merrow::LogUploadService::signPolicy(u"key"_s, u"The quick brown fox jumps over the lazy dog"_s),
                 u"3nybhbi3iqa8ino29wqQcBydtNk="_s);
    }

    // The unit is chosen before rounding: 1048575 is still below 1024 * 1024, so it is divided by
    // 1024 to 1023.999 and prints as 1024.0 KB, not 1.0 MB.
    void sizesAndEntryNames_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("1023") << qint64(1023) << u"1023 B"_s;
        QTest::newRow("1024") << qint64(1024) << u"1.0 KB"_s;
        QTest::newRow("1536") << qint64(1536) << u"1.5 KB"_s;
        QTest::newRow("1048575") << qint64(1048575) << u"1024.0 KB"_s;
        QTest::newRow("1048576") << qint64(1048576) << u"1.0 MB"_s;
    }
    void sizesAndEntryNames()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(merrow::LogUploadService::formatSize(bytes), text);
        // A name without a dot gets the stamp at its end. The check does not depend on the row and
        // simply repeats with each.
        QCOMPARE(merrow::LogUploadService::stampedEntryName(u"README"_s, u"S"_s), u"README_S"_s);
    }

    // Each field is looked up under its capitalised key and then under the other spelling: both
    // ids are present and A wins, while the secret is found only as accessKeySecret.
    void ossToken_readsCapitalisedKeysFirst()
    {
        const merrow::OssToken t = merrow::OssToken::fromJson(
            "{\"AccessKeyId\":\"A\",\"accessKeyId\":\"a\",\"accessKeySecret\":\"s\",\"SecurityToken\":\"T\"}"_json_o);
        QCOMPARE(t.accessKeyId, u"A"_s);
        QCOMPARE(t.accessKeySecret, u"s"_s);
        QCOMPARE(t.securityToken, u"T"_s);
        QCOMPARE(t.expiration, std::nullopt);
        // An empty object must give empty fields, not an exception.
        QCOMPARE(merrow::OssToken::fromJson(Json::object()).accessKeyId, QString());
    }
};

KDS_TEST_CLASS(LogUploadTest)
#include "log_upload_test.moc"
