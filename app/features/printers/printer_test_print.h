#pragma once

#include "core/app_export.h"
#include "core/router/screen_tools.h"
#include "core/ui/dialog_service.h"
#include "engine/state/kds_engine_ports.h"

#include "merrow/core/task.h"
#include <QString>
#include <exception>
#include <memory>
#include <optional>

namespace merrow {
class Clock;
class ClockTimer;
} // namespace merrow

namespace kds {

// The content of the printer pages' waiting dialogs: a spinner over a heading and a line under it. The test
// print's countdown runs the line down from 15 to 0 (red from 5 on) and stays at 0; a search's progress
// keeps its line. The dialog closes when its work ends (close()), never by itself.
class KDS_APP_EXPORT PrinterWaitController : public DialogContentController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the printer pages")
    Q_PROPERTY(QString heading READ heading CONSTANT)
    Q_PROPERTY(QString detail READ detail NOTIFY detailChanged)
    Q_PROPERTY(bool urgent READ urgent NOTIFY detailChanged)

public:
    PrinterWaitController(QString heading, QString detail, QObject *parent = nullptr);
    ~PrinterWaitController() override;

    // Counts down from seconds, once a second, writing the line with format.
    void startCountdown(merrow::Clock &clock, int seconds, std::function<QString(int)> format);
    int remainingSeconds() const { return m_remaining; }
    void close() { Q_EMIT closeRequested(-1); }

    QString heading() const { return m_heading; }
    QString detail() const { return m_detail; }
    bool urgent() const { return m_remaining >= 0 && m_remaining <= 5; }

Q_SIGNALS:
    void detailChanged();

private:
    void tick();

    QString m_heading;
    QString m_detail;
    int m_remaining = -1;
    std::function<QString(int)> m_format;
    std::unique_ptr<merrow::ClockTimer> m_timer;
};

// What one test print came to.
struct PrinterTestRun
{
    bool timedOut = false;
    std::optional<KdsPrintOutcome> outcome; // none when the print threw or timed out
    std::exception_ptr thrown;
};

// The test print both printer pages run: the countdown dialog (modal, 15 s), one print through the kitchen
// print service limited to 15 s (the print itself goes on when the limit passes first), then the dialog
// closes. A late answer changes nothing.
class KDS_APP_EXPORT PrinterTestPrint
{
public:
    static constexpr int kLimitSeconds = 15;

    PrinterTestPrint(ScreenTools tools, KdsTicketPrinting &printing, merrow::Clock &clock);

    [[nodiscard]] merrow::Task<PrinterTestRun> run(QList<SalesDetail> lines, KdsPrintType type, Printer printer,
                                                   QString title);

private:
    ScreenTools m_tools;
    KdsTicketPrinting &m_printing;
    merrow::Clock &m_clock;
};

} // namespace kds
