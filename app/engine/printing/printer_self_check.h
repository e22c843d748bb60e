#pragma once

#include "core/app_export.h"
#include "merrow/device/peripheral_models.h"
#include "merrow/device/printer_hardware_status.h"
#include "records/printer.h"

#include "merrow/core/task.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace merrow {
class Clock;
class PeripheralScannerHub;
class UnifiedPrintConnector;
} // namespace merrow

namespace kds {

class KdsLocalizations;

enum class SelfCheckLevel { ok, warning, error };
enum class SelfCheckCategory {
    offline,
    coverOpen,
    paperOut,
    overTemp,
    cutterError,
    driverMissing,
    bluetoothNotFound,
    other
};

KDS_APP_EXPORT QString levelName(SelfCheckLevel level); // "ok", "warning", "error"
KDS_APP_EXPORT QString categoryName(SelfCheckCategory category); // "offline", "driverMissing", ...

// The self-check verdict for one printer.
struct KDS_APP_EXPORT PrinterSelfCheckResult
{
    SelfCheckLevel level = SelfCheckLevel::ok;
    SelfCheckCategory category = SelfCheckCategory::other;
    std::optional<merrow::PrinterHardwareStatus> status; // network checks only
    std::optional<QString> error; // a check that failed unexpectedly

    static PrinterSelfCheckResult ok() { return {}; }
    static PrinterSelfCheckResult failure(SelfCheckCategory category = SelfCheckCategory::other,
                                          std::optional<merrow::PrinterHardwareStatus> status = std::nullopt,
                                          std::optional<QString> error = std::nullopt);
    bool isOk() const { return level == SelfCheckLevel::ok; }
    // "PrinterSelfCheckResult(level: error, category: offline, status: ..., error: ...)"
    QString toString() const;

    // The short label screens show for a result that is not ok: the category, the faults of the status,
    // or the error.
    QString label(const KdsLocalizations &texts) const;
    // The category alone (the login dialog): "离线", "驱动缺失", "蓝牙未搜到", "其他".
    QString categoryLabel(const KdsLocalizations &texts) const;

    bool operator==(const PrinterSelfCheckResult &) const = default;
};

// Printer key (id, else name) -> verdict, in the order of the checked list.
using PrinterSelfCheckResults = QList<std::pair<QString, PrinterSelfCheckResult>>;

// Whether each of the display's printers is usable right now, checked one after another: network printers
// by their status (8 s at most), driver printers by the system's printer names, Bluetooth and BLE printers
// by a scan and a probe. Used by the printer management page and after a login.
class KDS_APP_EXPORT PrinterSelfCheck
{
public:
    static constexpr qint64 kNetworkLimitMs = 8'000;
    static constexpr qint64 kProbeLimitMs = 5'000;
    static constexpr qint64 kDriverCacheMs = 5'000;

    PrinterSelfCheck(merrow::UnifiedPrintConnector &connector, merrow::PeripheralScannerHub &scanner,
                     merrow::Clock &clock);

    // Never fails: a check that throws becomes that printer's error entry. Disabled printers are checked too.
    [[nodiscard]] merrow::Task<PrinterSelfCheckResults> run(QList<Printer> printers);
    // True when none of the given names is a system printer's exact (case-insensitive) name. The system
    // list is kept 5 s. No name at all: false, nothing to check.
    [[nodiscard]] merrow::Task<bool> checkDriverNow(std::optional<QString> driverName, std::optional<QString> name,
                                                    std::optional<QString> spoolerName);

    static QString keyOf(const Printer &printer) { return printer.id.value_or(printer.name); }

private:
    struct RunLists
    {
        std::optional<QStringList> bluetooth;
        std::optional<QStringList> ble;
        std::optional<QStringList> drivers;
    };

    merrow::Task<PrinterSelfCheckResult> checkOne(Printer printer, RunLists &lists);
    merrow::Task<PrinterSelfCheckResult> checkNetwork(Printer printer);
    merrow::Task<PrinterSelfCheckResult> checkDriver(Printer printer, RunLists &lists);
    merrow::Task<PrinterSelfCheckResult> checkWireless(Printer printer, bool ble, RunLists &lists);
    merrow::Task<QStringList> addresses(merrow::PeripheralType type);

    merrow::UnifiedPrintConnector &m_connector;
    merrow::PeripheralScannerHub &m_scanner;
    merrow::Clock &m_clock;
    QStringList m_driverNamesCache;
    std::optional<qint64> m_driverCacheAtMs;
};

} // namespace kds
