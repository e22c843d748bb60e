#include "features/settings/kds_setting_schema.h"

#include "core/l10n/kds_localizations.h"
#include "core/l10n/kds_text_keys.h"

using namespace Qt::StringLiterals;

namespace kds {

bool SettingItem::isVisible(const KdsConfig &config) const
{
    if (!visible)
        return true;
    return visible(config).value_or(true);
}

KdsConfig withMakingStatusRule(KdsConfig config)
{
    if (config.isStand || !config.isProduction)
        config.isShowByProduction = false;
    return config;
}

QString kdsOutModelTypeLabel(const KdsLocalizations &texts, OutModelType mode)
{
    return texts.text(mode == OutModelType::split ? tk::settings_out_model_split : tk::settings_out_model_normal);
}

namespace {

using Visible = std::function<std::optional<bool>(const KdsConfig &)>;

std::optional<bool> isKdsMode(const KdsConfig &c)
{
    return c.sysModelType == SysModelType::kds;
}
std::optional<bool> notKdsMode(const KdsConfig &c)
{
    return c.sysModelType != SysModelType::kds;
}
std::optional<bool> kdsNormal(const KdsConfig &c)
{
    return c.sysModelType == SysModelType::kds && c.outModelType == OutModelType::normal;
}
std::optional<bool> kdsSplit(const KdsConfig &c)
{
    return c.sysModelType == SysModelType::kds && c.outModelType == OutModelType::split;
}

SettingItem field(const QString &key, Visible visible = {})
{
    SettingItem item;
    item.key = key;
    item.visible = std::move(visible);
    return item;
}

// A setting this place names otherwise than the field table, without the table's description.
SettingItem renamed(const QString &key, FieldText title, Visible visible)
{
    SettingItem item = field(key, std::move(visible));
    item.title = std::move(title);
    item.desc = FieldText();
    return item;
}

// The queue and making switches keep the making-status switch in step (withMakingStatusRule).
SettingItem linkedToMakingStatus(const QString &key)
{
    SettingItem item = field(key);
    item.alsoSets = withMakingStatusRule;
    return item;
}

SettingItem line(SettingRowKind kind, FieldText text)
{
    SettingItem item;
    item.kind = kind;
    item.text = std::move(text);
    return item;
}

SettingItem button(FieldText text, std::function<void()> onPressed, QString icon = {})
{
    SettingItem item = line(SettingRowKind::button, std::move(text));
    item.onPressed = std::move(onPressed);
    item.icon = std::move(icon);
    return item;
}

QList<SettingItem> fields(const QStringList &keys, Visible visible = {})
{
    QList<SettingItem> items;
    for (const QString &key : keys)
        items.append(field(key, visible));
    return items;
}

SettingGroup serverGroup()
{
    return {tk::settings_server_config, u"dns"_s, {{{}, fields({u"SERVER_IP"_s, u"SERVER_PORT"_s})}}};
}

SettingGroup displayGroup(const KdsSettingActions &actions)
{
    SettingItem sysModel = field(u"SYS_MODEL_TYPE"_s);
    if (actions.onSwitchSysModel)
        sysModel.onChosen = [f = actions.onSwitchSysModel](const KdsConfig &c) { f(c.sysModelType); };
    SettingItem outModel = field(u"OUT_MODEL_TYPE"_s, isKdsMode);
    if (actions.onSwitchOutModel)
        outModel.onChosen = [f = actions.onSwitchOutModel](const KdsConfig &c) { f(c.outModelType); };
    QList<SettingItem> items = {
        sysModel,
        outModel,
        field(u"PRIORITY"_s, isKdsMode),
        field(u"ROW_NUM"_s, kdsNormal),
        field(u"COLUMN_NUM"_s, kdsNormal),
        field(u"SPLIT_ROWS_NUM"_s, kdsSplit),
        field(u"SPLIT_COLUMNS_NUM"_s, kdsSplit),
        line(SettingRowKind::subtitle, tk::settings_timeout_level),
    };
    items += fields({u"TIMEOUT_COLOR_L1"_s, u"SECONDARY_TIMEOUT"_s, u"TIMEOUT_COLOR_L2"_s, u"THIRD_TIMEOUT"_s,
                     u"TIMEOUT_COLOR_L3"_s, u"BG_BLACK"_s, u"DISH_FONTSIZE"_s, u"DEBUG_MODE"_s, u"NO_REMARK"_s,
                     u"NO_DETAIL_TIME"_s, u"ISCATEGORYSHOW"_s, u"SIMPLE_TABLE"_s, u"SIMPLE_ORDER"_s},
                    isKdsMode);
    // The making switch of the other modes writes making alone.
    items += {renamed(u"IS_PRODUCTION"_s, tk::settings_is_out_meal, notKdsMode),
              renamed(u"PLAYTOPC"_s, tk::settings_broadcast_pc, notKdsMode)};
    return {tk::settings_display_config, u"view_quilt"_s, {{{}, items}}};
}

SettingGroup uiGroup()
{
    QList<SettingItem> general = {
        line(SettingRowKind::hint, tk::settings_queue_make_desc),
        linkedToMakingStatus(u"IS_STAND"_s),
        linkedToMakingStatus(u"IS_PRODUCTION"_s),
        field(u"IS_SHOW_BY_PRODUCTION"_s,
              [](const KdsConfig &c) -> std::optional<bool> { return c.isProduction && !c.isStand; }),
    };
    general += fields({u"BASE_FZ"_s, u"ITEM_NAME_FZ"_s, u"QTY_FZ"_s, u"MARK_FZ"_s, u"DETAIL_FZ"_s,
                       u"DY_DPBYORDERSHOW"_s, u"DY_DPBYTABLESHOW"_s, u"IS_GREEN_OUT"_s, u"IS_NAKEOUT"_s,
                       u"IS_SALESTYPE_FILTER"_s, u"DISH_STATUS_FILTER"_s});
    general.append(field(u"KDS_ADD_DISH_WINDOW"_s,
                         [](const KdsConfig &c) -> std::optional<bool> { return c.isDishStatusFilter; }));
    const QList<SettingItem> normal =
        fields({u"ORDER_ROWS_NUM"_s, u"ORDER_CLOUMNS_NUM"_s, u"IS_PRODUCTS"_s, u"IS_REMOVE"_s, u"NO_SALESTIME"_s});
    const QList<SettingItem> split = fields({u"DY_JCMS"_s, u"DY_PWJZFSHOW"_s, u"SPLIT_NOOUT"_s, u"SPLIT_ALLREMARK"_s});
    return {tk::settings_ui_settings,
            u"layers"_s,
            {{tk::settings_general, general}, {tk::settings_normal_mode, normal}, {tk::settings_split_mode, split}}};
}

SettingGroup featureGroup()
{
    return {tk::settings_feature_config,
            u"build"_s,
            {{{},
              fields({u"IS_OUT"_s, u"IS_RETREAT"_s, u"IS_CANCEL_TABLE"_s, u"IS_RESUME"_s, u"FIXED_IRDER"_s,
                      u"IS_CALL"_s})}}};
}

SettingGroup callGroup()
{
    return {tk::settings_call_number,
            u"volume_up"_s,
            {{{},
              fields({u"IS_OPEN_ITEM_SCAN_BARCODE"_s, u"IS_OPEN_CALLBYITEM"_s, u"IS_OPEN_CALLBYBATCH"_s,
                      u"IS_OUTITEM"_s, u"CALLNO_TIME"_s, u"CALL_OUT"_s, u"PLAYTOPC"_s})}}};
}

SettingGroup languageGroup()
{
    return {tk::settings_language, u"language"_s, {{{}, fields({u"LANGSET"_s})}}};
}

SettingGroup basicGroup()
{
    // The inspection switch shows no description: the only key offered for it describes broadcasting.
    return {tk::settings_basic,
            u"settings"_s,
            {{{},
              {field(u"NEW_GET_FOOT_NOT"_s, isKdsMode), field(u"NO_TIP"_s, isKdsMode), field(u"OPENKEYBORD"_s),
               field(u"LOSEFOCUS"_s), field(u"DOUBLE_PRODUCTION"_s, isKdsMode),
               field(u"AUTO_INSPECT_AFTER_LOGIN"_s, isKdsMode), field(u"AUDIO_COUNT"_s),
               field(u"SOLDOUT_ADD"_s, isKdsMode), field(u"FAST_AD"_s), field(u"FAST_LIST_NUM"_s)}}}};
}

SettingGroup diagnosticGroup(const KdsSettingActions &actions)
{
    return {tk::settings_diagnostic_upload,
            u"cloud_upload"_s,
            {{{},
              {line(SettingRowKind::hint, tk::settings_upload_log_desc),
               button(tk::settings_upload_log, actions.onUploadLog)}},
             {{},
              {line(SettingRowKind::hint, tk::settings_clear_cache_desc),
               button(tk::settings_clear_cache, actions.onClearCache, u"delete_forever"_s)}}}};
}

} // namespace

QList<SettingGroup> buildKdsSettingGroups(const KdsSettingActions &actions)
{
    return {serverGroup(), displayGroup(actions), uiGroup(),    featureGroup(),
            callGroup(),   languageGroup(),       basicGroup(), diagnosticGroup(actions)};
}

} // namespace kds
