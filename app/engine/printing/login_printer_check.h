#pragma once

#include "core/app_export.h"
#include "engine/printing/printer_self_check.h"
#include "records/printer.h"

#include "merrow/core/task.h"
#include <QList>
#include <functional>

namespace merrow {
class Clock;
}

namespace kds {

class DialogService;
class KdsTexts;
struct KdsConfig;
class KdsConfigNotifier;
class KdsStateNotifier;
class Router;

// The printer check after a kitchen display logs in: every local printer is checked, the outcome is
// logged, and a dialog over the board lists the printers that have a problem. The login flow starts it
// after opening the board and does not wait for it.
class KDS_APP_EXPORT LoginPrinterCheck
{
public:
    static constexpr qint64 kDialogDelayMs = 600;

    struct Failure
    {
        Printer printer;
        PrinterSelfCheckResult result;
    };

    // screenShown: whether a screen is there to carry the dialog (none: the dialog is left out).
    LoginPrinterCheck(PrinterSelfCheck &check, DialogService &dialogs, KdsTexts &texts, merrow::Clock &clock,
                      std::function<bool()> screenShown = {});

    // Kitchen mode with AUTO_INSPECT_AFTER_LOGIN on.
    static bool applies(const KdsConfig &config);

    // The check as the login flow starts it right after opening the board, without waiting for it: when
    // applies() to the configuration, runs over the display state's local printers, and the dialog goes over
    // whatever screen the router shows by then (none shown: no dialog). Never throws.
    [[nodiscard]] static merrow::Task<void> runAfterLogin(KdsConfigNotifier &config, KdsStateNotifier &state,
                                                          PrinterSelfCheck &check, Router &router,
                                                          DialogService &dialogs, KdsTexts &texts,
                                                          merrow::Clock &clock);

    // Checks the printers, logs, and after 600 ms shows the dialog when one is not ok. Never throws: an
    // error on the way is logged as "[LOGIN] 登录后巡检失败：...".
    [[nodiscard]] merrow::Task<void> run(QList<Printer> printers);

    // The failures of a run, in the list's order.
    static QList<Failure> failuresOf(const QList<Printer> &printers, const PrinterSelfCheckResults &results);
    // How a printer is named in the log and the dialog: "(POS-80)", "(AA:BB:..)", "(192.168.1.9:9100)", ...
    static QString identification(const Printer &printer);

private:
    merrow::Task<void> runChecked(QList<Printer> printers);

    PrinterSelfCheck &m_check;
    DialogService &m_dialogs;
    KdsTexts &m_texts;
    merrow::Clock &m_clock;
    std::function<bool()> m_screenShown;
};

} // namespace kds
