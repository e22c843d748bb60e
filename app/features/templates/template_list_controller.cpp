/*
 * Keeps the print templates of each purpose in memory, shows those of the current tab as rendered
 * cards, and stores changes in the configuration. Adding and opening hand a template to a single
 * editor, whose result comes back through takeResult; renaming, deleting and restoring ask in a
 * dialog first. These paths change m_templates, emit changed and then await save, and a refused
 * configuration write makes showStored read the stored templates again. The page can be gone after
 * any wait, so the coroutines hold a QPointer to it and test that before touching members.
 */
#include "features/templates/template_list_controller.h"

#include "core/log/log.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/printing/kds_print_provider.h"
#include "engine/state/kds_print_type.h"
#include "features/shared/notices/config_save_notice.h"
#include "features/templates/template_editor_controller.h"
#include "features/templates/template_preview_rows.h"
#include "merrow/platform/preferences_store.h"
#include "merrow/utils/clock.h"

using namespace Qt::StringLiterals;

namespace kds {

TemplateNameDialog::TemplateNameDialog(QString text, QString label, int maxLength, QObject *parent)
    : DialogContentController(parent)
    , m_text(std::move(text))
    , m_label(std::move(label))
    , m_maxLength(maxLength)
{ }

// The text is cut to the limit before it is compared, so with a limit of 32 a 33rd character added
// at the end leaves the text equal and sends no signal. The limit counts UTF-16 units, as QString
// does.
void TemplateNameDialog::setText(const QString &text)
{
    const QString bounded = text.left(m_maxLength);
    if (bounded == m_text)
        return;
    m_text = bounded;
    Q_EMIT textChanged();
}

TemplatePreviewDialog::TemplatePreviewDialog(QVariantList lines, int paperWidth, QObject *parent)
    : DialogContentController(parent)
    , m_lines(std::move(lines))
    , m_paperWidth(paperWidth)
{ }

// The order is the order of the tabs, and m_currentTab is an index into it. The same names key
// m_templates and are what printTypeFromName takes, so changing one would detach the templates
// stored under it.
const QStringList &TemplateListController::purposes()
{
    static const QStringList names = {u"label"_s, u"kitchen"_s, u"production"_s};
    return names;
}

TemplateListController::TemplateListController(ScreenTools tools, KdsConfigNotifier &config,
                                               merrow::PreferencesStore &preferences, merrow::Clock &clock,
                                               QObject *parent)
    : QObject(parent)
    , m_tools(tools)
    , m_config(config)
    , m_preferences(preferences)
    , m_clock(clock)
    , m_saveEdit(newScreenAction(m_tools, this))
{
    const QString stored = m_config.state().printTemplateJson;
    PrintTemplateManager::ReadResult read = PrintTemplateManager::read(stored);
    m_templates = std::move(read.templates);
    // The raw text is remembered only when reading it met problems, so that save can back it up
    // before overwriting it. A blank text, as with nothing configured yet, holds nothing worth
    // keeping.
    if (!read.problems.isEmpty() && !stored.trimmed().isEmpty())
        m_unreadableText = stored;
    m_currentTab = 0;
    // The page opens on the first purpose that has an entry: with templates for kitchen only, that
    // is tab 1. If no purpose has one, tab 0 stays.
    for (int i = 0; i < purposes().size(); ++i) {
        if (PrintTemplateManager::templatesOf(m_templates, purposes().at(i))) {
            m_currentTab = i;
            break;
        }
    }
    // Tab names and the add button take their words from the current texts, so newly published
    // texts have to refresh both the captions and the list.
    onPublish(
        this,
        [this] {
            Q_EMIT textsChanged();
            Q_EMIT changed();
        },
        m_tools.texts);
}

TemplateListController::~TemplateListController() = default;

QString TemplateListController::text(TextKey key) const
{
    return m_tools.texts.current().text(key);
}

QString TemplateListController::title() const
{
    return text(tk::print_template_management);
}
QString TemplateListController::restoreTip() const
{
    return text(tk::template_restore_default_tip);
}
QString TemplateListController::renameTip() const
{
    return text(tk::rename);
}
QString TemplateListController::deleteTip() const
{
    return text(tk::delete_label);
}

// A purpose that matches no print type is shown by its raw name, so a tab is not left without a
// caption for want of a type.
QString TemplateListController::displayName(const QString &purpose) const
{
    const std::optional<KdsPrintType> type = printTypeFromName(purpose);
    return type ? KdsPrintTypeL10n::displayNameOf(*type, m_tools.texts.current()) : purpose;
}

QStringList TemplateListController::tabs() const
{
    QStringList names;
    for (const QString &purpose : purposes())
        names.append(displayName(purpose));
    return names;
}

QString TemplateListController::currentPurpose() const
{
    // Reads without a fallback, so m_currentTab must stay in range; the constructor and selectTab
    // see to that.
    return purposes().at(m_currentTab);
}

QString TemplateListController::addText() const
{
    return m_tools.texts.current().format(tk::add_template, displayName(currentPurpose()));
}

// Fixed sample data for the cards. The time is handed in and not read here, so the caller's clock
// decides it, and sale and print time are the same moment.
PrintDataContext TemplateListController::sampleContext(const QString &purpose, const QDateTime &now)
{
    PrintDataContext c;
    const std::optional<KdsPrintType> type = printTypeFromName(purpose);
    c.title = type ? docTypeOf(*type) : QString();
    c.storeName = u"Vazzik智能餐厅"_s;
    c.tabSerial = u"A001"_s;
    c.tabNameOrMealNo = u"大堂 08 桌"_s;
    c.areaName = u"大堂"_s;
    c.salesNo = u"20260815-001"_s;
    c.user = u"张三"_s;
    c.channel = u"Vazzik智能餐厅"_s;
    c.salesTime = now.toString(u"yyyy-MM-dd HH:mm:ss"_s);
    c.doPrintTime = c.salesTime;
    c.remark = u"不要香菜"_s;
    c.salesQty = u"2"_s;
    c.salesAmt = u"116.00"_s;
    c.statusName = u"已完成"_s;
    c.items = {{u"红烧肉"_s, 1, u"份"_s, 58, u"少油"_s, {}, {}},
               {u"清炒时蔬"_s, 1, u"份"_s, 28, {}, {}, {}},
               {u"米饭"_s, 2, u"碗"_s, 3, {}, {}, {}}};
    return c;
}

QVariantList TemplateListController::cards() const
{
    QVariantList list;
    const QString purpose = currentPurpose();
    const PrintDataContext sample = sampleContext(purpose, m_clock.now());
    // Looks the list up with templatesOf and not listFor, because listFor adds an entry for a
    // missing purpose and a read must not change the templates. Without a list there are no cards.
    if (const QList<PrintTemplate> *templates = PrintTemplateManager::templatesOf(m_templates, purpose)) {
        for (const PrintTemplate &t : *templates) {
            // Each read of the cards renders every template of the tab again, all with the one
            // sample taken above, so the cards agree on the time. A template without a name is
            // shown by its id.
            const RenderedPrint rendered = PrintTemplateRenderer::render(t, sample);
            list.append(QVariantMap{{u"id"_s, t.id},
                                    {u"name"_s, t.name.isEmpty() ? t.id : t.name},
                                    {u"lines"_s, TemplatePreviewRows::rows(rendered.lines, t.paperWidth)},
                                    {u"paperWidth"_s, int(t.paperWidth)}});
        }
    }
    return list;
}

int TemplateListController::columnsFor(qreal width) const
{
    // One column for each full 320 of width: 1000 gives 3, and 200 would give 0 but is raised to 1
    // so that there is always a column.
    return qBound(1, int(width / 320), 99);
}

void TemplateListController::selectTab(int index)
{
    if (index < 0 || index >= purposes().size() || index == m_currentTab)
        return;
    m_currentTab = index;
    Q_EMIT changed();
}

// Finds the purpose's list or appends an empty one, so a call can change m_templates. The
// reference is good only until m_templates grows or is replaced, which can happen during a wait;
// the coroutines therefore call this again after each dialog.
QList<PrintTemplate> &TemplateListController::listFor(const QString &purpose)
{
    for (auto &[name, list] : m_templates)
        if (name == purpose)
            return list;
    m_templates.append({purpose, {}});
    return m_templates.last().second;
}

// Only opens the editor on a new default template; the list gets it when takeResult receives the
// saved result, so cancelling leaves no trace.
void TemplateListController::addTemplate()
{
    const QString purpose = currentPurpose();
    const QList<PrintTemplate> &list = listFor(purpose);
    const QString base = displayName(purpose);
    const auto taken = [&list](const QString &name) {
        return std::any_of(list.begin(), list.end(), [&name](const PrintTemplate &t) { return t.name == name; });
    };
    // Numbering starts after the present count and climbs past names in use. With "Kitchen" and
    // "Kitchen3" in the list, k starts at 3, finds that name taken and settles on Kitchen4. Only
    // the first template of an empty list goes without a number.
    int k = int(list.size()) + 1;
    QString name = k == 1 ? base : base + QString::number(k);
    while (taken(name)) {
        ++k;
        name = k == 1 ? base : base + QString::number(k);
    }
    // A new template takes the paper width of the purpose's first one, and 80 when there is none
    // to follow.
    const qint64 paperWidth = list.isEmpty() ? 80 : list.first().paperWidth;
    openEditor(purpose,
               PrintTemplateManager::defaultTemplate(PrintTemplateManager::newTemplateId(purpose, m_clock.nowMs()),
                                                     name, paperWidth));
}

// An id that is not in the current tab's list opens nothing.
void TemplateListController::openTemplate(const QString &id)
{
    const QString purpose = currentPurpose();
    for (const PrintTemplate &t : listFor(purpose))
        if (t.id == id)
            return openEditor(purpose, t);
}

void TemplateListController::openEditor(const QString &purpose, const PrintTemplate &tpl)
{
    // One editor at a time: a second request while one is open is ignored, so its unsaved edits
    // are not replaced.
    if (m_editor)
        return;
    Log::info(u"[打印机] 打开模板编辑 kdsPrintTemplateEditor"_s, Json{{"template", tpl.id}});
    m_editor = new TemplateEditorController(m_tools, tpl, this);
    connect(m_editor, &TemplateEditorController::saved, this, [this, purpose](const PrintTemplate &result) {
        // The purpose is the one the editor was opened for, so the result goes there whichever tab
        // is current. Result and purpose are captured by value because the signal's reference need
        // not outlive the emission.
        m_saveEdit->run([this, purpose, result] { return takeResult(purpose, result); });
    });
    connect(m_editor, &TemplateEditorController::cancelled, this, &TemplateListController::closeEditor);
    // The editor comes over the list as a screen does.
    m_tools.router.taps().hold();
    Q_EMIT editorChanged();
}

void TemplateListController::closeEditor()
{
    // Both cancelling and a successful save end here, so a call with the editor already gone must
    // do nothing.
    if (!m_editor)
        return;
    // The view lets go of the editor first: its item is released now and deleted in this turn's deferred
    // deletes, the editor after it. Deleted first, the editor would leave the view's bindings reading a
    // null controller until the item went.
    TemplateEditorController *editor = std::exchange(m_editor, nullptr);
    m_tools.router.taps().hold();
    Q_EMIT editorChanged();
    // Deferred deletion is also needed because this can run inside the editor's own cancelled
    // signal, where deleting it at once would destroy the sender during its emission.
    editor->deleteLater();
}

// Parameters are taken by value so that they live in the coroutine's frame across the wait;
// references to the caller's objects could dangle.
merrow::Task<void> TemplateListController::takeResult(QString purpose, PrintTemplate result)
{
    QPointer<TemplateListController> self(this);
    QList<PrintTemplate> &list = listFor(purpose);
    // The id decides: an opened template replaces its old version in place and keeps its position,
    // a new one finds no match and goes to the end. The list reference is not used after the wait
    // below.
    auto it = std::find_if(list.begin(), list.end(), [&result](const PrintTemplate &t) { return t.id == result.id; });
    if (it != list.end())
        *it = result;
    else
        list.append(result);
    Q_EMIT changed();
    const bool saved = co_await save();
    if (!self)
        co_return;
    // Not stored: the list shows what is stored again (save), and the editor stays open with every edit.
    if (saved)
        closeEditor();
}

void TemplateListController::renameTemplate(const QString &id)
{
    // The purpose is fixed now, so switching tabs while the dialog is open does not turn the
    // action on another list. Deleting does the same.
    merrow::runDetached(runRename(currentPurpose(), id), m_tools.errors);
}

merrow::Task<void> TemplateListController::runRename(QString purpose, QString id)
{
    QPointer<TemplateListController> self(this);
    QString current;
    for (const PrintTemplate &t : listFor(purpose))
        if (t.id == id)
            current = t.name;
    const KdsLocalizations &texts = m_tools.texts.current();
    auto field = makeDialogController<TemplateNameDialog>(current, texts.text(tk::template_name),
                                                          TemplateEditorController::maxNameLength);
    DialogOptions options;
    options.kind = u"TemplateRename"_s;
    options.title = texts.text(tk::rename_template);
    options.component = qmlModuleSource(u"features/templates/TemplateNameField.qml"_s);
    options.controller = field;
    options.buttons = {{texts.text(tk::cancel), DialogButtonStyle::grey}, {texts.text(tk::confirm)}};
    DialogService &dialogs = m_tools.dialogs;
    const std::optional<int> answer = co_await dialogs.open(std::move(options));
    // Buttons count from 0, so 1 is confirm; cancel and an empty answer both end here without a
    // change.
    if (!self || answer != 1)
        co_return;
    // Spaces are trimmed before the length is cut, so blanks around the name do not use up the
    // limit. A name that is then empty or the same as before is not saved.
    const QString name = field->text().trimmed().left(TemplateEditorController::maxNameLength);
    if (name.isEmpty() || name == current)
        co_return;
    QList<PrintTemplate> &list = self->listFor(purpose);
    // The name must be unique within its purpose only, by exact comparison that heeds case; the
    // template itself is left out. The check finishes before anything is written, so a clash
    // leaves the list as it was.
    for (const PrintTemplate &t : list) {
        if (t.id != id && t.name == name) {
            self->m_tools.dialogs.showNotice(
                {self->m_tools.texts.current().text(tk::template_name_exists), NoticeTone::error});
            co_return;
        }
    }
    for (PrintTemplate &t : list)
        if (t.id == id)
            t.name = name;
    Q_EMIT self->changed();
    co_await self->save();
}

void TemplateListController::deleteTemplate(const QString &id)
{
    merrow::runDetached(runDelete(currentPurpose(), id), m_tools.errors);
}

merrow::Task<void> TemplateListController::runDelete(QString purpose, QString id)
{
    QPointer<TemplateListController> self(this);
    const KdsLocalizations &texts = m_tools.texts.current();
    const QList<PrintTemplate> &list = listFor(purpose);
    // A purpose keeps at least one template, so with a single one left the person gets a notice in
    // place of the question.
    if (list.size() < 2) {
        m_tools.dialogs.showNotice({texts.text(tk::template_keep_one), NoticeTone::error});
        co_return;
    }
    // The name is copied because the list may change while the dialog is open. The local reference
    // to the list is not used after that wait either.
    QString name;
    for (const PrintTemplate &t : list)
        if (t.id == id)
            name = t.name;
    DialogService &dialogs = m_tools.dialogs;
    const bool yes = co_await dialogs.confirm(
        texts.text(tk::delete_template), texts.format(tk::delete_template_confirm, name), texts.text(tk::cancel),
        texts.text(tk::delete_label), DialogButtonStyle::danger, u"TemplateDelete"_s);
    if (!self || !yes)
        co_return;
    // The list is looked up afresh and the template removed by id, so a changed order does no harm
    // and an id that is already gone removes nothing.
    self->listFor(purpose).removeIf([&id](const PrintTemplate &t) { return t.id == id; });
    Q_EMIT self->changed();
    co_await self->save();
}

void TemplateListController::restoreAll()
{
    merrow::runDetached(runRestoreAll(), m_tools.errors);
}

merrow::Task<void> TemplateListController::runRestoreAll()
{
    QPointer<TemplateListController> self(this);
    const KdsLocalizations &texts = m_tools.texts.current();
    DialogService &dialogs = m_tools.dialogs;
    const bool yes = co_await dialogs.confirm(texts.text(tk::restore_default), texts.text(tk::reset_templates_confirm),
                                              texts.text(tk::cancel), texts.text(tk::restore), DialogButtonStyle::text,
                                              u"TemplateRestoreAll"_s);
    if (!self || !yes)
        co_return;
    // Replaces the templates of all purposes, not just the current tab's. If the stored text could
    // not be read in full, save still backs it up before the defaults overwrite it.
    self->m_templates = PrintTemplateManager::defaultTemplates();
    Q_EMIT self->changed();
    co_await self->save();
}

// Gives true only when the configuration has stored the templates. False means either that the
// backup failed, before the configuration was touched, or that the write was refused; takeResult
// keeps the editor open on both.
merrow::Task<bool> TemplateListController::save()
{
    QPointer<TemplateListController> self(this);
    const KdsLocalizations &texts = m_tools.texts.current();
    // A stored text that could not be read in full is kept aside before it is written over, so the
    // templates it still holds can be recovered.
    if (!m_unreadableText.isEmpty()) {
        const QString key = QString::fromLatin1(KdsPrintService::templateBackupKey);
        // A backup that already holds this very text is not written again, as when an earlier run
        // made the backup but could not store the new templates.
        if (m_preferences.getString(key) != m_unreadableText && !m_preferences.setString(key, m_unreadableText)) {
            Log::error(u"[打印机] 打印模板保存失败"_s,
                       Json{{"error", QString(u"模板备份失败: "_s + m_preferences.lastError())}});
            // Leaving here keeps the stored text untouched and m_unreadableText set, so the next
            // save tries the backup again before it writes anything.
            m_tools.dialogs.showNotice(
                {texts.format(tk::save_failed, texts.text(tk::template_backup_failed)), NoticeTone::error});
            co_return false;
        }
        Log::warning(u"[打印机] 无法完整读取的打印模板已备份"_s, Json{{"key", key.toStdString()}});
        // Once the backup is made the text is forgotten, so later saves of this page go straight
        // to the configuration.
        m_unreadableText.clear();
    }
    // The whole current configuration is copied and only the template text replaced, so the other
    // settings are written back as they are.
    KdsConfig next = m_config.state();
    next.printTemplateJson = PrintTemplateManager::templatesToJson(m_templates);
    // Stored before it is in effect: a refused write leaves tickets printing with the stored templates, which
    // is what the list shows again. The dialogs and texts outlive the page.
    DialogService &dialogs = m_tools.dialogs;
    // Both references are taken before the wait because m_tools belongs to this object, which may
    // be gone when the failure is shown.
    KdsTexts &allTexts = m_tools.texts;
    merrow::Task<KdsConfigResult> storing = m_config.updateConfigStored(std::move(next));
    const KdsConfigResult stored = co_await std::move(storing);
    if (!stored) {
        Log::error(u"[打印机] 打印模板保存失败"_s, Json{{"error", stored.error}});
        // The failure is reported even if the page has closed meanwhile; only the return to the
        // stored templates needs the page itself.
        showConfigSaveFailure(dialogs, allTexts, tk::template_save_failed);
        if (self)
            self->showStored();
    }
    co_return stored.ok();
}

// Drops the changes held in memory by reading the configuration again. An open editor works on its
// own copy, so its edits are not affected.
void TemplateListController::showStored()
{
    m_templates = PrintTemplateManager::read(m_config.state().printTemplateJson).templates;
    Q_EMIT changed();
}

} // namespace kds
