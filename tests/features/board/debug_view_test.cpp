// The debug view: the section builders over known records (golden), the derived values and the take-away
// label, the log entry, the JSON text checked with an independent parser, and the sheet's copy to the
// clipboard.
#include "core/l10n/kds_texts.h"
#include "core/log/app_log_queue.h"
#include "core/ui/dialog_service.h"
#include "features/board_kit/debug_view/kds_debug_sheet_controller.h"
#include "features/board_kit/debug_view/kds_debug_view.h"
#include "golden/golden.h"
#include "kds_lines.h"
#include "manual_clock.h"
#include "test_registry.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

using namespace kds;
using namespace kdstest;
using namespace Qt::StringLiterals;

namespace {

// A dish line as the cashier sends it, with the fields the debug view reads.
SalesDetail inspectedLine()
{
    SalesDetail d;
    d.id = u"D1"_s;
    d.salesId = u"S1"_s;
    d.itemName = u"宫保鸡丁"_s;
    d.itemCode = u"1001"_s;
    d.salesQty = 3;
    d.salesPrice = 28;
    d.salesAmt = 84;
    d.retailPrice = 30;
    d.unitName = u"份"_s;
    d.returnQty = 1;
    d.crossoutNum = 2;
    d.productionNum = 1;
    d.outNum = 0.5;
    d.status = u"1"_s;
    d.itemType = u"N"_s;
    d.measureFlag = u"N"_s;
    d.tableId = u"T1"_s;
    d.tableName = u"A01"_s;
    d.lastUpdateTime = u"2024-05-01 11:50:00"_s;
    d.createdTime = u"2024-05-01 11:40:00"_s;
    d.channel = u"MT"_s;
    d.isNeedMealBox = u"2"_s;
    d.isWaitingDish = u"Y"_s;
    d.urgeCount = 2;
    d.outTimeFlag = 3;
    return d;
}

Salesh inspectedOrder()
{
    Salesh o;
    o.id = u"S1"_s;
    o.salesNo = u"NO0001"_s;
    o.tableId = u"T1"_s;
    o.tableName = u"A01"_s;
    o.mealNo = u"88"_s;
    o.outNum = 2;
    o.status = u"1"_s;
    o.createdTime = u"2024-05-01 11:40:00"_s;
    o.rushNum = 1;
    o.itemQty = 4;
    return o;
}

SalesTable inspectedTable()
{
    SalesTable t;
    t.id = u"ST1"_s;
    t.tableId = u"T1"_s;
    t.tableName = u"A01"_s;
    t.showTableName = u"A01-2"_s;
    t.areaName = u"大厅"_s;
    t.outNum = 3;
    t.status = 1;
    t.outTimeFlag = 2;
    return t;
}

QList<KdsLine> cardLines()
{
    SalesDetail called = inspectedLine();
    called.id = u"D2"_s;
    called.isWaitingDish = u"N"_s;
    called.isCalledDish = u"1"_s;
    called.urgeCount = std::nullopt;
    return toLines({inspectedLine(), called});
}

// A view as ordered JSON: {"title": ..., section title: {label: value}}.
Json viewJson(const KdsDebugView &view)
{
    Json out = Json::object();
    out["title"] = view.title.toStdString();
    for (const KdsDebugSection &section : view.sections) {
        Json fields = Json::object();
        for (const KdsDebugField &field : section.fields)
            fields[field.label.toStdString()] = field.value ? Json(field.value->toStdString()) : Json(nullptr);
        out[section.title.toStdString()] = fields;
    }
    return out;
}

std::optional<QString> valueOf(const QList<KdsDebugField> &fields, const QString &label)
{
    for (const KdsDebugField &field : fields) {
        if (field.label == label)
            return field.value;
    }
    return u"<missing>"_s;
}

} // namespace

class InspectorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every builder and every card's view over the same known records.
    void views_golden()
    {
        KdsConfig config;
        config.maxtime = 20;
        config.isStand = false;
        const SalesDetail line = inspectedLine();
        const QList<KdsLine> lines = cardLines();
        Json all = Json::object();
        all["dishCard"] = viewJson(KdsDebugInspector::dishCardView(line, config, true, 1));
        all["detailRow"] = viewJson(KdsDebugInspector::detailRowView(line, config, true, 0, u"Split面板"_s));
        all["orderCard"] = viewJson(KdsDebugInspector::orderCardView(inspectedOrder(), lines, config, false, 0));
        all["tableCard"] = viewJson(KdsDebugInspector::tableCardView(inspectedTable(), lines, config, true, 0));
        KDS_VERIFY_GOLDEN(u"debug_views"_s, all);
    }

    // The branch each card names for the tap, by two-stage work and stage.
    void cardBranches_data()
    {
        QTest::addColumn<bool>("makeMode");
        QTest::addColumn<int>("stage");
        QTest::addColumn<QStringList>("dish"); // 阶段, 方法
        QTest::addColumn<QStringList>("order"); // 阶段, onCrossout/退菜
        QTest::addColumn<QString>("table"); // onCrossout/退菜/撤台
        QTest::newRow("one stage") << false << 0 << QStringList{u"普通出品"_s, u"onCrossout"_s}
                                   << QStringList{u"普通"_s, u"出品+退菜"_s} << u"出品+退菜+撤台"_s;
        QTest::newRow("queue") << true << 0 << QStringList{u"制作(排队中)"_s, u"onCrossoutStend"_s}
                               << QStringList{u"制作(排队中)"_s, u"制作"_s} << u"制作"_s;
        QTest::newRow("making") << true << 1 << QStringList{u"出品(制作中)"_s, u"onCrossoutMake"_s}
                                << QStringList{u"出品(制作中)"_s, u"出品"_s} << u"出品"_s;
    }
    void cardBranches()
    {
        QFETCH(bool, makeMode);
        QFETCH(int, stage);
        QFETCH(QStringList, dish);
        QFETCH(QStringList, order);
        QFETCH(QString, table);
        const KdsConfig config;
        const KdsDebugSection dishBranch =
            KdsDebugInspector::dishCardView(inspectedLine(), config, makeMode, stage).sections.value(3);
        QCOMPARE(dishBranch.title, u"将执行的分支 (点卡片)"_s);
        QCOMPARE(valueOf(dishBranch.fields, u"阶段"_s), dish.at(0));
        QCOMPARE(valueOf(dishBranch.fields, u"方法"_s), dish.at(1));
        const KdsDebugSection orderActions =
            KdsDebugInspector::orderCardView(inspectedOrder(), {}, config, makeMode, stage).sections.value(2);
        QCOMPARE(valueOf(orderActions.fields, u"阶段"_s), order.at(0));
        QCOMPARE(valueOf(orderActions.fields, u"onCrossout/退菜"_s), order.at(1));
        const KdsDebugSection tableActions =
            KdsDebugInspector::tableCardView(inspectedTable(), {}, config, makeMode, stage).sections.value(2);
        QCOMPARE(valueOf(tableActions.fields, u"阶段"_s), order.at(0));
        QCOMPARE(valueOf(tableActions.fields, u"onCrossout/退菜/撤台"_s), table);
    }

    // A dish row's branch: making at the queue stage, sending out otherwise; nothing when already done.
    void detailRowBranch()
    {
        SalesDetail line = inspectedLine(); // 3 sold, 1 returned, 2 out: fully out, fully in making
        const KdsConfig config;
        auto branch = [&](bool makeMode, int stage) {
            return valueOf(
                KdsDebugInspector::detailRowView(line, config, makeMode, stage, u"按单"_s).sections.value(3).fields,
                u"分支"_s);
        };
        QCOMPARE(branch(true, 0), u"已完成制作(无操作)"_s);
        QCOMPARE(branch(false, 0), u"已全部出品(无操作)"_s);
        line.crossoutNum = 0;
        line.productionNum = 0;
        QCOMPARE(branch(true, 0), u"制作 (onItemCrossout)"_s);
        QCOMPARE(branch(true, 1), u"出品 (onItemCrossout)"_s);
        // Titles fall back when the record names nothing.
        line.itemName = std::nullopt;
        QCOMPARE(KdsDebugInspector::detailRowView(line, config, false, 0, u"按单"_s).title, u"明细"_s);
        Salesh order;
        order.salesNo = u""_s;
        QCOMPARE(KdsDebugInspector::orderCardView(order, {}, config, false, 0).title, u"订单"_s);
        order.salesNo = u"NO9"_s;
        QCOMPARE(KdsDebugInspector::orderCardView(order, {}, config, false, 0).title, u"NO9"_s);
    }

    void derivedValues_data()
    {
        QTest::addColumn<QList<double>>("qtys"); // sold, returned, out, making, current, stored outNum
        QTest::addColumn<QList<double>>("prices"); // salesPrice, salesAmt, retailPrice
        QTest::addColumn<QStringList>("expected"); // remain, recomputed, same, crossed, price, amount
        QTest::newRow("over-served") << QList<double>{3, 1, 2, 1, 0, 0} << QList<double>{10, 0, 0}
                                     << QStringList{u"-1.0"_s, u"0.0"_s, u"true"_s, u"true"_s, u"10.00"_s, u"10.00"_s};
        QTest::newRow("price from amount")
            << QList<double>{2, 0, 0, 0, 2, 2} << QList<double>{0, 30, 0}
            << QStringList{u"2.0"_s, u"2.0"_s, u"true"_s, u"false"_s, u"15.00"_s, u"30.00"_s};
        QTest::newRow("no price") << QList<double>{2, 0, 0, 0, 0, 1} << QList<double>{0, 0, 0}
                                  << QStringList{u"2.0"_s, u"2.0"_s, u"false"_s, u"false"_s, u"0.00"_s, u"0.00"_s};
        QTest::newRow("retail price, half")
            << QList<double>{2.5, 0, 0, 0, 0.5, 2.5} << QList<double>{0, 0, 12}
            << QStringList{u"2.5"_s, u"2.5"_s, u"true"_s, u"false"_s, u"12.00"_s, u"6.00"_s};
    }
    void derivedValues()
    {
        QFETCH(QList<double>, qtys);
        QFETCH(QList<double>, prices);
        QFETCH(QStringList, expected);
        SalesDetail d;
        d.salesQty = qtys[0];
        d.returnQty = qtys[1];
        d.crossoutNum = qtys[2];
        d.productionNum = qtys[3];
        d.currCrossoutNum = qtys[4];
        d.outNum = qtys[5];
        d.salesPrice = prices[0];
        d.salesAmt = prices[1];
        d.retailPrice = prices[2];
        const QList<KdsDebugField> f = KdsDebugInspector::detailDerived(d);
        QCOMPARE(valueOf(f, u"getItemRemainNum(可出品量)"_s), expected[0]);
        QCOMPARE(valueOf(f, u"outNum(重算值)"_s), expected[1]);
        QCOMPARE(valueOf(f, u"两者是否一致"_s), expected[2]);
        QCOMPARE(valueOf(f, u"isFullyCrossed"_s), expected[3]);
        QCOMPARE(valueOf(f, u"打印单价(反算后)"_s), expected[4]);
        QCOMPARE(valueOf(f, u"打印金额(单价×取量)"_s), expected[5]);
    }

    void takeoutLabel_data()
    {
        QTest::addColumn<QString>("channel"); // "-" for none
        QTest::addColumn<QString>("mealBox");
        QTest::addColumn<QString>("label");
        QTest::newRow("MT with a meal box") << u"MT"_s << u"2"_s << u"外卖"_s;
        for (const QString &c : {u"EL"_s, u"e"_s, u"m"_s, u"kt"_s, u"jd"_s})
            QTest::newRow(qPrintable(c)) << c << u""_s << u"外卖"_s;
        QTest::newRow("meal box") << u"-"_s << u"2"_s << u"打包"_s;
        QTest::newRow("other box flag") << u"POS"_s << u"1"_s << u"堂食"_s;
        QTest::newRow("case matters") << u"mt"_s << u""_s << u"堂食"_s;
        QTest::newRow("nothing") << u"-"_s << u"-"_s << u"堂食"_s;
    }
    void takeoutLabel()
    {
        QFETCH(QString, channel);
        QFETCH(QString, mealBox);
        QFETCH(QString, label);
        SalesDetail d;
        if (channel != u"-"_s)
            d.channel = channel;
        if (mealBox != u"-"_s)
            d.isNeedMealBox = mealBox;
        QCOMPARE(KdsDebugInspector::takeoutLabelOf(d), label);
    }

    // Values by their text forms: decimals keep ".0", integers do not, flags, absent values null.
    void valueTexts()
    {
        QCOMPARE(debug_value::of(2.0), u"2.0"_s);
        QCOMPARE(debug_value::of(0.1), u"0.1"_s);
        QCOMPARE(debug_value::of(-1.0), u"-1.0"_s);
        QCOMPARE(debug_value::of(qint64(20)), u"20"_s);
        QCOMPARE(debug_value::of(true), u"true"_s);
        QCOMPARE(debug_value::of(std::optional<QString>()), std::nullopt);
        QCOMPARE(debug_value::of(std::optional<qint64>()), std::nullopt);
        // A label added again keeps its place and takes the new value.
        KdsDebugSection s{u"s"_s, {}};
        s.add(u"a"_s, 1).add(u"b"_s, 2).add(u"a"_s, 3);
        QCOMPARE(s.fields.size(), 2);
        QCOMPARE(s.fields.at(0).value, u"3"_s);
    }

    // The JSON text line by line, then read back by an independent parser: sections in order, every
    // value a string or null, escapes intact.
    void jsonText()
    {
        KdsDebugSection odd{u"值\"特殊\""_s, {}};
        odd.add(u"quote"_s, u"a\"b"_s)
            .add(u"backslash"_s, u"C:\\kds"_s)
            .add(u"lines"_s, u"第一行\n第二行\t制表"_s)
            .add(u"control"_s, QString(QChar(0x01)))
            .add(u"absent"_s, std::optional<QString>())
            .add(u"qty"_s, 2.0)
            .add(u"flag"_s, false);
        const QList<KdsDebugSection> sections{KdsDebugSection{u"空"_s, {}}, odd};
        const QString text = KdsDebugInspector::jsonText(sections, u"宫保\"鸡丁\""_s);
        const QStringList lines = text.split(u'\n');
        QCOMPARE(lines.value(0), u"{"_s);
        QCOMPARE(lines.value(1), u"  \"title\": \"宫保\\\"鸡丁\\\"\","_s);
        QCOMPARE(lines.value(2), u"  \"空\": {"_s);
        QCOMPARE(lines.value(3), u"  },"_s);
        QCOMPARE(lines.value(4), u"  \"值\\\"特殊\\\"\": {"_s);
        QCOMPARE(lines.value(5), u"    \"quote\": \"a\\\"b\","_s);
        QCOMPARE(lines.value(9), u"    \"absent\": null,"_s);
        QCOMPARE(lines.value(10), u"    \"qty\": \"2.0\","_s);
        QCOMPARE(lines.value(11), u"    \"flag\": \"false\""_s);
        QCOMPARE(lines.value(12), u"  }"_s);
        QCOMPARE(lines.value(13), u"}"_s);
        QCOMPARE(lines.size(), 14);

        const Json parsed = Json::parse(text.toStdString());
        QCOMPARE(parsed["title"].get<std::string>(), std::string("宫保\"鸡丁\""));
        std::vector<std::string> keys;
        for (auto it = parsed.begin(); it != parsed.end(); ++it)
            keys.push_back(it.key());
        QCOMPARE(keys, (std::vector<std::string>{"title", "空", "值\"特殊\""}));
        QVERIFY(parsed["空"].is_object() && parsed["空"].empty());
        const Json &f = parsed["值\"特殊\""];
        QCOMPARE(f["quote"].get<std::string>(), std::string("a\"b"));
        QCOMPARE(f["backslash"].get<std::string>(), std::string("C:\\kds"));
        QCOMPARE(f["lines"].get<std::string>(), std::string("第一行\n第二行\t制表"));
        QCOMPARE(f["control"].get<std::string>(), std::string("\x01"));
        QVERIFY(f["absent"].is_null());
        QCOMPARE(f["qty"].get<std::string>(), std::string("2.0"));
        QCOMPARE(f["flag"].get<std::string>(), std::string("false"));
        for (const auto &[key, value] : f.items())
            QVERIFY2(value.is_string() || value.is_null(), key.c_str());

        // No title at all is the bare null.
        QVERIFY(Json::parse(KdsDebugInspector::jsonText({}, QString()).toStdString())["title"].is_null());
    }

    // show(): one log entry in the application's queue, then the sheet; copy puts the JSON text on the
    // clipboard and says so.
    void show_logsOpensAndCopies()
    {
        ManualClock clock;
        AppLogQueue log(clock, [](QList<LogEntry>) -> merrow::Task<void> { co_return; });
        DialogService dialogs(clock);
        KdsTexts texts(QLocale(QLocale::Chinese, QLocale::China));
        QStringList errors;
        const KdsDebugInspector inspector({log, dialogs, texts, [&](std::exception_ptr) { errors.append(u"x"_s); }});

        KdsDebugSection section{u"原始字段"_s, {}};
        section.add(u"id"_s, u"D1"_s).add(u"tableName"_s, std::optional<QString>()).add(u"salesQty"_s, 2.0);
        inspector.show({section, KdsDebugSection{u"空"_s, {}}}, u"宫保鸡丁"_s);

        QCOMPARE(log.pending().size(), 1);
        QCOMPARE(log.pending().at(0).message,
                 u"[KDS-DEBUG] 宫保鸡丁\n"
                 "  ── 原始字段 ──\n"
                 "    id = D1\n"
                 "    tableName = null\n"
                 "    salesQty = 2.0\n"
                 "  ── 空 ──"_s);
        QVERIFY(dialogs.current());
        QCOMPARE(dialogs.current()->kind(), u"调试面板"_s);
        auto *sheet = qobject_cast<KdsDebugSheetController *>(dialogs.current()->controller());
        QVERIFY(sheet);
        QCOMPARE(sheet->title(), u"宫保鸡丁"_s);
        QCOMPARE(sheet->sectionList().size(), 2);
        const QVariantMap first = sheet->sectionList().at(0).toMap();
        QCOMPARE(first.value(u"fields"_s).toList().at(1).toMap().value(u"value"_s).toString(), u"null"_s);

        QGuiApplication::clipboard()->setText(u"before"_s);
        sheet->copy();
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 KdsDebugInspector::jsonText({section, KdsDebugSection{u"空"_s, {}}}, u"宫保鸡丁"_s));
        QVERIFY(dialogs.isNoticeShown());
        QCOMPARE(dialogs.noticeText(), u"保存成功"_s);
        // The sheet stays open until dismissed like any sheet.
        QVERIFY(dialogs.current());
        dialogs.current()->dismiss();
        QCOMPARE(dialogs.openCount(), 0);
        QVERIFY(errors.isEmpty());
    }

    void columns()
    {
        QCOMPARE(KdsDebugSheetController::columnsFor(559), 1);
        QCOMPARE(KdsDebugSheetController::columnsFor(560), 2);
        QCOMPARE(KdsDebugSheetController::cellWidth(559), 559.0);
        QCOMPARE(KdsDebugSheetController::cellWidth(812), 400.0);
    }
};

KDS_TEST_CLASS(InspectorTest)
#include "debug_view_test.moc"
