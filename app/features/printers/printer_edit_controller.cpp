#include "features/printers/printer_edit_controller.h"

#include "core/l10n/kds_localizations.h"
#include "core/router/route_paths.h"
#include "core/theme/row_palette.h"
#include "core/utils/id_generator.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/printing/print_samples.h"
#include "engine/printing/print_template.h"
#include "engine/state/kds_state_notifier.h"
#include "features/printers/printer_view_rules.h"
#include "link/cashier_commands.h"
#include "merrow/core/awaitables.h"
#include "merrow/core/exception_text.h"
#include "merrow/device/peripheral_scanner.h"
#include "merrow/utils/clock.h"
#include "records/field_form.h"
#include "records/kds_database.h"
#include "records/map_read.h"
#include "records/sys_model_type_l10n.h"

#include <QPointer>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace kds {

namespace PR = PrinterViewRules;

namespace {

const QStringList kConfigurablePurposes = {u"kitchen"_s, u"production"_s, u"label"_s};
const QList<qint64> kPaperWidths = {58, 76, 80};

// What a printer being added starts with: a network printer on 80 mm paper, enabled, beeping, feeding two
// lines, printing production tickets' template.
Printer newPrinter()
{
    Printer p;
    p.linkType = u"network"_s;
    p.port = 9100;
    p.paperWidth = 80;
    p.paperFeed = 2;
    p.beep = true;
    p.isEnabled = true;
    p.templateId = u"production"_s;
    return p;
}

bool isIpShape(const QString &ip)
{
    static const QRegularExpression shape(u"^\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}$"_s);
    return shape.match(ip).hasMatch();
}

template <typename T>
merrow::Task<void> printerEditWorkInto(merrow::Task<T> work, merrow::SharedOutcome<std::optional<T>> result)
{
    try {
        result.resolve(std::optional<T>(co_await std::move(work)));
    } catch (...) {
        result.fail(std::current_exception());
    }
}

template <typename T>
merrow::Task<void> printerEditCancelInto(merrow::Task<std::optional<int>> dialog,
                                         merrow::SharedOutcome<std::optional<T>> result)
{
    const std::optional<int> answer = co_await std::move(dialog);
    if (answer == 0)
        result.resolve(std::optional<T>());
}

} // namespace

PrinterEditController::PrinterEditController(PrinterSession session, merrow::PeripheralScannerHub &scanner,
                                             CashierCommands &cashier, std::optional<Printer> printer, QObject *parent)
    : QObject(parent)
    , m_s(session)
    , m_scanner(scanner)
    , m_cashier(cashier)
    , m_log(session.logQueue)
    , m_given(std::move(printer))
    , m_edit(m_given.has_value())
    , m_infoForm(this)
    , m_linkForm(this)
    , m_optionsForm(this)
{
    const Printer p = m_given.value_or(newPrinter());
    const std::pair<const char *, std::optional<QString>> texts[] = {
        {"name", p.name},   {"address", p.address}, {"driverName", p.driverName}, {"mac", p.mac},
        {"brand", p.brand}, {"model", p.model},     {"deviceNo", p.deviceNo}};
    for (const auto &[key, value] : texts)
        m_texts.insert(QString::fromLatin1(key), value.value_or(QString()));
    m_texts.insert(u"port"_s, p.port ? QString::number(*p.port) : u"9100"_s);
    m_spooler = p.spoolerName.value_or(QString());
    for (const QString &t : p.printerTypes)
        if (!m_printerTypes.contains(t))
            m_printerTypes.append(t);
    // A link type this page does not know is shown, checked and saved as the network printer it falls back to.
    m_linkType = printerLinkTypeFromCode(p.linkType.value_or(QString())).value_or(PrinterLinkType::network);
    m_printMode = printModeCode(p.printMode);
    m_paperFeed = p.paperFeed;
    m_beep = p.beep;
    m_enabled = p.isEnabled;
    m_copies = p.copies;
    m_paperWidth = p.paperWidth;
    m_followOffered = !m_paperWidth;
    for (const auto &[key, value] : p.copyConfig.items())
        if (value.is_number() && value.get<double>() > 0)
            m_copiesByType.insert(QString::fromStdString(key), qint64(value.get<double>()));
    m_templateId = p.templateId.value_or(QString());
    for (const auto &[key, value] : p.templateConfig.items())
        if (value.is_string() && !value.get<std::string>().empty())
            m_templateConfig.insert(QString::fromStdString(key), merrow::jsonTextForm(value));

    for (FormModel *form : {&m_infoForm, &m_linkForm, &m_optionsForm})
        connect(form, &FormModel::edited, this, &PrinterEditController::onEdited);
    onPublish(
        this, [this] { Q_EMIT changed(); }, m_s.config);
    refreshForms(true);
}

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

QString PrinterEditController::fieldText(const QString &key) const
{
    return m_texts.value(key);
}

// ---- the form rows ----------------------------------------------------------------------------------------

namespace {

// The row of a field of the printer record, showing the form's own value.
FormRow printerFieldRow(const char *key, const Json &value, const KdsLocalizations &texts)
{
    const FieldDef<Printer> *f = findField(Printer::fields(), QString::fromLatin1(key));
    return fieldFormRow(key, *f->form, value, texts);
}

FormRow printerTextRow(const QString &key, const QString &label, const QString &hint, const QString &value)
{
    FormRow row = FormRow::fixed(key, FormKind::text, label);
    row.hint = hint;
    row.text = value;
    row.value = value;
    return row;
}

FormRow printerNoteRow(const QString &key, const QString &text, bool visible = true)
{
    FormRow row = FormRow::fixed(key, FormKind::note, text);
    row.visible = visible;
    return row;
}

} // namespace

QList<FormRow> PrinterEditController::infoRows() const
{
    const KdsLocalizations &t = m_s.tools.texts.current();
    return {printerFieldRow("name", Json(m_texts.value(u"name"_s)), t)};
}

QList<FormRow> PrinterEditController::linkRows() const
{
    const KdsLocalizations &t = m_s.tools.texts.current();
    const bool drive = m_linkType == PrinterLinkType::drive;
    const bool bluetooth = m_linkType == PrinterLinkType::bluetooth;
    const bool ble = m_linkType == PrinterLinkType::ble;
    const bool cloud = m_linkType == PrinterLinkType::cloud;
    const bool network = !drive && !bluetooth && !ble && !cloud;
    FormRow driver = printerFieldRow("driverName", Json(m_texts.value(u"driverName"_s)), t);
    driver.hint = t.text(tk::hint_driver_name);
    driver.visible = drive;
    FormRow ip = printerFieldRow("address", Json(m_texts.value(u"address"_s)), t);
    ip.hint = t.text(tk::hint_ip);
    ip.visible = network;
    // The port is typed as text and checked on save, not held to its range while typing.
    FormRow port = printerTextRow(u"port"_s, t.text(tk::field_port), t.text(tk::hint_port), m_texts.value(u"port"_s));
    port.visible = network;
    FormRow macBt = printerTextRow(u"mac"_s, t.text(ble ? tk::field_mac_ble : tk::field_mac_bt), t.text(tk::hint_mac),
                                   m_texts.value(u"mac"_s));
    macBt.visible = bluetooth || ble;
    FormRow brand =
        printerTextRow(u"brand"_s, t.text(tk::field_brand), t.text(tk::hint_brand), m_texts.value(u"brand"_s));
    FormRow model =
        printerTextRow(u"model"_s, t.text(tk::field_model), t.text(tk::hint_model), m_texts.value(u"model"_s));
    FormRow deviceNo = printerTextRow(u"deviceNo"_s, t.text(tk::field_device_no), t.text(tk::hint_device_no),
                                      m_texts.value(u"deviceNo"_s));
    brand.visible = model.visible = deviceNo.visible = cloud;
    return {driver, ip, port, macBt, brand, model, deviceNo};
}

QList<FormRow> PrinterEditController::optionRows() const
{
    const KdsLocalizations &t = m_s.tools.texts.current();
    const bool cloud = m_linkType == PrinterLinkType::cloud;
    FormRow mode = printerFieldRow("printMode", Json(m_printMode.toStdString()), t);
    mode.visible = !cloud;
    const TextKey tip = m_printMode == u"raster" ? tk::print_mode_raster_tip
        : m_printMode == u"auto"                 ? tk::print_mode_auto_tip
                                                 : tk::print_mode_command_tip;
    FormRow feed = printerFieldRow("paperFeed", Json(m_paperFeed), t);
    feed.hint = u"0"_s;
    feed.visible = !cloud;
    FormRow beep = printerFieldRow("beep", Json(m_beep), t);
    beep.label = t.text(tk::step_beep);
    beep.visible = !cloud;
    return {mode,
            printerNoteRow(u"printModeTip"_s, t.text(tip), !cloud),
            feed,
            printerNoteRow(u"paperFeedDesc"_s, t.text(tk::paper_feed_desc), !cloud),
            beep,
            printerNoteRow(u"beepDesc"_s, t.text(tk::beep_desc), !cloud),
            printerFieldRow("isEnabled", Json(m_enabled), t),
            printerNoteRow(u"enabledDesc"_s, t.text(m_enabled ? tk::enabled_desc : tk::disabled_desc))};
}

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

void PrinterEditController::onEdited(const QString &key, const QVariant &value)
{
    if (key == u"printMode") {
        static const QStringList codes = {u"command"_s, u"raster"_s, u"auto"_s};
        const int index = value.toInt();
        if (index < 0 || index >= codes.size())
            return;
        m_printMode = codes.at(index);
        if (m_printMode != u"command" && m_paperFeed < 1) {
            m_paperFeed = 2;
            m_optionsForm.setText(u"paperFeed"_s, u"2"_s);
        }
    } else if (key == u"paperFeed") {
        // What is typed is checked on save, with its reason under the field; until then the count stays.
        bool ok = false;
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            m_paperFeed = n;
        m_optionsForm.setError(key, QString());
    } else if (key == u"beep") {
        m_beep = value.toBool();
    } else if (key == u"isEnabled") {
        m_enabled = value.toBool();
    } else if (m_texts.contains(key)) {
        QString typed = value.toString();
        // A name past its bound is cut where the typing went past it.
        if (key == u"name" && typed.size() > PR::maxNameLength) {
            typed = typed.left(PR::maxNameLength);
            m_infoForm.setText(key, typed);
        }
        m_texts.insert(key, typed);
        // The spooler name follows every edit of the driver name.
        if (key == u"driverName")
            m_spooler = value.toString();
    }
    refreshForms(false);
}

// ---- the page's own choices ----------------------------------------------------------------------------

QVariantList PrinterEditController::paperOptions() const
{
    QVariantList list;
    for (const qint64 w : kPaperWidths)
        list.append(
            QVariantMap{{u"label"_s, QString(QString::number(w) + u" mm"_s)}, {u"selected"_s, m_paperWidth == w}});
    if (m_followOffered)
        list.append(QVariantMap{{u"label"_s, text(tk::printer_paper_follow_template)},
                                {u"selected"_s, !m_paperWidth.has_value()}});
    return list;
}

void PrinterEditController::choosePaper(int index)
{
    if (index >= 0 && index < kPaperWidths.size()) {
        m_paperWidth = kPaperWidths.at(index);
        m_followOffered = false;
    } else if (index == kPaperWidths.size() && m_followOffered) {
        m_paperWidth.reset();
    } else {
        return;
    }
    Q_EMIT changed();
}

QVariantList PrinterEditController::purposes() const
{
    const KdsLocalizations &t = m_s.tools.texts.current();
    QVariantList list;
    for (const QString &purpose : kConfigurablePurposes) {
        const qint64 copies = m_copiesByType.value(purpose, m_copies);
        list.append(QVariantMap{{u"purpose"_s, purpose},
                                {u"label"_s, PR::purposeLabel(t, purpose)},
                                {u"selected"_s, m_printerTypes.contains(purpose)},
                                {u"colour"_s, QVariant::fromValue(PR::purposeColour(purpose))},
                                {u"copiesText"_s, t.format(tk::copies_count, QString::number(copies))},
                                {u"canDecrease"_s, copies > 1}});
    }
    return list;
}

void PrinterEditController::togglePurpose(const QString &purpose)
{
    if (!kConfigurablePurposes.contains(purpose))
        return;
    if (!m_printerTypes.contains(purpose))
        m_printerTypes.append(purpose);
    else if (m_printerTypes.size() > 1) // the last purpose stays
        m_printerTypes.removeAll(purpose);
    else
        return;
    Q_EMIT changed();
}

void PrinterEditController::stepCopies(const QString &purpose, int delta)
{
    if (!m_printerTypes.contains(purpose) || !kConfigurablePurposes.contains(purpose))
        return;
    const qint64 next = m_copiesByType.value(purpose, m_copies) + delta;
    if (next < 1)
        return;
    m_copiesByType.insert(purpose, next);
    Q_EMIT changed();
}

QVariantList PrinterEditController::linkTypes() const
{
    static const QStringList icons = {u"usb"_s, u"settings_ethernet"_s, u"bluetooth"_s, u"bluetooth_searching"_s,
                                      u"cloud"_s};
    const QString labels[] = {text(tk::link_prefix_drive), text(tk::link_prefix_network),
                              text(tk::link_prefix_bluetooth), u"BLE"_s, text(tk::link_prefix_cloud)};
    QVariantList list;
    int i = 0;
    for (const PrinterLinkType link : allPrinterLinkTypes) {
        list.append(QVariantMap{{u"code"_s, toCode(link)},
                                {u"label"_s, labels[i]},
                                {u"icon"_s, icons.at(i)},
                                {u"selected"_s, m_linkType == link}});
        ++i;
    }
    return list;
}

void PrinterEditController::chooseLinkType(const QString &code)
{
    for (const PrinterLinkType link : allPrinterLinkTypes) {
        if (toCode(link) == code && link != m_linkType) {
            m_linkType = link;
            refreshForms(false);
        }
    }
}

QString PrinterEditController::scanText() const
{
    if (m_linkType == PrinterLinkType::drive)
        return text(tk::search_local_drivers);
    if (m_linkType == PrinterLinkType::bluetooth)
        return text(tk::scan_bt_device_btn);
    if (m_linkType == PrinterLinkType::ble)
        return text(tk::scan_ble_device_btn);
    return {};
}

QVariantList PrinterEditController::templateSelectors() const
{
    const PrintTemplateMap map = PrintTemplateManager::templatesFromJson(m_s.config.state().printTemplateJson);
    QVariantList list;
    for (const QString &purpose : m_printerTypes) {
        if (!kConfigurablePurposes.contains(purpose))
            continue;
        QList<PrintTemplate> templates;
        for (const auto &[name, group] : map)
            if (name == purpose)
                templates = group;
        QStringList names;
        QString shown = m_templateConfig.value(purpose);
        if (shown.isEmpty() && m_printerTypes.size() == 1)
            shown = m_templateId;
        int index = 0;
        for (int i = 0; i < templates.size(); ++i) {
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

void PrinterEditController::chooseTemplate(const QString &purpose, int index)
{
    const PrintTemplateMap map = PrintTemplateManager::templatesFromJson(m_s.config.state().printTemplateJson);
    for (const auto &[name, group] : map) {
        if (name == purpose && index >= 0 && index < group.size()) {
            m_templateConfig.insert(purpose, group.at(index).id);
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
    const KdsLocalizations &t = m_s.tools.texts.current();
    bool ok = true;
    const QString name = m_texts.value(u"name"_s);
    QString nameError;
    if (name.isEmpty())
        nameError = t.text(tk::validator_printer_name);
    else if (name.trimmed().size() > PR::maxNameLength)
        nameError = t.format(tk::form_error_max_length, QString::number(PR::maxNameLength));
    m_infoForm.setError(u"name"_s, nameError);
    ok = ok && nameError.isEmpty();
    QString ipError;
    QString portError;
    if (m_linkType == PrinterLinkType::network) {
        const QString ip = m_texts.value(u"address"_s);
        if (ip.isEmpty())
            ipError = t.text(tk::validator_ip_required);
        else if (!isIpShape(ip))
            ipError = t.text(tk::validator_ip_format);
        const QString port = m_texts.value(u"port"_s).trimmed();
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
    if (m_linkType != PrinterLinkType::cloud) {
        const FormRow *feed = m_optionsForm.row(u"paperFeed"_s);
        const QString typed = feed ? feed->text.trimmed() : QString::number(m_paperFeed);
        bool isInt = false;
        const qint64 lines = typed.toLongLong(&isInt);
        if (!isInt)
            feedError = t.text(tk::form_error_integer);
        else if (lines < 0)
            feedError = t.format(tk::form_error_min, u"0"_s);
        else
            m_paperFeed = lines;
    }
    m_optionsForm.setError(u"paperFeed"_s, feedError);
    return ok && ipError.isEmpty() && portError.isEmpty() && feedError.isEmpty();
}

Printer PrinterEditController::draft() const
{
    const bool network = m_linkType == PrinterLinkType::network;
    const bool wireless = m_linkType == PrinterLinkType::bluetooth || m_linkType == PrinterLinkType::ble;
    const bool cloud = m_linkType == PrinterLinkType::cloud;
    const bool drive = m_linkType == PrinterLinkType::drive;
    Printer p;
    if (m_edit)
        p.id = m_given->id;
    p.name = m_texts.value(u"name"_s).trimmed();
    p.connectionType = PrinterConnectionType::network;
    p.usageType = PrinterUsageType::receiptPrinter;
    p.linkType = toCode(m_linkType);
    p.printerTypes = m_printerTypes;
    p.copies = m_copies;
    p.copyConfig = Json::object();
    for (auto it = m_copiesByType.begin(); it != m_copiesByType.end(); ++it)
        p.copyConfig[it.key().toStdString()] = it.value();
    p.templateId = m_templateId;
    p.templateConfig = Json::object();
    for (auto it = m_templateConfig.begin(); it != m_templateConfig.end(); ++it)
        p.templateConfig[it.key().toStdString()] = it.value();
    p.address = network ? m_texts.value(u"address"_s).trimmed() : QString();
    if (network) {
        bool ok = false;
        const qint64 port = m_texts.value(u"port"_s).trimmed().toLongLong(&ok);
        p.port = ok ? port : 9100;
    }
    p.isDefault = false;
    p.isEnabled = m_enabled;
    if (drive) {
        p.driverName = m_texts.value(u"driverName"_s).trimmed();
        p.spoolerName = p.driverName;
    }
    if (wireless)
        p.mac = m_texts.value(u"mac"_s).trimmed();
    if (cloud) {
        p.brand = m_texts.value(u"brand"_s).trimmed();
        p.model = m_texts.value(u"model"_s).trimmed();
        p.deviceNo = m_texts.value(u"deviceNo"_s).trimmed();
    }
    p.printMode = cloud ? PrinterPrintMode::command : printModeFromCode(Json(m_printMode.toStdString()));
    p.paperFeed = cloud ? 0 : m_paperFeed;
    p.beep = cloud ? true : m_beep;
    p.paperWidth = m_paperWidth;
    return p;
}

Printer PrinterEditController::record(const QString &id, const QString &operatorCode) const
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(m_s.clock.nowMicros() / 1000);
    Printer p = draft();
    p.id = id;
    if (m_edit) {
        p.createdTime = m_given->createdTime;
        p.createdBy = m_given->createdBy;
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
    if (!m_saving)
        merrow::runDetached(runSave(), m_s.tools.errors);
}

merrow::Task<bool> PrinterEditController::nameTaken(QString name, std::optional<QString> id)
{
    try {
        const QList<Printer> printers = co_await m_s.database.getPrinters();
        for (const Printer &p : printers) {
            if (id && p.id == id)
                continue;
            if (p.name.compare(name, Qt::CaseInsensitive) == 0)
                co_return true;
        }
    } catch (...) {
        m_log.info(u"[打印机] 检查名称重复失败: "_s + merrow::exceptionText(std::current_exception()));
    }
    co_return false;
}

merrow::Task<void> PrinterEditController::syncToMemory()
{
    try {
        const QList<Printer> printers = co_await m_s.database.getPrinters();
        m_s.state.updateLocalPrinterList(printers);
        m_log.info(u"[打印机] 同步到内存 "_s + QString::number(printers.size()) + u" 台"_s);
    } catch (...) {
        m_log.info(u"[打印机] 同步到内存失败: "_s + merrow::exceptionText(std::current_exception()));
    }
}

merrow::Task<void> PrinterEditController::runSave()
{
    QPointer<PrinterEditController> self(this);
    const KdsLocalizations &t = m_s.tools.texts.current();
    if (!validate())
        co_return;
    if (m_printerTypes.isEmpty()) {
        notice(t.text(tk::snack_select_purpose), true);
        co_return;
    }
    if (m_linkType == PrinterLinkType::network && m_texts.value(u"address"_s).trimmed().isEmpty()) {
        notice(t.text(tk::snack_enter_ip), true);
        co_return;
    }
    const QString name = m_texts.value(u"name"_s).trimmed();
    // The trimmed name keys the failure counts and the status map: a name of blanks would be no key at all.
    if (name.isEmpty()) {
        m_infoForm.setError(u"name"_s, t.text(tk::validator_printer_name));
        co_return;
    }
    const std::optional<QString> ownId = m_edit ? m_given->id : std::nullopt;
    const bool hasId = ownId.has_value();
    AppLogger log = m_log;
    // Chosen before the co_await, not by ?: inside it: g++ 12 destroys such a temporary twice, which freed the
    // id's text while this save still used it (a garbage id in the log, then a corrupted heap).
    const std::optional<QString> ownRow = m_edit ? ownId : std::nullopt;
    const bool taken = co_await nameTaken(name, ownRow);
    if (!self)
        co_return;
    if (taken) {
        notice(t.text(tk::snack_name_exists), true);
        co_return;
    }
    m_saving = true;
    Q_EMIT changed();
    const QString what = m_edit ? u"更新"_s : u"添加"_s;
    log.info(u"[打印机] 编辑诊断 isEdit:"_s + (m_edit ? u"true"_s : u"false"_s) + u" 传入id:"_s
             + (ownId ? *ownId : u"null"_s) + u" 传入id类型:"_s
             + (!m_edit     ? u"Null"_s
                    : hasId ? u"string"_s
                            : u"null"_s));
    log.info(u"[打印机] "_s + (m_edit ? u"编辑"_s : u"添加"_s) + u" 名称:"_s + name + u" 连接:"_s + toCode(m_linkType)
             + u" IP:"_s + m_texts.value(u"address"_s).trimmed() + u" 驱动:"_s
             + m_texts.value(u"driverName"_s).trimmed() + u" Spooler:"_s + m_spooler.trimmed() + u" MAC:"_s
             + m_texts.value(u"mac"_s).trimmed() + u" 品牌:"_s + m_texts.value(u"brand"_s).trimmed() + u" 型号:"_s
             + m_texts.value(u"model"_s).trimmed() + u" 设备号:"_s + m_texts.value(u"deviceNo"_s).trimmed()
             + u" 用途:"_s + m_printerTypes.join(u','));
    QString id;
    try {
        const KdsConfig &config = m_s.config.state();
        if (m_edit) {
            id = ownId.value_or(QString());
            log.info(u"[打印机] 编辑模式 保留原 ID: "_s + id);
        } else {
            const std::optional<StoreInfo> &store = m_s.state.state().store;
            const QString storeCode = store ? store->storeSysCode.form.value_or(QString()) : QString();
            const QString mode = toCode(config.sysModelType);
            const QString device = config.deviceId;
            if (storeCode.isEmpty() || mode.isEmpty() || device.isEmpty()) {
                log.error(u"[打印机] 生成 ID 失败 storeSysCode:"_s + storeCode + u" sysModel:"_s + mode
                          + u" deviceUniqueId:"_s + device);
                notice(t.text(tk::snack_config_incomplete), true);
                m_saving = false;
                Q_EMIT changed();
                co_return;
            }
            id = IdGenerator::generatePrinterId(device, storeCode, mode, m_s.clock);
            log.info(u"[打印机] 新增模式 生成 ID: "_s + id + u" storeSysCode:"_s + storeCode + u" sysModel:"_s + mode
                     + u" deviceUniqueId:"_s + device + u" printerName:"_s + name);
        }
        log.info(u"[打印机] 最终使用的 printerId: "_s + id);
        const std::optional<Staff> &staff = m_s.state.state().staff;
        QString operatorCode = staff && staff->staffCode ? *staff->staffCode : config.savedStaffCode;
        if (operatorCode.isEmpty())
            operatorCode = u"KDS"_s;
        const Printer printer = record(id, operatorCode);
        KdsDatabase &database = m_s.database;
        if (!m_edit || !hasId)
            (void)co_await database.insertPrinter(printer);
        else
            (void)co_await database.updatePrinter(printer);
        co_await syncToMemory();
        if (!self)
            co_return;
        notice(t.text(m_edit ? tk::snack_printer_updated : tk::snack_printer_added), false);
        log.info(u"[打印机] "_s + what + u"成功 id:"_s + id);
        m_saving = false;
        m_s.tools.router.pop();
        co_return;
    } catch (...) {
        const QString error = merrow::exceptionText(std::current_exception());
        log.error(u"[打印机] "_s + what + u"失败: "_s + error);
        if (!self)
            co_return;
        notice(t.format(tk::save_failed, error), true);
    }
    m_saving = false;
    Q_EMIT changed();
}

// ---- searches ----------------------------------------------------------------------------------------------

template <typename T>
merrow::Task<std::optional<T>> PrinterEditController::withProgress(QString message, merrow::Task<T> work)
{
    const KdsLocalizations &t = m_s.tools.texts.current();
    auto wait = makeDialogController<PrinterWaitController>(message, t.text(tk::please_wait));
    DialogOptions options;
    options.kind = u"搜索进度"_s;
    options.component = qmlModuleSource(u"features/printers/PrinterWaitDialog.qml"_s);
    options.controller = wait;
    options.dismissible = false;
    options.buttons = {DialogButton{t.text(tk::cancel), DialogButtonStyle::grey}};
    merrow::SharedOutcome<std::optional<T>> result;
    merrow::runDetached(printerEditCancelInto<T>(m_s.tools.dialogs.open(std::move(options)), result), m_s.tools.errors);
    merrow::runDetached(printerEditWorkInto<T>(std::move(work), result), m_s.tools.errors);
    try {
        std::optional<T> value = co_await result;
        wait->close();
        co_return value;
    } catch (...) {
        wait->close();
        throw;
    }
}

merrow::Task<std::optional<int>> PrinterEditController::pick(QString title, QVariantList rows)
{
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

void PrinterEditController::scan()
{
    if (m_linkType == PrinterLinkType::drive)
        merrow::runDetached(runScanDrivers(), m_s.tools.errors);
    else if (m_linkType == PrinterLinkType::bluetooth)
        merrow::runDetached(runScanBluetooth(), m_s.tools.errors);
    else if (m_linkType == PrinterLinkType::ble)
        merrow::runDetached(runScanBle(), m_s.tools.errors);
}

merrow::Task<void> PrinterEditController::runScanDrivers()
{
    QPointer<PrinterEditController> self(this);
    AppLogger log = m_log;
    const KdsLocalizations &t = m_s.tools.texts.current();
    try {
        log.info(u"[打印机] 开始搜索本机打印机驱动"_s);
        const std::optional<QList<merrow::PeripheralDevice>> found =
            co_await withProgress(t.text(tk::scan_searching_drivers), m_scanner.scan(merrow::PeripheralType::driver));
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
        const QString value = found->at(*chosen).address;
        m_texts.insert(u"driverName"_s, value);
        m_spooler = value;
        m_linkForm.setText(u"driverName"_s, value);
        refreshForms(false);
        log.info(u"[打印机] 选择本机驱动: "_s + value);
    } catch (...) {
        const QString error = merrow::exceptionText(std::current_exception());
        log.error(u"[打印机] 搜索本机驱动失败: "_s + error);
        if (self)
            notice(t.format(tk::scan_driver_failed, error), true);
    }
}

merrow::Task<void> PrinterEditController::runScanBluetooth()
{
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
            const QString message = reply->envelope.msg.value_or(QString());
            log.error(u"[打印机] 扫描蓝牙失败: "_s + message);
            notice(t.format(tk::scan_failed, message), true);
            co_return;
        }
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
        const QString value = rows.at(*chosen).toMap().value(u"subtitle"_s).toString();
        m_texts.insert(u"mac"_s, value);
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
        m_texts.insert(u"mac"_s, value);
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
    if (!m_testing)
        merrow::runDetached(runTestPrint(), m_s.tools.errors);
}

merrow::Task<void> PrinterEditController::runTestPrint()
{
    const KdsLocalizations &t = m_s.tools.texts.current();
    if (m_printerTypes.isEmpty()) {
        notice(t.text(tk::snack_select_purpose), true);
        co_return;
    }
    QPointer<PrinterEditController> self(this);
    AppLogger log = m_log;
    m_testing = true;
    Q_EMIT changed();
    log.info(u"[打印机] 开始测试打印 名称:"_s + m_texts.value(u"name"_s).trimmed() + u" 连接:"_s + toCode(m_linkType)
             + u" 驱动:"_s + m_texts.value(u"driverName"_s).trimmed() + u" Spooler:"_s + m_spooler.trimmed()
             + u" MAC:"_s + m_texts.value(u"mac"_s).trimmed() + u" IP:"_s + m_texts.value(u"address"_s).trimmed()
             + u":"_s + m_texts.value(u"port"_s).trimmed());
    const KdsPrintType type = m_templateId == u"receipt" ? KdsPrintType::receipt
        : m_templateId == u"kitchen"                     ? KdsPrintType::kitchen
        : m_templateId == u"label"                       ? KdsPrintType::label
                                                         : KdsPrintType::production;
    const Printer printer = draft();
    PrinterTestPrint test(m_s.tools, m_s.printing, m_s.clock);
    QList<SalesDetail> lines{PrintSamples::editPageTestLine()};
    const PrinterTestRun run = co_await test.run(std::move(lines), type, printer, docTypeOf(type));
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
        notice(t.text(tk::test_print_failed_generic), true);
    }
    m_testing = false;
    Q_EMIT changed();
}

} // namespace kds
