/*
 * Runs one test print against a time limit while a modal dialog counts down. run() opens the
 * dialog, arms a one-shot timer and starts the print, then waits on one shared outcome that both
 * the timer and the print try to settle; whichever comes first decides the result. The countdown
 * on screen has a timer of its own and decides nothing.
 */
#include "features/printers/printer_test_print.h"

#include "core/l10n/kds_localizations.h"
#include "merrow/core/awaitables.h"
#include "merrow/utils/clock.h"

using namespace Qt::StringLiterals;

namespace kds {

PrinterWaitController::PrinterWaitController(QString heading, QString detail, QObject *parent)
    : DialogContentController(parent)
    , m_heading(std::move(heading))
    , m_detail(std::move(detail))
{ }

PrinterWaitController::~PrinterWaitController() = default;

void PrinterWaitController::startCountdown(merrow::Clock &clock, int seconds, std::function<QString(int)> format)
{
    // The first line is written here, before the first tick, so the dialog starts with the full
    // number instead of an empty line for a second.
    m_remaining = seconds;
    m_format = std::move(format);
    m_detail = m_format(m_remaining);
    m_timer = clock.createTimer(this);
    connect(m_timer.get(), &merrow::ClockTimer::timeout, this, &PrinterWaitController::tick);
    m_timer->start(1000);
    Q_EMIT detailChanged();
}

void PrinterWaitController::tick()
{
    // From 15, fifteen ticks bring the line to 0; the sixteenth only stops the timer, so the count
    // never goes below 0.
    if (m_remaining < 1) {
        m_timer->stop();
        return;
    }
    --m_remaining;
    m_detail = m_format(m_remaining);
    Q_EMIT detailChanged();
}

namespace {

// The print, settling the shared outcome with its answer or its error.
merrow::Task<void> printerTestPrintInto(KdsTicketPrinting &printing, QList<SalesDetail> lines, KdsPrintType type,
                                        Printer printer, QString title, merrow::SharedOutcome<KdsPrintOutcome> result)
{
    try {
        result.resolve(co_await printing.printCrossItem(std::move(lines), type, printer, std::move(title)));
    } catch (...) {
        result.fail(std::current_exception());
    }
}

} // namespace

PrinterTestPrint::PrinterTestPrint(ScreenTools tools, KdsTicketPrinting &printing, merrow::Clock &clock)
    : m_tools(tools)
    , m_printing(printing)
    , m_clock(clock)
{ }

merrow::Task<PrinterTestRun> PrinterTestPrint::run(QList<SalesDetail> lines, KdsPrintType type, Printer printer,
                                                   QString title)
{
    // Everything used after a wait is held here: the caller may be gone by then.
    DialogService &dialogs = m_tools.dialogs;
    merrow::Clock &clock = m_clock;
    const KdsLocalizations &t = m_tools.texts.current();
    auto wait = makeDialogController<PrinterWaitController>(t.text(tk::testing_print), QString());
    wait->startCountdown(clock, kLimitSeconds,
                         [&t](int n) { return t.format(tk::countdown_seconds, QString::number(n)); });
    DialogOptions options;
    options.kind = u"测试打印倒计时"_s;
    options.component = qmlModuleSource(u"features/printers/PrinterWaitDialog.qml"_s);
    options.controller = wait;
    options.dismissible = false;
    merrow::runDetached(dialogs.open(std::move(options)), m_tools.errors);

    merrow::SharedOutcome<KdsPrintOutcome> result;
    auto timedOut = std::make_shared<bool>(false);
    // The flag is set only when resolve() reports that the timer got there first. It is needed
    // because the value given here has the same type as a real answer from the printer.
    clock.singleShot(qint64(kLimitSeconds) * 1000, wait.get(), [result, timedOut]() mutable {
        if (result.resolve(KdsPrintOutcome{false, std::nullopt}))
            *timedOut = true;
    });
    merrow::runDetached(
        printerTestPrintInto(m_printing, std::move(lines), type, std::move(printer), std::move(title), result),
        m_tools.errors);
    PrinterTestRun run;
    try {
        KdsPrintOutcome outcome = co_await result;
        if (!*timedOut)
            run.outcome = std::move(outcome);
    } catch (...) {
        // Kept in the result and not rethrown, so that the dialog is still closed below.
        run.thrown = std::current_exception();
    }
    run.timedOut = *timedOut;
    wait->close();
    co_return run;
}

} // namespace kds
