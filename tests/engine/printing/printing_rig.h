/*
 * Builds the printing engine over fakes so that tests can print without hardware. Output goes from
 * the print services through one connector to the fake links, the fake spooler or loopback
 * sockets, and the timed parts share one manual clock. A test sets printers and settings through
 * the notifiers, scripts the fakes, runs a task, then reads the fakes or the stored jobs. Members
 * are built from one another, so their declaration order matters.
 */
#pragma once

#include "await.h"
#include "core/log/app_log_queue.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/printing/kds_print_content.h"
#include "engine/printing/kds_print_provider.h"
#include "engine/printing/print_failure_provider.h"
#include "engine/printing/print_job_provider.h"
#include "engine/printing/print_service.h"
#include "engine/printing/printer_status_provider.h"
#include "engine/state/kds_state_notifier.h"
#include "fake_printer/fake_network_printer.h"
#include "fake_printer/fake_printer_links.h"
#include "manual_clock.h"
#include "merrow/core/awaitables.h"
#include "merrow/core/exception_text.h"
#include "merrow/device/peripheral_scanner.h"
#include "merrow/device/printer_connector_native.h"
#include "records/kds_database.h"
#include "records/log_dao.h"
#include "shell_fakes/shell_fixture.h"

#include <QCoreApplication>
#include <QTest>
#include <exception>
#include <memory>
#include <optional>

namespace kdstest {

// Loopback sockets do their real work between the steps of virtual time.
inline constexpr Pace kLoopbackPace{.stepMs = 100, .limitMs = 40000, .pauseMs = 15};

// A local printer row as the printer pages save it.
inline kds::Printer localPrinter(const QString &id, const QString &name, const QString &linkType,
                                 const QStringList &purposes)
{
    kds::Printer p;
    p.id = id;
    p.name = name;
    // The link arrives as text, so a test can also pass a word such as wifi and see how the engine
    // treats it.
    p.linkType = kds::printerLinkTypeOfText(linkType);
    p.printerTypes = purposes;
    p.isEnabled = true;
    p.paperWidth = 80;
    return p;
}

// The id doubles as the name. Host and port are copied now, so the fake must be listening first.
inline kds::Printer networkPrinter(const QString &id, const FakeNetworkPrinter &fake, const QStringList &purposes)
{
    kds::Printer p = localPrinter(id, id, QStringLiteral("network"), purposes);
    p.address = fake.host();
    p.port = fake.port();
    return p;
}

// The printing engine wired as the application wires it, on an encrypted base database in a temporary
// folder, one manual clock, fake Bluetooth/BLE links and a fake system spooler. Network printers are
// FakeNetworkPrinter instances on loopback.
struct PrintingRig
{
    // The config and the database must exist before the service, because its Deps dereference both
    // pointers.
    PrintingRig()
        : configStore(clock)
    {
        config = configStore.start();
        db = std::make_unique<kds::KdsDatabase>(databases.adapter(merrow::DatabaseCategory::base), clock);
        service = std::make_unique<kds::KdsPrintService>(kds::KdsPrintService::Deps{
            *config, state, jobs, status, sender, hub, *db, configStore.preferences, logQueue, clock});
    }

    void setPrinters(QList<kds::Printer> printers) { state.updateLocalPrinterList(std::move(printers)); }
    // Changes a copy and sets it back whole, so fields the callback leaves alone keep their
    // values.
    void setConfig(const std::function<void(kds::KdsConfig &)> &change)
    {
        kds::KdsConfig c = config->state();
        change(c);
        config->setState(c);
    }

    // Reads the database and not the in-memory job list, so it shows what was really stored.
    QList<kds::PrintJob> storedJobs() { return kdstest::awaitTask(db->getRecentPrintJobs()); }

    // Stands first because later members are constructed with it and must be destroyed before it.
    ManualClock clock;
    ShellDatabases databases;
    ShellConfig configStore;
    std::unique_ptr<kds::KdsConfigNotifier> config;
    kds::KdsStateNotifier state;
    kds::PrintJobListNotifier jobs;
    FakeWirelessLink bluetooth;
    FakeWirelessLink ble;
    FakeSpooler spooler;
    // Both links have the same type, so swapping the two arguments would still compile and send
    // Bluetooth jobs to the BLE fake.
    merrow::UnifiedPrintConnector connector{clock, bluetooth, ble, spooler};
    merrow::PeripheralScannerHub scanner{connector, spooler};
    kds::AppLogQueue logQueue{clock, [](QList<kds::LogEntry> e) { return kds::LogDao::insertBatch(std::move(e)); }};
    kds::PrinterStatusNotifier status{state, connector, clock, logQueue, QString()};
    kds::PrintService sender{connector, clock};
    kds::PrintFailHub hub{clock};
    std::unique_ptr<kds::KdsDatabase> db;
    // Declared last and so destroyed first, while the database, config and notifiers it was built
    // with still exist.
    std::unique_ptr<kds::KdsPrintService> service;
};

} // namespace kdstest
