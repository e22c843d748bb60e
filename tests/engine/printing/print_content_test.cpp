/*
 * Checks how order data becomes a printed ticket. The tests build their records by hand and call
 * KdsTicketContent: order rows become a PrintDataContext, a template and the printer's paper width
 * are chosen, and the rendered lines become the JSON maps sent to the printer and the detail
 * strings kept by the job. The last test follows the path through to the printer's bytes and reads
 * them back to compare the paper with the preview. The tests share two builders and one manual
 * clock that none of them moves, so they can run in any order.
 */
#include "engine/printing/kds_print_content.h"
#include "engine/state/kds_state.h"
#include "fake_printer/escpos_reader.h"
#include "manual_clock.h"
#include "merrow/device/esc_pos_ticket_builder.h"
#include "records/kds_config.h"
#include "test_json.h"
#include "test_registry.h"

#include <QTest>
#include <limits>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

// Every dish belongs to order S1, the id that orderState gives its head and table, so a context
// built from both finds them.
SalesDetail contentDish(const QString &id, const QString &name, double crossout, double production = 0)
{
    SalesDetail d;
    d.id = id;
    d.salesId = u"S1"_s;
    d.salesNo = u"NO-1"_s;
    d.itemName = name;
    d.currCrossoutNum = crossout;
    d.productionNum = production;
    return d;
}

// An order with a head, a table, a store and an operator, enough to fill the ticket's header.
// Tests clear one of its lists to reach the fallbacks.
KdsState orderState()
{
    KdsState s;
    Salesh head;
    head.id = u"S1"_s;
    head.serialNum = u"A012"_s;
    head.mealNo = u"M7"_s;
    head.remark = u"整单少盐"_s;
    head.status = u"2"_s;
    s.saleshList = {kds::share(head)};
    SalesTable table;
    table.id = u"T-row"_s;
    // The table is linked to its order by salesId; its own id matches nothing else here.
    table.salesId = u"S1"_s;
    table.showTableName = u"大堂8-2"_s;
    table.areaName = u"大堂"_s;
    s.salesTableList = {kds::share(table)};
    s.store = StoreInfo::fromMap(Json{{"storeName", "测试店"}});
    Staff staff;
    staff.staffCode = u"1001"_s;
    s.staff = staff;
    // In milliseconds: added to the manual clock's 09:30:00 it gives the print time 09:31:00
    // expected below.
    s.differenceTime = 60'000;
    return s;
}

} // namespace

// QTest runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row and reads it with QFETCH. A failed check returns
// from its function, so the checks after it are skipped for that row.
class PrintContentTest : public QObject
{
    Q_OBJECT

    kdstest::ManualClock clock{QDateTime(QDate(2026, 12, 14), QTime(9, 30))};

private Q_SLOTS:
    // The amounts can be followed by hand: salesPrice is 0, so the row's price is salesAmt over
    // salesQty, 30 / 2 = 15, while the printed quantity is productionNum 3. The ticket's total is
    // then 3 * 15 = 45.00, not the 30 of the order line.
    void dataContext_fillsTheFieldsFromTheOrder()
    {
        KdsConfig config;
        SalesDetail line = contentDish(u"D1"_s, u"红烧肉"_s, 0, 3);
        line.salesPrice = 0;
        line.salesAmt = 30;
        line.salesQty = 2;
        line.channel = u"MeiTuan"_s;
        line.createdTime = u"2026-12-14 09:00:00"_s;
        line.itemAttr = uR"([{"name":"辣度","value":"微辣"}])"_s;
        SalesDetail addOn = contentDish(u"A1"_s, u"加蛋"_s, 0);
        // This type together with the parent's id makes the row an add-on: it is printed under D1
        // as 加蛋*1 and does not become a ticket row of its own. It is found through the state's
        // list, since the call passes D1 alone.
        addOn.relatedType = u"A"_s;
        addOn.parentId = u"D1"_s;
        addOn.salesQty = 1;
        KdsState state = orderState();
        state.salesDetailList = {kds::share(line), kds::share(addOn)};
        const PrintDataContext c =
            KdsTicketContent::buildDataContext(config, {line}, state, KdsPrintType::kitchen, u"制作单"_s, clock);
        QCOMPARE(c.title, u"制作单"_s);
        QCOMPARE(c.storeName, u"测试店"_s);
        QCOMPARE(c.tabSerial, u"A012"_s);
        QCOMPARE(c.tabNameOrMealNo, u"大堂8-2"_s);
        QCOMPARE(c.areaName, u"大堂"_s);
        QCOMPARE(c.salesNo, u"NO-1"_s);
        QCOMPARE(c.user, u"1001"_s);
        QCOMPARE(c.channel, u"美团"_s);
        QCOMPARE(c.salesTime, u"2026-12-14 09:00:00"_s);
        QCOMPARE(c.doPrintTime, u"2026-12-14 09:31:00"_s); // the cashier's clock
        QCOMPARE(c.remark, u"整单少盐"_s);
        QCOMPARE(c.statusName, u"制作中"_s);
        QCOMPARE(c.items.size(), 1);
        QCOMPARE(c.items[0].qty, 3.0);
        QCOMPARE(c.items[0].price, 15.0);
        QCOMPARE(c.items[0].attrs, u"辣度:微辣"_s);
        QCOMPARE(c.items[0].addOns, QStringList{u"加蛋*1"_s});
        QCOMPARE(c.salesQty, u"3.0"_s);
        QCOMPARE(c.salesAmt, u"45.00"_s);
        QVERIFY(c.personNum.isEmpty() && c.payList.isEmpty());
    }

    // Each "do not print" setting blanks its field on the ticket.
    void blankingSettings_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("field");
        QTest::newRow("serial") << u"DY_NOTSERIAL"_s << u"tabSerial"_s;
        QTest::newRow("table or meal") << u"DY_NOTPMARK"_s << u"tabNameOrMealNo"_s;
        QTest::newRow("area") << u"DY_NOTAREA"_s << u"areaName"_s;
        QTest::newRow("order number") << u"DY_NOTPORDERNO"_s << u"salesNo"_s;
        QTest::newRow("operator") << u"DY_NOTPOPTPERSON"_s << u"user"_s;
        QTest::newRow("channel") << u"DY_NOTPCHANNEL"_s << u"channel"_s;
        QTest::newRow("print time") << u"DY_NOTPTIME"_s << u"doPrintTime"_s;
    }
    // The same row is built with default settings and with one setting on. The field must have
    // text in the first result, otherwise a field that is empty anyway would pass the second
    // check. The remark shows that the setting leaves another field alone.
    void blankingSettings()
    {
        QFETCH(QString, setting);
        QFETCH(QString, field);
        // The setting is switched on in the map form and read back, so its key and its reading by
        // fromMap are covered too.
        Json map = KdsConfig().toMap();
        map[setting.toStdString()] = true;
        const KdsConfig config = KdsConfig::fromMap(map);
        SalesDetail line = contentDish(u"D1"_s, u"鱼"_s, 1);
        line.channel = u"self"_s;
        const KdsState state = orderState();
        const PrintDataContext on =
            KdsTicketContent::buildDataContext(KdsConfig(), {line}, state, KdsPrintType::kitchen, u"t"_s, clock);
        const PrintDataContext off =
            KdsTicketContent::buildDataContext(config, {line}, state, KdsPrintType::kitchen, u"t"_s, clock);
        QVERIFY(!on.valueOf(field).isEmpty());
        QCOMPARE(off.valueOf(field), QString());
        QCOMPARE(off.remark, u"整单少盐"_s);
    }

    // Data is taken away step by step: with the table gone the head's meal number M7 is used, and
    // with the head gone too both the number and the status are blank.
    void tableOrMealNumber_andStatusAndChannelLabels()
    {
        KdsState state = orderState();
        state.salesTableList.clear();
        const SalesDetail line = contentDish(u"D1"_s, u"鱼"_s, 1);
        QCOMPARE(
            KdsTicketContent::buildDataContext({}, {line}, state, KdsPrintType::kitchen, u"t"_s, clock).tabNameOrMealNo,
            u"M7"_s);
        state.saleshList.clear();
        const PrintDataContext noHead =
            KdsTicketContent::buildDataContext({}, {line}, state, KdsPrintType::kitchen, u"t"_s, clock);
        QCOMPARE(noHead.statusName, QString());
        QCOMPARE(noHead.tabNameOrMealNo, QString());
        // A status code without a label is shown as it is, and so is an unknown channel; a missing
        // channel gives empty text.
        QCOMPARE(KdsTicketContent::statusName(u"9"_s), u"9"_s);
        QCOMPARE(KdsTicketContent::statusName(u"5"_s), u"已取消"_s);
        QCOMPARE(KdsTicketContent::channelLabel(u"ELEME"_s), u"饿了么"_s);
        QCOMPARE(KdsTicketContent::channelLabel(u"Douyin"_s), u"Douyin"_s);
        QCOMPARE(KdsTicketContent::channelLabel(std::nullopt), QString());
        KdsState empty;
        // This line carries no channel, so an empty state yields the built-in name, while a copy
        // of the line in the state supplies its own channel.
        QCOMPARE(KdsTicketContent::channelOf({line}, empty), u"Vazzik智能餐厅"_s);
        SalesDetail fromState = line;
        fromState.channel = u"WX"_s;
        empty.salesDetailList = {kds::share(fromState)};
        QCOMPARE(KdsTicketContent::channelOf({line}, empty), u"WX"_s);
        QCOMPARE(KdsTicketContent::firstSalesNo({}), QString());
    }

    // The price comes from the first of these that gives an amount: salesPrice, salesAmt over
    // salesQty, retailPrice. The cases drop one source at a time: 12, then 30 / 2 = 15, then 9,
    // then 0. The last has a quantity of 0 as well, and a NaN from dividing by it would fail the
    // comparison.
    void rowPrices()
    {
        auto priceOf = [this](double salesPrice, double amt, double qty, double retail) {
            SalesDetail d = contentDish(u"D"_s, u"x"_s, 1);
            d.salesPrice = salesPrice;
            d.salesAmt = amt;
            d.salesQty = qty;
            d.retailPrice = retail;
            return KdsTicketContent::buildDataContext({}, {d}, {}, KdsPrintType::kitchen, u"t"_s, clock).items[0].price;
        };
        QCOMPARE(priceOf(12, 30, 2, 9), 12.0);
        QCOMPARE(priceOf(0, 30, 2, 9), 15.0);
        QCOMPARE(priceOf(0, 0, 2, 9), 9.0);
        QCOMPARE(priceOf(0, 0, 0, 0), 0.0);
    }

    // A template named by the printer counts only within the purpose being printed. p1 exists but
    // belongs to production, so a kitchen ticket falls back to k1, the first in the kitchen list,
    // as it does for an unknown id, text that does not parse or no configuration.
    void templateChoice_data()
    {
        QTest::addColumn<Json>("templateConfig");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("named template of the purpose") << Json(uR"({"kitchen":"k2"})"_s) << u"k2"_s;
        QTest::newRow("another purpose's template") << Json(uR"({"kitchen":"p1"})"_s) << u"k1"_s;
        QTest::newRow("unknown id") << Json(uR"({"kitchen":"zz"})"_s) << u"k1"_s;
        QTest::newRow("invalid JSON") << Json(u"{kitchen"_s) << u"k1"_s;
        QTest::newRow("none") << Json(nullptr) << u"k1"_s;
    }
    void templateChoice()
    {
        QFETCH(Json, templateConfig);
        QFETCH(QString, chosen);
        PrintTemplate k1 = PrintTemplateManager::defaultTemplate(u"k1"_s, u"一"_s);
        PrintTemplate k2 = PrintTemplateManager::defaultTemplate(u"k2"_s, u"二"_s);
        PrintTemplate p1 = PrintTemplateManager::defaultTemplate(u"p1"_s, u"三"_s);
        // The map has no receipt entry, which is what sends the last two checks to the built-in
        // template.
        const PrintTemplateMap map{{u"kitchen"_s, {k1, k2}}, {u"production"_s, {p1}}};
        const Printer printer = Printer::fromMap(Json{{"templateConfig", templateConfig}});
        QCOMPARE(KdsTicketContent::resolveTemplate(map, KdsPrintType::kitchen, printer).id, chosen);
        // A purpose without templates prints the built-in one named by its doc type.
        const PrintTemplate fallback = KdsTicketContent::resolveTemplate(map, KdsPrintType::receipt, printer);
        QCOMPARE(fallback.id, u"receipt"_s);
        QCOMPARE(fallback.name, u"出品小票"_s);
    }

    // The paper width of the printer's row lays out the ticket.
    void paperWidth_ofThePrinterLaysOutTheTicket()
    {
        const PrintTemplate t = PrintTemplateManager::defaultTemplate(u"k"_s, u"k"_s, 80);
        auto widthOf = [&t](const Json &row) {
            return KdsTicketContent::applyPrinterPaperWidth(t, Printer::fromMap(row)).paperWidth;
        };
        QCOMPARE(widthOf(Json{{"paperWidth", 58}}), 58);
        QCOMPARE(widthOf(Json::object()), 80);
        QCOMPARE(widthOf(Json{{"paperWidth", 57.9}}), 57);
        // Beyond 64 bits: saturated, not cast (which is undefined and gives the smallest integer here).
        QCOMPARE(widthOf(Json{{"paperWidth", 1e19}}), std::numeric_limits<qint64>::max());
        QCOMPARE(widthOf(Json{{"paperWidth", -1e19}}), std::numeric_limits<qint64>::min());
        // A width given as text is not converted, even when it holds a number: the TypeError
        // reaches the caller. paperFeed differs, as the "feed as text" row further down shows.
        QVERIFY_THROWS_EXCEPTION(TypeError, widthOf(Json{{"paperWidth", "58"}}));
    }

    // The printer's own number wins when it is above 0; otherwise dySpop decides, and a setting
    // below 1 still gives one copy. So 2 beats the setting's 5, while 0 and the text "2" both give
    // way to its 3.
    void copies_data()
    {
        QTest::addColumn<Json>("copyConfig");
        QTest::addColumn<int>("dySpop");
        QTest::addColumn<int>("copies");
        QTest::newRow("printer's number") << Json(uR"({"kitchen":2})"_s) << 5 << 2;
        QTest::newRow("printer's zero") << Json(uR"({"kitchen":0})"_s) << 3 << 3;
        QTest::newRow("printer's text") << Json(uR"({"kitchen":"2"})"_s) << 3 << 3;
        QTest::newRow("setting 0") << Json(nullptr) << 0 << 1;
        QTest::newRow("setting negative") << Json("") << -2 << 1;
        QTest::newRow("fraction truncated") << Json(uR"({"kitchen":2.7})"_s) << 0 << 2;
        QTest::newRow("beyond the range saturated")
            << Json(uR"({"kitchen":1e19})"_s) << 0 << std::numeric_limits<int>::max();
    }
    void copies()
    {
        QFETCH(Json, copyConfig);
        QFETCH(int, dySpop);
        QFETCH(int, copies);
        KdsConfig config;
        config.dySpop = dySpop;
        QCOMPARE(KdsTicketContent::printCopies(config, KdsPrintType::kitchen,
                                               Printer::fromMap(Json{{"copyConfig", copyConfig}})),
                 copies);
    }

    // Each row expects a cut; a feed comes before it and a beep after it when their values count
    // as above 0. A beep of 0.4 counts as none, and a feed of -2 is dropped.
    void lineMaps_closeWithFeedCutBeep_data()
    {
        QTest::addColumn<Json>("printer"); // the printer's row
        QTest::addColumn<QStringList>("closing");
        QTest::newRow("feed 3 and beep 1") << Json{{"paperFeed", 3}, {"beep", 1}} << QStringList{"feed", "cut", "beep"};
        QTest::newRow("no feed, beep false") << Json{{"paperFeed", 0}, {"beep", false}} << QStringList{"cut"};
        QTest::newRow("beep true") << Json{{"beep", true}} << QStringList{"cut", "beep"};
        QTest::newRow("beep 0.4") << Json{{"beep", 0.4}} << QStringList{"cut"};
        QTest::newRow("feed as text") << Json{{"paperFeed", "3"}} << QStringList{"feed", "cut"};
        QTest::newRow("feed below 0") << Json{{"paperFeed", -2}} << QStringList{"cut"};
    }
    void lineMaps_closeWithFeedCutBeep()
    {
        QFETCH(Json, printer);
        QFETCH(QStringList, closing);
        RenderedPrint r;
        RenderedPrintLine blank;
        // One empty line is rendered, so maps[0] is content and the closing maps start at index 1.
        // It comes out as a single space, not as empty text.
        r.lines = {blank};
        const Json maps = KdsTicketContent::lineMaps(r, Printer::fromMap(printer));
        QCOMPARE(maps[0], (Json{{"type", "text"}, {"content", " "}, {"align", "left"}, {"bold", false}, {"size", 0}}));
        QStringList types;
        for (qsizetype i = 1; i < qsizetype(maps.size()); ++i)
            types << maps[i]["type"].get<QString>();
        QCOMPARE(types, closing);
        if (closing.first() == u"feed"_s)
            QCOMPARE(maps[1]["lines"].get<int>(), 3);
    }

    // A header logo travels with its data to the printer, but the job keeps only a reference to it.
    void imageLines_areStoredAsReferences()
    {
        RenderedPrint r;
        RenderedPrintLine logo;
        logo.imageData = u"iVBORw0"_s;
        logo.widthMm = 40;
        logo.heightMm = 20;
        logo.align = PrintAlign::center;
        // The area and the index say where the logo stands in its template. With the template id
        // passed to detailLines they replace the image data in the stored reference.
        logo.areaIsHeader = true;
        logo.sourceIndex = 1;
        RenderedPrintLine text;
        text.content = u"制作单"_s;
        text.fontSize = PrintFontSize::large;
        text.bold = true;
        r.lines = {logo, text};
        const Json maps = KdsTicketContent::lineMaps(r, Printer());
        QCOMPARE(maps[0]["type"].get<QString>(), u"img"_s);
        QCOMPARE(maps[0]["data"].get<QString>(), u"iVBORw0"_s);
        const QStringList details = KdsTicketContent::detailLines(maps, u"kitchen"_s);
        QCOMPARE(details.size(), 2);
        // The stored form is compared as text, so the order of the keys and the 40.0 written for a
        // whole number are part of the check.
        QCOMPARE(
            details[0],
            uR"({"type":"imgRef","templateId":"kitchen","area":"header","index":1,"align":"center","widthMm":40.0,"heightMm":20.0})"_s);
        QCOMPARE(details[1], uR"({"type":"text","content":"制作单","align":"left","bold":true,"size":2})"_s);
    }

    // A printer of the cashier PC as this display prints on it.
    void storePrinter_asPrintedOn()
    {
        // The row uses the cashier's own keys: ip becomes the address, roll the number of feed
        // lines and beepEnable the beep. Its one printerType gives two ticket types, kitchen and
        // receipt.
        const StorePrinter store = StorePrinter::fromMap(Json{{"id", "9"},
                                                              {"ip", "10.0.0.5"},
                                                              {"interface", "I"},
                                                              {"printerType", "KC"},
                                                              {"roll", 2},
                                                              {"beepEnable", "y"}});
        const Printer p = KdsTicketContent::storePrinterOf(store);
        QCOMPARE(p.id, std::optional<QString>(u"9"_s));
        QCOMPARE(p.name, QString());
        QCOMPARE(p.linkType, std::optional<PrinterLinkType>(PrinterLinkType::network));
        QCOMPARE(p.address, std::optional<QString>(u"10.0.0.5"_s));
        QCOMPARE(p.printMode, PrinterPrintMode::command);
        QCOMPARE(p.paperFeed, qint64(2));
        QVERIFY(p.beep);
        QCOMPARE(p.copyConfig, Json::object());
        QCOMPARE(p.templateConfig, Json::object());
        QVERIFY(p.isEnabled);
        QCOMPARE(p.printerTypes, QStringList({u"kitchen"_s, u"receipt"_s}));
        // Reached on the network when its link type is none of the known ones.
        QCOMPARE(p.connectionType, PrinterConnectionType::network);
    }

    // What the template pages preview is what the printer prints: each rendered line comes out of the
    // printer as one line with its text, alignment, size and weight, on both papers and at every dish size.
    void previewAndPaper_agreeLineForLine_data()
    {
        QTest::addColumn<int>("paperWidth");
        QTest::addColumn<PrintFontSize>("dishSize");
        QTest::newRow("58 mm") << 58 << PrintFontSize::normal;
        QTest::newRow("80 mm") << 80 << PrintFontSize::normal;
        QTest::newRow("58 mm, medium dishes") << 58 << PrintFontSize::medium;
        QTest::newRow("80 mm, large dishes") << 80 << PrintFontSize::large;
    }
    void previewAndPaper_agreeLineForLine()
    {
        QFETCH(int, paperWidth);
        QFETCH(PrintFontSize, dishSize);
        PrintTemplate tpl = PrintTemplateManager::defaultTemplate(u"kitchen"_s, u"制作单"_s);
        for (PrintTemplateLine &l : tpl.lines)
            if (l.type == PrintLineType::itemRow)
                l.fontSize = dishSize;
        Printer printer;
        printer.paperWidth = paperWidth;
        // The width has to be set before rendering, because the renderer lays the lines out for
        // the template's paper. The builder below gets its paper size from the same number; if the
        // two differed, lines would be printed on paper they were not made for.
        tpl = KdsTicketContent::applyPrinterPaperWidth(tpl, printer);
        PrintDataContext c;
        c.title = u"制作单"_s;
        c.tabNameOrMealNo = u"大堂 08 桌"_s;
        c.salesNo = u"20261214-0042"_s;
        c.remark = u"不要香菜"_s;
        c.items = {PrintItemRow{u"红烧肉"_s, 1, u"份"_s, 58, u"少油"_s, u"微辣"_s, {u"加蛋*1"_s}},
                   PrintItemRow{u"招牌酸菜鱼（大份）配米饭两碗"_s, 12, u"份"_s, 88, {}, {}, {}}};
        const RenderedPrint preview = PrintTemplateRenderer::render(tpl, c);
        // Guards the loop below, which would check nothing if the preview were empty.
        QVERIFY(preview.lines.size() > 10);

        // The preview goes through the same lineMaps as a print, is encoded as ESC/POS and read
        // back into lines. The cut that lineMaps adds must not be read as a line, or the two
        // counts would differ.
        const kdstest::EscPosDocument paper =
            kdstest::readEscPos(merrow::EscPosTicketBuilder::build(
                                    KdsTicketContent::lineMaps(preview, Printer()), merrow::TicketPrintMode::command,
                                    paperWidth == 58 ? merrow::PaperSize::mm58 : merrow::PaperSize::mm80)
                                    .bytes);
        QVERIFY2(paper.problems.isEmpty(), qPrintable(paper.problems.join(u"; "_s)));
        // Has to come before the loop: a mismatch ends the test here, so paper.lines[i] stays
        // within range.
        QCOMPARE(paper.lines.size(), preview.lines.size());
        const int columns = PrintTemplateRenderer::columnsForWidth(paperWidth);
        for (qsizetype i = 0; i < preview.lines.size(); ++i) {
            const RenderedPrintLine &shown = preview.lines[i];
            const kdstest::EscPosLine &printed = paper.lines[i];
            const QString at = u"line %1"_s.arg(i);
            QVERIFY2(printed.kind == kdstest::EscPosLine::Kind::text, qPrintable(at));
            // Trailing spaces leave no mark on paper, and an empty preview line is sent as a
            // single space, so the raw texts could differ where the tickets look the same.
            const auto trailing = [](const QString &t) {
                QString out = t;
                while (out.endsWith(u' '))
                    out.chop(1);
                return out;
            };
            QCOMPARE(trailing(printed.text), trailing(shown.content));
            QCOMPARE(printed.align, int(shown.align));
            // The magnification is one more than the size's number: large, which is stored as size
            // 2, prints at 3 times the width.
            QCOMPARE(printed.widthMag, int(shown.fontSize) + 1);
            QCOMPARE(printed.bold, shown.bold);
            // A magnified dish row still fits the paper, so the quantity stays on the dish's line (a name
            // too long for that is printed above its quantity instead).
            if (shown.isItemRow)
                QVERIFY2(PrintTemplateRenderer::displayWidth(printed.text) * printed.widthMag <= columns,
                         qPrintable(at + u" ["_s + printed.text + u"]"_s));
        }
    }
};
// The class with Q_OBJECT is declared in a source file, so its moc output has to be included at
// the end of that same file, after the class.
KDS_TEST_CLASS(PrintContentTest)

#include "print_content_test.moc"
