/*
 * Runs the printer management page: it keeps the local and the server printers, turns each into a
 * map of values for its card, and carries out the card's actions. Loading and successful writes
 * both end in showPrinters(), which replaces the two lists and starts a self-check whose results
 * reach the local cards later. Status polling follows whether this page is on top of the router.
 * The longer actions are coroutines working on a copy of the printer, and they check that the page
 * still exists before using it after a wait.
 */
#include "features/printers/printer_device_controller.h"

#include "core/l10n/kds_localizations.h"
#include "core/router/route_paths.h"
#include "core/theme/row_palette.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/printing/kds_print_content.h"
#include "engine/printing/print_samples.h"
#include "engine/printing/printer_bluetooth_status_provider.h"
#include "engine/printing/printer_status_provider.h"
#include "engine/state/kds_state_notifier.h"
#include "features/printers/printer_console_controller.h"
#include "features/printers/printer_view_rules.h"
#include "features/shared/guest_gate/staff_password_gate.h"
#include "features/shared/notices/config_save_notice.h"
#include "merrow/core/awaitables.h"
#include "merrow/core/exception_text.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace kds {

namespace PR = PrinterViewRules;

namespace {

// Status and self-check chips share this shape, so a card can read both in the same way.
QVariantMap chipMap(const PR::Chip &chip)
{
    return {{u"text"_s, chip.text}, {u"colour"_s, QVariant::fromValue(chip.colour)}, {u"icon"_s, chip.icon}};
}

} // namespace

PrinterDeviceController::PrinterDeviceController(PrinterSession session, QObject *parent)
    : QObject(parent)
    , m_s(session)
    , m_log(session.logQueue)
    , m_testPrint(newScreenAction(session.tools, this))
{
    // Each card's "testing" value depends on whether the test print is busy, so the cards must be
    // read again when that changes.
    connect(m_testPrint, &ScreenAction::busyChanged, this, &PrinterDeviceController::changed);
    // The cards are built from these three sources on each read, so a signal is all that is needed
    // to refresh them.
    onPublish(
        this, [this] { Q_EMIT changed(); }, m_s.config, m_s.networkStatus, m_s.bluetoothStatus);
    // The cards contain translated words as well, so a change of texts has to refresh them along
    // with the plain labels.
    onPublish(
        this,
        [this] {
            Q_EMIT textsChanged();
            Q_EMIT changed();
        },
        m_s.tools.texts);
    // The pollers run only while this page is the one shown: another page over it (the edit page, the
    // templates, a page the drawer opened) or none at all stops them, coming back to it starts them again.
    connect(&m_s.tools.router, &Router::currentChanged, this, [this] {
        RoutePage *top = m_s.tools.router.current();
        if (!top || top->controller() != this) {
            setPolling(false);
            return;
        }
        setPolling(true);
        // The edit page closed: reload what it may have changed.
        if (!m_awaitingEdit)
            return;
        // While the edit page is on top the handler returns earlier, so the flag lasts until this
        // page is back. Clearing it here means that a later return, for example from the
        // templates, does not reload.
        m_awaitingEdit = false;
        merrow::runDetached(loadPrinters(), m_s.tools.errors);
    });
}

PrinterDeviceController::~PrinterDeviceController()
{
    // Stops the pollers if the page is destroyed while it is still the one shown; if they were
    // stopped before, this does nothing.
    setPolling(false);
}

void PrinterDeviceController::start()
{
    merrow::runDetached(loadPrinters(), m_s.tools.errors);
    // The router handler may have turned polling on already; setPolling() then ignores this call.
    setPolling(true);
}

void PrinterDeviceController::setPolling(bool on)
{
    // Both the router handler and start() may ask for the state that already holds. Ignoring the
    // repeat keeps this page's starts and stops strictly alternating.
    if (on == m_polling)
        return;
    m_polling = on;
    if (on) {
        m_s.networkStatus.start();
        m_s.bluetoothStatus.start();
    } else {
        m_s.networkStatus.stop();
        m_s.bluetoothStatus.stop();
    }
}

QString PrinterDeviceController::text(TextKey key) const
{
    // Looked up on each call and not stored, so the getters return the new words after
    // textsChanged.
    return m_s.tools.texts.current().text(key);
}

QString PrinterDeviceController::title() const
{
    return text(tk::printer_management);
}
QString PrinterDeviceController::printJobsText() const
{
    return text(tk::print_jobs);
}
QString PrinterDeviceController::addPrinterText() const
{
    return text(tk::add_printer);
}
QString PrinterDeviceController::addHintText() const
{
    return text(tk::printer_add_hint);
}
QString PrinterDeviceController::printConfigText() const
{
    return text(tk::print_config);
}
QString PrinterDeviceController::receiptTitle() const
{
    return text(tk::printer_purpose_receipt);
}
QString PrinterDeviceController::receiptDesc() const
{
    return text(tk::print_config_receipt_desc);
}
QString PrinterDeviceController::labelTitle() const
{
    return text(tk::printer_purpose_label);
}
QString PrinterDeviceController::labelDesc() const
{
    return text(tk::print_config_label_desc);
}
QString PrinterDeviceController::templateTitle() const
{
    return text(tk::print_template_settings);
}
QString PrinterDeviceController::templateDesc() const
{
    return text(tk::print_template_settings_desc);
}
QString PrinterDeviceController::emptyText() const
{
    return text(tk::printer_none_empty);
}
QString PrinterDeviceController::localEmptyText() const
{
    return text(tk::printer_local_empty);
}
QString PrinterDeviceController::serverEmptyText() const
{
    return text(tk::printer_server_empty);
}
QString PrinterDeviceController::testPrintText() const
{
    return text(tk::test_print);
}
QString PrinterDeviceController::editText() const
{
    return text(tk::edit);
}
QString PrinterDeviceController::consoleText() const
{
    return text(tk::command_debug);
}
QString PrinterDeviceController::deleteText() const
{
    return text(tk::delete_label);
}
bool PrinterDeviceController::dark() const
{
    return m_s.config.state().bgBlack;
}
bool PrinterDeviceController::dyCpd() const
{
    return m_s.config.state().dyCpd;
}
bool PrinterDeviceController::dyCpdL() const
{
    return m_s.config.state().dyCpdL;
}

QString PrinterDeviceController::localHeader() const
{
    return m_s.tools.texts.current().format(tk::printer_local_section, QString::number(m_local.size()));
}

QString PrinterDeviceController::serverHeader() const
{
    return m_s.tools.texts.current().format(tk::printer_server_section, QString::number(m_server.size()));
}

// Joins the stored printer with three live sources: the Bluetooth state, the hardware status and
// the last self-check. Nothing is cached, so the card is as fresh as the last changed signal.
QVariantMap PrinterDeviceController::cardOf(const Printer &p) const
{
    const KdsLocalizations &t = m_s.tools.texts.current();
    // The card rules read a link type as the cashier's printers carry it: by its code.
    const std::optional<QString> link = toCode(p.linkType);
    const PR::LinkLook look = PR::linkLook(t, link);
    QVariantList purposes;
    for (const QString &purpose : PR::orderedPurposes(p.printerTypes)) {
        const Json *copies = merrow::jsonFind(p.copyConfig, purpose.toStdString());
        // A number stored for this purpose wins over the printer's general count. With 2 stored
        // for one purpose and copies at 1, that purpose shows x2 and the others x1. An entry that
        // is not a number is treated like a missing one.
        const qint64 n = copies && copies->is_number() ? copies->get<qint64>() : p.copies;
        purposes.append(QVariantMap{{u"text"_s, QString(PR::purposeLabel(t, purpose) + u" x"_s + QString::number(n))},
                                    {u"colour"_s, QVariant::fromValue(PR::purposeColour(purpose))}});
    }
    // Stays unset for links other than Bluetooth, which keeps "does not apply" apart from false.
    std::optional<bool> online;
    if (PR::isBluetoothLink(link))
        online = m_s.bluetoothStatus.statusOf(PrinterBluetoothStatusNotifier::keyOf(p));
    std::optional<merrow::PrinterHardwareStatus> status;
    // Hardware status is keyed by printer name; a name without an entry leaves the status unset.
    if (const auto it = m_s.networkStatus.state().find(p.name); it != m_s.networkStatus.state().end())
        status = it.value();
    std::optional<PrinterSelfCheckResult> check;
    // Self-check results are matched by id, so a printer without one gets no result. The results
    // arrive after the list does, and until then a card may have none.
    if (p.id)
        for (const auto &[key, result] : m_selfCheck)
            if (key == *p.id)
                check = result;
    // Network printers show their live status only.
    const bool exactNetwork = p.linkType == PrinterLinkType::network;
    // When there is no chip, the card carries an empty QVariant under "selfCheck", as the server
    // cards do.
    const std::optional<PR::Chip> checkChip = exactNetwork ? std::nullopt : PR::selfCheckChip(t, check);
    const RowPalette palette{dark()};
    // The "testing" key carries the prefix L, so a server printer of the same name is not marked
    // too: "LKitchen" is the local one, "SKitchen" the server one. A disabled printer is dimmed to
    // 0.6 and cannot be test printed.
    return {
        {u"name"_s, p.name.isEmpty() ? t.text(tk::printer_unnamed) : p.name},
        {u"badgeText"_s, t.text(tk::printer_badge_local)},
        {u"badgeColour"_s, QVariant::fromValue(RowPalette::green())},
        {u"disabledText"_s, p.isEnabled ? QString() : t.text(tk::printer_disabled)},
        {u"linkIcon"_s, look.icon},
        {u"linkColour"_s, QVariant::fromValue(look.colour)},
        {u"linkLabel"_s, look.shortLabel},
        {u"addressLine"_s, PR::linkTypeText(t, link, p.address, p.port, p.mac, p.driverName, p.brand, p.model)},
        {u"status"_s, chipMap(PR::statusChip(t, link, online, status))},
        {u"selfCheck"_s, checkChip ? QVariant(chipMap(*checkChip)) : QVariant()},
        {u"purposes"_s, purposes},
        {u"createdText"_s,
         p.createdTime ? t.format(tk::printer_created_at, PR::fmtDateTime(p.createdTime)) : QString()},
        {u"toggleText"_s, p.isEnabled ? t.text(tk::printer_btn_enable) : t.text(tk::printer_btn_disable)},
        {u"toggleIcon"_s, p.isEnabled ? u"toggle_on"_s : u"toggle_off"_s},
        {u"toggleColour"_s, QVariant::fromValue(p.isEnabled ? RowPalette::green() : RowPalette::grey600())},
        {u"testEnabled"_s, p.isEnabled},
        {u"testing"_s, m_testPrint->busy() && m_testing == u"L"_s + p.name},
        {u"showConsole"_s, PR::isNetworkLink(link) || PR::isBluetoothLink(link)},
        {u"opacity"_s, p.isEnabled ? 1.0 : 0.6},
        {u"textColour"_s, QVariant::fromValue(palette.bodyText())},
        {u"subtleColour"_s, QVariant::fromValue(palette.tertiaryText())},
    };
}

// Server printers have one quantity, shown for each of their purposes, and no self-check or
// Bluetooth state. The toggle and console values are left out of the map, so QML must treat them
// as undefined on these cards.
QVariantMap PrinterDeviceController::cardOf(const StorePrinter &p) const
{
    const KdsLocalizations &t = m_s.tools.texts.current();
    const PR::LinkLook look = PR::linkLook(t, p.linkType);
    QVariantList purposes;
    for (const QString &purpose : PR::orderedPurposes(p.printerTypes()))
        purposes.append(
            QVariantMap{{u"text"_s, QString(PR::purposeLabel(t, purpose) + u" x"_s + QString::number(p.quantity))},
                        {u"colour"_s, QVariant::fromValue(PR::purposeColour(purpose))}});
    std::optional<merrow::PrinterHardwareStatus> status;
    // A printer without a name is looked up under the empty string.
    if (const auto it = m_s.networkStatus.state().find(p.name.value_or(QString()));
        it != m_s.networkStatus.state().end())
        status = it.value();
    const RowPalette palette{dark()};
    // A missing time is formatted as an empty string, and the created line is left out if the
    // formatted result is empty.
    const QString created = PR::fmtDateTime(p.createdTime.value_or(QString()));
    return {
        {u"name"_s, p.name && !p.name->isEmpty() ? *p.name : t.text(tk::printer_unnamed)},
        {u"badgeText"_s, t.text(tk::printer_badge_server)},
        {u"badgeColour"_s, QVariant::fromValue(RowPalette::blue())},
        {u"disabledText"_s, QString()},
        {u"linkIcon"_s, look.icon},
        {u"linkColour"_s, QVariant::fromValue(look.colour)},
        {u"linkLabel"_s, look.shortLabel},
        {u"addressLine"_s,
         PR::linkTypeText(t, p.linkType, p.ip, p.port, std::nullopt, p.driverName, p.printerBrand, p.model)},
        {u"status"_s, chipMap(PR::statusChip(t, p.linkType, std::nullopt, status))},
        {u"selfCheck"_s, QVariant()},
        {u"purposes"_s, purposes},
        {u"createdText"_s, created.isEmpty() ? QString() : t.format(tk::printer_created_at, created)},
        {u"testEnabled"_s, true},
        {u"testing"_s, m_testPrint->busy() && m_testing == u"S"_s + p.name.value_or(QString())},
        {u"opacity"_s, 1.0},
        {u"textColour"_s, QVariant::fromValue(palette.bodyText())},
        {u"subtleColour"_s, QVariant::fromValue(palette.tertiaryText())},
    };
}

QVariantList PrinterDeviceController::localPrinters() const
{
    QVariantList list;
    // The cards keep the order of m_local, because the actions take an index into that same list.
    for (const Printer &p : m_local)
        list.append(cardOf(p));
    return list;
}

QVariantList PrinterDeviceController::serverPrinters() const
{
    QVariantList list;
    for (const StorePrinter &p : m_server)
        list.append(cardOf(p));
    return list;
}

merrow::Task<void> PrinterDeviceController::loadPrinters()
{
    QPointer<PrinterDeviceController> self(this);
    QList<Printer> printers;
    try {
        // The display state, the print engine and the pollers see the list even when the page has gone.
        printers = co_await m_s.printers.reload();
    } catch (...) {
        // A failed load is shown as an empty list. The coroutine still reaches showPrinters(),
        // which ends the loading state.
        printers.clear();
    }
    if (self)
        showPrinters(std::move(printers));
}

void PrinterDeviceController::showPrinters(QList<Printer> printers)
{
    m_local = std::move(printers);
    // The server printers come from the display state and are not fetched here, so they are as
    // recent as that state.
    m_server = m_s.state.state().posPrinterList;
    m_loading = false;
    Q_EMIT changed();
    // The check gets its own copy of the list, since m_local may be replaced while it runs. An
    // empty list has nothing to check.
    if (!m_local.isEmpty())
        merrow::runDetached(runSelfCheck(m_local), m_s.tools.errors);
}

merrow::Task<void> PrinterDeviceController::runSelfCheck(QList<Printer> printers)
{
    QPointer<PrinterDeviceController> self(this);
    // The logger is copied because the handler below also runs when the page has gone, and m_log
    // would be gone with it.
    AppLogger log = m_log;
    try {
        PrinterSelfCheckResults results = co_await m_s.selfCheck.run(std::move(printers));
        if (!self)
            co_return;
        // The whole set is replaced, so results for printers that were not part of this run
        // disappear.
        m_selfCheck = std::move(results);
        Q_EMIT changed();
    } catch (...) {
        // A failed check is only logged: the earlier results stay on the cards and no notice is
        // shown.
        log.info(u"[PRINTER] 自检执行失败："_s + merrow::exceptionText(std::current_exception()));
    }
}

void PrinterDeviceController::showNotice(const QString &text, bool error, int durationMs)
{
    m_s.tools.dialogs.showNotice(Notice{text, error ? NoticeTone::error : NoticeTone::plain, {}, durationMs});
}

void PrinterDeviceController::pushEdit(const QVariant &extra)
{
    // Raised before the push, so the flag is in place whenever the router handler next finds this
    // page on top.
    m_awaitingEdit = true;
    m_s.tools.router.push(routes::kdsPrinterEdit, extra);
}

void PrinterDeviceController::addPrinter()
{
    // An invalid QVariant means a new printer; editPrinter() passes a copy of the printer instead.
    pushEdit(QVariant());
}

void PrinterDeviceController::editPrinter(int index)
{
    // The index comes from the page, and the list may have become shorter since the card was
    // drawn. at() must not be called outside the list.
    if (index >= 0 && index < m_local.size())
        pushEdit(QVariant::fromValue(m_local.at(index)));
}

void PrinterDeviceController::openTemplates()
{
    m_s.tools.router.push(routes::kdsPrintTemplate);
}

void PrinterDeviceController::openPrintJobs()
{
    m_s.tools.router.push(routes::kdsPrintJobList);
}

void PrinterDeviceController::setDyCpd(bool on)
{
    merrow::runDetached(runSwitch(true, on), m_s.tools.errors);
}

void PrinterDeviceController::setDyCpdL(bool on)
{
    merrow::runDetached(runSwitch(false, on), m_s.tools.errors);
}

merrow::Task<void> PrinterDeviceController::runSwitch(bool receipt, bool on)
{
    // The member pointer picks the setting, so one edit serves both switches: true selects dyCpd,
    // false selects dyCpdL.
    bool KdsConfig::*setting = receipt ? &KdsConfig::dyCpd : &KdsConfig::dyCpdL;
    // Nothing is stored on the page. The switches read their position from the configuration, and
    // the page is signalled when that is published.
    merrow::Task<bool> saving = awaitConfigSave(m_s.config.edit([setting, on](KdsConfig &c) { c.*setting = on; }),
                                                m_s.tools.dialogs, m_s.tools.texts, tk::config_save_failed);
    co_await std::move(saving);
}

void PrinterDeviceController::toggleEnabled(int index)
{
    if (index >= 0 && index < m_local.size())
        merrow::runDetached(runToggle(m_local.at(index)), m_s.tools.errors);
}

merrow::Task<void> PrinterDeviceController::runToggle(Printer printer)
{
    // Without an id there is no stored printer to change, so the toggle ends without a notice.
    if (!printer.id)
        co_return;
    QPointer<PrinterDeviceController> self(this);
    // Only the copy is flipped. The card changes after a successful write, and a failed one leaves
    // it as it was.
    printer.isEnabled = !printer.isEnabled;
    const LocalPrinterWrite written = co_await m_s.printers.save(printer);
    // The copy now holds the new state, so the notice names what the printer has become. It passes
    // 1000 ms as its duration.
    if (self && showWritten(written, tk::operation_failed_with_error))
        showNotice(text(printer.isEnabled ? tk::printer_enabled : tk::printer_disabled), false, 1000);
}

// Shared end of toggling and deleting. A failure shows the error in the caller's message and
// returns false; a success refreshes the page and returns true, which tells the caller to show its
// own notice.
bool PrinterDeviceController::showWritten(const LocalPrinterWrite &written, MessageKey<1> failedText)
{
    if (!written.ok()) {
        showNotice(m_s.tools.texts.current().format(failedText, written.error), true);
        return false;
    }
    // The list is taken from the display state instead of being loaded again. showPrinters() also
    // starts a new self-check, so each successful toggle or delete runs one.
    showPrinters(m_s.state.state().localPrinterList);
    return true;
}

void PrinterDeviceController::deletePrinter(int index)
{
    if (index >= 0 && index < m_local.size())
        merrow::runDetached(runDelete(m_local.at(index)), m_s.tools.errors);
}

merrow::Task<void> PrinterDeviceController::runDelete(Printer printer)
{
    QPointer<PrinterDeviceController> self(this);
    const KdsLocalizations &t = m_s.tools.texts.current();
    const bool yes = co_await m_s.tools.dialogs.confirm(
        t.text(tk::delete_printer_title), t.format(tk::delete_confirm_content, printer.name), t.text(tk::cancel),
        t.text(tk::delete_label), DialogButtonStyle::danger);
    // The page may have closed while the question was open, so this is checked before m_s is used
    // again. A refusal or a printer without an id also ends here, and nothing is removed.
    if (!self || !yes || !printer.id)
        co_return;
    const LocalPrinterWrite written = co_await m_s.printers.remove(*printer.id);
    if (self && showWritten(written, tk::delete_failed))
        showNotice(text(tk::deleted), false);
}

void PrinterDeviceController::openConsole(int index)
{
    if (index >= 0 && index < m_local.size())
        merrow::runDetached(runOpenConsole(m_local.at(index)), m_s.tools.errors);
}

merrow::Task<void> PrinterDeviceController::runOpenConsole(Printer printer)
{
    // BLE counts as Bluetooth here, so such a printer needs a MAC and not a network address.
    const bool bluetooth = printer.linkType == PrinterLinkType::bluetooth || printer.linkType == PrinterLinkType::ble;
    const QString mac = printer.mac.value_or(QString());
    const QString address = printer.address.value_or(QString());
    // Checked before the password, so nobody is asked for one when the console would have no
    // target.
    if (bluetooth ? mac.isEmpty() : address.isEmpty()) {
        showNotice(text(bluetooth ? tk::printer_no_mac : tk::printer_no_ip), false);
        co_return;
    }
    // Raw bytes reach the printer unchecked (a cash drawer opens with five of them): only the staff member
    // logged in on this display may send them.
    QPointer<PrinterDeviceController> self(this);
    const StaffPasswordGate gate(m_s.tools.dialogs, m_s.tools.texts, m_s.config, u"指令调试"_s);
    // A password that is not accepted and a page closed in the meantime both stop here, before the
    // state is read.
    if (!co_await gate.ask() || !self)
        co_return;
    const std::optional<Staff> &staff = m_s.state.state().staff;
    // The console logs this code with each command. If the logged-in staff member has no code, the
    // one saved in the configuration is used, and that can be empty as well.
    QString staffCode = staff && staff->staffCode ? *staff->staffCode : QString();
    if (staffCode.isEmpty())
        staffCode = m_s.config.state().savedStaffCode;
    PrinterConsoleController::Target target;
    target.bluetooth = bluetooth;
    target.address = address;
    // A printer stored without a port is reached on 9100, the same default that Target has.
    target.port = int(printer.port.value_or(9100));
    target.mac = mac;
    target.name = printer.name;
    target.staffCode = staffCode;
    co_await PrinterConsoleController::open(m_s.tools, m_s.connector, m_s.logQueue, std::move(target));
}

void PrinterDeviceController::testPrintLocal(int index)
{
    if (index < 0 || index >= m_local.size())
        return;
    // Copied, because the list can be replaced by a reload or a toggle while the test print runs.
    const Printer p = m_local.at(index);
    const bool drive = p.linkType == PrinterLinkType::drive;
    // The key is set inside the action and not before run(), so the mark moves to this card when
    // the action is really started. The signal then makes the cards compare their names with the
    // new key.
    m_testPrint->run([this, p, drive] {
        m_testing = u"L"_s + p.name;
        Q_EMIT changed();
        return runTestPrint(p, p.printerTypes, true, drive ? std::optional<Printer>(p) : std::nullopt, p.name);
    });
}

void PrinterDeviceController::testPrintServer(int index)
{
    if (index < 0 || index >= m_server.size())
        return;
    const StorePrinter &p = m_server.at(index);
    // Converted to a Printer so that both lists can share runTestPrint().
    const Printer printer = KdsTicketContent::storePrinterOf(p);
    // The link type is text here, so it is compared in lower case: "Drive" and "DRIVE" both match,
    // and a missing type does not.
    const bool drive = p.linkType.value_or(QString()).toLower() == u"drive";
    // The key is built outside the action because p refers into m_server, which may be replaced.
    // The action captures copies alone.
    const QString key = u"S"_s + p.name.value_or(QString());
    m_testPrint->run([this, printer, drive, key] {
        m_testing = key;
        Q_EMIT changed();
        return runTestPrint(printer, printer.printerTypes, false,
                            drive ? std::optional<Printer>(printer) : std::nullopt, printer.name);
    });
}

merrow::Task<void> PrinterDeviceController::runTestPrint(Printer printer, QStringList purposes, bool local,
                                                         std::optional<Printer> driverCheck, QString name)
{
    // This must come first: purposes.first() further down needs a list that is not empty.
    if (purposes.isEmpty()) {
        showNotice(text(tk::printer_no_purpose), false);
        co_return;
    }
    QPointer<PrinterDeviceController> self(this);
    // Set for driver printers only. A missing driver is reported at once, and no test ticket is
    // sent.
    if (driverCheck) {
        const bool missing =
            co_await m_s.selfCheck.checkDriverNow(driverCheck->driverName, driverCheck->name, driverCheck->spoolerName);
        if (!self)
            co_return;
        if (missing) {
            showNotice(m_s.tools.texts.current().format(tk::printer_driver_missing, name), true);
            co_return;
        }
    }
    // The test object lives in the coroutine, so it remains valid until the run below has
    // finished.
    PrinterTestPrint test(m_s.tools, m_s.printing, m_s.clock);
    QList<SalesDetail> lines{PrintSamples::managementTestLine(local)};
    // The first purpose alone decides the print type, so a printer with two purposes prints one
    // test and not two.
    const PrinterTestRun run = co_await test.run(std::move(lines), PR::printTypeOfPurpose(purposes.first()),
                                                 std::move(printer), text(tk::test_print));
    if (!self)
        co_return;
    // The texts are fetched after the wait, so the notice uses the language in use by then.
    const KdsLocalizations &t = m_s.tools.texts.current();
    // Exactly one notice is shown, and the order decides which: a timeout, then an exception, then
    // the outcome. An outcome that is missing, or that failed with no error text, is reported as
    // not executed.
    if (run.timedOut)
        showNotice(t.text(tk::test_print_timeout), true);
    else if (run.thrown)
        showNotice(t.format(tk::test_print_failed, merrow::exceptionText(run.thrown)), true);
    else if (run.outcome && run.outcome->ok)
        showNotice(t.text(tk::test_print_sent), false);
    else if (run.outcome && run.outcome->error && !run.outcome->error->isEmpty())
        showNotice(t.format(tk::test_print_failed, *run.outcome->error), true);
    else
        showNotice(t.text(tk::test_print_not_executed), true);
}

} // namespace kds
