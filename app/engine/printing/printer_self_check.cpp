/*
 * Checks a list of printers one after another and turns each outcome into a result that can be
 * logged or shown. run passes each printer to checkOne, which picks the network, driver or
 * wireless check by connection kind, and turns anything thrown into an error result. Scan lists
 * are kept for the length of one run, so printers of the same kind share a scan. checkDriverNow
 * stands apart: it answers for one set of driver names and keeps its own short-lived cache in the
 * object.
 */
#include "engine/printing/printer_self_check.h"

#include "core/l10n/kds_localizations.h"
#include "engine/printing/print_service.h"
#include "merrow/core/awaitables.h"
#include "merrow/core/exception_text.h"
#include "merrow/device/esc_pos_ticket_builder.h"
#include "merrow/device/peripheral_scanner.h"
#include "merrow/device/printer_connector_native.h"
#include "merrow/utils/clock.h"

using namespace Qt::StringLiterals;

namespace kds {

namespace {

// The link type a check goes by: the record's, else its older connection kind.
PrinterLinkType connectionKindOf(const Printer &p)
{
    if (p.linkType)
        return *p.linkType;
    // Reached when the record has no link type: an older usb record, for example, is checked as
    // drive, by its driver name.
    switch (p.connectionType) {
    case PrinterConnectionType::usb:
        return PrinterLinkType::drive;
    // Shares the return after the switch, which also covers a value outside the enum.
    case PrinterConnectionType::network:
        break;
    case PrinterConnectionType::bluetooth:
        return PrinterLinkType::bluetooth;
    }
    return PrinterLinkType::network;
}

} // namespace

QString levelName(SelfCheckLevel level)
{
    switch (level) {
    case SelfCheckLevel::ok:
        return u"ok"_s;
    case SelfCheckLevel::warning:
        return u"warning"_s;
    case SelfCheckLevel::error:
        return u"error"_s;
    }
    // Reached only by a value outside the enum, which gives an empty string.
    return {};
}

QString categoryName(SelfCheckCategory category)
{
    // Indexed by the enum's number, so the order must match SelfCheckCategory exactly:
    // driverMissing is 5 and names[5] is "driverMissing". A new category needs its entry at the
    // same place, or the lookup reads the wrong name or past the end.
    static const char *const names[] = {"offline",     "coverOpen",     "paperOut",          "overTemp",
                                        "cutterError", "driverMissing", "bluetoothNotFound", "other"};
    return QString::fromLatin1(names[int(category)]);
}

PrinterSelfCheckResult PrinterSelfCheckResult::failure(SelfCheckCategory category,
                                                       std::optional<merrow::PrinterHardwareStatus> status,
                                                       std::optional<QString> error)
{
    PrinterSelfCheckResult r;
    // Set here because a default-built result is ok; callers choose just the category and details.
    r.level = SelfCheckLevel::error;
    r.category = category;
    r.status = std::move(status);
    r.error = std::move(error);
    return r;
}

QString PrinterSelfCheckResult::toString() const
{
    // Status and error are added only when present, so a plain ok result reads
    // "PrinterSelfCheckResult(level: ok, category: other)".
    QString text = u"PrinterSelfCheckResult(level: "_s + levelName(level) + u", category: "_s + categoryName(category);
    if (status)
        text += u", status: "_s + status->toString();
    if (error)
        text += u", error: "_s + *error;
    return text + u")"_s;
}

QString PrinterSelfCheckResult::categoryLabel(const KdsLocalizations &texts) const
{
    // Without a default branch, compilers can warn when a new category has no text here.
    switch (category) {
    case SelfCheckCategory::offline:
        return texts.text(tk::hw_status_offline);
    case SelfCheckCategory::coverOpen:
        return texts.text(tk::hw_status_cover_open);
    case SelfCheckCategory::paperOut:
        return texts.text(tk::hw_status_paper_out);
    case SelfCheckCategory::overTemp:
        return texts.text(tk::hw_status_over_temp);
    case SelfCheckCategory::cutterError:
        return texts.text(tk::hw_status_cutter_error);
    case SelfCheckCategory::driverMissing:
        return texts.text(tk::selfcheck_cat_driver_missing);
    case SelfCheckCategory::bluetoothNotFound:
        return texts.text(tk::selfcheck_cat_bt_not_found);
    case SelfCheckCategory::other:
        return texts.text(tk::selfcheck_cat_other);
    }
    return {};
}

QString PrinterSelfCheckResult::label(const KdsLocalizations &texts) const
{
    // A specific category says enough by itself. For other, the text comes from the first source
    // available: the status faults, then the error, then a general message. An ok result also
    // carries other, so test isOk before asking for a label.
    if (category != SelfCheckCategory::other)
        return categoryLabel(texts);
    if (status && status->hasFault()) {
        // Several faults can hold at once: an open cover with no paper gives both texts, joined by
        // the translated separator.
        QStringList faults;
        if (status->coverOpen)
            faults << texts.text(tk::hw_status_cover_open);
        if (status->paperOut)
            faults << texts.text(tk::hw_status_paper_out);
        if (status->offline)
            faults << texts.text(tk::hw_status_offline);
        if (status->overTemp)
            faults << texts.text(tk::hw_status_over_temp);
        if (status->cutter)
            faults << texts.text(tk::hw_status_cutter_error);
        return texts.format(tk::selfcheck_error_with_status, faults.join(texts.text(tk::hw_status_separator)));
    }
    if (error)
        return texts.format(tk::selfcheck_msg_exception, *error);
    return texts.text(tk::printer_selfcheck_abnormal);
}

// The three services are kept by reference and used after waits, so they and this object must
// outlive any running check.
PrinterSelfCheck::PrinterSelfCheck(merrow::UnifiedPrintConnector &connector, merrow::PeripheralScannerHub &scanner,
                                   merrow::Clock &clock)
    : m_connector(connector)
    , m_scanner(scanner)
    , m_clock(clock)
{ }

merrow::Task<PrinterSelfCheckResults> PrinterSelfCheck::run(QList<Printer> printers)
{
    PrinterSelfCheckResults results;
    // Lives in this coroutine's frame, which stays alive while checkOne is awaited, so the checks
    // can take it by reference.
    RunLists lists;
    for (const Printer &p : std::as_const(printers)) {
        PrinterSelfCheckResult result;
        // Carries the exception out of the handler, so one failing printer becomes an entry and
        // the loop goes on.
        std::exception_ptr failure;
        try {
            result = co_await checkOne(p, lists);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            result =
                PrinterSelfCheckResult::failure(SelfCheckCategory::other, std::nullopt, merrow::exceptionText(failure));
        const QString key = keyOf(p);
        // A repeated key overwrites the earlier verdict but keeps its place: keys A, B, A give two
        // entries, A with the third printer's result, then B.
        auto it =
            std::find_if(results.begin(), results.end(), [&key](const auto &entry) { return entry.first == key; });
        if (it != results.end())
            it->second = result;
        else
            results.append({key, result});
    }
    co_return results;
}

merrow::Task<PrinterSelfCheckResult> PrinterSelfCheck::checkOne(Printer printer, RunLists &lists)
{
    switch (connectionKindOf(printer)) {
    case PrinterLinkType::network:
        co_return co_await checkNetwork(printer);
    case PrinterLinkType::drive:
        co_return co_await checkDriver(printer, lists);
    case PrinterLinkType::bluetooth:
    case PrinterLinkType::ble:
        // The older connection kinds never map to ble, so a record without a link type is scanned
        // and probed as classic Bluetooth.
        co_return co_await checkWireless(printer, printer.linkType == PrinterLinkType::ble, lists);
    // Cloud printers get no check and count as ok.
    case PrinterLinkType::cloud:
        break;
    }
    co_return PrinterSelfCheckResult::ok();
}

merrow::Task<PrinterSelfCheckResult> PrinterSelfCheck::checkNetwork(Printer printer)
{
    const QString address = printer.address.value_or(QString());
    // Without an address there is nothing to query, and the printer is not reported as faulty.
    if (address.isEmpty())
        co_return PrinterSelfCheckResult::ok();
    const std::optional<merrow::PrinterHardwareStatus> answer = co_await merrow::waitFor(
        merrow::shotOf(m_connector.queryNetworkPrinterStatus(address, int(printer.port.value_or(9100))),
                       merrow::logErrors(u"[printer] 自检状态查询异常"_s)),
        m_clock, kNetworkLimitMs);
    // A timeout is turned into an unsupported status, so the next test treats silence like a
    // printer that cannot report its state: both give ok, not offline.
    const merrow::PrinterHardwareStatus status =
        answer.value_or(merrow::PrinterHardwareStatus::unsupported(u"查询超时"_s));
    if (!status.supported)
        co_return PrinterSelfCheckResult::ok();
    // Tested before the general fault check so that offline gets its own category. Other faults
    // are filed under other with the status attached, from which label lists them.
    if (status.offline)
        co_return PrinterSelfCheckResult::failure(SelfCheckCategory::offline, status);
    if (status.hasFault())
        co_return PrinterSelfCheckResult::failure(SelfCheckCategory::other, status);
    co_return PrinterSelfCheckResult::ok();
}

merrow::Task<QStringList> PrinterSelfCheck::addresses(merrow::PeripheralType type)
{
    QStringList out;
    const QList<merrow::PeripheralDevice> devices = co_await m_scanner.scan(type);
    // Drivers are identified by name, other devices by address. All are lowercased, so callers
    // must lowercase what they compare; empty entries stay in the list and callers skip them.
    for (const merrow::PeripheralDevice &d : devices)
        out.append((type == merrow::PeripheralType::driver ? d.name : d.address).toLower());
    co_return out;
}

merrow::Task<PrinterSelfCheckResult> PrinterSelfCheck::checkDriver(Printer printer, RunLists &lists)
{
    QStringList candidates;
    // Any one of the three names may match; with none set, the loops below find nothing and the
    // driver counts as missing.
    for (const std::optional<QString> &n :
         {printer.spoolerName, printer.driverName, std::optional<QString>(printer.name)})
        if (n && !n->isEmpty())
            candidates.append(n->toLower());
    // An empty list still counts as scanned and is not fetched again in this run. A scan that
    // throws leaves it unset, so the next driver printer tries anew.
    if (!lists.drivers)
        lists.drivers = co_await addresses(merrow::PeripheralType::driver);
    for (const QString &c : std::as_const(candidates))
        for (const QString &system : std::as_const(*lists.drivers))
            if (!system.isEmpty() && (system.contains(c) || c.contains(system)))
                co_return PrinterSelfCheckResult::ok();
    co_return PrinterSelfCheckResult::failure(SelfCheckCategory::driverMissing);
}

merrow::Task<PrinterSelfCheckResult> PrinterSelfCheck::checkWireless(Printer printer, bool ble, RunLists &lists)
{
    const QString mac = printer.mac.value_or(QString());
    // A record without a MAC cannot be looked for and passes as ok, whereas the Bluetooth status
    // notifier reports such a printer as offline.
    if (mac.isEmpty())
        co_return PrinterSelfCheckResult::ok();
    try {
        // A BLE printer is looked for by a BLE scan and reached over BLE.
        std::optional<QStringList> &list = ble ? lists.ble : lists.bluetooth;
        // The classic and BLE lists are separate, so a run with both kinds scans once for each.
        if (!list)
            list = co_await addresses(ble ? merrow::PeripheralType::ble : merrow::PeripheralType::bluetooth);
        const QString wanted = mac.toLower();
        const bool found = std::any_of(list->cbegin(), list->cend(), [&wanted](const QString &a) {
            // An empty address would be contained in any MAC and make every printer look found.
            return !a.isEmpty() && (a.contains(wanted) || wanted.contains(a));
        });
        if (!found)
            co_return PrinterSelfCheckResult::failure(SelfCheckCategory::bluetoothNotFound);
        merrow::EscPosTicket probe = merrow::EscPosTicketBuilder::build(
            Json::array({Json{{"type", "raw"}, {"data", Json::array({29, 114, 1})}}}),
            merrow::TicketPrintMode::command);
        if (probe.bytes.isEmpty())
            co_return PrinterSelfCheckResult::failure(SelfCheckCategory::bluetoothNotFound);
        const std::optional<bool> sent =
            co_await merrow::waitFor(merrow::shotOf(m_connector.printTicket(ble ? u"ble"_s : u"bluetooth"_s,
                                                                            std::move(probe), {}, std::nullopt, mac),
                                                    merrow::logErrors(u"[printer] 自检探测异常"_s)),
                                     m_clock, kProbeLimitMs);
        // A refused send, a timeout and a standard exception all fall through to the final
        // bluetoothNotFound, even when the scan saw the printer. Exceptions of other types pass on
        // to run.
        if (sent.value_or(false))
            co_return PrinterSelfCheckResult::ok();
    } catch (const std::exception &) { }
    co_return PrinterSelfCheckResult::failure(SelfCheckCategory::bluetoothNotFound);
}

merrow::Task<bool> PrinterSelfCheck::checkDriverNow(std::optional<QString> driverName, std::optional<QString> name,
                                                    std::optional<QString> spoolerName)
{
    // Lowercased to match the cached list, with repeated names dropped.
    QStringList wanted;
    for (const std::optional<QString> &n : {driverName, name, spoolerName})
        if (n && !n->isEmpty() && !wanted.contains(n->toLower()))
            wanted.append(n->toLower());
    if (wanted.isEmpty())
        co_return false;
    const qint64 now = m_clock.monotonicMs();
    // An age of exactly 5000 ms still uses the cache; 5001 ms scans again. The monotonic clock
    // keeps changes of the system time from affecting the age.
    if (!m_driverCacheAtMs || now - *m_driverCacheAtMs > kDriverCacheMs) {
        m_driverNamesCache = co_await addresses(merrow::PeripheralType::driver);
        // Read again after the scan, so the time the scan took does not count towards the cache's
        // age.
        m_driverCacheAtMs = m_clock.monotonicMs();
    }
    // Whole names are compared, unlike in checkDriver: "kitchen" does not match "kitchen (copy
    // 1)", so this would answer true, meaning missing.
    for (const QString &n : std::as_const(wanted))
        if (m_driverNamesCache.contains(n))
            co_return false;
    co_return true;
}

} // namespace kds
