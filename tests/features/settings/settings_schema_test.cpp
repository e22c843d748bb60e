// The kitchen settings schema: every group and row with its value and visibility (golden snapshots for a
// default and a customised configuration), the read rules of the typed fields and the write rules of
// each kind, the linked making switches among them.
#include "core/l10n/kds_text_keys.h"
#include "core/l10n/kds_texts.h"
#include "features/settings/kds_setting_schema.h"
#include "golden/golden.h"
#include "test_registry.h"

#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

const char *kindName(SettingKind kind)
{
    static const char *names[] = {"toggle", "input",  "choice",     "timeoutColor", "subtitle",
                                  "hint",   "button", "themeColor", "voice"};
    return names[int(kind)];
}

Json snapshotOf(const QList<SettingGroup> &groups, const KdsConfig &config, const KdsLocalizations &texts)
{
    Json out = Json::array();
    for (const SettingGroup &g : groups) {
        Json group = {{"title", g.title.resolve(texts)}, {"icon", g.icon}, {"sections", Json::array()}};
        for (const SettingSection &s : g.sections) {
            Json section = {{"title", s.title.resolve(texts)}, {"items", Json::array()}};
            for (const SettingItem &item : s.items) {
                Json row = {{"kind", kindName(item.kind)}, {"visible", item.isVisible(config)}};
                if (!item.key.isEmpty())
                    row["key"] = item.key;
                const QString title = item.title.resolve(texts);
                if (!title.isEmpty())
                    row["title"] = title;
                if (!item.desc.isEmpty())
                    row["desc"] = item.desc.resolve(texts);
                if (!item.text.isEmpty())
                    row["text"] = item.text.resolve(texts);
                if (item.get)
                    row["value"] = item.get(config);
                if (!item.options.isEmpty()) {
                    Json options = Json::array();
                    for (const SettingOption &o : item.options)
                        options.push_back(item.optionText(texts, o));
                    row["options"] = options;
                }
                if (item.minValue)
                    row["range"] = {*item.minValue, *item.maxValue};
                if (item.valueOf)
                    row["shown"] = item.valueOf(texts, item.get(config));
                if (item.kind == SettingKind::timeoutColor)
                    row["defaultColor"] = item.defaultColor;
                if (item.kind == SettingKind::button)
                    row["enabled"] = bool(item.onPressed);
                section["items"].push_back(row);
            }
            group["sections"].push_back(section);
        }
        out.push_back(group);
    }
    return out;
}

const SettingItem &itemOf(const QList<SettingGroup> &groups, int group, const QString &key)
{
    for (const SettingSection &s : groups.at(group).sections)
        for (const SettingItem &item : s.items)
            if (item.key == key)
                return item;
    qFatal("no item %s", qPrintable(key));
}

QList<SettingGroup> schema()
{
    return buildKdsSettingGroups({});
}

KdsConfig customised()
{
    KdsConfig custom = KdsConfig::initial();
    custom.sysModelType = SysModelType::kqd;
    custom.outModelType = OutModelType::split;
    custom.isStand = false;
    custom.isDishStatusFilter = true;
    custom.itemNameFz = 0;
    custom.baseFz = 30;
    custom.serverIP = u"192.168.1.20"_s;
    custom.serverPort = 9000;
    custom.dyJcms = 2;
    custom.isOpenItemScanBarcode = u"1"_s;
    return custom;
}

} // namespace

class SettingsSchemaTest : public QObject
{
    Q_OBJECT

    KdsTexts m_texts{QLocale(QLocale::Chinese, QLocale::China)};

private Q_SLOTS:
    void snapshots_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("default") << u"schema_default"_s;
        QTest::newRow("custom") << u"schema_custom"_s;
    }
    void snapshots()
    {
        QFETCH(QString, name);
        const KdsConfig config = name == u"schema_custom" ? customised() : KdsConfig::initial();
        const QList<SettingGroup> groups = schema();
        QCOMPARE(groups.size(), 8);
        const kdstest::GoldenResult result = kdstest::compareWithGolden(kdstest::goldenPath(KDS_TEST_SOURCE_DIR, name),
                                                                        snapshotOf(groups, config, m_texts.current()));
        QVERIFY2(result.matches, qPrintable(result.message));
    }

    void itemCountsAndVisibility()
    {
        const QList<SettingGroup> groups = schema();
        const QList<QList<int>> counts = {{2}, {23}, {16, 5, 4}, {6}, {7}, {1}, {10}, {2, 2}};
        for (int g = 0; g < groups.size(); ++g) {
            QCOMPARE(groups.at(g).sections.size(), counts.at(g).size());
            for (int s = 0; s < counts.at(g).size(); ++s)
                QCOMPARE(groups.at(g).sections.at(s).items.size(), counts.at(g).at(s));
        }
        KdsConfig tv = KdsConfig::initial();
        tv.sysModelType = SysModelType::tv;
        QStringList shown;
        for (const SettingItem &item : groups.at(1).sections.at(0).items)
            if (item.isVisible(tv))
                shown.append(item.key.isEmpty() ? u"<subtitle>"_s : item.key);
        QCOMPARE(shown, (QStringList{u"SYS_MODEL_TYPE"_s, u"<subtitle>"_s, u"IS_PRODUCTION"_s, u"PLAYTOPC"_s}));
        shown.clear();
        for (const SettingItem &item : groups.at(6).sections.at(0).items)
            if (item.isVisible(tv))
                shown.append(item.key);
        QCOMPARE(shown,
                 (QStringList{u"OPENKEYBORD"_s, u"LOSEFOCUS"_s, u"AUDIO_COUNT"_s, u"FAST_AD"_s, u"FAST_LIST_NUM"_s}));
        SettingItem item;
        item.visible = [](const KdsConfig &) { return std::optional<bool>(); };
        QVERIFY(item.isVisible(tv));
    }

    // Typed fields: the value stored, or refused (the current value stays) with a reason.
    void readRules_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // the JSON stored; empty: refused
        QTest::newRow("grid 0 holds to 1") << 1 << u"ROW_NUM"_s << u"0"_s << u"1"_s;
        QTest::newRow("grid 13 holds to 12") << 1 << u"COLUMN_NUM"_s << u" 13 "_s << u"12"_s;
        QTest::newRow("grid letters refused") << 1 << u"SPLIT_ROWS_NUM"_s << u"abc"_s << QString();
        QTest::newRow("port 80a refused") << 0 << u"SERVER_PORT"_s << u"80a"_s << QString();
        QTest::newRow("port 0 refused") << 0 << u"SERVER_PORT"_s << u"0"_s << QString();
        QTest::newRow("port 65536 refused") << 0 << u"SERVER_PORT"_s << u"65536"_s << QString();
        QTest::newRow("port 8080") << 0 << u"SERVER_PORT"_s << u"8080"_s << u"8080"_s;
        QTest::newRow("negative timeout refused") << 1 << u"SECONDARY_TIMEOUT"_s << u"-3"_s << QString();
        QTest::newRow("timeout 0") << 1 << u"THIRD_TIMEOUT"_s << u"0"_s << u"0"_s;
        QTest::newRow("ad list 0 refused") << 6 << u"FAST_LIST_NUM"_s << u"0"_s << QString();
        QTest::newRow("empty ip") << 0 << u"SERVER_IP"_s << u""_s << u"\"\""_s;
        QTest::newRow("ip") << 0 << u"SERVER_IP"_s << u"192.168.1.8"_s << u"\"192.168.1.8\""_s;
        QTest::newRow("host") << 0 << u"SERVER_IP"_s << u"pos-01.local"_s << u"\"pos-01.local\""_s;
        QTest::newRow("ip with port refused") << 0 << u"SERVER_IP"_s << u"192.168.1.8:80"_s << QString();
        QTest::newRow("path refused") << 0 << u"SERVER_IP"_s << u"a/b?c"_s << QString();
        QTest::newRow("bad octets refused") << 0 << u"SERVER_IP"_s << u"300.1.1.1"_s << QString();
    }
    void readRules()
    {
        QFETCH(int, group);
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        const QList<SettingGroup> groups = schema();
        const SettingItem &item = itemOf(groups, group, key);
        QCOMPARE(item.kind, SettingKind::input);
        const SettingInput input = item.read(typed, m_texts.current());
        if (stored.isEmpty()) {
            QVERIFY(!input.value);
            QVERIFY(!input.error.isEmpty());
            return;
        }
        QVERIFY2(input.value, qPrintable(input.error));
        const KdsConfig before = KdsConfig::initial();
        const KdsConfig after = item.set(before, *input.value);
        QCOMPARE(merrow::jsonDump(after.getConfigValue(key)), stored);
        QCOMPARE(before, KdsConfig::initial()); // set leaves its argument alone
    }

    // Switches, choices, steppers and colours write their own setting through the field table.
    void writeRulesOfEachKind()
    {
        const QList<SettingGroup> groups = schema();
        const KdsConfig c = KdsConfig::initial();
        QCOMPARE(itemOf(groups, 1, u"BG_BLACK"_s).set(c, Json(true)).bgBlack, true);
        QCOMPARE(itemOf(groups, 1, u"PRIORITY"_s).set(c, Json(2)).priority, PriorityMode::serial);
        QCOMPARE(itemOf(groups, 2, u"BASE_FZ"_s).set(c, Json(40)).baseFz, 40);
        QCOMPARE(itemOf(groups, 2, u"KDS_ADD_DISH_WINDOW"_s).set(c, Json(60)).addDishWindowMinutes, 60);
        QCOMPARE(itemOf(groups, 2, u"ORDER_ROWS_NUM"_s).set(c, Json(6)).orderRowsNum, 6);
        QCOMPARE(itemOf(groups, 4, u"IS_OPEN_ITEM_SCAN_BARCODE"_s).set(c, Json("2")).isOpenItemScanBarcode, u"2"_s);
        QCOMPARE(itemOf(groups, 5, u"LANGSET"_s).set(c, Json("en")).langset, u"en"_s);
        QCOMPARE(itemOf(groups, 6, u"AUDIO_COUNT"_s).set(c, Json(4)).audioCount, 4);
        QCOMPARE(itemOf(groups, 1, u"TIMEOUT_COLOR_L2"_s).set(c, Json(qint64(0xFF00FF00))).timeoutColorL2,
                 qint64(0xFF00FF00));
        QCOMPARE(itemOf(groups, 1, u"SYS_MODEL_TYPE"_s).set(c, Json("TV")).sysModelType, SysModelType::tv);
        // The not-kitchen making switch writes making alone.
        KdsConfig shown = c;
        shown.isStand = false;
        shown.isShowByProduction = true;
        const KdsConfig plain = itemOf(groups, 1, u"IS_PRODUCTION"_s).set(shown, Json(false));
        QVERIFY(!plain.isProduction);
        QVERIFY(plain.isShowByProduction);
    }

    // The queue and making switches keep the making-status switch on only while making is on and queueing off.
    void makingStatusRule_data()
    {
        QTest::addColumn<bool>("stand");
        QTest::addColumn<bool>("production");
        QTest::addColumn<bool>("status");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("to");
        QTest::addColumn<bool>("expectedStatus");
        QTest::newRow("making off") << true << true << true << u"IS_PRODUCTION"_s << false << false;
        QTest::newRow("queue off keeps") << true << true << true << u"IS_STAND"_s << false << true;
        QTest::newRow("making on keeps") << false << false << true << u"IS_PRODUCTION"_s << true << true;
        QTest::newRow("queue on clears") << false << false << true << u"IS_STAND"_s << true << false;
        QTest::newRow("queue on hides") << false << true << true << u"IS_STAND"_s << true << false;
    }
    void makingStatusRule()
    {
        QFETCH(bool, stand);
        QFETCH(bool, production);
        QFETCH(bool, status);
        QFETCH(QString, key);
        QFETCH(bool, to);
        QFETCH(bool, expectedStatus);
        KdsConfig c = KdsConfig::initial();
        c.isStand = stand;
        c.isProduction = production;
        c.isShowByProduction = status;
        const QList<SettingGroup> groups = schema();
        const KdsConfig next = itemOf(groups, 2, key).set(c, Json(to));
        QCOMPARE(next.isShowByProduction, expectedStatus);
        QCOMPARE(key == u"IS_STAND" ? next.isStand : next.isProduction, to);
        const SettingItem &statusItem = itemOf(groups, 2, u"IS_SHOW_BY_PRODUCTION"_s);
        QCOMPARE(statusItem.isVisible(next), next.isProduction && !next.isStand);
    }

    void modeChoicesCallTheScreen()
    {
        QList<SysModelType> sys;
        QList<OutModelType> out;
        const QList<SettingGroup> groups = buildKdsSettingGroups(
            {[&sys](SysModelType m) { sys.append(m); }, [&out](OutModelType m) { out.append(m); }, {}, {}});
        itemOf(groups, 1, u"SYS_MODEL_TYPE"_s).onChanged(Json("KSM"));
        itemOf(groups, 1, u"OUT_MODEL_TYPE"_s).onChanged(Json("S"));
        QCOMPARE(sys, QList<SysModelType>{SysModelType::ksm});
        QCOMPARE(out, QList<OutModelType>{OutModelType::split});
    }
};

KDS_TEST_CLASS(SettingsSchemaTest)
#include "settings_schema_test.moc"
