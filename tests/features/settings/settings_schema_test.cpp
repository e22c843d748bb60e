// The kitchen settings schema over the configuration's field table: every field row names a setting the table
// draws, the groups' shape and visibility, the read rules of the typed fields and the write rules of each kind
// (through RecordForm<KdsConfig>, as the screen applies them), the linked making switches and the mode choices.
// How each group is drawn is the settings screen's snapshot (settings_screen_test).
#include "core/l10n/kds_text_keys.h"
#include "core/l10n/kds_texts.h"
#include "features/settings/kds_setting_schema.h"
#include "records/field_form.h"
#include "test_registry.h"

#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

// Searches one group only, since a key such as IS_PRODUCTION has a row in both group 1 and group
// 2. The result refers into groups, so the caller must keep that list in a variable for as long as
// it uses the item; a temporary schema() would leave the reference dangling.
const SettingItem &itemOf(const QList<SettingGroup> &groups, int group, const QString &key)
{
    for (const SettingSection &s : groups.at(group).sections)
        for (const SettingItem &item : s.items)
            if (item.key == key)
                return item;
    // A missing key stops the whole run, because there is no item a reference could be returned
    // to.
    qFatal("no item %s", qPrintable(key));
}

// The schema with no screen actions, built anew on each call. The mode pickers then carry no
// onChosen, so their values can be tested as plain stored choices.
QList<SettingGroup> schema()
{
    return buildKdsSettingGroups({});
}

const RecordForm<KdsConfig, KdsConfigReadContext> &form()
{
    // Built on first use and then shared by all the tests; it is const, and apply hands its result
    // back instead of keeping it.
    static const RecordForm<KdsConfig, KdsConfigReadContext> f(KdsConfig::fields());
    return f;
}

// The index of the option whose label reads text.
int optionIndex(const QString &key, const QString &label, const KdsLocalizations &texts)
{
    // An edit of a choice row takes the option's index, not its value. The label must match
    // exactly; with no match the result is -1, which callers must not take for an option.
    return int(form().row(KdsConfig::initial(), key, texts).options.indexOf(label));
}

} // namespace

class SettingsSchemaTest : public QObject
{
    Q_OBJECT

    KdsTexts m_texts{QLocale(QLocale::Chinese, QLocale::China)};

    // The record an edit of a row stores (the row's linked setting moved along), or nothing when refused.
    std::optional<KdsConfig> applied(const SettingItem &item, const KdsConfig &c, const QVariant &value)
    {
        // The edit goes through the field table first, which either yields a whole new record or
        // leaves record empty.
        const FieldEdit<KdsConfig> edit = form().apply(c, item.key, value, m_texts.current());
        if (!edit.record)
            return std::nullopt;
        // The linked rule gets the record after the edit, so it judges by the new value of the
        // switch. Rows without alsoSets change their own field alone.
        return item.alsoSets ? item.alsoSets(*edit.record) : *edit.record;
    }

private Q_SLOTS:
    // A field row is a setting the table has a form for, so the screen can draw and write it.
    void everyFieldRow_isASettingWithAForm()
    {
        int fields = 0;
        for (const SettingGroup &g : schema()) {
            for (const SettingSection &s : g.sections) {
                for (const SettingItem &item : s.items) {
                    // Rows of other kinds, such as a subtitle, store nothing and so must have no
                    // key that could be mistaken for a setting.
                    if (item.kind != SettingRowKind::field) {
                        QVERIFY(item.key.isEmpty());
                        continue;
                    }
                    const auto *f = findField(KdsConfig::fields(), item.key);
                    // The null check comes first, so an unknown key fails with its name instead of
                    // being dereferenced.
                    QVERIFY2(f && f->form, qPrintable(item.key));
                    const FormRow row = form().row(KdsConfig::initial(), item.key, m_texts.current());
                    QVERIFY2(!row.label.isEmpty(), qPrintable(item.key));
                    ++fields;
                }
            }
        }
        // The groups hold 78 items in all (2 + 23 + 25 + 6 + 7 + 1 + 10 + 4, as counted in the
        // next test); 6 of them are not fields, which leaves 72. A setting drawn in two groups
        // counts twice. Adding or removing a row means changing both tests.
        QCOMPARE(fields, 72);
    }

    void itemCountsAndVisibility()
    {
        const QList<SettingGroup> groups = schema();
        // One inner list for each group, one number for each of its sections: {16, 5, 4} is group
        // 2 with three sections. The order matters too, since the tests address groups by index.
        const QList<QList<int>> counts = {{2}, {23}, {16, 5, 4}, {6}, {7}, {1}, {10}, {2, 2}};
        QCOMPARE(groups.size(), counts.size());
        for (int g = 0; g < groups.size(); ++g) {
            // Sizes are compared before the inner loop indexes the sections, so a missing section
            // is reported as a failure and not as an access out of range.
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
        // A visibility rule may return no answer, and that counts as visible; only a definite
        // false hides the row.
        item.visible = [](const KdsConfig &) { return std::optional<bool>(); };
        QVERIFY(item.isVisible(tv));
    }

    // A setting named otherwise in one place keeps the table's label everywhere else.
    void renamedRows_overrideTheTablesLabelThereOnly()
    {
        const QList<SettingGroup> groups = schema();
        const KdsLocalizations &t = m_texts.current();
        const SettingItem &outMeal = itemOf(groups, 1, u"IS_PRODUCTION"_s);
        QCOMPARE(outMeal.title->resolve(t), t.text(tk::settings_is_out_meal));
        // A description that is present but empty differs from one that is absent: this row
        // overrides the table's hint with nothing, while the making row below has no override at
        // all.
        QVERIFY(outMeal.desc->isEmpty());
        const SettingItem &making = itemOf(groups, 2, u"IS_PRODUCTION"_s);
        QVERIFY(!making.title && !making.desc);
        const FormRow row = form().row(KdsConfig::initial(), u"IS_PRODUCTION"_s, t);
        QCOMPARE(row.label, t.text(tk::settings_enable_make));
        QCOMPARE(row.hint, t.text(tk::settings_queue_make_desc));
    }

    // Typed fields: the value stored, or refused (the current value stays) with a reason.
    void readRules_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored"); // the JSON stored; empty: refused
        QTest::newRow("grid 0 holds to 1") << 1 << u"ROW_NUM"_s << u"0"_s << u"1"_s;
        // Grid sizes are trimmed and then held to the range 1 to 12, so " 13 " is stored as 12.
        // The ports, timeouts and ad list below refuse a number out of bounds instead of moving it
        // to the nearest limit.
        QTest::newRow("grid 13 holds to 12") << 1 << u"COLUMN_NUM"_s << u" 13 "_s << u"12"_s;
        QTest::newRow("grid letters refused") << 1 << u"SPLIT_ROWS_NUM"_s << u"abc"_s << QString();
        QTest::newRow("port 80a refused") << 0 << u"SERVER_PORT"_s << u"80a"_s << QString();
        QTest::newRow("port 0 refused") << 0 << u"SERVER_PORT"_s << u"0"_s << QString();
        QTest::newRow("port 65536 refused") << 0 << u"SERVER_PORT"_s << u"65536"_s << QString();
        QTest::newRow("port 8080") << 0 << u"SERVER_PORT"_s << u"8080"_s << u"8080"_s;
        QTest::newRow("negative timeout refused") << 1 << u"SECONDARY_TIMEOUT"_s << u"-3"_s << QString();
        QTest::newRow("timeout 0") << 1 << u"THIRD_TIMEOUT"_s << u"0"_s << u"0"_s;
        // A day has 24 × 60 = 1440 minutes, so 1441 is the first value past it.
        QTest::newRow("timeout past a day refused") << 1 << u"THIRD_TIMEOUT"_s << u"1441"_s << QString();
        QTest::newRow("ad list 0 refused") << 6 << u"FAST_LIST_NUM"_s << u"0"_s << QString();
        QTest::newRow("ad list 50") << 6 << u"FAST_LIST_NUM"_s << u"50"_s << u"50"_s;
        // The expected text is the two quote characters, the JSON of an empty string. It is not
        // empty itself, so the row expects a stored value and not a refusal.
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
        const KdsConfig before = KdsConfig::initial();
        // Confirms that the row really takes typed text; otherwise the cases would be testing
        // another kind's rules.
        QVERIFY(form().row(before, key, m_texts.current()).typed());
        // Calls the form directly and not through applied(), which drops the error text that the
        // refused cases need.
        const FieldEdit<KdsConfig> edit = form().apply(before, item.key, typed, m_texts.current());
        if (stored.isEmpty()) {
            QVERIFY(!edit.record);
            QVERIFY(!edit.error.isEmpty());
            return;
        }
        QVERIFY2(edit.record, qPrintable(edit.error));
        QCOMPARE(merrow::jsonDump(edit.record->getConfigValue(key)), stored);
        QCOMPARE(before, KdsConfig::initial()); // the edit leaves its argument alone
    }

    // Switches, choices, steppers and colours write their own setting through the field table.
    void writeRulesOfEachKind()
    {
        const QList<SettingGroup> groups = schema();
        const KdsLocalizations &t = m_texts.current();
        const KdsConfig c = KdsConfig::initial();
        QCOMPARE(applied(itemOf(groups, 1, u"BG_BLACK"_s), c, true)->bgBlack, true);
        QCOMPARE(applied(itemOf(groups, 1, u"PRIORITY"_s), c, 2)->priority, PriorityMode::serial);
        // The index is looked up by label so that the test does not depend on where 40 stands
        // among the options.
        QCOMPARE(applied(itemOf(groups, 2, u"BASE_FZ"_s), c, optionIndex(u"BASE_FZ"_s, u"40"_s, t))->baseFz, 40);
        QCOMPARE(applied(itemOf(groups, 2, u"QTY_FZ"_s), c, 0)->qtyFz, 0);
        QCOMPARE(applied(itemOf(groups, 2, u"KDS_ADD_DISH_WINDOW"_s), c, qint64(60))->addDishWindowMinutes, 60);
        // The stepper's upper bound is 60: one more is refused, not held to 60 as a grid size
        // would be.
        QVERIFY(!applied(itemOf(groups, 2, u"KDS_ADD_DISH_WINDOW"_s), c, qint64(61)));
        // Index and value differ here: the option at index 4 stores 6 rows.
        QCOMPARE(applied(itemOf(groups, 2, u"ORDER_ROWS_NUM"_s), c, 4)->orderRowsNum, 6);
        QCOMPARE(applied(itemOf(groups, 2, u"DY_JCMS"_s), c, 2)->dyJcms, 2);
        QCOMPARE(applied(itemOf(groups, 4, u"IS_OPEN_ITEM_SCAN_BARCODE"_s), c, 2)->isOpenItemScanBarcode, u"2"_s);
        const int english = optionIndex(u"LANGSET"_s, u"English"_s, t);
        // Rules out -1 for a missing label, and also index 0, so the edit picks something other
        // than the first language.
        QVERIFY(english > 0);
        QVERIFY(applied(itemOf(groups, 5, u"LANGSET"_s), c, english)->langset.startsWith(u"en"_s));
        QCOMPARE(applied(itemOf(groups, 6, u"AUDIO_COUNT"_s), c, qint64(4))->audioCount, 4);
        // As a number 0xFF00FF00 is 4278255360, above the largest 32-bit signed value of
        // 2147483647, so colours travel as qint64.
        QCOMPARE(applied(itemOf(groups, 1, u"TIMEOUT_COLOR_L2"_s), c, qint64(0xFF00FF00))->timeoutColorL2,
                 qint64(0xFF00FF00));
        QCOMPARE(applied(itemOf(groups, 1, u"SYS_MODEL_TYPE"_s), c, 2)->sysModelType, SysModelType::tv);
        QVERIFY(!applied(itemOf(groups, 1, u"SYS_MODEL_TYPE"_s), c, 6)); // no such option
        // The not-kitchen making switch writes making alone.
        KdsConfig shown = c;
        // With queueing off and the status switch on, group 2's making switch would clear the
        // status when turned off. Group 1's row for the same key must leave it alone.
        shown.isStand = false;
        shown.isShowByProduction = true;
        const std::optional<KdsConfig> plain = applied(itemOf(groups, 1, u"IS_PRODUCTION"_s), shown, false);
        QVERIFY(!plain->isProduction);
        QVERIFY(plain->isShowByProduction);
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
        // Each case starts with the status switch on, so the last column tells whether the edit
        // kept it or cleared it.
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
        // The row is taken from group 2, whose queue and making switches carry the linked rule;
        // group 1's IS_PRODUCTION row would not clear the status.
        const std::optional<KdsConfig> next = applied(itemOf(groups, 2, key), c, to);
        QVERIFY(next);
        QCOMPARE(next->isShowByProduction, expectedStatus);
        QCOMPARE(key == u"IS_STAND" ? next->isStand : next->isProduction, to);
        const SettingItem &statusItem = itemOf(groups, 2, u"IS_SHOW_BY_PRODUCTION"_s);
        // Visibility follows the same condition as the rule. After "queue off keeps" making is on
        // and queueing off, so the row shows; after "making off" it is hidden.
        QCOMPARE(statusItem.isVisible(*next), next->isProduction && !next->isStand);
    }

    void modeChoicesCallTheScreen()
    {
        QList<SysModelType> sys;
        QList<OutModelType> out;
        // The actions capture sys and out by reference, so both lists are declared before the
        // groups and outlive them.
        const QList<SettingGroup> groups = buildKdsSettingGroups(
            {[&sys](SysModelType m) { sys.append(m); }, [&out](OutModelType m) { out.append(m); }, {}, {}});
        KdsConfig chosen = KdsConfig::initial();
        chosen.sysModelType = SysModelType::ksm;
        chosen.outModelType = OutModelType::split;
        // onChosen receives the whole edited record and passes on its own mode. Both modes are set
        // in chosen, so the single entry in each list below shows that a picker called its own
        // action once and not the other's.
        itemOf(groups, 1, u"SYS_MODEL_TYPE"_s).onChosen(chosen);
        itemOf(groups, 1, u"OUT_MODEL_TYPE"_s).onChosen(chosen);
        QCOMPARE(sys, QList<SysModelType>{SysModelType::ksm});
        QCOMPARE(out, QList<OutModelType>{OutModelType::split});
        // Without the screen's actions the choices are stored like any other.
        const QList<SettingGroup> plain = schema();
        QVERIFY(!itemOf(plain, 1, u"SYS_MODEL_TYPE"_s).onChosen);
    }
};

KDS_TEST_CLASS(SettingsSchemaTest)
#include "settings_schema_test.moc"
