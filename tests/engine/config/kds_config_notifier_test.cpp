/*
 * Runs the holder of the KDS settings against fakes: preferences in memory, a protected store that
 * can be told to fail, a clock that moves on request and a scripted device service. A holder loads
 * the stored text while it is made, fills in what is missing, and then takes edits, which change
 * its state, emit changed and go back into the store as JSON. The fakes outlive the holders of a
 * slot, so a second holder made there finds what the first one stored, as the next program start
 * would. Pictures in print templates are checked in the background, and the tests wait for that
 * with QTRY_VERIFY.
 */
#include "await.h"
#include "engine/config/kds_config_notifier.h"
#include "log_capture.h"
#include "manual_clock.h"
#include "merrow/device/device_info_service.h"
#include "merrow/platform/preferences_store.h"
#include "platform_fakes/fake_system.h"
#include "records/kds_config_codec.h"
#include "records/kds_grid_adaptive.h"
#include "test_json.h"
#include "test_pictures.h"
#include "test_registry.h"

#include "merrow/core/task.h"
#include <QImage>
#include <QSignalSpy>
#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;
using kdstest::ManualClock;

namespace {

// The device information service as a script: answers after a delay of virtual time, or fails.
class FakeDeviceInfo final : public merrow::DeviceInfoSource
{
public:
    // Keeps a reference to the clock, which has to outlive the service. The fixture declares clock
    // before device, and members are destroyed in reverse order.
    explicit FakeDeviceInfo(ManualClock &clock)
        : m_clock(clock)
    {
        info.deviceId = u"3f2a9c0d1e4b5a6c"_s;
        info.os = u"windows"_s;
        info.osVersion = u"2009 (19045)"_s;
        info.manufacturer = u"LENOVO"_s;
        info.modelName = u"ThinkCentre M720q"_s;
        info.deviceType = u"desktop"_s;
        // 8 * 1024 * 1048576 is 8589934592, past the 2147483647 a 32-bit int can hold, so the
        // first factor is a qint64. The added 524288 bytes are half a MiB, and the first-start
        // test expects 8193.
        info.memory.totalBytes = qint64(8) * 1024 * 1048576 + 524288; // 8192.5 MiB rounds away from zero
        info.cpu.logicalCores = 12;
    }
    // The call is counted before the wait and before the failure, so calls includes attempts that
    // fail. With delayMs at 0 nothing here suspends, and tests read the described device right
    // after makeHolder().
    merrow::Task<merrow::DeviceInfo> collectAll() override
    {
        ++calls;
        if (delayMs > 0)
            co_await m_clock.sleep(delayMs);
        if (fail)
            throw std::runtime_error("device information unavailable");
        const merrow::DeviceInfo answer = info; // QCoro 0.8 moves from a non-const value named in co_return
        co_return answer;
    }
    merrow::DeviceInfo info;
    bool fail = false;
    qint64 delayMs = 0;
    int calls = 0;

private:
    ManualClock &m_clock;
};

const QSizeF fullHd(1920, 1080);

// Ticket templates of the purpose "kitchen", each with these pictures in its header (Base64 texts, in order).
QString templatesWith(const QList<QStringList> &pictures)
{
    // Each inner list becomes one template: {{a, b}} gives one template with two pictures, {{a},
    // {b}} two templates with one each. Order is kept, so the third picture of the first list is
    // kitchen[0].header.elements[2], the path the log entries use.
    Json list = Json::array();
    for (const QStringList &header : pictures) {
        Json elements = Json::array();
        for (const QString &picture : header)
            elements.push_back(Json{{"type", "image"}, {"data", picture}, {"widthMm", 40}, {"heightMm", 14}});
        list.push_back(Json{{"id", "k"}, {"name", "厨房"}, {"header", Json{{"elements", elements}}}});
    }
    return merrow::jsonDump(Json{{"kitchen", list}});
}

// The pictures of the templates' headers as they are held now.
QList<QStringList> picturesOf(const QString &text)
{
    // Gives back the nesting templatesWith() takes, so a result compares directly with the lists a
    // test put in. A picture the holder left out reads as an empty text in its old place, because
    // its element stays in the header.
    QList<QStringList> out;
    const Json templates = Json::parse(text.toStdString());
    for (const Json &entry : templates.at("kitchen")) {
        QStringList header;
        for (const Json &element : entry.at("header").at("elements"))
            header.append(element.at("data").get<QString>());
        out.append(header);
    }
    return out;
}

// A picture whose header reads but whose pixels do not: the compressed data of its first IDAT chunk overwritten.
QString unreadablePicture()
{
    QByteArray file = kdstest::pictureFile(300, 120, "PNG", true);
    // A PNG chunk has its type name right before its data, so the data starts four bytes after the
    // found position. The loop spares the first two data bytes, the header of the zlib stream, and
    // the last 20 bytes of the file, which include the 12 bytes of the closing IEND chunk. The
    // size in IHDR, ahead of IDAT, stays 300 x 120, so a look at the header alone finds nothing
    // wrong.
    const qsizetype data = file.indexOf("IDAT") + 4;
    for (qsizetype i = data + 2; i < file.size() - 20; ++i)
        file[i] = char(i * 7);
    return QString::fromLatin1(file.toBase64());
}

} // namespace

// Qt Test runs init() before each test function and before each data row, so nothing stored by one
// case reaches the next. Holders are locals of the slots and are gone before init() replaces the
// fakes they work on.
class KdsConfigNotifierTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<merrow::MemoryPreferencesStore> prefs;
    std::unique_ptr<kdstest::FakeProtectedStore> protection;
    std::unique_ptr<FakeDeviceInfo> device;
    std::shared_ptr<kdstest::LogCapture> logs;
    std::optional<QSizeF> screen = fullHd;

    std::unique_ptr<KdsConfigNotifier> makeHolder()
    {
        KdsConfigNotifier::Hooks hooks;
        // Reads screen at the time of the call, not when the hook is made, so a test has to set
        // screen before it makes the holder that should see it.
        hooks.screenSize = [this] { return screen; };
        return std::make_unique<KdsConfigNotifier>(*prefs, *protection, *clock, *device, hooks);
    }

    QString storedText() const { return prefs->getString(u"kds_config"_s).value_or(QString()); }
    // A text that does not parse gives a null Json, and looking up a key in it gives null again,
    // so a QCOMPARE on that value fails instead of throwing.
    Json storedMap() const { return JsonDecoder::parse(storedText()).value_or(Json()); }

    // A saved configuration of an earlier start, with the device already described.
    void storeEarlierStart(const KdsConfig &c)
    {
        // Works on a copy and fills just the fields a test left empty. With an operating system
        // name and an id in place the holder does not ask the device service, which the checks for
        // 0 calls rely on. A test's own id, such as the one of 20 characters, is left alone.
        KdsConfig saved = c;
        if (saved.deviceOsName.isEmpty())
            saved.deviceOsName = u"windows"_s;
        if (saved.deviceId.isEmpty())
            saved.deviceId = u"a1b2c3d4e5f60718"_s;
        prefs->setString(u"kds_config"_s, JsonEncoder::convert(saved.toMap()));
    }

private Q_SLOTS:
    // The clock comes first because the device service takes a reference to it. The log capture
    // has to be in place before a holder is made, as the lines about the screen are written during
    // its construction.
    void init()
    {
        clock = std::make_unique<ManualClock>();
        prefs = std::make_unique<merrow::MemoryPreferencesStore>();
        protection = std::make_unique<kdstest::FakeProtectedStore>();
        device = std::make_unique<FakeDeviceInfo>(*clock);
        logs = kdstest::LogCapture::install();
        screen = fullHd;
    }

    void firstStart_takesScreenGridSavesAtOnceAndDescribesTheDevice()
    {
        // The delay splits the first start in two: the grid is set and saved at once, while the
        // description stays out until the clock has moved by 300 ms.
        device->delayMs = 300;
        auto holder = makeHolder();
        const KdsGridLayout layout = KdsGridAdaptive::forSize(fullHd);
        const KdsConfig &s = holder->state();
        QCOMPARE(s.rowNum, layout.rowNum);
        QCOMPARE(s.columnNum, layout.columnNum);
        QCOMPARE(s.orderRowsNum, layout.orderRowsNum);
        QCOMPARE(s.orderCloumnsNum, layout.orderCloumnsNum);
        QCOMPARE(s.splitRowNum, layout.splitRowNum);
        QCOMPARE(s.splitColumnNum, layout.splitColumnNum);
        QCOMPARE(s.baseFz, layout.baseFz);
        QVERIFY(prefs->contains(u"kds_config"_s));
        QCOMPARE(storedMap()["ROW_NUM"], Json(layout.rowNum));
        const QString line = u"[自适应] 屏幕=1920x1080 → 按桌 %1列×%2行 / 按菜 %3列×%4行 / 分串 %5列×%6行 / 字号 %7"_s
                                 .arg(layout.columnNum)
                                 .arg(layout.rowNum)
                                 .arg(layout.orderCloumnsNum)
                                 .arg(layout.orderRowsNum)
                                 .arg(layout.splitColumnNum)
                                 .arg(layout.splitRowNum)
                                 .arg(layout.baseFz);
        QVERIFY2(logs->contains(line), qPrintable(logs->messages().join(u'\n')));

        // The description arrives later; until then only the fallback id is there.
        QVERIFY(s.deviceOsName.isEmpty());
        QVERIFY(s.deviceId.startsWith(u"web-"_s));
        // Attached after construction, so it counts what the arriving description publishes: one
        // signal for the eight device fields together.
        QSignalSpy changed(holder.get(), &KdsConfigNotifier::changed);
        clock->advance(300);
        QCOMPARE(changed.count(), 1);
        const KdsConfig &d = holder->state();
        QCOMPARE(d.deviceId, u"3f2a9c0d1e4b5a6c"_s);
        QCOMPARE(d.deviceOsName, u"windows"_s);
        QCOMPARE(d.deviceOsVersion, u"2009 (19045)"_s);
        QCOMPARE(d.deviceManufacturer, u"LENOVO"_s);
        QCOMPARE(d.deviceModel, u"ThinkCentre M720q"_s);
        QCOMPARE(d.deviceTypeTag, u"desktop"_s);
        QCOMPARE(d.deviceMaxMemoryMb, 8193);
        QCOMPARE(d.deviceCpuCores, 12);
        QCOMPARE(storedMap()["DEVICE_ID"], Json("3f2a9c0d1e4b5a6c"));
    }

    // A screen without a size does not stop the first start. Both sides are logged as null and the
    // fixed grid of 4 columns by 3 rows is taken, hence rowNum 3.
    void unknownScreen_logsNullSizeAndTakesTheFixedLayout()
    {
        screen = std::nullopt;
        auto holder = makeHolder();
        QVERIFY(logs->contains(u"[自适应] 屏幕=nullxnull → 按桌 4列×3行 / 按菜 5列×4行 / 分串 5列×6行 / 字号 26"_s));
        QCOMPARE(holder->state().rowNum, 3);
    }

    // Blanks are removed before the cut: the 19 characters after the two leading blanks become 16.
    // Cut first, the id would end at d with just 14 characters.
    void deviceIdFromTheService_isCutTo16()
    {
        device->info.deviceId = u"  0123456789abcdefXYZ"_s;
        auto holder = makeHolder();
        QCOMPARE(holder->state().deviceId, u"0123456789abcdef"_s);
    }

    // A stored kds_config decides that this is no first start. rowNum 9 is a value the test can
    // recognise, and the filled-in device fields keep collectAll() from being called.
    void secondStart_skipsTheAdaptiveStepAndAsksNoDeviceInformation()
    {
        KdsConfig earlier = KdsConfig::initial();
        earlier.rowNum = 9;
        storeEarlierStart(earlier);
        auto holder = makeHolder();
        QVERIFY(logs->contains(u"[自适应] 本地已存在 kds_config，跳过屏幕自适应默认值"_s));
        QVERIFY(!logs->contains(u"[自适应] 屏幕="_s));
        QCOMPARE(holder->state().rowNum, 9);
        QCOMPARE(holder->state().columnNum, 4); // from the saved file, not from the screen
        QCOMPARE(device->calls, 0);
    }

    // The cut to 16 also applies to an id that is loaded, and the corrected record is written back
    // during construction, without an edit: A to T becomes A to P.
    void storedIdOf20Characters_isCutAndSaved()
    {
        KdsConfig earlier = KdsConfig::initial();
        earlier.deviceId = u"ABCDEFGHIJKLMNOPQRST"_s;
        storeEarlierStart(earlier);
        auto holder = makeHolder();
        QCOMPARE(holder->state().deviceId, u"ABCDEFGHIJKLMNOP"_s);
        QCOMPARE(storedMap()["DEVICE_ID"], Json("ABCDEFGHIJKLMNOP"));
        QCOMPARE(device->calls, 0);
    }

    // The fallback is web- followed by the clock's microseconds in base 36, cut to 16 characters,
    // which leaves 12 for the number. It is kept under its own key, so it outlives the settings.
    void noIdAnywhere_usesOneStableWebFallback()
    {
        device->info.deviceId.clear();
        auto first = makeHolder();
        const QString id = first->state().deviceId;
        QCOMPARE(id, QString(u"web-"_s + QString::number(clock->nowMicros(), 36)).left(16));
        QCOMPARE(prefs->getString(u"fallback_device_id"_s).value_or(QString()).left(16), id);
        first.reset();

        // A day passes and the settings are removed. An id made anew from the clock would now
        // differ, so equality shows that fallback_device_id was read.
        clock->advance(86400000);
        prefs->remove(u"kds_config"_s);
        auto second = makeHolder();
        QCOMPARE(second->state().deviceId, id);
    }

    // The exception from the service does not reach the code that makes the holder. As
    // deviceOsName stays empty, the next start finds the description missing and asks again, which
    // gives one call per start.
    void failingDeviceService_keepsTheFallbackAndAsksAgainNextStart()
    {
        device->fail = true;
        auto holder = makeHolder();
        QVERIFY(holder->state().deviceId.startsWith(u"web-"_s));
        QVERIFY(holder->state().deviceOsName.isEmpty());
        holder.reset();
        auto next = makeHolder();
        QCOMPARE(device->calls, 2);
    }

    // The texts hold what breaks a careless writer or reader: quotes, a backslash at the very end,
    // a line break, commas, colons and braces inside a text, JSON within JSON, and a text that is
    // a single backslash.
    void tricky_texts_surviveSaveAndLoad()
    {
        auto holder = makeHolder();
        KdsConfig c = holder->state();
        c.kdsQueueNotity = u"请留意\"取餐号\"\\"_s;
        c.kdsNewOrderTemplate = u"第一行\n第二行, 逗号: {括号}"_s;
        c.printTemplateJson = u"[{\"title\":\"a\\\\b\",\"rows\":[1,2]}]"_s;
        c.savedStaffCode = u"\\"_s;
        c.metricSampler.enabled = true;
        c.metricSampler.peakIntervalMin = 3;
        c.metricSampler.peakPeriods = {PeakTimeRange{u"11:00"_s, u"13:00"_s}, PeakTimeRange{u"17:00"_s, u"20:30"_s}};
        QVERIFY(kdstest::awaitTask(holder->updateConfig(c)).ok());
        holder.reset();

        auto again = makeHolder();
        QVERIFY(again->state() == c);
    }

    // A typed edit runs on the current record and is stored; settings read from a map (the cashier's push) take
    // each value by its own rule over the screen's grid, and one value of the wrong type changes nothing.
    void edit_storesTheEditedRecord_andAWrongTypeChangesNothing()
    {
        auto holder = makeHolder();
        QVERIFY(kdstest::awaitTask(holder->edit([](KdsConfig &c) { c.bgBlack = true; })).ok());
        QVERIFY(holder->state().bgBlack);
        QCOMPARE(storedMap()["BG_BLACK"], Json(true));
        const KdsGridLayout screen = holder->gridLayout();
        // Turns a map of entries into an edit. The map moves into the inner function; screen is
        // held by reference, which works because the edits are awaited within this slot.
        const auto entries = [&screen](Json map) {
            return [map = std::move(map), &screen](KdsConfig &c) { c = c.withEntries(map, screen); };
        };
        // The text "8" counts as the number 8, while "x" is no number, so COLUMN_NUM falls back to
        // the screen's value and the edit still succeeds.
        QVERIFY(kdstest::awaitTask(holder->edit(entries(Json{{"ROW_NUM", "8"}, {"COLUMN_NUM", "x"}}))).ok());
        QCOMPARE(holder->state().rowNum, 8);
        QCOMPARE(holder->state().columnNum, screen.columnNum); // not a number: the screen's grid
        QCOMPARE(storedMap()["ROW_NUM"], Json(8));

        const KdsConfig before = holder->state();
        const QString textBefore = storedText();
        const int writesBefore = prefs->writeCount();
        QSignalSpy changed(holder.get(), &KdsConfigNotifier::changed);
        // ROW_NUM 2 is acceptable by itself; it is sent along with a wrong IS_STAND so that a
        // half-applied edit would show in the state.
        const KdsConfigResult r = kdstest::awaitTask(holder->edit(entries(Json{{"ROW_NUM", 2}, {"IS_STAND", "Y"}})));
        QCOMPARE(r.failure, KdsConfigResult::Failure::invalidValue);
        QVERIFY(r.error.contains(u"IS_STAND"_s));
        QVERIFY(logs->contains(u"[配置] 配置值无效，未修改"_s));
        QVERIFY(holder->state() == before);
        QCOMPARE(storedText(), textBefore);
        QCOMPARE(prefs->writeCount(), writesBefore);
        QCOMPARE(changed.count(), 0);
    }

    // updateConfig() keeps the new state even when the write is refused: isStand is already false,
    // and the caller learns of the failure from the result. updateConfigStored(), used further
    // down, leaves the state alone in that case.
    void storeFailure_reachesTheCallerAfterTheStateChanged()
    {
        auto holder = makeHolder();
        prefs->setFailWrites(true);
        KdsConfig c = holder->state();
        c.isStand = false;
        const KdsConfigResult r = kdstest::awaitTask(holder->updateConfig(c));
        QCOMPARE(r.failure, KdsConfigResult::Failure::storage);
        QCOMPARE(holder->state().isStand, false);
        QCOMPARE(kdstest::awaitTask(holder->resetConfig()).failure, KdsConfigResult::Failure::storage);
    }

    // The earlier record differs from the defaults in two texts, a grid count and a device field,
    // so each group can be seen to go back. OLD becomes LENOVO because a reset drops the
    // description and asks the service again.
    void resetConfig_returnsToDefaultsWithScreenGridAndSettlesTheIdAgain()
    {
        KdsConfig earlier = KdsConfig::initial();
        earlier.kdsNewOrderTemplate = u"自定义模板"_s;
        earlier.printTemplateJson = u"[{\"custom\":true}]"_s;
        earlier.rowNum = 11;
        earlier.deviceManufacturer = u"OLD"_s;
        storeEarlierStart(earlier);
        auto holder = makeHolder();
        QCOMPARE(holder->state().kdsNewOrderTemplate, u"自定义模板"_s);

        QVERIFY(kdstest::awaitTask(holder->resetConfig()).ok());
        const KdsGridLayout layout = KdsGridAdaptive::forSize(fullHd);
        const KdsConfig &s = holder->state();
        QCOMPARE(s.kdsNewOrderTemplate, KdsConfig::initial().kdsNewOrderTemplate);
        QCOMPARE(s.printTemplateJson, QString());
        QCOMPARE(s.rowNum, layout.rowNum);
        // Settled at once rather than left empty until the next start.
        QCOMPARE(s.deviceId, u"3f2a9c0d1e4b5a6c"_s);
        QCOMPARE(s.deviceManufacturer, u"LENOVO"_s);

        KdsConfig expected = KdsConfig::fromMap(storedMap(), layout);
        QVERIFY(expected == s);
    }

    void unreadableSettings_areKeptAsideAndLogged_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("a list") << u"[1,2]"_s;
        QTest::newRow("a text") << u"\"abc\""_s;
        QTest::newRow("not json at all") << u"abc"_s;
        QTest::newRow("wrongly typed value") << u"{\"IS_STAND\":\"1\",\"ROW_NUM\":9}"_s;
        QTest::newRow("priority out of range") << u"{\"PRIORITY\":3}"_s;
        // Texts the lenient reader would take in part.
        QTest::newRow("opened, never closed") << u"{not json"_s;
        QTest::newRow("cut off in a key") << u"{\"ROW_NUM\":9,\"COLUMN_N"_s;
        QTest::newRow("cut off in a text") << u"{\"ROW_NUM\":9,\"KDS_NEW_ORDER_TEMPLATE\":\"新订单"_s;
        QTest::newRow("cut off after a comma") << u"{\"ROW_NUM\":9,}"_s;
        QTest::newRow("member without a colon") << u"{\"ROW_NUM\":9,\"COLUMN_NUM\"}"_s;
        QTest::newRow("bare word for a value") << u"{\"ROW_NUM\":9,\"LANGSET\":en}"_s;
        QTest::newRow("unquoted key") << u"{ROW_NUM:9}"_s;
        // Two brackets open and two close, so counting would pass this text; it fails because }
        // comes where ] is due.
        QTest::newRow("brackets out of order") << u"{\"A\":[1,2},\"ROW_NUM\":9]"_s;
        // Reading or copying a list nested this deep once overflowed the stack at every start.
        QTest::newRow("nested without limit")
            << u"{\"ROW_NUM\":9,\"A\":"_s + QString(100'000, u'[') + QString(100'000, u']') + u'}';
    }
    // A text is taken whole or not at all: the rows with ROW_NUM 9 end with the initial count as
    // well. The holder goes on working with the initial record and can be edited and saved.
    void unreadableSettings_areKeptAsideAndLogged()
    {
        QFETCH(QString, text);
        prefs->setString(u"kds_config"_s, text);
        auto holder = makeHolder();
        // The file exists, so no screen defaults; the state is the initial record (with its device id).
        QCOMPARE(holder->state().rowNum, KdsConfig::initial().rowNum);
        QCOMPARE(holder->state().isStand, true);
        QCOMPARE(prefs->getString(u"kds_config_unreadable"_s), std::optional<QString>(text));
        QVERIFY(logs->contains(u"kds_config 无法读取"_s));

        // The next save replaces the file, but the unreadable text stays kept.
        QVERIFY(kdstest::awaitTask(holder->edit([](KdsConfig &c) { c.rowNum = 6; })).ok());
        QCOMPARE(prefs->getString(u"kds_config_unreadable"_s), std::optional<QString>(text));
        QCOMPARE(storedMap()["ROW_NUM"], Json(6));
    }

    // A stored value that is no text at all (a number, a list) is kept in its JSON form.
    void storedValueOfAnotherKind_isKeptAsideAndLogged()
    {
        prefs->setInt(u"kds_config"_s, 42);
        auto holder = makeHolder();
        QCOMPARE(prefs->getString(u"kds_config_unreadable"_s), std::optional<QString>(u"42"_s));
        QVERIFY(logs->contains(u"kds_config 无法读取（不是文本）"_s));
        QCOMPARE(holder->state().rowNum, KdsConfig::initial().rowNum);

        // The kept-aside key holds one value, so the list's JSON form takes the place of the 42
        // from the start before.
        prefs->setStringList(u"kds_config"_s, {u"a"_s});
        auto again = makeHolder();
        QCOMPARE(prefs->getString(u"kds_config_unreadable"_s), std::optional<QString>(u"[\"a\"]"_s));
    }

    // A whole text the writer made is read, never mistaken for a damaged one.
    void writtenSettings_areWhole()
    {
        // The first text ends with a backslash, written as two before the closing quote; a check
        // that pairs the second one with the quote would miss the end of the text. Brackets and
        // commas inside the other text must not count as structure either.
        KdsConfig c = KdsConfig::initial();
        c.kdsQueueNotity = u"ends with a backslash \\"_s;
        c.kdsNewOrderTemplate = u"\"quoted\", {braces} [and] commas,\nline"_s;
        c.kdsVoiceRate = 0.5;
        QVERIFY(JsonDecoder::isWhole(JsonEncoder::convert(c.toMap())));
        QVERIFY(JsonDecoder::isWhole(u"{}"_s));
        QVERIFY(JsonDecoder::isWhole(u" {\"A\":NaN,\"B\":-Infinity,\"C\":1.5e3,\"D\":null} "_s));
        QVERIFY(!JsonDecoder::isWhole(u"[1,2]"_s));
    }

    // Grid counts from the settings are clamped to 1..12 whatever form they come in.
    void gridCounts_areClampedOnLoad_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("far too many") << u"100000"_s << qint64(12);
        QTest::newRow("far too many, as text") << u"\"100000\""_s << qint64(12);
        QTest::newRow("13") << u"13"_s << qint64(12);
        QTest::newRow("0") << u"0"_s << qint64(1);
        QTest::newRow("negative") << u"-3"_s << qint64(1);
        QTest::newRow("in range") << u"7"_s << qint64(7);
        // -1 is a marker and not a count: clamping gives at least 1, so a real result cannot be
        // negative. The number exceeds the 9223372036854775807 a qint64 can hold and ends like a
        // value that is no number.
        QTest::newRow("beyond 64 bits") << u"99999999999999999999999"_s << qint64(-1); // the screen's value
    }
    void gridCounts_areClampedOnLoad()
    {
        QFETCH(QString, value);
        QFETCH(qint64, expected);
        const KdsGridLayout layout = KdsGridAdaptive::forSize(fullHd);
        // %1 stands three times and a single arg() fills in each of them, so one row checks a
        // count of three different grids.
        prefs->setString(u"kds_config"_s,
                         u"{\"ROW_NUM\":%1,\"ORDER_CLOUMNS_NUM\":%1,\"SPLIT_ROWS_NUM\":%1}"_s.arg(value));
        auto holder = makeHolder();
        const KdsConfig &s = holder->state();
        QCOMPARE(s.rowNum, expected < 0 ? layout.rowNum : expected);
        QCOMPARE(s.orderCloumnsNum, expected < 0 ? layout.orderCloumnsNum : expected);
        QCOMPARE(s.splitRowNum, expected < 0 ? layout.splitRowNum : expected);
        // A count out of range is corrected and does not make the text unreadable, unlike the
        // out-of-range PRIORITY above.
        QVERIFY(!prefs->contains(u"kds_config_unreadable"_s));
    }

    void savedPassword_isStoredProtectedOnlyAndNeverLogged()
    {
        // Holds characters that JSON has to escape. The searches below use its first letters,
        // which read the same escaped or not, so escaping cannot hide a match.
        const QString secret = u"p@ss,\"w\\rd"_s;
        auto holder = makeHolder();
        KdsConfig c = holder->state();
        c.savedPassword = secret;
        QVERIFY(kdstest::awaitTask(holder->updateConfig(c)).ok());
        const QString text = storedText();
        QVERIFY(!text.contains(u"p@ss"_s));
        const QString stored = storedMap()["SAVED_PASSWORD"].get<QString>();
        // The prefix marks a protected value; a stored password without it is taken as plain text,
        // as the next test shows.
        QVERIFY(stored.startsWith(u"protected:v1:"_s));
        QCOMPARE(holder->state().savedPassword, secret); // plain in memory

        holder.reset();
        auto again = makeHolder();
        QCOMPARE(again->state().savedPassword, secret);
        QVERIFY(!logs->anywhere(u"p@ss"_s));
    }

    void olderPlainPassword_isReadAsThePassword()
    {
        KdsConfig earlier = KdsConfig::initial();
        earlier.savedPassword = u"plain-old"_s;
        storeEarlierStart(earlier);
        auto holder = makeHolder();
        QCOMPARE(holder->state().savedPassword, u"plain-old"_s);
        // Saved again, it is protected from now on.
        QVERIFY(kdstest::awaitTask(holder->edit([](KdsConfig &c) { c.rowNum = 4; })).ok());
        // The edit touched just rowNum, but a save writes the whole record, and that is how the
        // old password gets protected.
        QVERIFY(!storedText().contains(u"plain-old"_s));
    }

    void passwordThatCannotBeProtected_isNotSavedInTheClear()
    {
        protection->failProtect = true;
        auto holder = makeHolder();
        // The save reports success though the password could not be protected: it is stored as
        // empty and stays usable in memory. A next start would therefore begin without it.
        QVERIFY(kdstest::awaitTask(holder->edit([](KdsConfig &c) { c.savedPassword = u"hunter2"_s; })).ok());
        QCOMPARE(holder->state().savedPassword, u"hunter2"_s);
        QCOMPARE(storedMap()["SAVED_PASSWORD"], Json(""));
        QVERIFY(!logs->anywhere(u"hunter2"_s));
    }

    void protectedPasswordThatNoLongerOpens_readsAsEmpty()
    {
        auto holder = makeHolder();
        QVERIFY(kdstest::awaitTask(holder->edit([](KdsConfig &c) { c.savedPassword = u"hunter2"_s; })).ok());
        holder.reset();
        protection->failUnprotect = true;
        auto again = makeHolder();
        QCOMPARE(again->state().savedPassword, QString());
        QVERIFY(!logs->anywhere(u"hunter2"_s));
    }

    // Pictures of new templates are held as far as their headers tell at once, none decoded on the UI thread: one
    // past the pixel limit is refused and logged, one that prints as it is stays, a wide one is left out; once
    // they are checked aside the wide one comes back scaled, one whose pixels cannot be read is removed and
    // logged, the state is published again and, saved meanwhile, saved again.
    void templatePictures_heldAtOnceAndCheckedAside()
    {
        auto holder = makeHolder();
        QSignalSpy changed(holder.get(), &KdsConfigNotifier::changed);
        const QString small = kdstest::pictureBase64(300, 120);
        const QString wide = kdstest::pictureBase64(1200, 100, "JPG");
        // 4097 x 10 is 40970 pixels, fewer than the 120000 of the wide picture that is accepted,
        // so what refuses this one is not its total but its long side.
        const QString huge = kdstest::pictureBase64(4097, 10);
        const QString broken = unreadablePicture();
        QVERIFY(kdstest::awaitTask(holder->edit([&](KdsConfig &c) {
                    c.printTemplateJson = templatesWith({{small, wide, huge, broken}});
                })).ok());
        QVERIFY(holder->checkingPictures());
        // Left-out pictures leave an empty text in their element, so positions stay the same. The
        // broken one is still there because its header reads well.
        QCOMPARE(picturesOf(holder->state().printTemplateJson),
                 (QList<QStringList>{{small, QString(), QString(), broken}}));
        QCOMPARE(changed.count(), 1);
        const auto refused = logs->starting(u"[打印] 模板图片超出限制，已移除"_s);
        QCOMPARE(refused.size(), 1);
        QCOMPARE((*refused.first().data)["images"], Json("kitchen[0].header.elements[2]: too many pixels"));

        QTRY_VERIFY(!holder->checkingPictures());
        const QStringList held = picturesOf(holder->state().printTemplateJson).first();
        QCOMPARE(held[0], small);
        QCOMPARE(QImage::fromData(QByteArray::fromBase64(held[1].toLatin1())).width(), PrintImageCheck::maxPrintDots);
        QCOMPARE(held[2], QString());
        QCOMPARE(held[3], QString());
        // The scaled picture and the removed one go out in one publish, the second after that of
        // the edit.
        QCOMPARE(changed.count(), 2);
        const auto removed = logs->starting(u"[打印] 模板图片超出限制，已移除"_s);
        QCOMPARE(removed.size(), 2);
        QCOMPARE((*removed.last().data)["images"], Json("kitchen[0].header.elements[3]: unreadable"));
        const Json saved = Json::parse(storedText().toStdString());
        QCOMPARE(saved["PRINT_TEMPLATE_JSON"].get<QString>(), holder->state().printTemplateJson);
    }

    // A picture is decoded once: the same pictures in another text, or the text the check made, are held at once
    // and finally, with nothing checked aside; a start holds the pictures it stored as they are.
    void templatePictures_decodedOncePerPicture()
    {
        auto holder = makeHolder();
        const QString small = kdstest::pictureBase64(300, 120);
        const QString wide = kdstest::pictureBase64(1200, 100);
        QVERIFY(kdstest::awaitTask(holder->edit([&](KdsConfig &c) {
                    c.printTemplateJson = templatesWith({{small, wide}});
                })).ok());
        QTRY_VERIFY(!holder->checkingPictures());
        const QString checked = holder->state().printTemplateJson;

        QVERIFY(kdstest::awaitTask(holder->edit([&](KdsConfig &c) {
                    // The pictures move to other templates. The original wide picture is sent
                    // again, not the scaled one, and the holder recognises it and puts in the
                    // earlier result.
                    c.printTemplateJson = templatesWith({{wide}, {small}});
                })).ok());
        QVERIFY(!holder->checkingPictures());
        const QList<QStringList> moved = picturesOf(holder->state().printTemplateJson);
        QCOMPARE(moved, (QList<QStringList>{{picturesOf(checked).first().at(1)}, {small}}));
        QVERIFY(kdstest::awaitTask(holder->edit([&](KdsConfig &c) { c.printTemplateJson = checked; })).ok());
        QVERIFY(!holder->checkingPictures());
        QCOMPARE(holder->state().printTemplateJson, checked);

        const QString stored = storedText();
        auto again = makeHolder();
        QCOMPARE(again->state().printTemplateJson, checked);
        QTRY_VERIFY(!again->checkingPictures());
        QCOMPARE(again->state().printTemplateJson, checked);
        QCOMPARE(storedText(), stored);
    }

    // A template holds at most five pictures: those past the bound (header first, then footer) are refused unread
    // and logged as the limits' other refusals; another template keeps its own five.
    void templatePictures_pastTheBoundAreRefusedAndLogged()
    {
        auto holder = makeHolder();
        QStringList seven;
        // Widths from 100 to 106 make seven different pictures, so the comparison at the end shows
        // which five stayed.
        for (int i = 0; i < 7; ++i)
            seven.append(kdstest::pictureBase64(100 + i, 40));
        const QStringList two = seven.mid(0, 2);
        holder->setState([&] {
            KdsConfig c = holder->state();
            c.printTemplateJson = templatesWith({seven, two});
            return c;
        }());
        const auto refused = logs->starting(u"[打印] 模板图片超出限制，已移除"_s);
        QCOMPARE(refused.size(), 1);
        // Indexes 0 to 4 stay. The sixth and seventh share one log entry, and the second template,
        // which repeats two of the same pictures, has no part in it.
        QCOMPARE((*refused.first().data)["images"],
                 Json("kitchen[0].header.elements[5]: too many pictures; kitchen[0].header.elements[6]: too many "
                      "pictures"));
        QTRY_VERIFY(!holder->checkingPictures());
        QCOMPARE(picturesOf(holder->state().printTemplateJson),
                 (QList<QStringList>{seven.mid(0, 5) + QStringList{QString(), QString()}, two}));
        QCOMPARE(logs->starting(u"[打印] 模板图片超出限制，已移除"_s).size(), 1);
    }

    // A template save the disk refuses leaves the stored templates in effect for good: when the pictures of the
    // refused text are checked aside, the holder neither takes that text nor saves it once the disk takes writes
    // again, and the stored pictures' checks (a wide one scaled) are not made anew.
    void refusedTemplateSave_staysRefusedOnceItsPicturesAreChecked()
    {
        auto holder = makeHolder();
        const QString storedWide = kdstest::pictureBase64(1200, 100, "JPG");
        QVERIFY(kdstest::awaitTask(holder->edit([&](KdsConfig &c) {
                    c.printTemplateJson = templatesWith({{storedWide}});
                })).ok());
        QTRY_VERIFY(!holder->checkingPictures());
        const QString inEffect = holder->state().printTemplateJson;
        const QString stored = storedText();
        QCOMPARE(Json::parse(stored.toStdString())["PRINT_TEMPLATE_JSON"].get<QString>(), inEffect);

        QSignalSpy changed(holder.get(), &KdsConfigNotifier::changed);
        prefs->setFailWrites(true);
        KdsConfig refused = holder->state();
        // Made without the JPG argument, so it is a different picture from the stored one and
        // needs a check of its own.
        refused.printTemplateJson = templatesWith({{kdstest::pictureBase64(1200, 100)}});
        QCOMPARE(kdstest::awaitTask(holder->updateConfigStored(refused)).failure, KdsConfigResult::Failure::storage);
        QCOMPARE(holder->state().printTemplateJson, inEffect);
        // Writes are allowed again before the check ends, so a late save of the refused text would
        // succeed and show in storedText().
        prefs->setFailWrites(false);

        QVERIFY(holder->checkingPictures());
        QTRY_VERIFY(!holder->checkingPictures());
        QCOMPARE(holder->state().printTemplateJson, inEffect);
        QCOMPARE(storedText(), stored);
        QCOMPARE(changed.count(), 0);

        // The next change of another setting saves the templates in effect, and nothing else comes back.
        QVERIFY(kdstest::awaitTask(holder->edit([](KdsConfig &c) { c.debugMode = true; })).ok());
        QVERIFY(!holder->checkingPictures());
        QCOMPARE(Json::parse(storedText().toStdString())["PRINT_TEMPLATE_JSON"].get<QString>(), inEffect);
    }

    // Equality of the records decides: setting a record with the same values is not announced.
    void setState_emitsOnlyForARealChange()
    {
        auto holder = makeHolder();
        QSignalSpy changed(holder.get(), &KdsConfigNotifier::changed);
        holder->setState(holder->state());
        QCOMPARE(changed.count(), 0);
        KdsConfig c = holder->state();
        c.debugMode = true;
        holder->setState(c);
        QCOMPARE(changed.count(), 1);
    }
};

KDS_TEST_CLASS(KdsConfigNotifierTest)
#include "kds_config_notifier_test.moc"
