/*
 * Turns a ticket into ESC/POS data and sends it copy by copy through the connector. printReceipt
 * queues the job behind earlier ones with the same printer key, then runJob filters the lines,
 * picks the link and sends. Driver printers get one attempt per copy, the other links up to
 * kAttempts. Exceptions from runJob become a failed result, so the queue is always released
 * afterwards. The connector and clock are held by reference and must outlive the jobs.
 */
#include "engine/printing/print_service.h"

#include "merrow/core/exception_text.h"
#include "merrow/device/esc_pos_ticket_builder.h"
#include "merrow/device/printer_connector_native.h"
#include "merrow/utils/clock.h"

#include <cmath>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

const QString kNoContent = u"打印内容为空，未生成任何票据数据"_s;
const QString kCloud = u"云打印由服务端处理，本地不支持直接打印"_s;
const QString kNoDriveName = u"未配置打印机驱动名/系统打印机名，无法定位 USB 打印机"_s;
const QString kGenericFailure = u"打印机返回失败（连接无响应或未就绪）"_s;

merrow::TicketPrintMode modeOf(const Printer &printer)
{
    switch (printer.printMode) {
    case PrinterPrintMode::raster:
        return merrow::TicketPrintMode::raster;
    case PrinterPrintMode::automatic:
        return merrow::TicketPrintMode::automatic;
    case PrinterPrintMode::command:
        break;
    }
    return merrow::TicketPrintMode::command;
}

merrow::PaperSize paperOf(const Printer &printer)
{
    // A missing width counts as 80. Both 72 and 76 select mm72, and a width not listed here, such
    // as 100, ends up as mm80.
    const qint64 width = printer.paperWidth.value_or(80);
    if (width == 58)
        return merrow::PaperSize::mm58;
    if (width == 72 || width == 76)
        return merrow::PaperSize::mm72;
    return merrow::PaperSize::mm80;
}

// The link type the printer is reached by: its own, else the one its older connection kind stands for.
QString linkTypeOf(const Printer &printer)
{
    if (printer.linkType)
        return toCode(*printer.linkType);
    switch (printer.connectionType) {
    case PrinterConnectionType::usb:
        return u"drive"_s;
    case PrinterConnectionType::bluetooth:
        return u"bluetooth"_s;
    case PrinterConnectionType::network:
        break;
    }
    return u"network"_s;
}

// Skips empty strings as well as missing ones, unlike printerKey, which stops at the first value
// present.
QString firstNonEmpty(std::initializer_list<std::optional<QString>> values)
{
    for (const std::optional<QString> &v : values)
        if (v && !v->isEmpty())
            return *v;
    return QString();
}

} // namespace

PrintService::PrintService(merrow::UnifiedPrintConnector &connector, merrow::Clock &clock)
    : m_connector(connector)
    , m_clock(clock)
{ }

PrintService::~PrintService() = default;

QString PrintService::printerKey(const Printer &printer)
{
    QString target = printer.name;
    for (const std::optional<QString> &v : {printer.address, printer.spoolerName, printer.driverName}) {
        if (v) {
            target = *v;
            break;
        }
    }
    return toCode(printer.linkType).value_or(QString()) + u"@"_s + target;
}

QStringList PrintService::queuedKeys() const
{
    return m_queues.keys();
}

merrow::Task<PrintSendResult> PrintService::printReceipt(Printer printer, PrintTicket ticket)
{
    const QString key = printerKey(printer);
    std::shared_ptr<KeyQueue> queue = m_queues.value(key);
    if (!queue) {
        queue = std::make_shared<KeyQueue>();
        m_queues.insert(key, queue);
    }
    // Counted before waiting for the lock, so a job that finishes meanwhile sees this one and
    // leaves the queue in the map. Otherwise a later call would create a second queue and print
    // alongside it.
    ++queue->pending;
    co_await queue->lock.acquire();

    PrintSendResult result;
    std::exception_ptr failure;
    try {
        result = co_await runJob(std::move(printer), std::move(ticket));
    } catch (...) {
        // Held until after the handler, so that failing jobs also reach the release and the count
        // below.
        failure = std::current_exception();
    }
    if (failure)
        result = PrintSendResult{false, merrow::exceptionText(failure)};
    if (!result.ok && result.error.isEmpty())
        result.error = kGenericFailure;

    queue->lock.release();
    // The last job takes the entry out, but only while the map still holds this very queue. The
    // local shared pointer keeps the queue alive until the coroutine ends.
    if (--queue->pending == 0 && m_queues.value(key) == queue)
        m_queues.remove(key);
    co_return result;
}

merrow::Task<PrintSendResult> PrintService::runJob(Printer printer, PrintTicket ticket)
{
    Json lines = Json::array();
    // Null lines count as an empty ticket and end in kNoContent, while any other value that is not
    // a list throws, which printReceipt turns into the error text.
    if (!ticket.lines.is_null()) {
        if (!ticket.lines.is_array())
            throw std::invalid_argument("lines is not a list");
        for (const Json &line : ticket.lines)
            if (line.is_object())
                lines.push_back(line);
    }
    // Fewer than one copy still prints one: nothing sent must never read as printed.
    const qint64 copies = std::max<qint64>(1, ticket.copies);
    if (lines.empty())
        co_return PrintSendResult{false, kNoContent};

    const QString linkType = linkTypeOf(printer);
    if (linkType == u"cloud"_s)
        co_return PrintSendResult{false, kCloud};

    const merrow::TicketPrintMode mode = modeOf(printer);
    const merrow::PaperSize paper = paperOf(printer);
    if (linkType == u"drive"_s) {
        const QString name = firstNonEmpty({printer.spoolerName, printer.driverName, printer.name});
        if (name.isEmpty())
            co_return PrintSendResult{false, kNoDriveName};
        // The first failing copy ends the job: if copy 2 of 3 fails, copy 1 has already been sent
        // and copy 3 is not tried.
        for (qint64 copy = 1; copy <= copies; ++copy) {
            bool accepted = false;
            try {
                // Built anew for each copy because the connector call takes the ticket by move;
                // the picture cache is passed to each build.
                merrow::EscPosTicket built = merrow::EscPosTicketBuilder::build(lines, mode, paper, &m_pictures);
                accepted = co_await m_connector.printTicket(linkType, std::move(built), {}, std::nullopt, {}, name);
            } catch (const std::exception &e) {
                co_return PrintSendResult{false, u"驱动打印异常："_s + QString::fromUtf8(e.what())};
            }
            if (!accepted)
                co_return PrintSendResult{
                    false, u"打印机未返回成功（驱动未找到/打印机离线/缺纸或开盖），第%1份发送失败"_s.arg(copy)};
        }
        co_return PrintSendResult{true, {}};
    }

    const bool bluetooth = linkType == u"ble"_s || linkType == u"bluetooth"_s;
    const QString prefix = bluetooth ? u"蓝牙"_s : u"网口"_s;
    const QString address = printer.address.value_or(QString());
    const std::optional<int> port = printer.port ? std::optional<int>(int(*printer.port)) : std::nullopt;
    const QString mac = printer.mac.value_or(QString());
    QString reason;
    for (qint64 copy = 1; copy <= copies; ++copy) {
        bool done = false;
        for (int attempt = 1; attempt <= kAttempts && !done; ++attempt) {
            try {
                merrow::EscPosTicket built = merrow::EscPosTicketBuilder::build(lines, mode, paper, &m_pictures);
                // Bluetooth waits 300 ms before attempts 2 and 3, at most 600 ms of pauses per
                // copy; network printers retry at once.
                if (bluetooth && attempt > 1)
                    co_await m_clock.sleep(kBluetoothRetryPauseMs);
                done = co_await m_connector.printTicket(linkType, std::move(built), address, port, mac);
            } catch (const std::exception &e) {
                // An exception uses up one attempt and the loop goes on, so a later attempt can
                // still deliver the copy.
                reason = prefix + u"打印异常："_s + QString::fromUtf8(e.what());
            }
        }
        if (!done) {
            if (reason.isEmpty())
                reason = prefix
                    + u"打印机未返回成功（连接失败/超时/离线），第%1份重试%2次后仍失败"_s.arg(copy).arg(kAttempts);
            co_return PrintSendResult{false, reason};
        }
    }
    co_return PrintSendResult{true, {}};
}

} // namespace kds
