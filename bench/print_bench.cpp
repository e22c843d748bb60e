// Ticket printing: building a 20-line kitchen ticket as printer commands and as raster pictures at 576
// dots (goals: 1 ms and 20 ms in Release), and a serve printed on two loopback printers, from the call to
// the last byte received.
#include "engine/printing/kds_print_content.h"
#include "engine/printing/print_template_renderer.h"
#include "engine/printing/printing_rig.h"
#include "merrow/device/esc_pos_ticket_builder.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

// The built-in kitchen template with two dishes, one with tastes, a remark and an add-on: 20 lines.
Json kitchenTicketLines()
{
    PrintDataContext c;
    c.title = u"制作单"_s;
    c.storeName = u"Vazzik智能餐厅"_s;
    c.tabSerial = u"A012"_s;
    c.tabNameOrMealNo = u"大堂 08 桌"_s;
    c.areaName = u"大堂"_s;
    c.salesNo = u"20261214-0042"_s;
    c.user = u"小王"_s;
    c.remark = u"不要香菜"_s;
    c.salesQty = u"8.0"_s;
    c.salesAmt = u"236.00"_s;
    c.doPrintTime = u"2026-12-14 12:00:00"_s;
    c.items = {
        PrintItemRow{u"红烧肉"_s, 1, u"份"_s, 58, u"少油"_s, u"微辣"_s, {u"加蛋*1"_s}},
        PrintItemRow{u"清炒时蔬"_s, 1, u"份"_s, 28, {}, {}, {}},
    };
    const RenderedPrint rendered =
        PrintTemplateRenderer::render(PrintTemplateManager::defaultTemplate(u"kitchen"_s, u"制作单"_s), c);
    kds::Printer printer;
    printer.paperFeed = 2;
    Json lines = KdsTicketContent::lineMaps(rendered, printer);
    return lines;
}

int textLineCount(const Json &lines)
{
    int n = 0;
    for (const Json &l : lines)
        n += l["type"] == "text";
    return n;
}

} // namespace

class PrintBench : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        const Json lines = kitchenTicketLines();
        QCOMPARE(textLineCount(lines), 20);
        // Fonts and GBK tables are loaded once, before measuring.
        merrow::EscPosTicketBuilder::build(lines, merrow::TicketPrintMode::raster);
    }

    void commandTicket20Lines()
    {
        const Json lines = kitchenTicketLines();
        QByteArray bytes;
        QBENCHMARK
        {
            bytes = merrow::EscPosTicketBuilder::build(lines, merrow::TicketPrintMode::command).bytes;
        }
        QVERIFY(!bytes.isEmpty());
    }

    void rasterTicket20LinesAt576Dots()
    {
        const Json lines = kitchenTicketLines();
        QByteArray bytes;
        QBENCHMARK
        {
            bytes = merrow::EscPosTicketBuilder::build(lines, merrow::TicketPrintMode::raster, merrow::PaperSize::mm80)
                        .bytes;
        }
        QVERIFY(bytes.size() > 20 * 72 * 24);
    }

    // One dish served on two printers at once, as the order engine prints it: status check, ticket, job
    // record; the time runs until both printers have the whole ticket.
    void serveOnTwoLoopbackPrinters()
    {
        kdstest::PrintingRig rig;
        kdstest::FakeNetworkPrinter a;
        kdstest::FakeNetworkPrinter b;
        QVERIFY(a.listen() && b.listen());
        const Printer printerA = kdstest::networkPrinter(u"A"_s, a, {u"production"_s});
        const Printer printerB = kdstest::networkPrinter(u"B"_s, b, {u"production"_s});
        SalesDetail line;
        line.id = u"D1"_s;
        line.salesId = u"S1"_s;
        line.salesNo = u"20261214-0042"_s;
        line.itemName = u"红烧肉"_s;
        line.currCrossoutNum = 1;
        line.unitName = u"份"_s;
        QBENCHMARK
        {
            const qsizetype before = a.tickets().size() + b.tickets().size();
            QEventLoop loop;
            auto check = [&] {
                if (a.tickets().size() + b.tickets().size() == before + 2)
                    loop.quit();
            };
            const auto ca = connect(&a, &kdstest::FakeNetworkPrinter::ticketReceived, &loop, check);
            const auto cb = connect(&b, &kdstest::FakeNetworkPrinter::ticketReceived, &loop, check);
            auto pa = rig.service->printCrossItem({line}, KdsPrintType::production, printerA, u"出品单"_s);
            auto pb = rig.service->printCrossItem({line}, KdsPrintType::production, printerB, u"出品单"_s);
            QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
            loop.exec();
            disconnect(ca);
            disconnect(cb);
            QCOMPARE(a.tickets().size() + b.tickets().size(), before + 2);
        }
    }
};

QTEST_MAIN(PrintBench)

#include "print_bench.moc"
