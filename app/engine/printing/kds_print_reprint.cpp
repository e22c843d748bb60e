// Reprints of the kitchen print service: one dish line for a purpose, and a stored job.
#include "engine/config/kds_config_notifier.h"
#include "engine/printing/kds_print_content.h"
#include "engine/printing/kds_print_provider.h"
#include "engine/printing/print_failure_provider.h"
#include "engine/printing/print_job_provider.h"
#include "engine/printing/print_service.h"
#include "engine/state/kds_state_notifier.h"
#include "merrow/core/awaitables.h"
#include "merrow/utils/clock.h"
#include "records/kds_database.h"

using namespace Qt::StringLiterals;

namespace kds {

namespace {

// The image element an image reference points at, as an image line map; nothing when it is gone.
std::optional<Json> resolveImgRef(const Json &ref, const QHash<QString, PrintTemplate> &byId)
{
    // The stored reference gives a template id, an area and a position, and is resolved against
    // the templates as they stand now, so the reprinted picture is the template's current one.
    const QString templateId = KdsTicketContent::mapText(ref, "templateId");
    const Json *indexValue = merrow::jsonFind(ref, "index");
    // A missing or non-numeric index becomes -1 and is refused below. A number goes through
    // double, so 2 and 2.0 both give 2.
    const qint64 index = indexValue && indexValue->is_number() ? qint64(indexValue->get<double>()) : -1;
    const auto it = byId.constFind(templateId);
    if (it == byId.cend() || index < 0)
        return std::nullopt;
    // Only the exact text "footer" selects the footer; a missing or different area is read as the
    // header.
    const PrintArea &area = KdsTicketContent::mapText(ref, "area") == u"footer"_s ? it->footer : it->header;
    // The template can have been edited since the job was stored, so the position must still exist
    // and still hold an image. With three elements, index 3 is refused.
    if (index >= area.elements.size() || area.elements.at(index).type != PrintAreaElementType::image)
        return std::nullopt;
    const PrintAreaElement &e = area.elements.at(index);
    const QString align = KdsTicketContent::mapText(ref, "align");
    Json line = Json::object();
    line["type"] = "img";
    line["data"] = e.data;
    line["widthMm"] = e.widthMm;
    line["heightMm"] = e.heightMm;
    line["align"] = align.isEmpty() ? u"left"_s : align;
    return line;
}

// The printer a stored job names, as the sender takes it: the job's own link, address, port, MAC, names,
// feed and beep, in command mode. The job keeps no paper width or print mode: the local printer it was
// printed on still knows them, so a 58 mm or raster printer gets its own ticket again. A job of a printer that
// went by its older connection kind (no link type) is sent the way that printer is still reached.
Printer jobPrinter(const PrintJob &job, const QList<Printer> &localPrinters)
{
    // Normalised once here because the same code is used twice: to set the link type and to
    // compare with the local printers below.
    const QString linkType = normalizeLinkType(job.linkType);
    Printer p;
    p.name = job.printerName;
    p.driverName = job.driverName;
    p.linkType = printerLinkTypeFromCode(linkType);
    p.connectionType = PrinterConnectionType::network;
    p.address = job.ip;
    p.port = job.port;
    p.mac = job.mac;
    p.copies = job.copies;
    p.printMode = PrinterPrintMode::command;
    p.paperFeed = job.paperFeed;
    p.beep = job.beep != 0;
    // The first local printer with the job's name wins. One that has a link type must also agree
    // with the job's; one without a link type matches by name alone. With no match, command mode
    // and the network connection kind set above stay.
    for (const Printer &local : localPrinters) {
        if (local.name != job.printerName || (local.linkType && toCode(*local.linkType) != linkType))
            continue;
        p.printMode = local.printMode;
        if (local.paperWidth)
            p.paperWidth = local.paperWidth;
        if (local.spoolerName)
            p.spoolerName = local.spoolerName;
        // The local connection kind is taken over only when the job's code yielded no link type.
        if (!p.linkType)
            p.connectionType = local.connectionType;
        break;
    }
    return p;
}

} // namespace

// Builds the trace row synchronously from the configuration and state as they are after the print,
// then stores it in a detached task. Standard exceptions raised while building are swallowed, so
// tracing cannot turn a finished print into an error.
void KdsPrintService::traceReprint(const SalesDetail &line, const Printer &printer, bool ok, const QString &error)
{
    try {
        const KdsConfig &config = m_deps.config.state();
        const KdsState &state = m_deps.state.state();
        const SalesTable *table = nullptr;
        // A line without a sales id, or whose order has left the list, leaves the table code and
        // sales table id of the row unset.
        if (line.salesId)
            for (const Shared<SalesTable> &t : state.salesTableList)
                if (t->salesId == line.salesId) {
                    table = t.get();
                    break;
                }
        ItemTraceLog log;
        // One clock reading feeds both the number and the text, so the two describe the same
        // moment.
        const QDateTime now = m_deps.clock.now();
        log.traceTime = now.toMSecsSinceEpoch();
        log.traceTimeText = now.toString(u"yyyy-MM-dd HH:mm:ss"_s);
        log.eventType = u"reprint"_s;
        log.itemId = line.id;
        log.spuId = line.spuId;
        log.itemCode = line.itemCode;
        log.itemName = line.itemName;
        log.salesId = line.salesId;
        log.salesNo = line.salesNo;
        log.tableId = line.tableId;
        if (table) {
            log.tableCode = table->tableCode;
            log.salesTableId = table->id;
        }
        log.tableName = line.showTableName ? line.showTableName : line.tableName;
        log.outModel = toCode(config.outModelType);
        // Keeps what follows the first dot of the text form: "Mode.table" would give "table".
        log.displayMode = textForm(state.showItemMode).section(u'.', 1);
        // A positive crossed-out quantity takes precedence. With 2 crossed out of 5 the row says
        // 2; with 0 crossed out it says 5.
        log.qty = line.currCrossoutNum > 0 ? line.currCrossoutNum : line.productionNum;
        log.result = ok ? u"success"_s : u"failed"_s;
        log.printerName = printer.name;
        log.printerLinkType = toCode(printer.linkType).value_or(QString());
        if (!ok)
            log.error = error;
        if (state.staff)
            log.operatorName = state.staff->staffName ? state.staff->staffName : state.staff->staffCode;
        log.deviceId = config.deviceId;
        // Not waited for; a trace that cannot be stored changes nothing of the reprint.
        merrow::runDetached(
            [](KdsDatabase &db, ItemTraceLog row) -> merrow::Task<void> {
                // The database and the row are parameters, not captures, so they live in the
                // coroutine's own frame after the lambda is gone. The database is held by
                // reference and must outlive the write.
                co_await db.appendItemTrace(std::move(row));
            }(m_deps.database, std::move(log)),
            [](std::exception_ptr) {});
    } catch (const std::exception &) { }
}

merrow::Task<KdsReprintResult> KdsPrintService::reprintItemByType(SalesDetail shown, KdsPrintType type)
{
    const SalesDetail line = KdsTicketContent::reprintedLine(std::move(shown));
    // Copies, not references into the state: the state may change while a print is awaited, and
    // printCrossItem receives each printer by reference.
    QList<Printer> printers;
    try {
        for (const Printer &p : m_deps.state.state().localPrinterList)
            if (p.isEnabled && p.printerTypes.contains(nameOf(type)))
                printers.append(p);
    } catch (const std::exception &e) {
        m_log.printerLog(u"[重印] 过滤本机打印机失败: "_s + QString::fromUtf8(e.what()), merrow::LogLevel::error);
        // A partly filled list is dropped, so a failure while filtering ends as noPrinter and not
        // as a print on some of the printers.
        printers.clear();
    }
    if (printers.isEmpty()) {
        m_log.printerLog(u"[重印] 无匹配用途[%1]的已启用本机打印机，本次不打印"_s.arg(nameOf(type)),
                         merrow::LogLevel::error);
        co_return KdsReprintResult{KdsReprintStatus::noPrinter};
    }
    KdsReprintResult result;
    // Printers are served one after another and the first failure ends the run. If the second of
    // three fails, the first has printed its ticket, the third is not tried, and the result is
    // failed.
    for (const Printer &printer : std::as_const(printers)) {
        // No braced list here: g++ 12 cannot keep one alive across a co_await.
        QList<SalesDetail> lines;
        lines.append(line);
        const QString title = u"重印"_s + docTypeOf(type);
        const KdsPrintOutcome outcome = co_await printCrossItem(std::move(lines), type, printer, title);
        traceReprint(line, printer, outcome.ok, outcome.error.value_or(QString()));
        // An outcome that is not ok but has no reason, such as nothing to print, also counts as
        // failed; its trace then has an empty error text.
        result.status = outcome.ok ? KdsReprintStatus::success : KdsReprintStatus::failed;
        if (!outcome.ok)
            break;
    }
    co_return result;
}

// Rebuilds the ticket from the stored detail lines: image references are resolved, the reprint
// mark is added, and feed, cut and beep are appended. The job parameter itself stays unchanged, so
// each state written below starts from the record as it was received.
merrow::Task<bool> KdsPrintService::reprintJob(PrintJob job)
{
    m_log.printerLog(u"[打印] 收到重印请求 任务:%1 单据:%2 订单号:%3 原打印机:%4 已重印:%5 次"_s.arg(
        job.id, job.docType, job.salesNo, job.printerSummary(), QString::number(job.reprintCount)));

    const Printer printer = jobPrinter(job, m_deps.state.state().localPrinterList);

    Json lines = Json::array();
    for (const QString &text : std::as_const(job.detailLines))
        lines.push_back(PrintJob::decodeDetailLine(text));

    // One index over all purposes, because an image reference names a template id without its
    // purpose. If an id occurs twice, the later template replaces the earlier.
    QHash<QString, PrintTemplate> byId;
    for (const auto &[purpose, list] : templates(m_deps.config.state()))
        for (const PrintTemplate &t : list)
            byId.insert(t.id, t);
    for (Json &line : lines) {
        if (KdsTicketContent::mapText(line, "type") != u"imgRef"_s)
            continue;
        if (std::optional<Json> image = resolveImgRef(line, byId)) {
            line = std::move(*image);
        } else {
            m_log.printerLog(u"[打印] 重印图片引用解析失败，已跳过 行:"_s + merrow::jsonDump(line));
            // A one-space text line takes the picture's place, so one lost image does not stop the
            // rest of the ticket.
            line = Json{{"type", "text"}, {"content", " "}, {"align", "left"}};
        }
    }

    bool marked = false;
    for (Json &line : lines) {
        if (KdsTicketContent::mapText(line, "type") != u"text"_s)
            continue;
        // Only the first text line containing the document type is marked. Its content is trimmed
        // and prefixed, while its alignment, size and other fields stay.
        const QString content = KdsTicketContent::mapText(line, "content").trimmed();
        if (content.contains(job.docType)) {
            line["content"] = QString(u"[重印]"_s + content);
            marked = true;
            break;
        }
    }
    // Without such a line, a title of its own goes on top, so the paper still shows that it is a
    // reprint.
    if (!marked)
        lines.insert(lines.begin(),
                     Json{{"type", "text"},
                          {"content", QString(u"[重印]"_s + job.docType)},
                          {"align", "center"},
                          {"bold", true},
                          {"size", 2}});
    // The feed must precede the cut for the blank lines to belong to this ticket. A job with feed
    // 3 and beep 1 ends with feed 3, cut, beep.
    if (job.paperFeed > 0)
        lines.push_back(Json{{"type", "feed"}, {"lines", job.paperFeed}});
    lines.push_back(Json{{"type", "cut"}});
    if (job.beep != 0)
        lines.push_back(Json{{"type", "beep"}});

    PrintJob printing = job;
    printing.status = PrintJobStatus::printing;
    m_deps.jobs.update(printing);

    // Named, not braced inside the co_await: g++ 12 cannot keep such a temporary alive across it.
    PrintTicket ticket{std::move(lines), job.copies};
    // An escaped exception comes back as a value. The failure branch below can therefore await the
    // database, which C++ does not allow inside a catch handler.
    const SendAttempt attempt = co_await send(printer, std::move(ticket));
    const PrintSendResult &sent = attempt.sent;
    const std::exception_ptr &thrown = attempt.thrown;
    if (!thrown && sent.ok) {
        PrintJob done = job;
        done.status = PrintJobStatus::success;
        // Only a successful reprint is counted: 1 becomes 2 here, while the failure branch keeps
        // the old count and time.
        done.reprintCount = job.reprintCount + 1;
        done.error.clear();
        done.time = m_deps.clock.now();
        // The ticket is already out at this point, so a storage error is left to the log and the
        // answer stays true.
        co_await storeJobResult(done, u"[打印任务] 结果回写失败: "_s);
        // Earlier failures are cleared under the printer's name and, when it is set and different,
        // under its driver name too.
        m_deps.failHub.clearPrinter(job.printerName);
        if (!job.driverName.isEmpty() && job.driverName != job.printerName)
            m_deps.failHub.clearPrinter(job.driverName);
        m_log.printerLog(u"[打印] 重印成功 任务:"_s + job.id);
        co_return true;
    }
    PrintJob failed = job;
    failed.status = PrintJobStatus::failed;
    QString reason;
    if (thrown) {
        reason = normalizePrintError(thrown);
        m_log.printerLog(u"[打印] 重印异常 任务:%1 错误:%2"_s.arg(job.id, reason), merrow::LogLevel::error);
    } else {
        // An empty answer from the sender is replaced by a fixed text, so the failed record does
        // not carry a blank reason.
        reason = sent.error.isEmpty() ? u" printer returned failed (no response/not ready)"_s : sent.error;
        m_log.printerLog(u"[打印] 重印失败 任务:%1 原因:%2"_s.arg(job.id, reason), merrow::LogLevel::error);
    }
    failed.error = reason;
    // The job list is updated before the database. If the write throws, the list already shows the
    // failure instead of staying at printing.
    m_deps.jobs.update(failed);
    // A failed reprint whose record cannot be stored either is the caller's to hear about.
    co_await m_deps.database.updatePrintJob(failed);
    co_return false;
}

} // namespace kds
