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

// What a settings row is: a setting of the configuration, or one of the rows the field table cannot know (a
// sub-heading, a hint line, an action button, a block the page draws itself).
enum class SettingRowKind { field, subtitle, hint, button, custom };

// One row of a settings section. A field row names a setting by its storage key; how it is drawn, labelled and
// read back (its control, options, range, checks) is the configuration's field table's (kds_config_fields.h),
// read and written through RecordForm<KdsConfig>. The row adds only what the table cannot know: when it shows,
// a label where this place names the setting otherwise, a second setting its change moves along, and a change
// the screen confirms first.
struct KDS_APP_EXPORT SettingItem
{
    SettingRowKind kind = SettingRowKind::field;
    // field: the storage key; custom: the key of the page's own block.
    QString key;
    // Empty: always shown; a function that yields nothing also shows the row.
    std::function<std::optional<bool>(const KdsConfig &)> visible;
    // field: the label and the description here, in place of the table's; custom: the label.
    std::optional<FieldText> title;
    std::optional<FieldText> desc;
    // field: the record to store, given the one that holds the new value (a linked switch moves a second
    // setting along).
    std::function<KdsConfig(KdsConfig)> alsoSets;
    // field: a change the screen asks about first (the mode choices). Called with the record that holds the
    // chosen value instead of storing it.
    std::function<void(const KdsConfig &)> onChosen;
    // subtitle, hint: the line's text; button: its label.
    FieldText text;
    // button: absent onPressed draws the button disabled (its action is not available on this build).
    std::function<void()> onPressed;
    QString icon;

    bool isVisible(const KdsConfig &config) const;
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

// The making-status rule of the queue and making switches: IS_SHOW_BY_PRODUCTION stays on only while making is
// on and queueing off.
KDS_APP_EXPORT KdsConfig withMakingStatusRule(KdsConfig config);

// The production mode's label (the screen's confirmation names the chosen mode).
KDS_APP_EXPORT QString kdsOutModelTypeLabel(const KdsLocalizations &texts, OutModelType mode);

} // namespace kds
