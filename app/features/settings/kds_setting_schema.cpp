#include "features/settings/kds_setting_schema.h"

#include "core/l10n/kds_locale_helper.h"
#include "core/l10n/kds_localizations.h"
#include "core/l10n/kds_text_keys.h"
#include "records/sys_model_type_l10n.h"

#include <QHostAddress>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace kds {

bool SettingItem::isVisible(const KdsConfig &config) const
{
    if (!visible)
        return true;
    return visible(config).value_or(true);
}

QString SettingItem::optionText(const KdsLocalizations &texts, const SettingOption &option) const
{
    if (optionLabel)
        return optionLabel(texts, option.value);
    return option.label.isEmpty() ? settingValueText(option.value) : option.label.resolve(texts);
}

QString settingValueText(const Json &value)
{
    return value.is_null() ? QString() : merrow::jsonTextForm(value);
}

KdsConfig withSetting(const KdsConfig &config, const QString &key, const Json &value)
{
    const auto *field = findField(KdsConfig::fields(), key);
    if (!field)
        return config;
    Json map = Json::object();
    map[field->key] = value;
    KdsConfig next = config;
    field->read(next, map, field->key, KdsConfigReadContext{});
    return next;
}

QString kdsOutModelTypeLabel(const KdsLocalizations &texts, OutModelType mode)
{
    return texts.text(mode == OutModelType::split ? tk::settings_out_model_split : tk::settings_out_model_normal);
}

QString kdsPriorityLabel(const KdsLocalizations &texts, PriorityMode mode)
{
    switch (mode) {
    case PriorityMode::table:
        return texts.text(tk::settings_priority_table);
    case PriorityMode::mealNo:
        return texts.text(tk::settings_priority_brand);
    case PriorityMode::serial:
        return texts.text(tk::settings_priority_flow);
    }
    return {};
}

QString kdsDyJcmsLabel(const KdsLocalizations &texts, qint64 value)
{
    switch (value) {
    case 0:
        return texts.text(tk::settings_scan_default);
    case 1:
        return texts.text(tk::settings_scan_dish);
    case 2:
        return texts.text(tk::settings_scan_dish_table);
    default:
        return QString::number(value);
    }
}

QString kdsScanBarcodeLabel(const KdsLocalizations &texts, const QString &value)
{
    if (value == u"0")
        return texts.text(tk::settings_scan_off);
    if (value == u"1")
        return texts.text(tk::settings_scan_call);
    if (value == u"2")
        return texts.text(tk::settings_scan_produce);
    return value;
}

bool isHostText(const QString &text)
{
    if (text.isEmpty())
        return true;
    if (QHostAddress address; address.setAddress(text))
        return true;
    static const QRegularExpression host(
        u"^(?=.{1,253}$)[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$"_s);
    // A name made only of digits and dots is a mistyped address, not a host.
    static const QRegularExpression numeric(u"^[0-9.]+$"_s);
    return host.match(text).hasMatch() && !numeric.match(text).hasMatch();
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

// The getter and setter of a key through the configuration's field table.
SettingItem bound(SettingKind kind, const QString &key, FieldText title, Visible visible = {})
{
    SettingItem item;
    item.kind = kind;
    item.key = key;
    item.title = std::move(title);
    item.visible = std::move(visible);
    item.get = [key](const KdsConfig &c) { return c.getConfigValue(key); };
    item.set = [key](const KdsConfig &c, const Json &v) { return withSetting(c, key, v); };
    return item;
}

SettingItem toggle(const QString &key, FieldText title, Visible visible = {}, FieldText desc = {})
{
    SettingItem item = bound(SettingKind::toggle, key, std::move(title), std::move(visible));
    item.desc = std::move(desc);
    return item;
}

SettingItem subtitle(FieldText text)
{
    SettingItem item;
    item.kind = SettingKind::subtitle;
    item.text = std::move(text);
    return item;
}

SettingItem hint(FieldText text)
{
    SettingItem item;
    item.kind = SettingKind::hint;
    item.text = std::move(text);
    return item;
}

// A whole number typed in a field, within the limits; anything else is refused with the reason and the
// current value stays.
std::optional<qint64> wholeNumber(const QString &text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

SettingItem numberField(const QString &key, FieldText title, qint64 min, qint64 max, Visible visible = {})
{
    SettingItem item = bound(SettingKind::input, key, std::move(title), std::move(visible));
    item.numberKeyboard = true;
    item.read = [min, max](const QString &text, const KdsLocalizations &texts) -> SettingInput {
        const std::optional<qint64> n = wholeNumber(text);
        if (!n)
            return {std::nullopt, texts.text(tk::form_error_number)};
        if (*n < min)
            return {std::nullopt, texts.format(tk::form_error_min, QString::number(min))};
        if (*n > max)
            return {std::nullopt, texts.format(tk::form_error_range, QString::number(min), QString::number(max))};
        return {Json(*n), {}};
    };
    return item;
}

// Grid counts: the number held to 1..12 (a typed 0 stores 1, 13 stores 12).
SettingItem gridField(const QString &key, FieldText title, Visible visible)
{
    SettingItem item = bound(SettingKind::input, key, std::move(title), std::move(visible));
    item.numberKeyboard = true;
    item.read = [](const QString &text, const KdsLocalizations &texts) -> SettingInput {
        const std::optional<qint64> n = wholeNumber(text);
        if (!n)
            return {std::nullopt, texts.text(tk::form_error_number)};
        return {Json(KdsConfig::clampGrid(*n)), {}};
    };
    return item;
}

SettingItem choice(const QString &key, FieldText title, SettingUI ui, QList<SettingOption> options,
                   Visible visible = {})
{
    SettingItem item = bound(SettingKind::choice, key, std::move(title), std::move(visible));
    item.ui = ui;
    item.options = std::move(options);
    return item;
}

SettingItem colour(const QString &key, FieldText title, qint64 defaultColor, FieldText desc = {})
{
    SettingItem item = bound(SettingKind::timeoutColor, key, std::move(title), isKdsMode);
    item.defaultColor = defaultColor;
    item.desc = std::move(desc);
    return item;
}

SettingItem button(FieldText title, std::function<void()> onPressed, QString icon = {})
{
    SettingItem item;
    item.kind = SettingKind::button;
    item.title = std::move(title);
    item.onPressed = std::move(onPressed);
    item.icon = std::move(icon);
    return item;
}

QList<SettingOption> numberOptions(const QList<qint64> &values)
{
    QList<SettingOption> list;
    for (qint64 v : values)
        list.append({Json(v), FieldText(QString::number(v))});
    return list;
}

const QList<qint64> &fontList()
{
    static const QList<qint64> list = [] {
        QList<qint64> sizes;
        for (qint64 v = 16; v <= 90; v += 2)
            sizes.append(v);
        return sizes;
    }();
    return list;
}

// The font sizes with 0 first, labelled by the text of "no size of its own".
QList<SettingOption> fontOptionsWithFollow(TextKey zeroLabel)
{
    QList<SettingOption> list = {{Json(qint64(0)), FieldText(zeroLabel)}};
    list += numberOptions(fontList());
    return list;
}

// The making-status rule: IS_SHOW_BY_PRODUCTION stays on only while making is on and queueing off.
KdsConfig withQueue(const KdsConfig &c, bool queue)
{
    KdsConfig next = c;
    next.isStand = queue;
    next.isShowByProduction = !queue && c.isProduction ? c.isShowByProduction : false;
    return next;
}

KdsConfig withMaking(const KdsConfig &c, bool making)
{
    KdsConfig next = c;
    next.isProduction = making;
    next.isShowByProduction = making && !c.isStand ? c.isShowByProduction : false;
    return next;
}

SettingGroup serverGroup()
{
    SettingItem ip = bound(SettingKind::input, u"SERVER_IP"_s, tk::settings_server_ip);
    ip.read = [](const QString &text, const KdsLocalizations &texts) -> SettingInput {
        if (!isHostText(text))
            return {std::nullopt, texts.text(tk::form_error_invalid)};
        return {Json(text), {}};
    };
    return {
        tk::settings_server_config,
        u"dns"_s,
        {{{}, {ip, numberField(u"SERVER_PORT"_s, tk::settings_port, SettingLimits::portMin, SettingLimits::portMax)}}}};
}

SettingGroup displayGroup(const KdsSettingActions &actions)
{
    QList<SettingOption> modes;
    for (const SysModelTypeInfo &info : allSysModelTypes())
        modes.append({Json(info.code), FieldText()});
    SettingItem sysModel = choice(u"SYS_MODEL_TYPE"_s, tk::settings_system_mode, SettingUI::dropdown, modes);
    sysModel.optionLabel = [](const KdsLocalizations &texts, const Json &v) {
        return SysModelTypeL10n::displayNameOf(sysModelTypeFromCode(settingValueText(v)), texts);
    };
    if (actions.onSwitchSysModel) {
        sysModel.onChanged = [f = actions.onSwitchSysModel](const Json &v) {
            f(sysModelTypeFromCode(settingValueText(v)));
        };
    }
    SettingItem outModel = choice(u"OUT_MODEL_TYPE"_s, tk::settings_production_mode, SettingUI::dropdown,
                                  {{Json(toCode(OutModelType::normal)), tk::settings_out_model_normal},
                                   {Json(toCode(OutModelType::split)), tk::settings_out_model_split}},
                                  isKdsMode);
    if (actions.onSwitchOutModel) {
        outModel.onChanged = [f = actions.onSwitchOutModel](const Json &v) {
            f(outModelTypeFromCode(settingValueText(v)));
        };
    }
    const qint64 minutesMax = SettingLimits::timeoutMinutesMax;
    QList<SettingItem> items = {
        sysModel,
        outModel,
        choice(u"PRIORITY"_s, tk::settings_priority, SettingUI::segmented,
               {{Json(qint64(PriorityMode::table)), tk::settings_priority_table},
                {Json(qint64(PriorityMode::mealNo)), tk::settings_priority_brand},
                {Json(qint64(PriorityMode::serial)), tk::settings_priority_flow}},
               isKdsMode),
        gridField(u"ROW_NUM"_s, tk::settings_rows, kdsNormal),
        gridField(u"COLUMN_NUM"_s, tk::settings_cols, kdsNormal),
        gridField(u"SPLIT_ROWS_NUM"_s, tk::settings_rows, kdsSplit),
        gridField(u"SPLIT_COLUMNS_NUM"_s, tk::settings_cols, kdsSplit),
        subtitle(tk::settings_timeout_level),
        colour(u"TIMEOUT_COLOR_L1"_s, tk::settings_timeout_l1_color, 0xFFFF8C00LL, tk::settings_timeout_desc),
        numberField(u"SECONDARY_TIMEOUT"_s, tk::settings_timeout_l2_minutes, 0, minutesMax, isKdsMode),
        colour(u"TIMEOUT_COLOR_L2"_s, tk::settings_timeout_l2_color, 0xFFE53935LL),
        numberField(u"THIRD_TIMEOUT"_s, tk::settings_timeout_l3_minutes, 0, minutesMax, isKdsMode),
        colour(u"TIMEOUT_COLOR_L3"_s, tk::settings_timeout_l3_color, 0xFFB71C1CLL),
        toggle(u"BG_BLACK"_s, tk::settings_black_bg, isKdsMode),
        toggle(u"DISH_FONTSIZE"_s, tk::settings_large_font, isKdsMode),
        toggle(u"DEBUG_MODE"_s, FieldText(u"调试模式（长按卡片名称查看数据）"_s), isKdsMode),
        toggle(u"NO_REMARK"_s, tk::settings_hide_remark, isKdsMode),
        toggle(u"NO_DETAIL_TIME"_s, tk::settings_hide_time, isKdsMode),
        toggle(u"ISCATEGORYSHOW"_s, tk::settings_show_category, isKdsMode),
        toggle(u"SIMPLE_TABLE"_s, tk::settings_simple_table, isKdsMode),
        toggle(u"SIMPLE_ORDER"_s, tk::settings_simple_order, isKdsMode),
        toggle(u"IS_PRODUCTION"_s, tk::settings_is_out_meal, notKdsMode),
        toggle(u"PLAYTOPC"_s, tk::settings_broadcast_pc, notKdsMode),
    };
    return {tk::settings_display_config, u"view_quilt"_s, {{{}, items}}};
}

SettingGroup uiGroup()
{
    SettingItem queue = toggle(u"IS_STAND"_s, tk::settings_enable_queue, {}, tk::settings_queue_desc);
    queue.set = [](const KdsConfig &c, const Json &v) { return withQueue(c, v.is_boolean() && v.get<bool>()); };
    SettingItem making = toggle(u"IS_PRODUCTION"_s, tk::settings_enable_make, {}, tk::settings_queue_make_desc);
    making.set = [](const KdsConfig &c, const Json &v) { return withMaking(c, v.is_boolean() && v.get<bool>()); };

    SettingItem addWindow = choice(u"KDS_ADD_DISH_WINDOW"_s, tk::settings_add_dish_window, SettingUI::stepper, {},
                                   [](const KdsConfig &c) -> std::optional<bool> { return c.isDishStatusFilter; });
    addWindow.desc = tk::settings_add_dish_window_desc;
    addWindow.minValue = 1;
    addWindow.maxValue = 60;
    addWindow.valueOf = [](const KdsLocalizations &texts, const Json &v) -> QString {
        return settingValueText(v) + u" "_s + texts.text(tk::minutes);
    };

    QList<SettingItem> general = {
        hint(tk::settings_queue_make_desc),
        queue,
        making,
        toggle(u"IS_SHOW_BY_PRODUCTION"_s, tk::settings_make_status,
               [](const KdsConfig &c) -> std::optional<bool> { return c.isProduction && !c.isStand; }),
        choice(u"BASE_FZ"_s, tk::settings_base_font_size, SettingUI::dropdown, numberOptions(fontList())),
        choice(u"ITEM_NAME_FZ"_s, tk::settings_item_name_font_size, SettingUI::dropdown,
               fontOptionsWithFollow(tk::settings_font_follow_base)),
        choice(u"QTY_FZ"_s, tk::settings_qty_font_size, SettingUI::dropdown,
               fontOptionsWithFollow(tk::settings_font_auto_by_screen)),
        choice(u"MARK_FZ"_s, tk::settings_mark_font_size, SettingUI::dropdown,
               fontOptionsWithFollow(tk::settings_font_auto_by_screen)),
        choice(u"DETAIL_FZ"_s, tk::settings_detail_font_size, SettingUI::dropdown,
               fontOptionsWithFollow(tk::settings_font_auto_by_screen)),
        toggle(u"DY_DPBYORDERSHOW"_s, tk::settings_print_order_show),
        toggle(u"DY_DPBYTABLESHOW"_s, tk::settings_print_table_show),
        toggle(u"IS_GREEN_OUT"_s, tk::settings_done_tray),
        toggle(u"IS_NAKEOUT"_s, tk::settings_production_making),
        toggle(u"IS_SALESTYPE_FILTER"_s, tk::settings_sale_type_filter, {}, tk::settings_sale_type_filter_desc),
        toggle(u"DISH_STATUS_FILTER"_s, tk::settings_dish_status_filter, {}, tk::settings_dish_status_filter_desc),
        addWindow,
    };

    // The dish grid's counts: the chosen value, kept within 1..12.
    const auto gridSet = [](const QString &key) {
        return [key](const KdsConfig &c, const Json &v) {
            return withSetting(c, key, Json(KdsConfig::parseGrid(v, c.getConfigValue(key).get<qint64>())));
        };
    };
    SettingItem orderRows =
        choice(u"ORDER_ROWS_NUM"_s, tk::settings_rows_by_dish, SettingUI::dropdown, numberOptions({2, 3, 4, 5, 6}));
    orderRows.set = gridSet(orderRows.key);
    SettingItem orderCols = choice(u"ORDER_CLOUMNS_NUM"_s, tk::settings_cols_by_dish, SettingUI::dropdown,
                                   numberOptions({2, 3, 4, 5, 6, 7}));
    orderCols.set = gridSet(orderCols.key);
    QList<SettingItem> normal = {
        orderRows,
        orderCols,
        toggle(u"IS_PRODUCTS"_s, tk::settings_production_normal),
        toggle(u"IS_REMOVE"_s, tk::settings_delete_func),
        toggle(u"NO_SALESTIME"_s, tk::settings_hide_sale_time),
    };

    QList<SettingOption> dishNameModes;
    for (qint64 v : {0, 1, 2})
        dishNameModes.append({Json(v), {}});
    SettingItem dishNameMode = choice(u"DY_JCMS"_s, tk::settings_dish_name_mode, SettingUI::dropdown, dishNameModes);
    dishNameMode.optionLabel = [](const KdsLocalizations &texts, const Json &v) {
        return kdsDyJcmsLabel(texts, v.is_number_integer() ? v.get<qint64>() : 0);
    };
    QList<SettingItem> split = {
        dishNameMode,
        toggle(u"DY_PWJZFSHOW"_s, tk::settings_print_msg_paper),
        toggle(u"SPLIT_NOOUT"_s, tk::settings_split_preout),
        toggle(u"SPLIT_ALLREMARK"_s, tk::settings_split_show_remark),
    };
    return {tk::settings_ui_settings,
            u"layers"_s,
            {{tk::settings_general, general}, {tk::settings_normal_mode, normal}, {tk::settings_split_mode, split}}};
}

SettingGroup featureGroup()
{
    return {
        tk::settings_feature_config,
        u"build"_s,
        {{{},
          {toggle(u"IS_OUT"_s, tk::settings_production_func), toggle(u"IS_RETREAT"_s, tk::settings_return_dish_func),
           toggle(u"IS_CANCEL_TABLE"_s, tk::settings_cancel_table_func),
           toggle(u"IS_RESUME"_s, tk::settings_restore_production), toggle(u"FIXED_IRDER"_s, tk::settings_fixed_sort),
           toggle(u"IS_CALL"_s, tk::settings_call_number_func)}}}};
}

SettingGroup callGroup()
{
    QList<SettingOption> scanModes;
    for (const QString &v : {u"0"_s, u"1"_s, u"2"_s})
        scanModes.append({Json(v), {}});
    SettingItem scan =
        choice(u"IS_OPEN_ITEM_SCAN_BARCODE"_s, tk::settings_goods_scan_call, SettingUI::dropdown, scanModes);
    scan.optionLabel = [](const KdsLocalizations &texts, const Json &v) {
        return kdsScanBarcodeLabel(texts, settingValueText(v));
    };
    return {
        tk::settings_call_number,
        u"volume_up"_s,
        {{{},
          {scan, toggle(u"IS_OPEN_CALLBYITEM"_s, tk::settings_call_by_goods),
           toggle(u"IS_OPEN_CALLBYBATCH"_s, tk::settings_call_by_batch),
           toggle(u"IS_OUTITEM"_s, tk::settings_produce_after_scan),
           toggle(u"CALLNO_TIME"_s, tk::settings_call_done_order_time),
           toggle(u"CALL_OUT"_s, tk::settings_call_production), toggle(u"PLAYTOPC"_s, tk::settings_broadcast_to_pc)}}}};
}

SettingGroup languageGroup()
{
    QList<SettingOption> languages;
    for (const QString &langset : KdsLocaleHelper::langsetOptions())
        languages.append({Json(langset), {}});
    SettingItem language = choice(u"LANGSET"_s, tk::settings_ui_language, SettingUI::dropdown, languages);
    language.optionLabel = [](const KdsLocalizations &texts, const Json &v) {
        return KdsLocaleHelper::langsetLabel(QVariant(settingValueText(v)), &texts);
    };
    return {tk::settings_language, u"language"_s, {{{}, {language}}}};
}

SettingGroup basicGroup()
{
    SettingItem sound = choice(u"AUDIO_COUNT"_s, tk::settings_sound_count, SettingUI::stepper, {});
    sound.minValue = 1;
    sound.maxValue = 5;
    // The inspection switch shows no description: the only key offered for it describes broadcasting.
    return {
        tk::settings_basic,
        u"settings"_s,
        {{{},
          {toggle(u"NEW_GET_FOOT_NOT"_s, tk::settings_new_order_popup, isKdsMode),
           toggle(u"NO_TIP"_s, tk::settings_no_prompt, isKdsMode),
           toggle(u"OPENKEYBORD"_s, tk::settings_custom_keyboard), toggle(u"LOSEFOCUS"_s, tk::settings_clear_on_lock),
           toggle(u"DOUBLE_PRODUCTION"_s, tk::settings_double_click_out, isKdsMode),
           toggle(u"AUTO_INSPECT_AFTER_LOGIN"_s, tk::settings_auto_inspect_after_login, isKdsMode), sound,
           toggle(u"SOLDOUT_ADD"_s, tk::settings_sold_out_auto_add, isKdsMode),
           toggle(u"FAST_AD"_s, tk::settings_ad_display),
           numberField(u"FAST_LIST_NUM"_s, tk::settings_ad_list_count, SettingLimits::adListMin,
                       SettingLimits::adListMax)}}}};
}

SettingGroup diagnosticGroup(const KdsSettingActions &actions)
{
    return {tk::settings_diagnostic_upload,
            u"cloud_upload"_s,
            {{{}, {hint(tk::settings_upload_log_desc), button(tk::settings_upload_log, actions.onUploadLog)}},
             {{},
              {hint(tk::settings_clear_cache_desc),
               button(tk::settings_clear_cache, actions.onClearCache, u"delete_forever"_s)}}}};
}

} // namespace

QList<SettingGroup> buildKdsSettingGroups(const KdsSettingActions &actions)
{
    return {serverGroup(), displayGroup(actions), uiGroup(),    featureGroup(),
            callGroup(),   languageGroup(),       basicGroup(), diagnosticGroup(actions)};
}

} // namespace kds
