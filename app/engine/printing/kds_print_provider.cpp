#include "engine/printing/kds_print_provider.h"

#include "engine/config/kds_config_notifier.h"
#include "engine/printing/kds_print_content.h"
#include "engine/printing/print_failure_provider.h"
#include "engine/printing/print_job_provider.h"
#include "engine/printing/print_service.h"
#include "engine/printing/printer_status_provider.h"
#include "engine/state/kds_state_notifier.h"
#include "merrow/core/awaitables.h"
#include "merrow/device/printer_connector_native.h"
#include "merrow/platform/preferences_store.h"
#include "merrow/utils/clock.h"
#include "records/kds_database.h"

using namespace Qt::StringLiterals;

namespace kds {

namespace {

const QString kSenderGeneric = u"打印机返回失败（连接无响应或未就绪）"_s;
const QString kSeeLog = u"请查看日志获取详细原因"_s;

} // namespace

KdsPrintService::KdsPrintService(Deps deps)
    : m_deps(deps)
    , m_log(deps.logQueue)
{ }

QString KdsPrintService::normalizePrintError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const merrow::PrinterTimeoutError &) {
        return u"打印连接超时（打印机无响应）"_s;
    } catch (const merrow::PrinterIoError &) {
        return u"打印连接失败（网络/蓝牙不可达）"_s;
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        if (text.toLower().contains(u"timeout"_s))
            return u"打印连接超时（打印机无响应）"_s;
        return u"打印异常："_s + text;
    } catch (...) {
        return u"打印异常：未知错误"_s;
    }
}

bool KdsPrintService::reportFailure(const QString &error, const QString &item, const QString &printer)
{
    return m_deps.failHub.report(error, item, printer);
}

KdsTemplateCatalog KdsPrintService::ticketTemplates(const KdsConfig &config)
{
    KdsTemplateCatalog catalog;
    for (const auto &[purpose, list] : templates(config)) {
        QList<KdsTemplateRef> refs;
        for (const PrintTemplate &t : list)
            refs.append(KdsTemplateRef{t.id, t.paperWidth});
        catalog.append({purpose, std::move(refs)});
    }
    return catalog;
}

PrintTemplateMap KdsPrintService::templates(const KdsConfig &config)
{
    const QString &text = config.printTemplateJson;
    PrintTemplateManager::ReadResult read = PrintTemplateManager::read(text);
    if (!read.problems.isEmpty() && text != m_checkedTemplateText) {
        m_log.printerLog(u"[打印] 模板配置有无法读取的内容，已按默认值处理（原文已备份）: "_s
                             + read.problems.join(u"; "_s),
                         merrow::LogLevel::warning);
        if (m_deps.preferences.getString(QString::fromLatin1(templateBackupKey)) != text)
            m_deps.preferences.setString(QString::fromLatin1(templateBackupKey), text);
    }
    m_checkedTemplateText = text;
    return std::move(read.templates);
}

std::optional<Printer> KdsPrintService::defaultPrinter(const KdsConfig &config, const KdsState &state)
{
    if (!config.outPtinter.isEmpty()) {
        for (const StorePrinter &p : state.posPrinterList)
            if (p.id == config.outPtinter)
                return KdsTicketContent::storePrinterOf(p);
    }
    try {
        const Printer *chosen = nullptr;
        for (const Printer &p : state.localPrinterList) {
            if (!p.isEnabled)
                continue;
            if (!chosen)
                chosen = &p;
            if (p.isDefault) {
                chosen = &p;
                break;
            }
        }
        if (chosen)
            return *chosen;
    } catch (const std::exception &e) {
        m_log.printerLog(u"[打印] 从内存获取本机打印机失败: "_s + QString::fromUtf8(e.what()), merrow::LogLevel::error);
    }
    return std::nullopt;
}

merrow::Task<KdsPrintOutcome> KdsPrintService::printCrossItem(QList<SalesDetail> lines, KdsPrintType type,
                                                              const Printer &printer, QString title)
{
    return printTraced(std::move(lines), type, printer, std::move(title));
}

merrow::Task<KdsPrintOutcome> KdsPrintService::printOnDefaultPrinter(QList<SalesDetail> lines, KdsPrintType type,
                                                                     QString title)
{
    return printTraced(std::move(lines), type, std::nullopt, std::move(title));
}

merrow::Task<KdsPrintOutcome> KdsPrintService::printTraced(QList<SalesDetail> lines, KdsPrintType type,
                                                           std::optional<Printer> printer, QString title)
{
    // The body is a named local, not a temporary inside the co_await: g++ 12 destroys such a capture twice.
    auto body = [this, lines = std::move(lines), type, printer = std::move(printer),
                 title = std::move(title)]() mutable {
        return printInner(std::move(lines), type, std::move(printer), std::move(title));
    };
    merrow::TracedTask<KdsPrintOutcome> traced =
        merrow::TraceContext::runAsync(merrow::TraceContext::newId(m_deps.clock), std::move(body));
    co_return co_await std::move(traced);
}

merrow::TracedTask<KdsPrintOutcome> KdsPrintService::printInner(QList<SalesDetail> lines, KdsPrintType type,
                                                                std::optional<Printer> chosen, QString title)
{
    const KdsConfig config = m_deps.config.state();
    const std::shared_ptr<const KdsState> stateRef = m_deps.state.stateObject();
    const KdsState &state = *stateRef;
    const QString docType = docTypeOf(type);
    const QString salesNo = KdsTicketContent::firstSalesNo(lines);
    m_log.printerLog(u"[打印] 收到打印请求 单据类型:%1 标题:%2 商品行数:%3 订单号:%4"_s.arg(docType, title)
                         .arg(lines.size())
                         .arg(salesNo));

    const bool given = chosen.has_value();
    if (!given) {
        m_log.printerLog(u"[打印] 未指定打印机，使用默认打印机 outPtinter:"_s + config.outPtinter);
        chosen = defaultPrinter(config, state);
        if (!chosen) {
            m_log.printerLog(u"[打印] 未配置打印机（服务端/本机均无可用打印机），本次不打印"_s,
                             merrow::LogLevel::error);
            co_return KdsPrintOutcome{false, std::nullopt};
        }
    }
    const Printer printer = std::move(*chosen);
    const QString name = printer.name;
    const QString linkType = toCode(printer.linkType).value_or(QString());
    const QString address = printer.address.value_or(QString());
    m_log.printerLog((given ? u"[打印] 使用指定打印机 名称:%1 连接:%2 地址:%3 模式:%4"_s
                            : u"[打印] 默认打印机配置 名称:%1 连接:%2 地址:%3 模式:%4"_s)
                         .arg(name, linkType, address, printModeCode(printer.printMode)));

    if (!printer.isEnabled) {
        m_log.printerLog(u"[打印] 打印机已禁用，跳过打印 名称:%1 地址:%2"_s.arg(name, address),
                         merrow::LogLevel::error);
        co_return KdsPrintOutcome{false, std::nullopt};
    }

    m_log.printerLog(u"[打印] 模板配置 模板JSON长度:%1 用途:%2"_s.arg(config.printTemplateJson.size()).arg(docType));
    const PrintTemplate tpl = KdsTicketContent::applyPrinterPaperWidth(
        KdsTicketContent::resolveTemplate(templates(config), type, printer, &m_log), printer);
    const PrintDataContext context =
        KdsTicketContent::buildDataContext(config, lines, state, type, title, m_deps.clock, &m_log);
    m_log.printerLog(u"[打印] 渲染上下文 订单号:%1 商品数量:%2 桌台:%3 操作员:%4"_s.arg(context.salesNo)
                         .arg(context.items.size())
                         .arg(context.tabNameOrMealNo, context.user));
    const RenderedPrint rendered = PrintTemplateRenderer::render(tpl, context);
    if (rendered.lines.isEmpty()) {
        m_log.printerLog(u"[打印] 未添加/未匹配到打印模板（%1 渲染内容为空），本次不打印"_s.arg(docType),
                         merrow::LogLevel::error);
        co_return KdsPrintOutcome{false, std::nullopt};
    }
    m_log.printerLog(u"[打印] 模板渲染成功 内容行数:%1"_s.arg(rendered.lines.size()));

    const PrintTicket ticket{KdsTicketContent::lineMaps(rendered, printer),
                             KdsTicketContent::printCopies(config, type, printer, &m_log)};
    const QString channel = KdsTicketContent::channelOf(lines, state);
    m_log.printerLog(u"[打印] 开始打印 单据:%1 订单号:%2 来源:%3 打印机:%4 连接:%5 份数:%6"_s.arg(
        docType, salesNo, channel, name, linkType, QString::number(ticket.copies)));
    m_log.printerLog(u"[打印] 打印行 内容:"_s + merrow::jsonDump(ticket.lines) + u" "_s);

    PrintJob job = co_await insertPrintJob(lines, state, printer, ticket, tpl.id, type);

    if (printer.linkType == PrinterLinkType::network) {
        std::optional<merrow::PrinterHardwareStatus> status;
        try {
            status = co_await m_deps.printerStatus.checkBeforePrint(printer);
        } catch (const std::exception &e) {
            m_log.printerLog(u"[打印] 打印前状态检查异常（已放行，照常打印）: "_s + QString::fromUtf8(e.what()));
        }
        if (status && status->supported && status->hasFault()) {
            const QString reason = u"打印机状态异常："_s + status->summary();
            co_await finishJob(job, reason, false);
            m_log.printerLog(u"[打印] 打印前状态检查未通过，已记录为失败（可重印） 名称:%1 地址:%2 原因:%3"_s.arg(
                                 name, address, reason),
                             merrow::LogLevel::error);
            co_return KdsPrintOutcome{false, reason};
        }
    }

    const SendAttempt attempt = co_await send(printer, ticket);
    const PrintSendResult &sent = attempt.sent;
    const std::exception_ptr &thrown = attempt.thrown;
    if (thrown) {
        const QString reason = normalizePrintError(thrown);
        co_await finishJob(job, reason, false);
        m_log.printerLog(u"[打印] 打印异常 单据:%1 订单号:%2 错误:%3"_s.arg(docType, salesNo, reason),
                         merrow::LogLevel::error);
        co_return KdsPrintOutcome{false, reason};
    }
    QString reason;
    if (!sent.ok)
        reason = sent.error.isEmpty() || sent.error.contains(kSeeLog) ? kSenderGeneric : sent.error;
    co_await finishJob(job, reason, sent.ok);
    if (sent.ok) {
        m_log.printerLog(u"[打印] 打印成功 单据:%1 订单号:%2"_s.arg(docType, salesNo));
        co_return KdsPrintOutcome{true, std::nullopt};
    }
    m_log.printerLog(u"[打印] 打印失败 单据:%1 订单号:%2 原因:%3"_s.arg(docType, salesNo, reason),
                     merrow::LogLevel::error);
    co_return KdsPrintOutcome{false, reason};
}

merrow::Task<KdsPrintService::SendAttempt> KdsPrintService::send(Printer printer, PrintTicket ticket)
{
    SendAttempt attempt;
    try {
        attempt.sent = co_await m_deps.sender.printReceipt(std::move(printer), std::move(ticket));
    } catch (...) {
        attempt.thrown = std::current_exception();
    }
    co_return attempt;
}

QString KdsPrintService::newJobId(KdsPrintType type, const QString &salesNo)
{
    const qint64 ms = m_deps.clock.nowMs();
    if (ms != m_idMs) {
        m_idMs = ms;
        m_idsThisMs.clear();
    }
    // One dish printed on two printers at once is made within the same millisecond: the second job keeps
    // the id's form and gets a number behind it, so neither row nor result lands on the other job.
    const QString base = QString::number(ms) + u"_"_s + QString::number(info(type).code) + u"_"_s + salesNo;
    const int seen = m_idsThisMs.value(base, 0);
    m_idsThisMs.insert(base, seen + 1);
    return seen == 0 ? base : base + u"_"_s + QString::number(seen + 1);
}

merrow::Task<PrintJob> KdsPrintService::insertPrintJob(const QList<SalesDetail> &lines, const KdsState &state,
                                                       const Printer &printer, const PrintTicket &ticket,
                                                       const QString &templateId, KdsPrintType type)
{
    PrintJob job;
    job.time = m_deps.clock.now();
    job.id = newJobId(type, KdsTicketContent::firstSalesNo(lines));
    job.docType = docTypeOf(type);
    job.salesNo = KdsTicketContent::firstSalesNo(lines);
    job.channel = KdsTicketContent::channelOf(lines, state);
    job.copies = ticket.copies;
    job.printerName = printer.name;
    job.driverName = printer.driverName.value_or(QString());
    job.ip = printer.address.value_or(QString());
    job.mac = printer.mac.value_or(QString());
    job.linkType = toCode(printer.linkType).value_or(QString());
    // The port the sender reaches a printer without one on.
    job.port = printer.port.value_or(9100);
    job.paperFeed = printer.paperFeed;
    job.beep = printer.beep ? 1 : 0;
    job.detailLines = KdsTicketContent::detailLines(ticket.lines, templateId);
    job.templateId = templateId;
    job.status = PrintJobStatus::printing;
    m_deps.jobs.add(job);
    try {
        co_await m_deps.database.insertPrintJob(job);
    } catch (const std::exception &e) {
        m_log.printerLog(u"[打印任务] 持久化失败: "_s + QString::fromUtf8(e.what()), merrow::LogLevel::error);
    }
    logPrintJob(job);
    co_return job;
}

merrow::Task<void> KdsPrintService::storeJobResult(PrintJob job, const QString &failureLog)
{
    m_deps.jobs.update(job);
    try {
        co_await m_deps.database.updatePrintJob(job);
    } catch (const std::exception &e) {
        // The ticket's outcome stands whatever the table says.
        m_log.printerLog(failureLog + QString::fromUtf8(e.what()), merrow::LogLevel::error);
    }
}

merrow::Task<void> KdsPrintService::finishJob(PrintJob job, QString reason, bool ok)
{
    job.status = ok ? PrintJobStatus::success : PrintJobStatus::failed;
    job.error = ok ? QString() : reason;
    job.time = m_deps.clock.now();
    co_await storeJobResult(job, u"[打印任务] 结果回写失败: "_s);
    logPrintJob(job);
}

void KdsPrintService::logPrintJob(const PrintJob &job)
{
    QStringList details;
    for (const QString &line : job.detailLines)
        details.append(PrintJob::detailLineText(line));
    const QString word = job.status == PrintJobStatus::success ? u"成功"_s
        : job.status == PrintJobStatus::failed                 ? u"失败"_s
                                                               : u"打印中"_s;
    QString text =
        u"[打印] 打印任务[%1]\n  单据: %2  订单号: %3  来源: %4\n  打印机: %5  连接: %6  份数: %7\n  时间: %8\n  明细: %9\n"_s
            .arg(word, job.docType, job.salesNo, job.channel, job.printerSummary(), job.linkType,
                 QString::number(job.copies), job.timeText(), details.join(u" | "_s));
    if (job.status == PrintJobStatus::failed)
        text += u"  失败原因: "_s + job.error + u"\n"_s;
    m_log.printerLog(text, job.status == PrintJobStatus::failed ? merrow::LogLevel::error : merrow::LogLevel::info);
}

} // namespace kds
