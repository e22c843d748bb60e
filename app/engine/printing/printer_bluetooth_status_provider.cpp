/*
 * Keeps an online flag for wireless printers and signals when one changes. A sweep timer runs
 * poll, which checks the printers one after another by scan and probe and stores each answer
 * through put. An offline answer gives the printer its own retry timer, which repeats the same
 * check until it succeeds or is cancelled; an online answer removes that timer. The checks are
 * coroutines that can outlast a stop or the object itself, so after each wait poll compares a
 * round number and a guarded pointer before it touches members.
 */
#include "engine/printing/printer_bluetooth_status_provider.h"

#include "core/log/app_logger.h"
#include "engine/printing/print_service.h"
#include "engine/state/kds_state_notifier.h"
#include "merrow/core/awaitables.h"
#include "merrow/device/esc_pos_ticket_builder.h"
#include "merrow/device/peripheral_scanner.h"
#include "merrow/device/printer_connector_native.h"
#include "merrow/utils/clock.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

bool isWirelessEnabled(const Printer &p)
{
    // A record without a link type equals neither value, so it is left out of the sweeps.
    return p.isEnabled && (p.linkType == PrinterLinkType::bluetooth || p.linkType == PrinterLinkType::ble);
}

} // namespace

PrinterBluetoothStatusNotifier::PrinterBluetoothStatusNotifier(KdsStateNotifier &state,
                                                               merrow::UnifiedPrintConnector &connector,
                                                               merrow::PeripheralScannerHub &scanner,
                                                               merrow::Clock &clock, AppLogQueue &logQueue,
                                                               QObject *parent)
    : QObject(parent)
    , m_log(logQueue)
    , m_stateHolder(state)
    , m_connector(connector)
    , m_scanner(scanner)
    , m_clock(clock)
{ }

PrinterBluetoothStatusNotifier::~PrinterBluetoothStatusNotifier()
{
    // Hands the timer to deleteLater before the unique_ptr member would delete it directly.
    stop();
}

std::optional<bool> PrinterBluetoothStatusNotifier::statusOf(const QString &key) const
{
    // Tells "not checked yet" (nullopt) from "checked and offline" (false), which a plain value()
    // lookup would merge.
    const auto it = m_state.constFind(key);
    return it == m_state.cend() ? std::nullopt : std::optional<bool>(*it);
}

bool PrinterBluetoothStatusNotifier::isPolling() const
{
    return m_timer && m_timer->isActive();
}

void PrinterBluetoothStatusNotifier::start()
{
    // Besides ending the old sweeps, this empties m_timer, so the assignment below has no running
    // timer to delete.
    stop();
    ++m_round;
    m_timer = m_clock.createTimer();
    connect(m_timer.get(), &merrow::ClockTimer::timeout, this,
            [this] { merrow::runDetached(poll(), merrow::logErrors(u"[bluetoothStatus] 轮询异常"_s)); });
    m_timer->start(kPollMs);
    // The first sweep starts now; the timer alone would leave the states unknown for the first 10
    // s.
    merrow::runDetached(poll(), merrow::logErrors(u"[bluetoothStatus] 轮询异常"_s));
}

void PrinterBluetoothStatusNotifier::stop()
{
    ++m_round;
    // Never deleted in place: stop may come from a handler of the timer itself.
    if (m_timer) {
        m_timer->stop();
        m_timer.release()->deleteLater();
    }
    // Works on a copy of the keys, because cancelRetry removes entries from m_retries during the
    // loop.
    const QStringList keys = m_retries.keys();
    for (const QString &key : keys)
        cancelRetry(key);
}

void PrinterBluetoothStatusNotifier::put(const QString &key, bool online)
{
    // The contains test matters for a first offline answer: value() also gives false for an
    // unknown key, so without it that answer would be neither stored nor signalled.
    if (m_state.contains(key) && m_state.value(key) == online)
        return;
    m_state.insert(key, online);
    Q_EMIT changed();
}

void PrinterBluetoothStatusNotifier::cancelRetry(const QString &key)
{
    // take gives a null pointer for a key with no retry, so cancelling twice does nothing.
    if (const std::shared_ptr<merrow::ClockTimer> timer = m_retries.take(key))
        timer->stop();
}

merrow::Task<void> PrinterBluetoothStatusNotifier::poll()
{
    // Both values are taken before the first wait. After it, self shows whether the object still
    // exists and round whether start or stop was called meanwhile.
    QPointer<PrinterBluetoothStatusNotifier> self(this);
    const quint64 round = m_round;
    // The sweep walks its own list, so printers added or removed during the waits take effect in
    // the next sweep.
    const QList<Printer> printers = m_stateHolder.state().localPrinterList;
    for (const Printer &p : printers) {
        if (!isWirelessEnabled(p))
            continue;
        const bool online = co_await checkPrinter(p);
        // Stopped meanwhile: no retry is started for a page that has gone.
        if (!self || self->m_round != round)
            co_return;
        put(keyOf(p), online);
        if (online)
            cancelRetry(keyOf(p));
        else
            startRetry(p);
    }
}

void PrinterBluetoothStatusNotifier::startRetry(const Printer &printer)
{
    const QString key = keyOf(printer);
    // Keeps one retry timer per key: a sweep that finds the printer offline again replaces the
    // timer and restarts its 10 s.
    cancelRetry(key);
    // The deleter defers destruction, because a retry can drop the last reference to the timer
    // while that timer's own timeout is being handled.
    std::shared_ptr<merrow::ClockTimer> timer(m_clock.createTimer().release(),
                                              [](merrow::ClockTimer *t) { t->deleteLater(); });
    m_retries.insert(key, timer);
    // The handler holds the timer weakly. The timer's connection owns the handler, so a shared
    // pointer here would keep the timer alive for good.
    connect(timer.get(), &merrow::ClockTimer::timeout, this, [this, printer, key, weak = std::weak_ptr(timer)] {
        // The coroutine lambda captures nothing and takes parameters instead: parameters are
        // copied into the coroutine frame, while captures would die with the temporary lambda at
        // its first wait.
        merrow::runDetached(
            [](QPointer<PrinterBluetoothStatusNotifier> self, Printer p, QString k,
               std::weak_ptr<merrow::ClockTimer> t) -> merrow::Task<void> {
                const bool online = co_await self->checkPrinter(p);
                if (!self)
                    co_return;
                self->put(k, online);
                const std::shared_ptr<merrow::ClockTimer> current = t.lock();
                // A sweep may have replaced or cancelled this timer during the check. Only the
                // timer still registered under the key is cancelled, so a late answer cannot
                // remove its successor.
                if (online && current && self->m_retries.value(k) == current) {
                    self->cancelRetry(k);
                    self->m_log.printerLog(u"[bluetoothStatus] 蓝牙打印机[%1] 已在线，停止轮询"_s.arg(p.name));
                }
            }(this, printer, key, weak),
            merrow::logErrors(u"[bluetoothStatus] 重试异常"_s));
    });
    timer->start(kRetryMs);
}

// Takes the printer by value, so the coroutine owns its record across the waits. A missing
// address, no match in the scan, an unsent probe and a standard exception all give false.
merrow::Task<bool> PrinterBluetoothStatusNotifier::checkPrinter(Printer printer)
{
    // Everything here outlives the holder (the connector and scanner belong to the container), so a
    // check may finish after the holder is gone.
    merrow::UnifiedPrintConnector &connector = m_connector;
    merrow::PeripheralScannerHub &scanner = m_scanner;
    merrow::Clock &clock = m_clock;
    AppLogger log = m_log;
    const QString name = printer.name;
    const QString mac = printer.mac.value_or(QString());
    try {
        if (mac.isEmpty()) {
            log.printerLog(u"[bluetoothStatus] 蓝牙打印机[%1] MAC地址为空"_s.arg(name));
            co_return false;
        }
        // A BLE printer is looked for and reached over BLE; a classic scan never sees it.
        const bool ble = printer.linkType == PrinterLinkType::ble;
        const QList<merrow::PeripheralDevice> devices =
            co_await scanner.scan(ble ? merrow::PeripheralType::ble : merrow::PeripheralType::bluetooth);
        const QString wanted = mac.toLower();
        bool found = false;
        for (const merrow::PeripheralDevice &d : devices) {
            const QString address = d.address.toLower();
            // Matches without regard to case and in both directions, so "AA:BB:CC:DD:EE:FF" also
            // matches a longer form such as "dev_aa:bb:cc:dd:ee:ff". Empty addresses are excluded
            // because every string contains the empty one.
            if (!address.isEmpty() && (address.contains(wanted) || wanted.contains(address)))
                found = true;
        }
        if (!found) {
            log.printerLog(u"[bluetoothStatus] 蓝牙打印机[%1] 未搜索到: %2"_s.arg(name, mac),
                           merrow::LogLevel::warning);
            co_return false;
        }
        merrow::EscPosTicket probe = merrow::EscPosTicketBuilder::build(
            Json::array({Json{{"type", "raw"}, {"data", Json::array({29, 114, 1})}}}),
            merrow::TicketPrintMode::command);
        if (probe.bytes.isEmpty()) {
            log.printerLog(u"[bluetoothStatus] 蓝牙打印机[%1] 票据构建失败"_s.arg(name), merrow::LogLevel::warning);
            co_return false;
        }
        // Nothing within the 5 s limit comes back as nullopt and counts as offline, the same as an
        // explicit false. No reply bytes are read here: true means the send succeeded.
        const std::optional<bool> sent =
            co_await merrow::waitFor(merrow::shotOf(connector.printTicket(ble ? u"ble"_s : u"bluetooth"_s,
                                                                          std::move(probe), {}, std::nullopt, mac),
                                                    merrow::logErrors(u"[bluetoothStatus] 探测异常"_s)),
                                     clock, kProbeLimitMs);
        const bool online = sent.value_or(false);
        if (online)
            log.printerLog(u"[bluetoothStatus] 蓝牙打印机[%1] 在线"_s.arg(name));
        else
            log.printerLog(u"[bluetoothStatus] 蓝牙打印机[%1] 疑似离线"_s.arg(name), merrow::LogLevel::warning);
        co_return online;
    } catch (const std::exception &e) {
        // Ending the exception here lets poll record the printer as offline and go on to the next
        // one.
        log.printerLog(u"[bluetoothStatus] 蓝牙打印机[%1] 检查异常: %2"_s.arg(name, QString::fromUtf8(e.what())),
                       merrow::LogLevel::warning);
    }
    co_return false;
}

} // namespace kds
