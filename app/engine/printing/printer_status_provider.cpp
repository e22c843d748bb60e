/*
 * Keeps the last hardware status of network printers and signals when one changes. Answers reach
 * the map through put on two paths: the timed sweeps of poll, and checkBeforePrint, which asks one
 * printer on demand and works whether or not polling runs. Both wait on the network, so each
 * checks that the object still exists before storing; poll also compares a round number, so that a
 * stopped or restarted sweep ends.
 */
#include "engine/printing/printer_status_provider.h"

#include "engine/printing/print_service.h"
#include "engine/state/kds_state_notifier.h"
#include "merrow/core/awaitables.h"
#include "merrow/device/printer_connector_native.h"
#include "merrow/utils/clock.h"

#include <QFile>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace kds {

QString bundledPrinterStatusIni()
{
    QFile file(u":/qt/qml/Kds/assets/printer_status.ini"_s);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

PrinterStatusNotifier::PrinterStatusNotifier(KdsStateNotifier &state, merrow::UnifiedPrintConnector &connector,
                                             merrow::Clock &clock, AppLogQueue &logQueue, QString statusIni,
                                             QObject *parent)
    : QObject(parent)
    , m_log(logQueue)
    , m_stateHolder(state)
    , m_connector(connector)
    , m_clock(clock)
    , m_statusIni(std::move(statusIni))
{ }

PrinterStatusNotifier::~PrinterStatusNotifier()
{
    // The timer must go through deleteLater here, before the unique_ptr member would delete it
    // directly.
    stop();
}

bool PrinterStatusNotifier::isPolling() const
{
    return m_timer && m_timer->isActive();
}

void PrinterStatusNotifier::start()
{
    // Also leaves m_timer empty, so assigning the new timer deletes nothing in place.
    stop();
    ++m_round;
    m_timer = m_clock.createTimer();
    connect(m_timer.get(), &merrow::ClockTimer::timeout, this,
            [this] { merrow::runDetached(poll(), merrow::logErrors(u"[printerStatus] 轮询异常"_s)); });
    m_timer->start(kPollMs);
    // Fills the statuses at once instead of after the first 5 s.
    merrow::runDetached(poll(), merrow::logErrors(u"[printerStatus] 轮询异常"_s));
}

void PrinterStatusNotifier::stop()
{
    ++m_round;
    // Never deleted in place: stop may come from a handler of the timer itself.
    if (m_timer) {
        m_timer->stop();
        m_timer.release()->deleteLater();
    }
}

void PrinterStatusNotifier::put(const QString &name, merrow::PrinterHardwareStatus status)
{
    // value() gives a default status for an unknown name. The contains test makes sure a first
    // answer equal to that default is still stored and signalled.
    if (m_state.value(name) == status && m_state.contains(name))
        return;
    m_state.insert(name, std::move(status));
    Q_EMIT changed();
}

merrow::Task<void> PrinterStatusNotifier::poll()
{
    QPointer<PrinterStatusNotifier> self(this);
    const quint64 round = m_round;
    // A separate copy of the list, so changes to the state during the waits do not disturb the
    // loop.
    const QList<Printer> printers = m_stateHolder.state().localPrinterList;
    for (const Printer &p : printers) {
        if (p.linkType != PrinterLinkType::network || !p.isEnabled)
            continue;
        // The static function gets its own copies of the status map text, the printer and the
        // logger, so it can finish after this object has gone.
        merrow::PrinterHardwareStatus status = co_await queryPrinter(m_connector, m_statusIni, p, m_log);
        if (!self || self->m_round != round)
            co_return;
        // Entries go by name, so printers with the same name share one and the later answer
        // replaces the earlier.
        put(p.name, std::move(status));
    }
}

// Touches nothing of the holder, which may be gone by the time the printer answers.
merrow::Task<merrow::PrinterHardwareStatus>
PrinterStatusNotifier::queryPrinter(merrow::UnifiedPrintConnector &connector, QString statusIni, Printer printer,
                                    AppLogger log)
{
    const int port = int(printer.port.value_or(9100));
    const QString address = printer.address.value_or(QString());
    if (address.isEmpty()) {
        log.printerLog(u"[printerStatus] 打印机[%1]地址为空，跳过状态查询"_s.arg(printer.name),
                       merrow::LogLevel::warning);
        // poll stores this result too, so a printer without an address appears as unsupported
        // rather than being absent.
        co_return merrow::PrinterHardwareStatus::unsupported(u"打印机地址为空"_s);
    }
    // The two-argument arg fills %1 and %2 in one pass; the later calls each fill the lowest
    // number left, %3 and then %4.
    log.printerLog(u"[printerStatus] 轮询查询 打印机[%1] host=%2:%3 brand=%4"_s.arg(printer.name, address)
                       .arg(port)
                       .arg(printer.brand.value_or(u"null"_s)));
    merrow::PrinterHardwareStatus status =
        co_await connector.queryNetworkPrinterStatus(address, port, printer.brand, statusIni);
    // The raw value is logged in base 16: a raw value of 18 appears as 0x12.
    if (status.supported)
        log.printerLog(u"[printerStatus] 打印机[%1] 状态: %2 (raw=0x%3)"_s.arg(printer.name, status.summary(),
                                                                               QString::number(status.raw, 16)));
    else
        log.printerLog(u"[printerStatus] 打印机[%1] 状态查询不支持: %2"_s.arg(printer.name, status.summary()),
                       merrow::LogLevel::warning);
    co_return status;
}

merrow::Task<std::optional<merrow::PrinterHardwareStatus>> PrinterStatusNotifier::checkBeforePrint(Printer printer)
{
    // Taken before the wait, because the caller's task may outlive this object.
    QPointer<PrinterStatusNotifier> self(this);
    // nullopt means that no query was made, which differs from an unsupported status. Whether the
    // printer is enabled is not considered here.
    if (printer.linkType != PrinterLinkType::network)
        co_return std::nullopt;
    const QString address = printer.address.value_or(QString());
    if (address.isEmpty())
        co_return std::nullopt;
    const int port = int(printer.port.value_or(9100));
    const QString brand = printer.brand.value_or(QString());
    merrow::PrinterHardwareStatus status = co_await m_connector.queryNetworkPrinterStatus(
        address, port, brand.isEmpty() ? std::nullopt : std::optional<QString>(brand), m_statusIni);
    if (self) {
        const QString name = printer.name;
        put(name.isEmpty() ? address : name, status);
    }
    // The caller gets the answer even when the object has gone and nothing was stored.
    co_return status;
}

} // namespace kds
