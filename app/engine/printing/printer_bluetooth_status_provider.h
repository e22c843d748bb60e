#pragma once

#include "core/app_export.h"
#include "core/log/app_logger.h"
#include "records/printer.h"

#include "merrow/core/task.h"
#include <QHash>
#include <QMap>
#include <QObject>
#include <memory>
#include <optional>

namespace merrow {
class Clock;
class ClockTimer;
class PeripheralScannerHub;
class UnifiedPrintConnector;
} // namespace merrow

namespace kds {

class KdsStateNotifier;

// Whether each enabled Bluetooth or BLE printer answers (key: id, else name), probed every 10 s while the
// printer management page is open; a printer found offline is tried again every 10 s until it answers.
class KDS_APP_EXPORT PrinterBluetoothStatusNotifier : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kPollMs = 10'000;
    static constexpr qint64 kRetryMs = 10'000;
    static constexpr qint64 kProbeLimitMs = 5'000;

    PrinterBluetoothStatusNotifier(KdsStateNotifier &state, merrow::UnifiedPrintConnector &connector,
                                   merrow::PeripheralScannerHub &scanner, merrow::Clock &clock, AppLogQueue &logQueue,
                                   QObject *parent = nullptr);
    ~PrinterBluetoothStatusNotifier() override;

    const QMap<QString, bool> &state() const { return m_state; }
    // printerBluetoothStatusOf: nothing until the printer was checked.
    std::optional<bool> statusOf(const QString &key) const;
    bool isPolling() const;
    QStringList retryingKeys() const { return m_retries.keys(); }

    void start();
    // Stops the sweeps and every retry; the last states stay.
    void stop();

    // Finds the printer by a scan of its kind and sends it GS r 1; true when the probe went out in 5 s.
    [[nodiscard]] merrow::Task<bool> checkPrinter(Printer printer);

    static QString keyOf(const Printer &printer) { return printer.id.value_or(printer.name); }

Q_SIGNALS:
    void changed();

private:
    merrow::Task<void> poll();
    void startRetry(const Printer &printer);
    void cancelRetry(const QString &key);
    void put(const QString &key, bool online);

    AppLogger m_log;
    KdsStateNotifier &m_stateHolder;
    merrow::UnifiedPrintConnector &m_connector;
    merrow::PeripheralScannerHub &m_scanner;
    merrow::Clock &m_clock;
    std::unique_ptr<merrow::ClockTimer> m_timer;
    // Moves on at every start and stop: a round still asking its printers after a stop ends there.
    quint64 m_round = 0;
    QHash<QString, std::shared_ptr<merrow::ClockTimer>> m_retries;
    QMap<QString, bool> m_state;
};

} // namespace kds
