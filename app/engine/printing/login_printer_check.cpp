/*
 * Runs the printer self-check once after a login and turns its results into log lines and, when
 * something failed, a dialog. runAfterLogin takes the printers out of the display state and hands
 * them to run, which passes them on to runChecked and logs an exception coming out of it.
 * Checking, logging and the dialog follow in that order, with a pause before the dialog, after
 * which the screen and the texts are looked up afresh. The services are held by reference, so they
 * must outlive the running task.
 */
#include "engine/printing/login_printer_check.h"

#include "core/l10n/kds_texts.h"
#include "core/log/log.h"
#include "core/router/router.h"
#include "core/theme/row_palette.h"
#include "core/ui/dialog_service.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/state/kds_state_notifier.h"
#include "merrow/utils/clock.h"
#include "records/kds_config.h"

using namespace Qt::StringLiterals;

namespace kds {

namespace {

void logInspectionFailure(const std::exception &e)
{
    Log::info(u"[LOGIN] 登录后巡检失败："_s + QString::fromUtf8(e.what()));
}

} // namespace

LoginPrinterCheck::LoginPrinterCheck(PrinterSelfCheck &check, DialogService &dialogs, KdsTexts &texts,
                                     merrow::Clock &clock, std::function<bool()> screenShown)
    : m_check(check)
    , m_dialogs(dialogs)
    , m_texts(texts)
    , m_clock(clock)
    , m_screenShown(std::move(screenShown))
{ }

bool LoginPrinterCheck::applies(const KdsConfig &config)
{
    return config.sysModelType == SysModelType::kds && config.autoInspectAfterLogin;
}

merrow::Task<void> LoginPrinterCheck::runAfterLogin(KdsConfigNotifier &config, KdsStateNotifier &state,
                                                    PrinterSelfCheck &check, Router &router, DialogService &dialogs,
                                                    KdsTexts &texts, merrow::Clock &clock)
{
    // Declared outside the try block because run works through this object after that block has
    // ended; the coroutine keeps it alive until the awaited run finishes.
    std::optional<LoginPrinterCheck> printerCheck;
    QList<Printer> printers;
    try {
        if (!applies(config.state()))
            co_return;
        printerCheck.emplace(check, dialogs, texts, clock, [&router] { return router.current() != nullptr; });
        // The task holds its own list, so a reload of the display state during the checks does not
        // change which printers are reported.
        printers = state.state().localPrinterList;
    } catch (const std::exception &e) {
        logInspectionFailure(e);
        co_return;
    }
    co_await printerCheck->run(std::move(printers));
}

QString LoginPrinterCheck::identification(const Printer &p)
{
    // A printer without a link type goes by its older connection kind.
    const PrinterLinkType link =
        p.linkType.value_or(p.connectionType == PrinterConnectionType::bluetooth     ? PrinterLinkType::bluetooth
                                : p.connectionType == PrinterConnectionType::network ? PrinterLinkType::network
                                                                                     : PrinterLinkType::drive);
    switch (link) {
    case PrinterLinkType::drive:
        // The first name that is present wins, even an empty one, and the printer's own name is
        // the last resort. No spoolerName and driverName "POS-80" gives "(POS-80)".
        for (const std::optional<QString> &n : {p.spoolerName, p.driverName, std::optional<QString>(p.name)})
            if (n)
                return u"("_s + *n + u")"_s;
        return u"()"_s;
    case PrinterLinkType::bluetooth:
    case PrinterLinkType::ble:
        return u"("_s + p.mac.value_or(u"-"_s) + u")"_s;
    case PrinterLinkType::network:
        return u"("_s + p.address.value_or(u"-"_s) + u":"_s + QString::number(p.port.value_or(9100)) + u")"_s;
    case PrinterLinkType::cloud:
        break;
    }
    // Cloud printers go by brand and model. Trimming drops the joining space when one half is
    // missing: no brand and model "X1" gives "(X1)", while neither gives an empty string without
    // brackets.
    const QString brandModel = QString(p.brand.value_or(QString()) + u" "_s + p.model.value_or(QString())).trimmed();
    return brandModel.isEmpty() ? QString() : u"("_s + brandModel + u")"_s;
}

QList<LoginPrinterCheck::Failure> LoginPrinterCheck::failuresOf(const QList<Printer> &printers,
                                                                const PrinterSelfCheckResults &results)
{
    QList<Failure> failures;
    for (const auto &[key, result] : results) {
        if (result.isOk())
            continue;
        for (const Printer &p : printers) {
            // Stopping at the first match keeps one bad result to one failure at most, even when
            // two printers share a key. A result whose key matches no printer is dropped.
            if (PrinterSelfCheck::keyOf(p) == key) {
                failures.append({p, result});
                break;
            }
        }
    }
    return failures;
}

merrow::Task<void> LoginPrinterCheck::run(QList<Printer> printers)
{
    try {
        co_await runChecked(std::move(printers));
    } catch (const std::exception &e) {
        logInspectionFailure(e);
    }
}

merrow::Task<void> LoginPrinterCheck::runChecked(QList<Printer> printers)
{
    if (printers.isEmpty())
        co_return;
    const PrinterSelfCheckResults results = co_await m_check.run(printers);
    const QList<Failure> failures = failuresOf(printers, results);
    const KdsLocalizations &texts = m_texts.current();

    const qsizetype total = printers.size();
    const qsizetype bad = failures.size();
    // Three printers with one failure give 2 good; the floor of zero keeps the logged count from
    // going negative.
    const qsizetype good = std::max<qsizetype>(0, total - bad);
    Log::info(u"[巡检] 登录后打印机巡检完成 总数=%1 正常=%2 异常=%3"_s.arg(total).arg(good).arg(bad),
              Json{{"总数", total}, {"正常", good}, {"异常", bad}, {"已检查", results.size()}});
    for (const Failure &f : failures) {
        const QString ident = identification(f.printer);
        const QString label = f.result.label(texts);
        // The three strings are filled in by one arg call, so a "%2" inside a printer's name stays
        // text and is not replaced.
        Log::error(u"[巡检] 异常 %1 %2 %3"_s.arg(f.printer.name, ident, label),
                   Json{{"名称", f.printer.name},
                        {"标识", ident},
                        {"连接方式", toCode(f.printer.linkType).value_or(u"-"_s)},
                        {"级别", levelName(f.result.level)},
                        {"分类", f.result.categoryLabel(texts)},
                        {"描述", label}});
    }
    if (failures.isEmpty())
        co_return;

    co_await m_clock.sleep(kDialogDelayMs);
    // Asked after the pause, because the screen may have gone in the meantime. Without a callback
    // the dialog opens regardless.
    if (m_screenShown && !m_screenShown())
        co_return;
    // Fetched again after the pause so that the dialog uses the texts current when it opens.
    const KdsLocalizations &now = m_texts.current();
    QString body = now.text(tk::printer_issue_found).toHtmlEscaped();
    const QString alert = RowPalette::red600().name().toUpper(); // "#E53935"
    // The body is HTML, so names and labels are escaped: a "<" in a printer's name would otherwise
    // be read as markup.
    for (const Failure &f : failures)
        body += u"<br>· "_s + f.printer.name.toHtmlEscaped() + u" "_s + identification(f.printer).toHtmlEscaped()
            + u" <b><font color=\""_s + alert + u"\">("_s + f.result.categoryLabel(now).toHtmlEscaped()
            + u")</font></b>"_s;
    DialogOptions options;
    options.title = now.text(tk::printer_self_check_error);
    options.text = body;
    options.scrollable = true;
    options.dismissible = false;
    options.buttons = {DialogButton{now.text(tk::got_it), DialogButtonStyle::text}};
    co_await m_dialogs.open(std::move(options));
}

} // namespace kds
