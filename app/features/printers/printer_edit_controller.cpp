/*
 * Keeps one printer being added or edited in m_printer and turns it into the record that is saved
 * or test printed. Three forms show rows built from that printer; a typed change comes back
 * through onEdited, while paper, purposes, link type and templates are changed directly, and each
 * accepted change emits changed so the page reads its lists again. Searches fill in the driver
 * name or the MAC through a wait dialog and a pick dialog. Saving checks the typed texts first,
 * then the name against the other printers, and only then writes draft() with its stamps. The page
 * can be closed during a wait, so the coroutines check a QPointer before they touch it again.
 */
#include "features/printers/printer_edit_controller.h"

#include "core/l10n/kds_localizations.h"
#include "core/router/route_paths.h"
#include "core/theme/row_palette.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/printing/print_samples.h"
#include "engine/printing/print_template.h"
#include "engine/state/kds_state_notifier.h"
#include "features/printers/printer_view_rules.h"
#include "features/shared/notices/kds_failure_notifier.h"
#include "link/cashier_commands.h"
#include "merrow/core/awaitables.h"
#include "merrow/core/exception_text.h"
#include "merrow/device/peripheral_scanner.h"
#include "merrow/utils/clock.h"
#include "records/field_form.h"
#include "records/map_read.h"
#include "records/sys_model_type_l10n.h"

#include <QPointer>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace kds {

namespace PR = PrinterViewRules;

namespace {

// The order here is the order of the purpose list on the page. A stored purpose outside this list
// stays in printerTypes and is saved again, but it gets no row, no copies stepper and no template
// selector.
const QStringList kConfigurablePurposes = {u"kitchen"_s, u"production"_s, u"label"_s};
// choosePaper receives a position in this list, and the position just after its end (3 with these
// three widths) means "follow the template".
const QList<qint64> kPaperWidths = {58, 76, 80};

// What a printer being added starts with: a network printer on 80 mm paper, enabled, beeping, feeding two
// lines, printing production tickets' template.
Printer newPrinter()
{
    Printer p;
    p.linkType = PrinterLinkType::network;
    p.port = 9100;
    p.paperWidth = 80;
    p.paperFeed = 2;
    p.beep = true;
    p.isEnabled = true;
    // Not only a template id: runTestPrint picks the ticket type from it, and templateSelectors
    // falls back to it while the printer has a single purpose.
    p.templateId = u"production"_s;
    return p;
}

// The printer as the page edits it: one link type always chosen (one the row does not name is the network
// printer it is shown as), a port to show, each purpose once.
Printer editedFrom(Printer p)
{
    p.linkType = p.linkType.value_or(PrinterLinkType::network);
    p.port = p.port.value_or(9100);
    // The first occurrence keeps its place: kitchen, label, kitchen becomes kitchen, label.
    // togglePurpose relies on this, because it takes the list's size as the number of purposes;
    // with a duplicate, removing "one of two" would leave the list empty.
    QStringList purposes;
    for (const QString &t : std::as_const(p.printerTypes))
        if (!purposes.contains(t))
            purposes.append(t);
    p.printerTypes = purposes;
    return p;
}

// The members of a JSON object in key order: the stored text of copies and templates does not depend on the
// order they were chosen in.
Json sortedObject(const Json &object)
{
    // QMap iterates in ascending key order, so production, kitchen is written as kitchen,
    // production. An object without members gives an empty object.
    QMap<QString, Json> sorted;
    for (const auto &[key, value] : object.items())
        sorted.insert(QString::fromStdString(key), value);
    Json out = Json::object();
    for (auto it = sorted.cbegin(); it != sorted.cend(); ++it)
        out[it.key().toStdString()] = it.value();
    return out;
}

// A missing text and a blank one both come out as an empty string, so callers need only one test.
QString trimmedField(const std::optional<QString> &text)
{
    return text.value_or(QString()).trimmed();
}

// The text box of a number typed freely: it is checked on save, not held to its range while typing.
FormRow typedAsText(FormRow row)
{
    // With the bounds cleared, a port such as 70000 can stand in the box until validate() reports
    // it. The value is set to the text so that the row carries what a text box shows.
    row.kind = FormKind::text;
    row.minimum.reset();
    row.maximum.reset();
    row.value = row.text;
    return row;
}

bool isIpShape(const QString &ip)
{
    static const QRegularExpression shape(u"^\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}$"_s);
    return shape.match(ip).hasMatch();
}

// Passes the end of the work on to the outcome that withProgress waits for. A result is wrapped in
// a filled optional, which leaves the empty optional free to mean "cancelled"; an exception is
// stored rather than thrown here, so that it surfaces at the caller's co_await. The parameters are
// taken by value because this runs detached and must own them.
template <typename T>
merrow::Task<void> printerEditWorkInto(merrow::Task<T> work, merrow::SharedOutcome<std::optional<T>> result)
{
    try {
        result.resolve(std::optional<T>(co_await std::move(work)));
    } catch (...) {
        result.fail(std::current_exception());
    }
}

// Answer 0 is the Cancel button of the wait dialog. Any other end, such as the dialog being closed
// once the work is done, has no answer 0 and leaves the outcome alone, so a finished search is not
// turned into a cancelled one.
template <typename T>
merrow::Task<void> printerEditCancelInto(merrow::Task<std::optional<int>> dialog,
                                         merrow::SharedOutcome<std::optional<T>> result)
{
    const std::optional<int> answer = co_await std::move(dialog);
    if (answer == 0)
        result.resolve(std::optional<T>());
}

} // namespace

// A given printer means editing, none means adding. m_followOffered is true only for an edited
// printer stored without a paper width, since a new one starts at 80. The forms are connected
// first and filled last.
PrinterEditController::PrinterEditController(PrinterSession session, merrow::PeripheralScannerHub &scanner,
                                             CashierCommands &cashier, std::optional<Printer> printer, QObject *parent)
    : QObject(parent)
    , m_s(session)
    , m_scanner(scanner)
    , m_cashier(cashier)
    , m_log(session.logQueue)
    , m_edit(printer.has_value())
    , m_printer(editedFrom(printer.value_or(newPrinter())))
    , m_followOffered(!m_printer.paperWidth)
    , m_infoForm(this)
    , m_linkForm(this)
    , m_optionsForm(this)
    , m_save(newScreenAction(session.tools, this))
    , m_test(newScreenAction(session.tools, this))
{
    for (FormModel *form : {&m_infoForm, &m_linkForm, &m_optionsForm})
        connect(form, &FormModel::edited, this, &PrinterEditController::onEdited);
    // The two actions' busy state is read by the page through changed, like everything else that
    // depends on this object.
    for (ScreenAction *action : {m_save, m_test})
        connect(action, &ScreenAction::busyChanged, this, &PrinterEditController::changed);
    // The template selectors are read from the configuration, so a publish, for example after
    // templates were edited on their own page, has to make the page read them again.
    onPublish(
        this, [this] { Q_EMIT changed(); }, m_s.config);
    refreshForms(true);
}

// Looked up on each call instead of being stored, so a getter read again after a language change
// gives the new language.
QString PrinterEditController::text(TextKey key) const
{
    return m_s.tools.texts.current().text(key);
}

QString PrinterEditController::title() const
{
    return text(m_edit ? tk::edit_printer : tk::add_printer);
}
QString PrinterEditController::saveText() const
{
    return text(tk::save);
}
QString PrinterEditController::infoSection() const
{
    return text(tk::section_printer_info);
}
QString PrinterEditController::paperSection() const
{
    return text(tk::template_paper);
}
QString PrinterEditController::purposeSection() const
{
    return text(tk::section_printer_purpose);
}
QString PrinterEditController::linkSection() const
{
    return text(tk::section_link_type);
}
QString PrinterEditController::templateSection() const
{
    return text(tk::section_print_template);
}
QString PrinterEditController::manageTemplatesText() const
{
    return text(tk::manage_print_templates);
}
QString PrinterEditController::testPrintText() const
{
    return text(tk::test_print);
}

// Gives the text as it stands in the box, which can differ from m_printer: a text the field
// refused is only here. validate() therefore reads this and not the printer. A key that none of
// the three forms has gives an empty string.
QString PrinterEditController::fieldText(const QString &key) const
{
    for (const FormModel *form : {&m_infoForm, &m_linkForm, &m_optionsForm})
        if (const FormRow *row = form->row(key))
            return row->text;
    return {};
}

// Rows, checks, searches and draft() ask here rather than reading the optional themselves, so a
// missing link type counts as network in all of them.
PrinterLinkType PrinterEditController::link() const
{
    return m_printer.linkType.value_or(PrinterLinkType::network);
}

// ---- the form rows ----------------------------------------------------------------------------------------

FormRow PrinterEditController::fieldRow(const QString &key) const
{
    // Built from m_printer, so the row carries the last accepted value and the labels of the
    // current language.
    return m_fields.row(m_printer, key, m_s.tools.texts.current());
}

namespace {

// Explanatory text between the option fields; it has to be hidden together with the field it
// explains, hence the flag.
FormRow printerNoteRow(const QString &key, const QString &text, bool visible = true)
{
    FormRow row = FormRow::fixed(key, FormKind::note, text);
    row.visible = visible;
    return row;
}

} // namespace

QList<FormRow> PrinterEditController::infoRows() const
{
    return {fieldRow(u"name"_s)};
}

// Returns all seven rows for each link type and changes only which are visible: network shows
// address and port, Bluetooth and BLE show the MAC, cloud shows brand, model and device number.
// Hidden rows stay in the form, so their values are there again when the user switches back.
QList<FormRow> PrinterEditController::linkRows() const
{
    const KdsLocalizations &t = m_s.tools.texts.current();
    const PrinterLinkType shown = link();
    FormRow driver = fieldRow(u"driverName"_s);
    driver.visible = shown == PrinterLinkType::drive;
    FormRow ip = fieldRow(u"address"_s);
    ip.visible = shown == PrinterLinkType::network;
    // The port is shown as free text so that validate() can name the exact problem: empty, not a
    // number or out of range.
    FormRow port = typedAsText(fieldRow(u"port"_s));
    port.visible = shown == PrinterLinkType::network;
    FormRow mac = fieldRow(u"mac"_s);
    // Bluetooth and BLE share the one mac field; only its label differs. An address entered for
    // one is therefore still there after switching to the other.
    if (shown == PrinterLinkType::ble)
        mac.label = t.text(tk::field_mac_ble);
    mac.visible = shown == PrinterLinkType::bluetooth || shown == PrinterLinkType::ble;
    FormRow brand = fieldRow(u"brand"_s);
    FormRow model = fieldRow(u"model"_s);
    FormRow deviceNo = fieldRow(u"deviceNo"_s);
    brand.visible = model.visible = deviceNo.visible = shown == PrinterLinkType::cloud;
    return {driver, ip, port, mac, brand, model, deviceNo};
}

// For a cloud printer only the enabled switch and its note remain visible. draft() then fills
// print mode, feed and beep with fixed values, so the two methods must agree on which fields a
// cloud printer has.
QList<FormRow> PrinterEditController::optionRows() const
{
    const KdsLocalizations &t = m_s.tools.texts.current();
    const bool cloud = link() == PrinterLinkType::cloud;
    FormRow mode = fieldRow(u"printMode"_s);
    mode.visible = !cloud;
    // Any mode other than raster and automatic gets the command tip.
    const TextKey tip = m_printer.printMode == PrinterPrintMode::raster ? tk::print_mode_raster_tip
        : m_printer.printMode == PrinterPrintMode::automatic            ? tk::print_mode_auto_tip
                                                                        : tk::print_mode_command_tip;
    FormRow feed = fieldRow(u"paperFeed"_s);
    feed.hint = u"0"_s;
    feed.visible = !cloud;
    FormRow beep = fieldRow(u"beep"_s);
    beep.label = t.text(tk::step_beep);
    beep.visible = !cloud;
    return {mode,
            printerNoteRow(u"printModeTip"_s, t.text(tip), !cloud),
            feed,
            printerNoteRow(u"paperFeedDesc"_s, t.text(tk::paper_feed_desc), !cloud),
            beep,
            printerNoteRow(u"beepDesc"_s, t.text(tk::beep_desc), !cloud),
            fieldRow(u"isEnabled"_s),
            printerNoteRow(u"enabledDesc"_s, t.text(m_printer.isEnabled ? tk::enabled_desc : tk::disabled_desc))};
}

// The constructor passes true to set the rows for the first time; later callers pass false and go
// through update, which onEdited counts on to leave a refused text in its box. changed follows in
// both cases, because lists such as the purposes and link types are not part of the forms.
void PrinterEditController::refreshForms(bool reset)
{
    if (reset) {
        m_infoForm.reset(infoRows());
        m_linkForm.reset(linkRows());
        m_optionsForm.reset(optionRows());
    } else {
        m_infoForm.update(infoRows());
        m_linkForm.update(linkRows());
        m_optionsForm.update(optionRows());
    }
    Q_EMIT changed();
}

// Receives each edit from the three forms. The field table either gives back a whole new printer
// or refuses the value; only an accepted one replaces m_printer, after which dependent fields are
// adjusted and the rows are built again, since a new value can change a tip or a note.
void PrinterEditController::onEdited(const QString &key, const QVariant &value)
{
    QVariant edited = value;
    // A name past its bound is cut where the typing went past it.
    if (key == u"name" && edited.toString().size() > PR::maxNameLength) {
        // Both the value and the box are cut: cutting the value alone would leave a longer name on
        // screen than the one the printer holds. The length counts UTF-16 units.
        edited = edited.toString().left(PR::maxNameLength);
        m_infoForm.setText(key, edited.toString());
    }
    // What the field refuses stays typed in its box and is reported on save, with its reason under the field;
    // until then the printer keeps its last accepted value.
    const FieldEdit<Printer> edit = m_fields.apply(m_printer, key, edited, m_s.tools.texts.current());
    // An edit of the feed takes away the error of the last save attempt; validate() sets it again
    // if the new text is no better.
    if (key == u"paperFeed")
        m_optionsForm.setError(key, QString());
    // Refused: m_printer stays as it was, and the dependent changes below must not run on a value
    // that was not taken.
    if (!edit.record) {
        refreshForms(false);
        return;
    }
    m_printer = *edit.record;
    // The spooler name follows every edit of the driver name.
    if (key == u"driverName")
        m_printer.spoolerName = m_printer.driverName;
    // Switching to raster or automatic raises a feed below 1 to 2: 0 becomes 2, while 3 stays 3.
    // This happens only when the mode itself is edited, so a 0 entered afterwards is kept. The box
    // is set as well, because it holds its own text.
    if (key == u"printMode" && m_printer.printMode != PrinterPrintMode::command && m_printer.paperFeed < 1) {
        m_printer.paperFeed = 2;
        m_optionsForm.setText(u"paperFeed"_s, u"2"_s);
    }
    refreshForms(false);
}

// ---- the page's own choices ----------------------------------------------------------------------------

QVariantList PrinterEditController::paperOptions() const
{
    // The order must match the positions choosePaper expects: 58, 76, 80, then the follow entry. A
    // stored width outside the list leaves no entry selected.
    QVariantList list;
    for (const qint64 w : kPaperWidths)
        list.append(QVariantMap{{u"label"_s, QString(QString::number(w) + u" mm"_s)},
                                {u"selected"_s, m_printer.paperWidth == w}});
    if (m_followOffered)
        list.append(QVariantMap{{u"label"_s, text(tk::printer_paper_follow_template)},
                                {u"selected"_s, !m_printer.paperWidth.has_value()}});
    return list;
}

// Positions 0 to 2 set a width and withdraw the follow entry, so after choosing 80 a position of 3
// changes nothing. While the entry is offered, 3 clears the width, and draft() passes that on as
// no width. Other positions are ignored without a signal.
void PrinterEditController::choosePaper(int index)
{
    if (index >= 0 && index < kPaperWidths.size()) {
        m_printer.paperWidth = kPaperWidths.at(index);
        m_followOffered = false;
    } else if (index == kPaperWidths.size() && m_followOffered) {
        m_printer.paperWidth.reset();
    } else {
        return;
    }
    Q_EMIT changed();
}

// A purpose's own number wins over the printer's general one. With copies 1 and copyConfig
// {"kitchen": 3}, kitchen gives 3 and label gives 1. An entry that is not a number, or that cannot
// be converted, counts as missing.
qint64 PrinterEditController::copiesOf(const QString &purpose) const
{
    const Json *copies = merrow::jsonFind(m_printer.copyConfig, purpose.toStdString());
    return copies && copies->is_number() ? saturatedNumber(*copies).value_or(m_printer.copies) : m_printer.copies;
}

// Lists the configurable purposes whether selected or not. canDecrease follows the same limit as
// stepCopies, which refuses to go below 1.
QVariantList PrinterEditController::purposes() const
{
    const KdsLocalizations &t = m_s.tools.texts.current();
    QVariantList list;
    for (const QString &purpose : kConfigurablePurposes) {
        const qint64 copies = copiesOf(purpose);
        list.append(QVariantMap{{u"purpose"_s, purpose},
                                {u"label"_s, PR::purposeLabel(t, purpose)},
                                {u"selected"_s, m_printer.printerTypes.contains(purpose)},
                                {u"colour"_s, QVariant::fromValue(PR::purposeColour(purpose))},
                                {u"copiesText"_s, t.format(tk::copies_count, QString::number(copies))},
                                {u"canDecrease"_s, copies > 1}});
    }
    return list;
}

// Adds or removes one purpose; one outside the configurable list is ignored. Its entries in
// copyConfig and templateConfig are left alone, so choosing the purpose again brings back its
// copies and template. A new purpose goes to the end, which is also the order of the template
// selectors.
void PrinterEditController::togglePurpose(const QString &purpose)
{
    QStringList &purposes = m_printer.printerTypes;
    if (!kConfigurablePurposes.contains(purpose))
        return;
    if (!purposes.contains(purpose))
        purposes.append(purpose);
    else if (purposes.size() > 1) // the last purpose stays
        purposes.removeAll(purpose);
    else
        return;
    Q_EMIT changed();
}

// Changes the copies of a selected purpose only. The first step starts from the general number and
// gives the purpose its own entry: with copies 2 and no entry, +1 stores 3 for it, while the
// general 2 still applies to the others. A step that would end below 1 is dropped.
void PrinterEditController::stepCopies(const QString &purpose, int delta)
{
    if (!m_printer.printerTypes.contains(purpose) || !kConfigurablePurposes.contains(purpose))
        return;
    const qint64 next = copiesOf(purpose) + delta;
    if (next < 1)
        return;
    m_printer.copyConfig[purpose.toStdString()] = next;
    Q_EMIT changed();
}

QVariantList PrinterEditController::linkTypes() const
{
    // Icons and labels are matched by position with allPrinterLinkTypes. A link type added there
    // needs an entry at the same place in both lists, otherwise the loop reads past their ends.
    // The labels are made on each call because they depend on the language.
    static const QStringList icons = {u"usb"_s, u"settings_ethernet"_s, u"bluetooth"_s, u"bluetooth_searching"_s,
                                      u"cloud"_s};
    const QString labels[] = {text(tk::link_prefix_drive), text(tk::link_prefix_network),
                              text(tk::link_prefix_bluetooth), u"BLE"_s, text(tk::link_prefix_cloud)};
    QVariantList list;
    int i = 0;
    for (const PrinterLinkType each : allPrinterLinkTypes) {
        list.append(QVariantMap{{u"code"_s, toCode(each)},
                                {u"label"_s, labels[i]},
                                {u"icon"_s, icons.at(i)},
                                {u"selected"_s, link() == each}});
        ++i;
    }
    return list;
}

// An unknown code and the type already chosen change nothing. Only linkType is replaced; the
// address, MAC or driver name of the previous type stay in m_printer and are left out later by
// draft().
void PrinterEditController::chooseLinkType(const QString &code)
{
    for (const PrinterLinkType each : allPrinterLinkTypes) {
        if (toCode(each) == code && each != link()) {
            m_printer.linkType = each;
            refreshForms(false);
        }
    }
}

// Empty for network and cloud, the two types for which scan() starts nothing.
QString PrinterEditController::scanText() const
{
    switch (link()) {
    case PrinterLinkType::drive:
        return text(tk::search_local_drivers);
    case PrinterLinkType::bluetooth:
        return text(tk::scan_bt_device_btn);
    case PrinterLinkType::ble:
        return text(tk::scan_ble_device_btn);
    case PrinterLinkType::network:
    case PrinterLinkType::cloud:
        break;
    }
    return {};
}

// Only a string counts as an id; a missing entry or one of another kind gives an empty string,
// which lets templateSelectors try its fallback.
QString PrinterEditController::templateOf(const QString &purpose) const
{
    const Json *id = merrow::jsonFind(m_printer.templateConfig, purpose.toStdString());
    return id && id->is_string() ? merrow::jsonTextForm(*id) : QString();
}

// Gives one selector for each chosen configurable purpose, in the order of printerTypes. The
// templates are parsed from the configuration on each call, so the list follows what is stored
// now.
QVariantList PrinterEditController::templateSelectors() const
{
    const PrintTemplateMap map = PrintTemplateManager::templatesFromJson(m_s.config.state().printTemplateJson);
    QVariantList list;
    for (const QString &purpose : m_printer.printerTypes) {
        if (!kConfigurablePurposes.contains(purpose))
            continue;
        QList<PrintTemplate> templates;
        for (const auto &[name, group] : map)
            if (name == purpose)
                templates = group;
        QStringList names;
        QString shown = templateOf(purpose);
        // templateId is a single id for the whole printer, so it stands in only when there is one
        // purpose and no choice of its own. A new printer with just production and templates A and
        // production, in that order, thus shows position 1.
        if (shown.isEmpty() && m_printer.printerTypes.size() == 1)
            shown = m_printer.templateId.value_or(QString());
        // Stays 0 when no id matches, so the first template is displayed. Nothing is stored by
        // that; templateConfig changes only through chooseTemplate.
        int index = 0;
        for (int i = 0; i < templates.size(); ++i) {
            // A template without a name is listed by its id. None may be skipped, because
            // chooseTemplate takes a position in this list as the position in the group.
            names.append(templates.at(i).name.isEmpty() ? templates.at(i).id : templates.at(i).name);
            if (templates.at(i).id == shown)
                index = i;
        }
        list.append(
            QVariantMap{{u"purpose"_s, purpose},
                        {u"caption"_s, docTypeOf(printTypeFromName(purpose).value_or(KdsPrintType::production))},
                        {u"emptyText"_s, templates.isEmpty() ? text(tk::printer_no_template) : QString()},
                        {u"names"_s, names},
                        {u"index"_s, index}});
    }
    return list;
}

// Turns a position from templateSelectors back into a template. The id is stored rather than the
// position, so the choice holds when templates are later added or reordered. A purpose without
// templates or a position outside its group changes nothing.
void PrinterEditController::chooseTemplate(const QString &purpose, int index)
{
    const PrintTemplateMap map = PrintTemplateManager::templatesFromJson(m_s.config.state().printTemplateJson);
    for (const auto &[name, group] : map) {
        if (name == purpose && index >= 0 && index < group.size()) {
            m_printer.templateConfig[purpose.toStdString()] = group.at(index).id;
            Q_EMIT changed();
        }
    }
}

void PrinterEditController::manageTemplates()
{
    m_s.tools.router.push(routes::kdsPrintTemplate);
}

void PrinterEditController::notice(const QString &text, bool error)
{
    m_s.tools.dialogs.showNotice(Notice{text, error ? NoticeTone::error : NoticeTone::plain});
}

// ---- save ---------------------------------------------------------------------------------------------------

bool PrinterEditController::validate()
{
    // Checks the typed texts, since a refused text never reached m_printer. The checks do not stop
    // at the first error, so the user sees them all at once, and an empty error text clears one
    // left from an earlier attempt. Fields that do not belong to the chosen link type get an empty
    // error, so a hidden field cannot block the save.
    const KdsLocalizations &t = m_s.tools.texts.current();
    const QString name = fieldText(u"name"_s);
    QString nameError;
    if (name.isEmpty())
        nameError = t.text(tk::validator_printer_name);
    else if (name.trimmed().size() > PR::maxNameLength)
        nameError = t.format(tk::form_error_max_length, QString::number(PR::maxNameLength));
    m_infoForm.setError(u"name"_s, nameError);
    QString ipError;
    QString portError;
    if (link() == PrinterLinkType::network) {
        // The address is taken untrimmed, so a leading space is a format error, whereas the port
        // below is trimmed first.
        const QString ip = fieldText(u"address"_s);
        if (ip.isEmpty())
            ipError = t.text(tk::validator_ip_required);
        else if (!isIpShape(ip))
            ipError = t.text(tk::validator_ip_format);
        const QString port = fieldText(u"port"_s).trimmed();
        // The order decides the message: an empty port is "required", abc or a number too large
        // for an int fails the conversion and is "integer", and 0 or 70000 converts and is
        // "range".
        bool isInt = false;
        const int n = port.toInt(&isInt);
        if (port.isEmpty())
            portError = t.text(tk::validator_port_required);
        else if (!isInt)
            portError = t.text(tk::form_error_integer);
        else if (n < 1 || n > 65535)
            portError = t.text(tk::validator_port_range);
    }
    m_linkForm.setError(u"address"_s, ipError);
    m_linkForm.setError(u"port"_s, portError);
    // The paper feed as typed: a whole number of lines, none below 0 (a cloud printer has none).
    QString feedError;
    if (link() != PrinterLinkType::cloud) {
        const QString typed = fieldText(u"paperFeed"_s).trimmed();
        // An empty box also fails the conversion, so it gets the integer message; 2.5 does as
        // well, and -1 gets the minimum message.
        bool isInt = false;
        const qint64 lines = typed.toLongLong(&isInt);
        if (!isInt)
            feedError = t.text(tk::form_error_integer);
        else if (lines < 0)
            feedError = t.format(tk::form_error_min, u"0"_s);
    }
    m_optionsForm.setError(u"paperFeed"_s, feedError);
    return nameError.isEmpty() && ipError.isEmpty() && portError.isEmpty() && feedError.isEmpty();
}

// Builds the clean printer that both saving and test printing use, without changing the page's
// own. If an address was typed and the link type then changed to Bluetooth, the result has an
// empty address, no port taken over and only the MAC. The creation and update stamps are not
// copied; record() adds them.
Printer PrinterEditController::draft() const
{
    const PrinterLinkType shown = link();
    const bool network = shown == PrinterLinkType::network;
    const bool wireless = shown == PrinterLinkType::bluetooth || shown == PrinterLinkType::ble;
    const bool cloud = shown == PrinterLinkType::cloud;
    const bool drive = shown == PrinterLinkType::drive;
    const Printer &e = m_printer;
    // Only the link fields of the chosen link type are kept; what was typed for another stays on the page.
    Printer p;
    p.id = e.id;
    p.name = e.name.trimmed();
    p.connectionType = PrinterConnectionType::network;
    p.usageType = PrinterUsageType::receiptPrinter;
    // The user's choice is carried by linkType; connectionType and usageType above are the same
    // for each printer made here.
    p.linkType = shown;
    p.printerTypes = e.printerTypes;
    p.copies = e.copies;
    p.copyConfig = sortedObject(e.copyConfig);
    p.templateId = e.templateId.value_or(QString());
    p.templateConfig = sortedObject(e.templateConfig);
    p.address = network ? trimmedField(e.address) : QString();
    if (network)
        p.port = e.port.value_or(9100);
    p.isDefault = false;
    p.isEnabled = e.isEnabled;
    if (drive) {
        p.driverName = trimmedField(e.driverName);
        // Taken from the trimmed driver name, so the two names cannot differ in what is stored.
        p.spoolerName = p.driverName;
    }
    if (wireless)
        p.mac = trimmedField(e.mac);
    if (cloud) {
        p.brand = trimmedField(e.brand);
        p.model = trimmedField(e.model);
        p.deviceNo = trimmedField(e.deviceNo);
    }
    // These fields are hidden for a cloud printer, so whatever was set before the switch to cloud
    // must not slip into the record: it becomes command mode, feed 0 and beep on.
    p.printMode = cloud ? PrinterPrintMode::command : e.printMode;
    p.paperFeed = cloud ? 0 : e.paperFeed;
    p.beep = cloud ? true : e.beep;
    p.paperWidth = e.paperWidth;
    return p;
}

Printer PrinterEditController::record(const QString &operatorCode) const
{
    // The clock counts microseconds and the date takes milliseconds: 1,500,999 becomes 1,500. One
    // reading serves both stamps, so a new printer has equal creation and update times.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(m_s.clock.nowMicros() / 1000);
    Printer p = draft();
    // A new printer gets its id where it is saved.
    if (!m_edit)
        p.id.reset();
    // draft() leaves the creation stamps out, so an edit has to copy them back here or the row
    // would lose who created it and when.
    if (m_edit) {
        p.createdTime = m_printer.createdTime;
        p.createdBy = m_printer.createdBy;
    } else {
        p.createdTime = now;
        p.createdBy = operatorCode;
    }
    p.lastUpdateBy = operatorCode;
    p.lastUpdateTime = now;
    return p;
}

void PrinterEditController::save()
{
    m_save->run([this] { return runSave(); });
}

// Goes from cheap checks to costly ones: fields, purposes, address, name, then the lookup of the
// name and finally the write. Each failure ends the save and leaves the page open with what was
// typed.
merrow::Task<void> PrinterEditController::runSave()
{
    QPointer<PrinterEditController> self(this);
    const KdsLocalizations &t = m_s.tools.texts.current();
    if (!validate())
        co_return;
    if (m_printer.printerTypes.isEmpty()) {
        notice(t.text(tk::snack_select_purpose), true);
        co_return;
    }
    // validate() looked at the box; this looks at the value the record will carry, which is still
    // the last accepted one if the field refused the typed text.
    if (link() == PrinterLinkType::network && trimmedField(m_printer.address).isEmpty()) {
        notice(t.text(tk::snack_enter_ip), true);
        co_return;
    }
    const QString name = fieldText(u"name"_s).trimmed();
    // The trimmed name keys the failure counts and the status map: a name of blanks would be no key at all.
    if (name.isEmpty()) {
        m_infoForm.setError(u"name"_s, t.text(tk::validator_printer_name));
        co_return;
    }
    const std::optional<QString> ownId = m_edit ? m_printer.id : std::nullopt;
    const bool hasId = ownId.has_value();
    // A copy, because the result of the write is logged even when the page, and m_log with it, is
    // gone by then.
    AppLogger log = m_log;
    // Chosen before the co_await, not by ?: inside it: g++ 12 destroys such a temporary twice, which freed the
    // id's text while this save still used it (a garbage id in the log, then a corrupted heap).
    const std::optional<QString> ownRow = m_edit ? ownId : std::nullopt;
    const bool taken = co_await m_s.printers.nameTaken(name, ownRow);
    if (!self)
        co_return;
    if (taken) {
        notice(t.text(tk::snack_name_exists), true);
        co_return;
    }
    const QString what = m_edit ? u"更新"_s : u"添加"_s;
    // The type text tells three cases apart: Null for a new printer, string for an edited one with
    // an id, null for an edited one without.
    log.info(u"[打印机] 编辑诊断 isEdit:"_s + (m_edit ? u"true"_s : u"false"_s) + u" 传入id:"_s
             + (ownId ? *ownId : u"null"_s) + u" 传入id类型:"_s
             + (!m_edit     ? u"Null"_s
                    : hasId ? u"string"_s
                            : u"null"_s));
    // Logs the page's values, including those typed for link types that are not chosen; the record
    // itself leaves these out.
    log.info(u"[打印机] "_s + (m_edit ? u"编辑"_s : u"添加"_s) + u" 名称:"_s + name + u" 连接:"_s + toCode(link())
             + u" IP:"_s + trimmedField(m_printer.address) + u" 驱动:"_s + trimmedField(m_printer.driverName)
             + u" Spooler:"_s + trimmedField(m_printer.spoolerName) + u" MAC:"_s + trimmedField(m_printer.mac)
             + u" 品牌:"_s + trimmedField(m_printer.brand) + u" 型号:"_s + trimmedField(m_printer.model) + u" 设备号:"_s
             + trimmedField(m_printer.deviceNo) + u" 用途:"_s + m_printer.printerTypes.join(u','));
    const KdsConfig &config = m_s.config.state();
    const std::optional<Staff> &staff = m_s.state.state().staff;
    // The signed-in staff member's code comes first, then the saved code if there is no such code,
    // then KDS if the result is empty. A code that is present but empty goes straight to KDS.
    QString operatorCode = staff && staff->staffCode ? *staff->staffCode : config.savedStaffCode;
    if (operatorCode.isEmpty())
        operatorCode = u"KDS"_s;
    if (m_edit && hasId)
        log.info(u"[打印机] 编辑模式 保留原 ID: "_s + *ownId);
    // The store makes a new printer's id, writes the row and reloads the display state's printers, so the next
    // ticket uses them.
    merrow::Task<LocalPrinterWrite> saving = m_s.printers.save(record(operatorCode));
    // Closing the page does not stop this coroutine. A general failure is logged before the page
    // is checked, so it is not lost, and only the notice needs the page.
    const LocalPrinterWrite written = co_await std::move(saving);
    // Tested before the general failure because it has a message of its own and no error text to
    // show.
    if (written.outcome == LocalPrinterWrite::Outcome::noId) {
        if (!self)
            co_return;
        notice(t.text(tk::snack_config_incomplete), true);
    } else if (!written.ok()) {
        log.error(u"[打印机] "_s + what + u"失败: "_s + written.error);
        if (!self)
            co_return;
        notice(t.format(tk::save_failed, written.error), true);
    } else {
        // Without this check, a page closed during the write would still pop the router, which
        // would then remove some other page.
        if (!self)
            co_return;
        notice(t.text(m_edit ? tk::snack_printer_updated : tk::snack_printer_added), false);
        log.info(u"[打印机] "_s + what + u"成功 id:"_s + written.id);
        m_s.tools.router.pop();
    }
}

// ---- searches ----------------------------------------------------------------------------------------------

template <typename T>
merrow::Task<std::optional<T>> PrinterEditController::withProgress(QString message, merrow::Task<T> work)
{
    // Lets the work and the wait dialog race for one outcome. The caller gets a filled optional
    // when the work ends, an empty one when Cancel is pressed, and the work's exception if it
    // fails. Cancel ends only the waiting: nothing here stops the work itself. After the co_await
    // no member is used, so the caller is the one that must check whether the page still exists.
    const KdsLocalizations &t = m_s.tools.texts.current();
    auto wait = makeDialogController<PrinterWaitController>(message, t.text(tk::please_wait));
    DialogOptions options;
    options.kind = u"搜索进度"_s;
    options.component = qmlModuleSource(u"features/printers/PrinterWaitDialog.qml"_s);
    options.controller = wait;
    // Leaves Cancel as the user's way out, so that each way of leaving gives the answer 0 that
    // printerEditCancelInto waits for.
    options.dismissible = false;
    options.buttons = {DialogButton{t.text(tk::cancel), DialogButtonStyle::grey}};
    merrow::SharedOutcome<std::optional<T>> result;
    merrow::runDetached(printerEditCancelInto<T>(m_s.tools.dialogs.open(std::move(options)), result), m_s.tools.errors);
    merrow::runDetached(printerEditWorkInto<T>(std::move(work), result), m_s.tools.errors);
    try {
        std::optional<T> value = co_await result;
        // Closed on success, on cancel and, below, on failure; a dialog the user cannot dismiss
        // would otherwise stay over the page.
        wait->close();
        co_return value;
    } catch (...) {
        wait->close();
        throw;
    }
}

merrow::Task<std::optional<int>> PrinterEditController::pick(QString title, QVariantList rows)
{
    // Gives the position of the chosen row, or nothing. The only button, Cancel, is answer 0;
    // answer 1 is the one that comes with a picked row. Callers use the position on their own
    // device list, so the rows must be in the same order as the devices.
    const KdsLocalizations &t = m_s.tools.texts.current();
    auto picker = makeDialogController<PrinterPickController>(std::move(rows));
    DialogOptions options;
    options.kind = u"选择设备"_s;
    options.title = title;
    options.component = qmlModuleSource(u"features/printers/PrinterPickDialog.qml"_s);
    options.controller = picker;
    options.buttons = {DialogButton{t.text(tk::cancel), DialogButtonStyle::grey}};
    const std::optional<int> answer = co_await m_s.tools.dialogs.open(std::move(options));
    co_return answer == 1 ? picker->picked() : std::nullopt;
}

// Starts the search that fits the link type and returns at once; network and cloud have none. Each
// search catches its own exceptions and shows them as a notice.
void PrinterEditController::scan()
{
    if (link() == PrinterLinkType::drive)
        merrow::runDetached(runScanDrivers(), m_s.tools.errors);
    else if (link() == PrinterLinkType::bluetooth)
        merrow::runDetached(runScanBluetooth(), m_s.tools.errors);
    else if (link() == PrinterLinkType::ble)
        merrow::runDetached(runScanBle(), m_s.tools.errors);
}

merrow::Task<void> PrinterEditController::runScanDrivers()
{
    // The page can go away during the search and again while the list is open, so it is checked
    // after both. The logger is copied so that the end of the search is still logged in that case.
    QPointer<PrinterEditController> self(this);
    AppLogger log = m_log;
    const KdsLocalizations &t = m_s.tools.texts.current();
    try {
        log.info(u"[打印机] 开始搜索本机打印机驱动"_s);
        const std::optional<QList<merrow::PeripheralDevice>> found =
            co_await withProgress(t.text(tk::scan_searching_drivers), m_scanner.scan(merrow::PeripheralType::driver));
        // No value means the user cancelled, which needs no notice; an empty list means the search
        // ended without a find, which is reported further down.
        if (!found) {
            log.info(u"[打印机] 用户取消了本机驱动搜索"_s);
            co_return;
        }
        QStringList names;
        for (const merrow::PeripheralDevice &d : *found)
            names.append(d.name);
        log.info(u"[打印机] 搜索本机驱动完成，发现 "_s + QString::number(found->size()) + u" 个: "_s
                 + names.join(u", "_s));
        if (!self)
            co_return;
        if (found->isEmpty()) {
            notice(t.text(tk::scan_no_drivers), true);
            co_return;
        }
        QVariantList rows;
        for (const merrow::PeripheralDevice &d : *found)
            rows.append(QVariantMap{{u"title"_s, d.name},
                                    {u"subtitle"_s, QString()},
                                    {u"icon"_s, u"print"_s},
                                    {u"iconColour"_s, QVariant::fromValue(RowPalette::grey700())}});
        const std::optional<int> chosen = co_await pick(t.text(tk::select_local_driver), rows);
        if (!self || !chosen)
            co_return;
        // The list shows the device's name, but its address is what is stored as the driver name.
        // The spooler name is set along with it, the same rule onEdited keeps for a typed name.
        const QString value = found->at(*chosen).address;
        m_printer.driverName = value;
        m_printer.spoolerName = value;
        m_linkForm.setText(u"driverName"_s, value);
        refreshForms(false);
        log.info(u"[打印机] 选择本机驱动: "_s + value);
    } catch (...) {
        // The text must be taken inside the catch block, as std::current_exception() gives nothing
        // once it is left.
        const QString error = merrow::exceptionText(std::current_exception());
        log.error(u"[打印机] 搜索本机驱动失败: "_s + error);
        if (self)
            notice(t.format(tk::scan_driver_failed, error), true);
    }
}

merrow::Task<void> PrinterEditController::runScanBluetooth()
{
    // Unlike the other two searches, this one asks the cashier for the devices instead of using
    // the local scanner, so besides failing with an exception it can come back as a refusal.
    QPointer<PrinterEditController> self(this);
    AppLogger log = m_log;
    const KdsLocalizations &t = m_s.tools.texts.current();
    try {
        log.info(u"[打印机] 开始搜索蓝牙配对列表"_s);
        log.info(u"[打印机] 无本机已配对设备，改用 WS 服务端扫描蓝牙"_s);
        const std::optional<CashierReply<BluetoothScan>> reply =
            co_await withProgress(t.text(tk::scan_scanning_bt_server), m_cashier.scanBluetooth());
        if (!reply) {
            log.info(u"[打印机] 用户取消了 WS 蓝牙扫描"_s);
            co_return;
        }
        if (!self)
            co_return;
        // A refused reply is not a device list: its message is shown and nothing is offered.
        if (!reply->envelope.success) {
            log.error(u"[打印机] 扫描蓝牙失败: "_s + reply->envelope.msg.value_or(QString()));
            notice(t.format(tk::scan_failed, KdsFailureNotifier::replyReason(t, reply->envelope)), true);
            co_return;
        }
        // A successful reply without a body is treated as an empty list and ends in the "none
        // found" notice.
        const QList<BluetoothDevice> devices = reply->body ? reply->body->devices : QList<BluetoothDevice>();
        QStringList described;
        QVariantList rows;
        for (const BluetoothDevice &d : devices) {
            described.append(d.name + u'(' + d.address + u')');
            rows.append(QVariantMap{{u"title"_s, d.name.isEmpty() ? t.text(tk::device_unknown) : d.name},
                                    {u"subtitle"_s, d.address},
                                    {u"icon"_s, u"bluetooth"_s},
                                    {u"iconColour"_s, QVariant::fromValue(RowPalette::blue())}});
        }
        log.info(u"[打印机] WS 扫描蓝牙完成，发现 "_s + QString::number(devices.size()) + u" 个: "_s
                 + described.join(u", "_s));
        if (devices.isEmpty()) {
            notice(t.text(tk::scan_no_bt), true);
            co_return;
        }
        const std::optional<int> chosen = co_await pick(t.text(tk::select_bluetooth_device), rows);
        if (!self || !chosen)
            co_return;
        // The address is read back from the subtitle of the row, which was filled with it above.
        // The title would not do, since a device without a name has a placeholder there.
        const QString value = rows.at(*chosen).toMap().value(u"subtitle"_s).toString();
        m_printer.mac = value;
        m_linkForm.setText(u"mac"_s, value);
        refreshForms(false);
        log.info(u"[打印机] 选择 WS 扫描蓝牙设备: "_s + value);
    } catch (...) {
        const QString error = merrow::exceptionText(std::current_exception());
        log.error(u"[打印机] 扫描蓝牙失败: "_s + error);
        if (self)
            notice(t.format(tk::scan_failed, error), true);
    }
}

merrow::Task<void> PrinterEditController::runScanBle()
{
    // Follows the same steps as the driver search, but the address found goes into the MAC field.
    QPointer<PrinterEditController> self(this);
    AppLogger log = m_log;
    const KdsLocalizations &t = m_s.tools.texts.current();
    try {
        log.info(u"[打印机] 开始扫描 BLE 打印机"_s);
        const std::optional<QList<merrow::PeripheralDevice>> found =
            co_await withProgress(t.text(tk::scan_scanning_ble), m_scanner.scan(merrow::PeripheralType::ble));
        if (!found) {
            log.info(u"[打印机] 用户取消了 BLE 扫描"_s);
            co_return;
        }
        QStringList described;
        QVariantList rows;
        // An available device gets an orange printer icon, another a blue Bluetooth one. Both
        // kinds are listed and can be chosen.
        for (const merrow::PeripheralDevice &d : *found) {
            described.append(d.name + u'(' + d.address + u')');
            rows.append(QVariantMap{
                {u"title"_s, d.name},
                {u"subtitle"_s, d.address},
                {u"icon"_s, d.available ? u"print"_s : u"bluetooth"_s},
                {u"iconColour"_s, QVariant::fromValue(d.available ? RowPalette::orange() : RowPalette::blue())}});
        }
        log.info(u"[打印机] BLE 扫描完成，发现 "_s + QString::number(found->size()) + u" 个: "_s
                 + described.join(u", "_s));
        if (!self)
            co_return;
        if (found->isEmpty()) {
            notice(t.text(tk::scan_no_ble), true);
            co_return;
        }
        const std::optional<int> chosen = co_await pick(t.text(tk::select_ble_printer), rows);
        if (!self || !chosen)
            co_return;
        const QString value = found->at(*chosen).address;
        m_printer.mac = value;
        m_linkForm.setText(u"mac"_s, value);
        refreshForms(false);
        log.info(u"[打印机] 选择 BLE 打印机: "_s + value);
    } catch (...) {
        const QString error = merrow::exceptionText(std::current_exception());
        log.error(u"[打印机] 扫描 BLE 失败: "_s + error);
        if (self)
            notice(t.format(tk::scan_failed, error), true);
    }
}

// ---- test print -------------------------------------------------------------------------------------------

void PrinterEditController::testPrint()
{
    m_test->run([this] { return runTestPrint(); });
}

merrow::Task<void> PrinterEditController::runTestPrint()
{
    // Prints with the page's present values without saving them. The field checks of validate()
    // are not run, so a box with a refused text prints with the last accepted value.
    const KdsLocalizations &t = m_s.tools.texts.current();
    if (m_printer.printerTypes.isEmpty()) {
        notice(t.text(tk::snack_select_purpose), true);
        co_return;
    }
    QPointer<PrinterEditController> self(this);
    AppLogger log = m_log;
    // A fixed copy: the notice at the end names the steps of the printer that was tested, even if
    // the user changed feed or beep in the meantime.
    const Printer printer = draft();
    log.info(u"[打印机] 开始测试打印 名称:"_s + printer.name + u" 连接:"_s + toCode(link()) + u" 驱动:"_s
             + trimmedField(m_printer.driverName) + u" Spooler:"_s + trimmedField(m_printer.spoolerName) + u" MAC:"_s
             + trimmedField(m_printer.mac) + u" IP:"_s + trimmedField(m_printer.address) + u":"_s
             + fieldText(u"port"_s).trimmed());
    const QString templateId = printer.templateId.value_or(QString());
    // The ticket type follows templateId and not the chosen purposes. An empty or unknown id
    // prints a production ticket, which is also what a new printer starts with.
    const KdsPrintType type = templateId == u"receipt" ? KdsPrintType::receipt
        : templateId == u"kitchen"                     ? KdsPrintType::kitchen
        : templateId == u"label"                       ? KdsPrintType::label
                                                       : KdsPrintType::production;
    PrinterTestPrint test(m_s.tools, m_s.printing, m_s.clock);
    QList<SalesDetail> lines{PrintSamples::editPageTestLine()};
    const PrinterTestRun run = co_await test.run(std::move(lines), type, printer, docTypeOf(type));
    // The outcome is gone through twice in the same order, first for the log, which does not need
    // the page, and after the check for the notice, which does.
    if (run.timedOut) {
        log.error(u"[打印机] 测试打印超时（15秒未响应）"_s);
    } else if (run.thrown) {
        log.error(u"[打印机] 测试打印异常: "_s + merrow::exceptionText(run.thrown));
    } else if (run.outcome && run.outcome->ok) {
        log.info(u"[打印机] 测试打印发送成功"_s);
    } else {
        log.error(u"[打印机] 测试打印发送失败（未配置打印机或打印异常）"_s);
    }
    if (!self)
        co_return;
    if (run.timedOut) {
        notice(t.text(tk::test_print_timeout), true);
    } else if (run.thrown) {
        notice(t.format(tk::test_print_exception, merrow::exceptionText(run.thrown)), true);
    } else if (run.outcome && run.outcome->ok) {
        // Lists what the printer should do after the ticket, in order: with feed 2 and beep on it
        // is feed, beep, cut. A cloud printer gives beep and cut, because draft() sets its feed to
        // 0.
        QStringList steps;
        if (printer.paperFeed > 0)
            steps.append(t.format(tk::step_feed_lines, QString::number(printer.paperFeed)));
        if (printer.beep)
            steps.append(t.text(tk::step_beep));
        steps.append(t.text(tk::step_cut));
        notice(t.format(tk::test_print_sent_steps, steps.join(u" · "_s)), false);
    } else if (run.outcome && run.outcome->error && !run.outcome->error->isEmpty()) {
        notice(t.format(tk::test_print_failed, *run.outcome->error), true);
    } else {
        // Reached when there is no outcome at all or a failed one without an error text.
        notice(t.text(tk::test_print_failed_generic), true);
    }
}

} // namespace kds
