#pragma once

#include "core/app_export.h"
#include "records/field_table.h"
#include "records/kds_config.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace kds {

class KdsLocalizations;

// How a choice is drawn.
enum class SettingUI { dropdown, segmented, stepper };

// The nine kinds of a settings row.
enum class SettingKind { toggle, input, choice, timeoutColor, subtitle, hint, button, themeColor, voice };

// One option of a choice: the value in the configuration's map form and its label.
struct SettingOption
{
    Json value;
    FieldText label;
};

// What a typed text reads as: the map value to store, or why the text is refused (the current value stays).
struct SettingInput
{
    std::optional<Json> value;
    QString error;
};

// One row of the settings schema. It holds functions, not values: the configuration is the only place a
// setting lives. Values pass in the configuration's map form (KdsConfig::getConfigValue), so one field table
// reads and writes every setting; a few rows carry their own rule (the linked making switches, grid counts).
struct KDS_APP_EXPORT SettingItem
{
    SettingKind kind = SettingKind::toggle;
    FieldText title;
    // Empty: always shown; a function that yields nothing also shows the row.
    std::function<std::optional<bool>(const KdsConfig &)> visible;
    FieldText desc;

    // toggle, input, choice, timeoutColor: the storage key, how the value is read and how a new configuration
    // holding a changed value is made (the given one is never changed).
    QString key;
    std::function<Json(const KdsConfig &)> get;
    std::function<KdsConfig(const KdsConfig &, const Json &)> set;

    // input: the number keypad, and how the typed text becomes a value (bounds and checks included).
    bool numberKeyboard = false;
    std::function<SettingInput(const QString &, const KdsLocalizations &)> read;

    // choice
    SettingUI ui = SettingUI::dropdown;
    QList<SettingOption> options;
    // The options' labels when they are not fixed (absent: each option's own label, else its plain text).
    std::function<QString(const KdsLocalizations &, const Json &)> optionLabel;
    std::function<QString(const KdsLocalizations &, const Json &)> valueOf; // stepper text
    std::optional<qint64> minValue;
    std::optional<qint64> maxValue;
    // When present the screen calls it with the chosen value instead of applying set.
    std::function<void(const Json &)> onChanged;

    // timeoutColor
    qint64 defaultColor = 0;

    // subtitle, hint
    FieldText text;

    // button: absent onPressed draws the button disabled (its action is not available on this build).
    std::function<void()> onPressed;
    QString icon;

    bool isVisible(const KdsConfig &config) const;
    QString optionText(const KdsLocalizations &texts, const SettingOption &option) const;
};

// One card of a group.
struct SettingSection
{
    FieldText title;
    QList<SettingItem> items;
};

// One entry of the group navigation.
struct SettingGroup
{
    FieldText title;
    QString icon;
    QList<SettingSection> sections;
};

// The screen's callbacks that the schema binds to the mode choices and the diagnostics buttons.
struct KdsSettingActions
{
    std::function<void(SysModelType)> onSwitchSysModel;
    std::function<void(OutModelType)> onSwitchOutModel;
    std::function<void()> onUploadLog;
    std::function<void()> onClearCache;
};

// The eight groups of the kitchen settings, in order; every call builds new records.
KDS_APP_EXPORT QList<SettingGroup> buildKdsSettingGroups(const KdsSettingActions &actions);

// The text of a value as the rows show it by default ("24" for 24, the text of a text).
KDS_APP_EXPORT QString settingValueText(const Json &value);
// The configuration with one setting replaced through the configuration's own field reader.
KDS_APP_EXPORT KdsConfig withSetting(const KdsConfig &config, const QString &key, const Json &value);

// Label functions the schema shares with the screen.
KDS_APP_EXPORT QString kdsOutModelTypeLabel(const KdsLocalizations &texts, OutModelType mode);
KDS_APP_EXPORT QString kdsPriorityLabel(const KdsLocalizations &texts, PriorityMode mode);
KDS_APP_EXPORT QString kdsDyJcmsLabel(const KdsLocalizations &texts, qint64 value);
KDS_APP_EXPORT QString kdsScanBarcodeLabel(const KdsLocalizations &texts, const QString &value);

// Limits of the typed numbers (the schema's whole-number fields refuse what lies outside).
struct SettingLimits
{
    static constexpr qint64 portMin = 1;
    static constexpr qint64 portMax = 65535;
    static constexpr qint64 timeoutMinutesMax = 1440;
    static constexpr qint64 adListMin = 1;
    static constexpr qint64 adListMax = 50;
};

// A cashier address as typed: empty, an IP address or a host name (letters, digits, hyphens, dots).
KDS_APP_EXPORT bool isHostText(const QString &text);

} // namespace kds
