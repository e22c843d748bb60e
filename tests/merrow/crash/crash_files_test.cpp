/*
 * Checks what a crash record looks like in memory and on disk. A snapshot is built from fixed
 * application data and a hand-driven clock, then compared as JSON and as a text block for the log.
 * The writer is then run in a sandbox folder, where two crashes share one log but have a JSON file
 * each. The stack helpers are tested on their own, without a snapshot.
 */
#include "crash_test_helpers.h"
#include "manual_clock.h"
#include "merrow/crash/crash_file_writer.h"
#include "merrow/crash/crash_snapshot.h"
#include "merrow/crash/stack_trace.h"
#include "merrow_core/toolkit_sandbox.h"
#include "test_json.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace merrow;
using namespace Qt::StringLiterals;

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Error text and route are the same for each sample. The crash time comes from the clock at this
// call, so a test that needs a later crash must advance the clock first.
CrashSnapshot sample(const Clock &clock, const QString &category, const QString &stack, const QString &details = {})
{
    return CrashSnapshot::fromException({u"brolt"_s, u"KDS"_s, u"1.0.0"_s}, category, u"boom\nsecond line"_s, details,
                                        u"/kds/normal"_s, stack, clock);
}

} // namespace

class CrashFilesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void snapshot_jsonHasItsKeysInOrder()
    {
        kdstest::ManualClock clock(QDateTime(QDate(2026, 12, 14), QTime(9, 30, 1, 250)));
        // 150 frames go in, and the JSON is expected to keep the first 100, #0 to #99.
        const CrashSnapshot s = sample(clock, u"zoneUncaught"_s, stackOf(150));
        QCOMPARE(s.crashId, QString::number(clock.nowMs()) + u"_zoneUncaught"_s);
        const Json j = s.toJson();
        QStringList keys;
        // Walks the keys in stored order. A Json type that sorts its keys would put appName first
        // and fail here.
        for (auto it = j.begin(); it != j.end(); ++it)
            keys.append(QString::fromStdString(it.key()));
        QCOMPARE(
            keys,
            (QStringList{u"crashId"_s, u"timestamp"_s, u"appName"_s, u"appSource"_s, u"appVersion"_s, u"category"_s,
                         u"route"_s, u"error"_s, u"stackTrace"_s, u"fullDetails"_s, u"device"_s, u"recentLogs"_s}));
        QCOMPARE(j.at("timestamp").get<QString>(), u"2026-12-14T09:30:01.250"_s);
        QCOMPARE(j.at("appVersion").get<QString>(), u"1.0.0"_s);
        QCOMPARE(j.at("route").get<QString>(), u"/kds/normal"_s);
        QCOMPARE(j.at("stackTrace").get<QString>(), stackOf(100));
        // Details that were not given must show up as a null value, with the key still present.
        QVERIFY(j.at("fullDetails").is_null());
        QCOMPARE(j.at("recentLogs"), Json::array());
        for (const char *key : {"platform", "version", "locale", "executable", "processors"})
            QVERIFY2(j.at("device").contains(key), key);
        QVERIFY(j.at("device").at("processors").is_number_integer());
    }

    void writer_writesJsonAndAppendsBlocks()
    {
        kdstest::ToolkitSandbox sandbox;
        kdstest::ManualClock clock(QDateTime(QDate(2026, 12, 14), QTime(9, 30, 1, 250)));
        const CrashSnapshot first = sample(clock, u"uiBuild"_s, u"#0 a\n#1 b"_s, u"Item.qml:3: TypeError"_s);
        CrashFileWriter::write(first); // no cached paths: nothing
        QVERIFY(!QFileInfo::exists(sandbox.path() + u"/crashes"_s));

        // The folder is known to the writer from here on. The same write() call that left nothing
        // above now has a place to write to.
        CrashFileWriter::cachePaths(sandbox.path());
        QCOMPARE(CrashFileWriter::cachedCrashDir(), sandbox.path() + u"/crashes"_s);
        CrashFileWriter::write(first);
        // Moves the time on, so the second crashId differs in its number as well as in its
        // category.
        clock.advance(1000);
        const CrashSnapshot second = sample(clock, u"zoneUncaught"_s, QString());
        CrashFileWriter::write(second);

        const QString dir = sandbox.path() + u"/crashes/"_s;
        const QByteArray json = readFile(dir + u"crash_"_s + first.crashId + u".json"_s);
        // Looks at the raw bytes, because the parsed comparison below can't see the two-space
        // indent.
        QVERIFY(json.startsWith("{\n  \"crashId\": \""));
        QCOMPARE(Json::parse(json.toStdString()), first.toJson());
        QVERIFY(QFileInfo::exists(dir + u"crash_"_s + second.crashId + u".json"_s));

        const QString rule(60, QChar(0x2550));
        const QString block1 = rule + u"\n  崩溃时间: 2026-12-14 09:30:01.250\n  崩溃ID:   "_s + first.crashId
            + u"\n  分类:     uiBuild\n  页面:     /kds/normal\n  平台:     "_s
            + jsonTextForm(first.device.at("platform")) + u' ' + jsonTextForm(first.device.at("version")) + u'\n' + rule
            + u"\n\n[错误信息]\nboom\nsecond line\n\n[完整详情（含出错 widget 源码位置）]\nItem.qml:3: TypeError\n\n"
              u"[堆栈跟踪]\n#0 a\n#1 b\n\n"_s;
        QCOMPARE(first.toLogBlock(), block1);
        const QString log = QString::fromUtf8(readFile(dir + u"crash.log"_s));
        // Writing the second crash must append. The blocks are joined by two more line breaks
        // after the ones that already end the first block.
        QCOMPARE(log, block1 + u"\n\n"_s + second.toLogBlock());
        QVERIFY(second.toLogBlock().endsWith(u"[错误信息]\nboom\nsecond line\n\n"_s)); // no empty sections
    }

    void stackTrace_isCapturedHere()
    {
#if defined(__GLIBC__)
        const QString stack = captureStackTrace();
        QVERIFY(stack.startsWith(u"#0 "_s));
        QVERIFY(stack.count(u'\n') >= 2);
#endif
        QCOMPARE(firstLines(u"a\nb\nc"_s, 2), u"a\nb"_s);
        // Asking for more lines than there are gives the text back whole.
        QCOMPARE(firstLines(u"a\nb"_s, 5), u"a\nb"_s);
        QCOMPARE(firstLines(QString(), 5), QString());
    }
};

KDS_TEST_CLASS(CrashFilesTest)
#include "crash_files_test.moc"
