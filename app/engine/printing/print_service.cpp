#include "engine/printing/print_service.h"

#include "merrow/core/exception_text.h"
#include "merrow/device/esc_pos_ticket_builder.h"
#include "merrow/device/printer_connector_native.h"
#include "merrow/utils/clock.h"
#include "records/map_read.h"

#include <cmath>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

const QString kNoPrinter = u"缺少 printer 参数"_s;
const QString kNoContent = u"打印内容为空，未生成任何票据数据"_s;
const QString kCloud = u"云打印由服务端处理，本地不支持直接打印"_s;
const QString kNoDriveName = u"未配置打印机驱动名/系统打印机名，无法定位 USB 打印机"_s;
const QString kGenericFailure = u"打印机返回失败（连接无响应或未就绪）"_s;

// The member as text, nothing when absent or null.
std::optional<QString> textMember(const Json &map, const char *key)
{
    const Json *v = merrow::jsonFind(map, key);
    if (!v || v->is_null())
        return std::nullopt;
    return merrow::jsonTextForm(*v);
}

// A number truncated, nothing when absent; a value of another kind is an error of the map.
std::optional<qint64> numberMember(const Json &map, const char *key)
{
    const Json *v = merrow::jsonFind(map, key);
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_number())
        throw std::invalid_argument(std::string(key) + " is not a number");
    return saturatedNumber(*v);
}

QString firstNonEmpty(const Json &map, std::initializer_list<const char *> keys)
{
    for (const char *key : keys)
        if (const std::optional<QString> v = textMember(map, key); v && !v->isEmpty())
            return *v;
    return QString();
}

merrow::TicketPrintMode modeOf(const Json &printer)
{
    const QString mode = textMember(printer, "printMode").value_or(QString());
    if (mode == u"raster"_s)
        return merrow::TicketPrintMode::raster;
    if (mode == u"auto"_s)
        return merrow::TicketPrintMode::automatic;
    return merrow::TicketPrintMode::command;
}

merrow::PaperSize paperOf(const Json &printer)
{
    const qint64 width = numberMember(printer, "paperWidth").value_or(80);
    if (width == 58)
        return merrow::PaperSize::mm58;
    if (width == 72 || width == 76)
        return merrow::PaperSize::mm72;
    return merrow::PaperSize::mm80;
}

} // namespace

PrintService::PrintService(merrow::UnifiedPrintConnector &connector, merrow::Clock &clock)
    : m_connector(connector)
    , m_clock(clock)
{ }

PrintService::~PrintService() = default;

QString PrintService::printerKey(const Json &printer)
{
    QString target;
    for (const char *key : {"address", "ip", "spoolerName", "driverName", "name", "mac"}) {
        if (const std::optional<QString> v = textMember(printer, key)) {
            target = *v;
            break;
        }
    }
    return textMember(printer, "linkType").value_or(QString()) + u"@"_s + target;
}

QStringList PrintService::queuedKeys() const
{
    return m_queues.keys();
}

merrow::Task<PrintSendResult> PrintService::printReceipt(Json printData)
{
    const Json *printer = merrow::jsonFind(printData, "printer");
    if (!printer || printer->is_null())
        co_return PrintSendResult{false, kNoPrinter};
    if (!printer->is_object())
        throw std::invalid_argument("printer is not a map");

    const QString key = printerKey(*printer);
    std::shared_ptr<KeyQueue> queue = m_queues.value(key);
    if (!queue) {
        queue = std::make_shared<KeyQueue>();
        m_queues.insert(key, queue);
    }
    ++queue->pending;
    co_await queue->lock.acquire();

    PrintSendResult result;
    std::exception_ptr failure;
    try {
        result = co_await runJob(std::move(printData));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        result = PrintSendResult{false, merrow::exceptionText(failure)};
    if (!result.ok && result.error.isEmpty())
        result.error = kGenericFailure;

    queue->lock.release();
    if (--queue->pending == 0 && m_queues.value(key) == queue)
        m_queues.remove(key);
    co_return result;
}

merrow::Task<PrintSendResult> PrintService::runJob(Json printData)
{
    const Json printer = printData["printer"];
    Json lines = Json::array();
    if (const Json *given = merrow::jsonFind(printData, "lines"); given && !given->is_null()) {
        if (!given->is_array())
            throw std::invalid_argument("lines is not a list");
        for (const Json &line : *given)
            if (line.is_object())
                lines.push_back(line);
    }
    // Fewer than one copy still prints one: nothing sent must never read as printed.
    const qint64 copies = std::max<qint64>(1, numberMember(printData, "copies").value_or(1));
    if (lines.empty())
        co_return PrintSendResult{false, kNoContent};

    QString linkType;
    if (const std::optional<QString> given = textMember(printer, "linkType")) {
        linkType = normalizeLinkType(*given);
    } else {
        const Json *kind = merrow::jsonFind(printer, "connectionType");
        if (!kind || kind->is_null())
            kind = merrow::jsonFind(printer, "type");
        const qint64 code = kind && kind->is_number() ? qint64(kind->get<double>()) : 1;
        linkType = code == 0 ? u"drive"_s : code == 2 ? u"bluetooth"_s : u"network"_s;
    }
    if (linkType == u"cloud"_s)
        co_return PrintSendResult{false, kCloud};

    const merrow::TicketPrintMode mode = modeOf(printer);
    if (linkType == u"drive"_s) {
        const QString name = firstNonEmpty(printer, {"spoolerName", "driverName", "name"});
        if (name.isEmpty())
            co_return PrintSendResult{false, kNoDriveName};
        for (qint64 copy = 1; copy <= copies; ++copy) {
            bool accepted = false;
            try {
                merrow::EscPosTicket ticket =
                    merrow::EscPosTicketBuilder::build(lines, mode, paperOf(printer), &m_pictures);
                accepted = co_await m_connector.printTicket(linkType, std::move(ticket), {}, std::nullopt, {}, name);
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
    QString reason;
    for (qint64 copy = 1; copy <= copies; ++copy) {
        bool done = false;
        for (int attempt = 1; attempt <= kAttempts && !done; ++attempt) {
            try {
                merrow::EscPosTicket ticket =
                    merrow::EscPosTicketBuilder::build(lines, mode, paperOf(printer), &m_pictures);
                if (bluetooth && attempt > 1)
                    co_await m_clock.sleep(kBluetoothRetryPauseMs);
                const QString address =
                    textMember(printer, "address").value_or(textMember(printer, "ip").value_or(QString()));
                const std::optional<qint64> port = numberMember(printer, "port");
                done = co_await m_connector.printTicket(linkType, std::move(ticket), address,
                                                        port ? std::optional<int>(int(*port)) : std::nullopt,
                                                        textMember(printer, "mac").value_or(QString()));
            } catch (const std::exception &e) {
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
