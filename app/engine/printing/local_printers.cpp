/*
 * Keeps the stored printers and the printer list in the state in step, with the database leading.
 * Saving and removing both await their database write through finishWrite, and after a successful
 * one the whole table is read again and replaces the list in the state. Each such read also fills
 * in missing paper widths from the templates and stores them. Write failures come back in the
 * result, while a failed refresh afterwards is only logged. The name check is a separate query
 * that save does not make itself.
 */
#include "engine/printing/local_printers.h"

#include "core/log/log.h"
#include "core/utils/id_generator.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/state/kds_state_notifier.h"
#include "merrow/core/exception_text.h"
#include "merrow/utils/json.h"
#include "records/kds_database.h"

#include <exception>

using namespace Qt::StringLiterals;

namespace kds {

LocalPrinters::LocalPrinters(Deps deps)
    : m(deps)
{ }

// The widths are filled before the list is published, so readers of the state get the completed
// printers. If the table cannot be read, the exception goes to the caller and the state keeps its
// old list.
merrow::Task<QList<Printer>> LocalPrinters::reload()
{
    QList<Printer> printers = co_await m.database.getPrinters();
    co_await fillPaperWidths(printers);
    m.state.updateLocalPrinterList(printers);
    co_return printers;
}

// Works on the caller's list by reference, so the caller must keep it alive until this task has
// finished, as reload does by awaiting it at once.
merrow::Task<void> LocalPrinters::fillPaperWidths(QList<Printer> &printers)
{
    try {
        const KdsTemplateCatalog templates = m.printing.ticketTemplates(m.config.state());
        int filled = 0;
        for (qsizetype i = 0; i < printers.size(); ++i) {
            if (printers[i].paperWidth)
                continue;
            const std::optional<qint64> width = resolveLegacyPaperWidth(printers[i], templates);
            // With no template to tell the width, the printer stays without one and is looked at
            // again on the next reload.
            if (!width)
                continue;
            Printer copy = printers[i];
            copy.paperWidth = width;
            // The list is changed before the row is written. If that write throws a standard
            // exception, this printer keeps its width in memory, the remaining ones stay unfilled,
            // and the next reload tries again.
            printers[i] = copy;
            co_await m.database.printerDao().update(copy);
            ++filled;
        }
        if (filled > 0)
            Log::info(u"[KDS] 纸张宽度迁移完成 回填台数:"_s + QString::number(filled));
    } catch (const std::exception &e) {
        Log::info(u"[KDS] 纸张宽度迁移失败(不影响启动): "_s + QString::fromUtf8(e.what()));
    }
}

std::optional<qint64> LocalPrinters::resolveLegacyPaperWidth(const Printer &printer,
                                                             const KdsTemplateCatalog &templates)
{
    auto findIn = [&templates](const QString &purpose, const QString &id) -> std::optional<qint64> {
        for (const auto &[name, list] : templates)
            if (name == purpose)
                for (const KdsTemplateRef &t : list)
                    if (t.id == id)
                        return t.paperWidth;
        return std::nullopt;
    };
    // Label first, then kitchen and production; the receipt purpose is not examined.
    for (const char *purpose : {"label", "kitchen", "production"}) {
        // Each purpose's id is looked up only among that purpose's templates. If the label id is
        // empty and the kitchen id names an 80 mm kitchen template, the answer is 80.
        const Json *id = merrow::jsonFind(printer.templateConfig, purpose);
        if (id && id->is_string() && !id->get_ref<const std::string &>().empty())
            if (const std::optional<qint64> width =
                    findIn(QString::fromLatin1(purpose), merrow::qs(id->get<std::string>())))
                return width;
    }
    // The single template id carries no purpose, so it is searched across the whole catalogue, and
    // only after the ids per purpose gave nothing.
    if (printer.templateId && !printer.templateId->isEmpty())
        for (const auto &[name, list] : templates)
            for (const KdsTemplateRef &t : list)
                if (t.id == *printer.templateId)
                    return t.paperWidth;
    return std::nullopt;
}

// Compares against the database without regard to case, so "Bar" and "bar" clash. A failed read is
// logged and answers false, so false does not prove that the name is free.
merrow::Task<bool> LocalPrinters::nameTaken(QString name, std::optional<QString> exceptId)
{
    try {
        const QList<Printer> printers = co_await m.database.getPrinters();
        for (const Printer &p : printers) {
            // The printer being edited is left out; otherwise keeping its own name would count as
            // a clash.
            if (exceptId && p.id == exceptId)
                continue;
            if (p.name.compare(name, Qt::CaseInsensitive) == 0)
                co_return true;
        }
    } catch (...) {
        Log::info(u"[打印机] 检查名称重复失败: "_s + merrow::exceptionText(std::current_exception()));
    }
    co_return false;
}

std::optional<QString> LocalPrinters::newPrinterId(const QString &name) const
{
    const KdsConfig &config = m.config.state();
    const std::optional<StoreInfo> &store = m.state.state().store;
    const QString storeCode = store ? store->storeSysCode.form.value_or(QString()) : QString();
    const QString mode = toCode(config.sysModelType);
    const QString device = config.deviceId;
    // All three parts go into the id. If one is empty no id is made, and save returns noId without
    // touching the database.
    if (storeCode.isEmpty() || mode.isEmpty() || device.isEmpty()) {
        Log::error(u"[打印机] 生成 ID 失败 storeSysCode:"_s + storeCode + u" sysModel:"_s + mode + u" deviceUniqueId:"_s
                   + device);
        return std::nullopt;
    }
    const QString id = IdGenerator::generatePrinterId(device, storeCode, mode, m.clock);
    Log::info(u"[打印机] 新增模式 生成 ID: "_s + id + u" storeSysCode:"_s + storeCode + u" sysModel:"_s + mode
              + u" deviceUniqueId:"_s + device + u" printerName:"_s + name);
    return id;
}

merrow::Task<LocalPrinterWrite> LocalPrinters::save(Printer printer)
{
    LocalPrinterWrite result;
    // Must be read before an id is assigned: afterwards the printer has an id in both cases, and
    // insert could not be told from update.
    const bool isNew = !printer.id.has_value();
    if (isNew) {
        const std::optional<QString> id = newPrinterId(printer.name);
        if (!id) {
            result.outcome = LocalPrinterWrite::Outcome::noId;
            co_return result;
        }
        printer.id = id;
    }
    // Set before the write, so the caller learns the id even when the write fails.
    result.id = *printer.id;
    Log::info(u"[打印机] 最终使用的 printerId: "_s + result.id);
    // The tasks are made before the wait: g++ 12 mishandles temporaries made inside a co_await.
    merrow::Task<qint64> writing = isNew ? m.database.insertPrinter(printer) : m.database.updatePrinter(printer);
    co_return co_await finishWrite(std::move(result), std::move(writing), !isNew);
}

merrow::Task<LocalPrinterWrite> LocalPrinters::remove(QString id)
{
    LocalPrinterWrite result;
    result.id = id;
    // A row that is gone already is what was asked for.
    merrow::Task<qint64> deleting = m.database.deletePrinter(id);
    co_return co_await finishWrite(std::move(result), std::move(deleting), false);
}

merrow::Task<LocalPrinterWrite> LocalPrinters::finishWrite(LocalPrinterWrite result, merrow::Task<qint64> writing,
                                                           bool changesARow)
{
    try {
        const qint64 changed = co_await std::move(writing);
        // An update that touched no row means the printer no longer exists, and is reported as an
        // error. Insert and delete pass false, so their count is not examined.
        if (changesARow && changed == 0) {
            result.error = kGone;
            co_return result;
        }
    } catch (...) {
        result.error = merrow::exceptionText(std::current_exception());
        co_return result;
    }
    // Marked written before the refresh, whose failure therefore cannot undo the outcome: the row
    // is stored even if the list in memory is still the old one.
    result.outcome = LocalPrinterWrite::Outcome::written;
    co_await reloadAfterWrite();
    co_return result;
}

merrow::Task<void> LocalPrinters::reloadAfterWrite()
{
    try {
        const QList<Printer> printers = co_await reload();
        Log::info(u"[打印机] 同步到内存 "_s + QString::number(printers.size()) + u" 台"_s);
    } catch (...) {
        Log::info(u"[打印机] 同步到内存失败: "_s + merrow::exceptionText(std::current_exception()));
    }
}

} // namespace kds
