#pragma once

#include "core/app_export.h"
#include "core/router/screen_tools.h"
#include "core/ui/form_model.h"
#include "features/settings/kds_setting_schema.h"
#include "features/settings/theme_color_picker_controller.h"
#include "features/settings/voice/kds_voice_panel_controller.h"
#include "records/field_form.h"

#include <QHash>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>
#include <memory>

namespace kds {

class DiagnosticsDialogs;
class KdsConfigNotifier;
class KdsStateNotifier;

// The full settings screen: the kitchen schema plus the theme and voice groups, drawn as a group list and
// the selected group's cards (one form per section). Each setting's row is the configuration's field table's,
// read and written through RecordForm<KdsConfig>; the schema says where it shows. Switches, choices, steppers
// and colours are applied the moment they change; typed fields are kept as typed (across redraws and group
// changes) and applied by save, which writes only the fields the user edited and refuses what the field's
// form refuses (numbers out of bounds, an address that is none).
class KDS_APP_EXPORT KdsSettingsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the router")
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString saveText READ saveText NOTIFY textsChanged)
    // 保存: busy while the configuration is written.
    Q_PROPERTY(kds::ScreenAction *saveAction READ saveAction CONSTANT)
    // [{title, icon, selected}] in order.
    Q_PROPERTY(QVariantList groups READ groups NOTIFY groupsChanged)
    Q_PROPERTY(int selectedGroup READ selectedGroup NOTIFY groupsChanged)
    // The forms of the selected group's sections that have a visible row, in order.
    Q_PROPERTY(QVariantList sections READ sectionList NOTIFY sectionsChanged)
    Q_PROPERTY(QString themeColorLabel READ themeColorLabel NOTIFY textsChanged)
    Q_PROPERTY(kds::ThemeColorPickerController *themePicker READ themePicker CONSTANT)
    Q_PROPERTY(kds::KdsVoicePanelController *voicePanel READ voicePanel CONSTANT)

public:
    // The keys of the rows the page draws itself.
    static inline const QString themeColorKey = QStringLiteral("themeColor");
    static inline const QString voiceKey = QStringLiteral("voice");
    static constexpr int maxSections = 3;

    struct Deps
    {
        ScreenTools tools;
        KdsConfigNotifier &config;
        KdsStateNotifier &state; // signed out when the device's mode is switched
        ThemeColorPickerController *themePicker; // taken over
        KdsVoicePanelController *voicePanel; // taken over
        // The upload and clear-cache dialogs of the diagnostics group; their buttons show disabled without.
        DiagnosticsDialogs *diagnostics = nullptr;
    };

    explicit KdsSettingsController(Deps deps, QObject *parent = nullptr);
    ~KdsSettingsController() override;

    QString title() const;
    QString saveText() const;
    QVariantList groups() const;
    int selectedGroup() const { return m_selected; }
    ScreenAction *saveAction() const { return m_save; }
    QList<QObject *> sections() const { return m_shownSections; }
    QVariantList sectionList() const;
    QString themeColorLabel() const;
    ThemeColorPickerController *themePicker() const { return m_themePicker; }
    KdsVoicePanelController *voicePanel() const { return m_voicePanel; }

    // The schema and the screen's two groups, built afresh.
    QList<SettingGroup> buildGroups();
    FormModel *sectionForm(int index) const { return m_forms.value(index); }
    // The text an edited field holds, nothing when it has not been typed into since the last save.
    std::optional<QString> typedText(const QString &key) const;

    Q_INVOKABLE void selectGroup(int index);
    Q_INVOKABLE void save();

    // The mode changes (bound to the schema's actions): each asks first.
    [[nodiscard]] merrow::Task<void> confirmSwitchModel(SysModelType mode);
    [[nodiscard]] merrow::Task<void> onOutModelChanged(OutModelType mode);

Q_SIGNALS:
    void textsChanged();
    void groupsChanged();
    void sectionsChanged();

private:
    void redraw();
    void onEdited(int section, const QString &key, const QVariant &value);
    void onActivated(int section, const QString &key);
    const SettingItem *itemOf(int section, const QString &key) const;
    QString rowKey(const SettingItem &item, int section, int index) const;
    FormRow rowOf(const SettingItem &item, const QString &key) const;
    // A change of a field row that is applied at once: stored, or handed to the row's confirmation.
    void applyField(const SettingItem &item, const QVariant &value);
    // The confirmation of a choice has been answered: its row shows the value in force again.
    void endChoice();
    // Replaces the configuration and saves it; a failed save is shown in the screen's words.
    [[nodiscard]] merrow::Task<bool> store(KdsConfig next);
    void apply(const KdsConfig &next);
    [[nodiscard]] merrow::Task<void> runSave(KdsConfig next);
    [[nodiscard]] merrow::Task<void> saveTyped();
    [[nodiscard]] merrow::Task<void> pickColour(SettingItem item, qint64 value, qint64 defaultColor);
    const KdsLocalizations &texts() const;

    ScreenTools m_tools;
    KdsConfigNotifier &m_config;
    KdsStateNotifier &m_state;
    ThemeColorPickerController *m_themePicker;
    KdsVoicePanelController *m_voicePanel;
    DiagnosticsDialogs *m_diagnostics;
    const RecordForm<KdsConfig, KdsConfigReadContext> m_fields{KdsConfig::fields()};
    QList<SettingGroup> m_groups; // as last drawn
    int m_selected = -1;
    QList<FormModel *> m_forms;
    QList<QObject *> m_shownSections;
    // The fields typed into since the last save, by storage key, and the refusals of the last save.
    QHash<QString, QString> m_typed;
    QHash<QString, QString> m_errors;
    // A choice waiting for its confirmation (the device's mode), by storage key: its row shows it until the
    // confirmation is answered, then the value in force, whatever the answer.
    QHash<QString, KdsConfig> m_chosen;
    ScreenAction *m_save = newScreenAction(m_tools, this);
};

} // namespace kds
