#include "features/settings/kds_settings_controller.h"

#include "core/l10n/kds_localizations.h"
#include "core/l10n/kds_text_keys.h"
#include "core/router/route_paths.h"
#include "core/ui/dialog_service.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/state/kds_state_notifier.h"
#include "features/settings/theme_color_picker_controller.h"
#include "features/settings/timeout_color/kds_timeout_color_picker.h"
#include "features/settings/voice/kds_voice_panel_controller.h"
#include "features/shared/diagnostics/diagnostics_dialogs.h"
#include "features/shared/notices/config_save_notice.h"
#include "records/sys_model_type_l10n.h"

#include <QPointer>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace kds {

KdsSettingsController::KdsSettingsController(Deps deps, QObject *parent)
    : QObject(parent)
    , m_tools(deps.tools)
    , m_config(deps.config)
    , m_state(deps.state)
    , m_themePicker(deps.themePicker)
    , m_voicePanel(deps.voicePanel)
    , m_diagnostics(deps.diagnostics)
{
    m_themePicker->setParent(this);
    m_voicePanel->setParent(this);
    for (int i = 0; i < maxSections; ++i) {
        auto *form = new FormModel(this);
        connect(form, &FormModel::edited, this,
                [this, i](const QString &key, const QVariant &value) { onEdited(i, key, value); });
        connect(form, &FormModel::activated, this, [this, i](const QString &key) { onActivated(i, key); });
        m_forms.append(form);
    }
    connect(&m_config, &KdsConfigNotifier::changed, this, &KdsSettingsController::redraw);
    connect(&m_tools.texts, &KdsTexts::localeChanged, this, [this] {
        redraw();
        Q_EMIT textsChanged();
    });
    redraw();
}

KdsSettingsController::~KdsSettingsController() = default;

const KdsLocalizations &KdsSettingsController::texts() const
{
    return m_tools.texts.current();
}

QString KdsSettingsController::title() const
{
    return texts().text(tk::settings_title);
}

QString KdsSettingsController::saveText() const
{
    return texts().text(tk::settings_save);
}

QString KdsSettingsController::themeColorLabel() const
{
    return texts().text(tk::settings_theme_color);
}

QVariantList KdsSettingsController::groups() const
{
    QVariantList list;
    for (int i = 0; i < m_groups.size(); ++i) {
        list.append(QVariantMap{{u"title"_s, m_groups.at(i).title.resolve(texts())},
                                {u"icon"_s, m_groups.at(i).icon},
                                {u"selected"_s, i == m_selected}});
    }
    return list;
}

QVariantList KdsSettingsController::sectionList() const
{
    QVariantList list;
    for (QObject *form : m_shownSections)
        list.append(QVariant::fromValue(form));
    return list;
}

std::optional<QString> KdsSettingsController::typedText(const QString &key) const
{
    const auto it = m_typed.constFind(key);
    return it == m_typed.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

QList<SettingGroup> KdsSettingsController::buildGroups()
{
    KdsSettingActions actions;
    actions.onSwitchSysModel = [this](SysModelType mode) {
        merrow::runDetached(confirmSwitchModel(mode), m_tools.errors);
    };
    actions.onSwitchOutModel = [this](OutModelType mode) {
        merrow::runDetached(onOutModelChanged(mode), m_tools.errors);
    };
    if (DiagnosticsDialogs *diagnostics = m_diagnostics) {
        actions.onUploadLog = [this, diagnostics] {
            merrow::runDetached(diagnostics->handleUploadLogWithDialog(QPointer<QObject>(this)), m_tools.errors);
        };
        actions.onClearCache = [this, diagnostics] {
            merrow::runDetached(diagnostics->handleClearCacheWithDialog(QPointer<QObject>(this)), m_tools.errors);
        };
    }
    QList<SettingGroup> groups = buildKdsSettingGroups(actions);

    SettingItem theme;
    theme.kind = SettingRowKind::custom;
    theme.key = themeColorKey;
    theme.title = tk::settings_theme_color;
    groups.append({tk::settings_theme_appearance, u"palette"_s, {{tk::settings_theme_color, {theme}}}});
    SettingItem voice;
    voice.kind = SettingRowKind::custom;
    voice.key = voiceKey;
    voice.title = tk::settings_voice_broadcast;
    groups.append({tk::settings_voice_broadcast, u"record_voice_over"_s, {{tk::settings_voice_broadcast, {voice}}}});
    return groups;
}

QString KdsSettingsController::rowKey(const SettingItem &item, int section, int index) const
{
    switch (item.kind) {
    case SettingRowKind::field:
    case SettingRowKind::custom:
        return item.key;
    case SettingRowKind::subtitle:
    case SettingRowKind::hint:
    case SettingRowKind::button:
        break;
    }
    return u"row_%1_%2"_s.arg(section).arg(index);
}

FormRow KdsSettingsController::rowOf(const SettingItem &item, const QString &key) const
{
    const KdsLocalizations &t = texts();
    FormRow row;
    switch (item.kind) {
    case SettingRowKind::field:
        row = m_fields.row(m_chosen.contains(item.key) ? m_chosen.value(item.key) : m_config.state(), item.key, t);
        if (item.title)
            row.label = item.title->resolve(t);
        if (item.desc)
            row.hint = item.desc->resolve(t);
        if (row.typed()) {
            // The edit box keeps what was typed until save; its value is that text.
            row.text = m_typed.value(key, row.text);
            row.value = row.text;
        }
        row.error = m_errors.value(key);
        break;
    case SettingRowKind::subtitle:
        row = FormRow::fixed(key, FormKind::caption, item.text.resolve(t));
        break;
    case SettingRowKind::hint:
        row = FormRow::fixed(key, FormKind::note, item.text.resolve(t));
        break;
    case SettingRowKind::button:
        row = FormRow::fixed(key, FormKind::action, item.text.resolve(t));
        row.enabled = bool(item.onPressed);
        break;
    case SettingRowKind::custom:
        row = FormRow::fixed(key, FormKind::custom, item.title ? item.title->resolve(t) : QString());
        break;
    }
    return row;
}

void KdsSettingsController::redraw()
{
    m_groups = buildGroups();
    const int before = m_selected;
    if (m_selected < 0) {
        const QString server = texts().text(tk::settings_server_config);
        m_selected = 0;
        for (int i = 0; i < m_groups.size(); ++i) {
            if (m_groups.at(i).title.resolve(texts()) == server) {
                m_selected = i;
                break;
            }
        }
    } else if (m_selected >= m_groups.size()) {
        m_selected = 0;
    }
    const KdsConfig &config = m_config.state();
    QList<QObject *> shown;
    const QList<SettingSection> sections =
        m_selected < m_groups.size() ? m_groups.at(m_selected).sections : QList<SettingSection>();
    for (int s = 0; s < maxSections; ++s) {
        FormModel *form = m_forms.at(s);
        QList<FormRow> rows;
        if (s < sections.size()) {
            const SettingSection &section = sections.at(s);
            form->setTitle(section.title.resolve(texts()));
            for (int i = 0; i < section.items.size(); ++i) {
                const SettingItem &item = section.items.at(i);
                if (item.isVisible(config))
                    rows.append(rowOf(item, rowKey(item, s, i)));
            }
        }
        form->reset(rows);
        if (!rows.isEmpty())
            shown.append(form);
    }
    Q_EMIT groupsChanged();
    if (shown != m_shownSections || before != m_selected) {
        m_shownSections = shown;
        Q_EMIT sectionsChanged();
    }
}

void KdsSettingsController::selectGroup(int index)
{
    if (index < 0 || index >= m_groups.size() || index == m_selected)
        return;
    m_selected = index;
    redraw();
    Q_EMIT sectionsChanged();
}

const SettingItem *KdsSettingsController::itemOf(int section, const QString &key) const
{
    if (m_selected < 0 || m_selected >= m_groups.size())
        return nullptr;
    const QList<SettingSection> &sections = m_groups.at(m_selected).sections;
    if (section >= sections.size())
        return nullptr;
    const QList<SettingItem> &items = sections.at(section).items;
    for (int i = 0; i < items.size(); ++i) {
        if (rowKey(items.at(i), section, i) == key)
            return &items.at(i);
    }
    return nullptr;
}

merrow::Task<bool> KdsSettingsController::store(KdsConfig next)
{
    return awaitConfigSave(m_config.updateConfig(std::move(next)), m_tools.dialogs, m_tools.texts,
                           tk::config_save_failed);
}

void KdsSettingsController::apply(const KdsConfig &next)
{
    merrow::runDetached(store(next), m_tools.errors);
}

void KdsSettingsController::onEdited(int section, const QString &key, const QVariant &value)
{
    const SettingItem *found = itemOf(section, key);
    const FormRow *row = m_forms.at(section)->row(key);
    if (!found || !row || found->kind != SettingRowKind::field)
        return;
    if (row->typed()) {
        m_typed.insert(key, value.toString());
        if (m_errors.remove(key) > 0)
            m_forms.at(section)->setError(key, QString());
        return;
    }
    applyField(SettingItem(*found), value); // a copy: applying redraws, which rebuilds the schema
}

void KdsSettingsController::applyField(const SettingItem &item, const QVariant &value)
{
    const FieldEdit<KdsConfig> edit = m_fields.apply(m_config.state(), item.key, value, texts());
    if (!edit.record)
        return;
    if (item.onChosen) {
        m_chosen.insert(item.key, *edit.record);
        redraw();
        item.onChosen(*edit.record);
    } else
        apply(item.alsoSets ? item.alsoSets(*edit.record) : *edit.record);
}

void KdsSettingsController::endChoice()
{
    if (m_chosen.isEmpty())
        return;
    m_chosen.clear();
    redraw();
}

void KdsSettingsController::onActivated(int section, const QString &key)
{
    const SettingItem *found = itemOf(section, key);
    const FormRow *row = m_forms.at(section)->row(key);
    if (!found || !row)
        return;
    const SettingItem item = *found;
    if (row->kind == FormKind::colour) {
        const auto argb = [&item](const KdsConfig &c) {
            const Json v = c.getConfigValue(item.key);
            return v.is_number_integer() ? v.get<qint64>() : qint64(0);
        };
        merrow::runDetached(pickColour(item, argb(m_config.state()), argb(KdsConfig::initial())), m_tools.errors);
    } else if (item.kind == SettingRowKind::button && item.onPressed) {
        item.onPressed();
    }
}

merrow::Task<void> KdsSettingsController::pickColour(SettingItem item, qint64 value, qint64 defaultColor)
{
    // The picker lives for this one sheet; a pick is applied only while the screen is still there.
    KdsTimeoutColorPickerController picker(m_tools.dialogs, value, defaultColor, m_tools.errors);
    connect(&picker, &KdsTimeoutColorPickerController::colorChosen, this,
            [this, item](qint64 argb) { applyField(item, argb); });
    co_await picker.pick();
}

void KdsSettingsController::save()
{
    m_save->run([this] { return saveTyped(); });
}

merrow::Task<void> KdsSettingsController::saveTyped()
{
    const QList<SettingGroup> groups = buildGroups();
    KdsConfig next = m_config.state();
    QHash<QString, QString> errors;
    int errorGroup = -1;
    for (int g = 0; g < groups.size(); ++g) {
        for (const SettingSection &section : groups.at(g).sections) {
            for (const SettingItem &item : section.items) {
                if (item.kind != SettingRowKind::field || !m_typed.contains(item.key) || errors.contains(item.key))
                    continue;
                const FieldEdit<KdsConfig> edit = m_fields.apply(next, item.key, m_typed.value(item.key), texts());
                if (edit.record) {
                    next = *edit.record;
                } else {
                    errors.insert(item.key, edit.error);
                    if (errorGroup < 0)
                        errorGroup = g;
                }
            }
        }
    }
    m_errors = errors;
    if (!errors.isEmpty()) {
        // Nothing is stored while a field is refused; the group of the first refusal is shown with its reason.
        m_selected = errorGroup;
        redraw();
        Q_EMIT sectionsChanged();
        m_tools.dialogs.showNotice(Notice{texts().text(tk::form_error_invalid), NoticeTone::error});
        co_return;
    }
    m_typed.clear();
    co_await runSave(std::move(next));
}

merrow::Task<void> KdsSettingsController::runSave(KdsConfig next)
{
    QPointer<KdsSettingsController> self(this);
    // What is used after the wait outlives the screen.
    ScreenTools tools = m_tools;
    // The new values are in force either way: the engine redisplays the boards as the configuration changes.
    const bool stored = co_await store(std::move(next));
    if (stored)
        tools.dialogs.showNotice(Notice{tools.texts.current().text(tk::settings_saved)});
    if (self)
        redraw();
}

merrow::Task<void> KdsSettingsController::confirmSwitchModel(SysModelType mode)
{
    QPointer<KdsSettingsController> self(this);
    const KdsLocalizations &t = texts();
    const bool yes = co_await m_tools.dialogs.confirm(
        t.text(tk::settings_switch_sys_mode),
        t.format(tk::settings_switch_sys_mode_confirm, SysModelTypeL10n::displayNameOf(mode, t)), t.text(tk::cancel),
        t.text(tk::settings_confirm_switch));
    if (!self)
        co_return;
    endChoice();
    if (!yes)
        co_return;
    KdsConfig next = m_config.state();
    next.sysModelType = mode;
    // The new mode is in force even when it could not be stored (the notice says so): the switch goes on. The
    // engine empties the boards and the customer displays as the mode changes; the cook is signed out, as by
    // the drawer's logout, and logs in again in the new mode.
    co_await store(std::move(next));
    if (!self)
        co_return;
    m_state.resetData();
    m_tools.router.go(routes::kdsLogin);
}

merrow::Task<void> KdsSettingsController::onOutModelChanged(OutModelType mode)
{
    QPointer<KdsSettingsController> self(this);
    if (m_config.state().outModelType == mode) {
        endChoice();
        co_return;
    }
    const KdsLocalizations &t = texts();
    const bool yes =
        co_await m_tools.dialogs.confirm(t.text(tk::settings_switch_out_model),
                                         t.format(tk::settings_switch_out_model_confirm, kdsOutModelTypeLabel(t, mode)),
                                         t.text(tk::cancel), t.text(tk::confirm));
    if (!self)
        co_return;
    endChoice();
    if (!yes)
        co_return;
    KdsConfig next = m_config.state();
    next.outModelType = mode;
    co_await store(std::move(next));
    if (!self)
        co_return;
    m_tools.router.go(mode == OutModelType::split ? routes::kdsSplitMode : routes::kdsNormalMode);
}

} // namespace kds
