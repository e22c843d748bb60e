#pragma once

#include "core/app_export.h"
#include "core/log/app_logger.h"
#include "merrow/device/printer_hardware_status.h"
#include "records/printer.h"

#include "merrow/core/task.h"
#include <QMap>
#include <QObject>
#include <memory>
#include <optional>

namespace merrow {
class Clock;
class ClockTimer;
class UnifiedPrintConnector;
} // namespace merrow

namespace kds {

class KdsStateNotifier;

// The bundled bit maps of printer status bytes by brand ("assets/printer_status.ini"); "" when missing.
KDS_APP_EXPORT QString bundledPrinterStatusIni();

// The latest hardware status of every enabled network printer, by printer name, polled every 5 s while
// the printer management page is open; also the one-off check before a ticket goes to a network printer.
class KDS_APP_EXPORT PrinterStatusNotifier : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kPollMs = 5'000;

    PrinterStatusNotifier(KdsStateNotifier &state, merrow::UnifiedPrintConnector &connector, merrow::Clock &clock,
                          AppLogQueue &logQueue, QString statusIni = bundledPrinterStatusIni(),
                          QObject *parent = nullptr);
    ~PrinterStatusNotifier() override;

    const QMap<QString, merrow::PrinterHardwareStatus> &state() const { return m_state; }
    bool isPolling() const;

    // Polls at once, then every 5 s. Again while polling restarts the sweeps.
    void start();
    // Stops polling; the last statuses stay.
    void stop();

    // The status of a network printer that has an address (on port 9100 when it names none); nothing
    // otherwise. The answer is also kept under the printer's name (its address when it has no name).
    [[nodiscard]] merrow::Task<std::optional<merrow::PrinterHardwareStatus>> checkBeforePrint(Printer printer);

Q_SIGNALS:
    void changed();

private:
    merrow::Task<void> poll();
    static merrow::Task<merrow::PrinterHardwareStatus> queryPrinter(merrow::UnifiedPrintConnector &connector,
                                                                    QString statusIni, Printer printer, AppLogger log);
    void put(const QString &name, merrow::PrinterHardwareStatus status);

    AppLogger m_log;
    KdsStateNotifier &m_stateHolder;
    merrow::UnifiedPrintConnector &m_connector;
    merrow::Clock &m_clock;
    QString m_statusIni;
    std::unique_ptr<merrow::ClockTimer> m_timer;
    // Moves on at every start and stop: a round still asking its printers after a stop ends there.
    quint64 m_round = 0;
    QMap<QString, merrow::PrinterHardwareStatus> m_state;
};

} // namespace kds
