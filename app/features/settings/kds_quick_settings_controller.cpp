#include "features/settings/kds_quick_settings_controller.h"

#include "core/l10n/kds_localizations.h"
#include "core/l10n/kds_text_keys.h"
#include "engine/config/kds_config_notifier.h"
#include "features/shared/notices/config_save_notice.h"

#include <QHash>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

const QList<qint64> kCounts = {2, 3, 4, 5, 6};
const QList<qint64> kFonts = {20, 24, 28, 30, 32, 36, 40};

// The settings the two screens change, each by its own member, with the values its chips offer.
struct NumberSetting
{
    qint64 KdsConfig::*member = nullptr;
    const QList<qint64> *chips = nullptr;
};

const QHash<QString, NumberSetting> &numberSettings()
{
    static const QHash<QString, NumberSetting> settings = {
        {u"QUEUE_COLUMNS_NUM"_s, {&KdsConfig::queueColumnsNum, &kCounts}},
        {u"QUEUE_BASE_FZ"_s, {&KdsConfig::queueBaseFz, &kFonts}},
        {u"COLUMN_NUM"_s, {&KdsConfig::columnNum, &kCounts}},
        {u"ROW_NUM"_s, {&KdsConfig::rowNum, &kCounts}},
        {u"BASE_FZ"_s, {&KdsConfig::baseFz, &kFonts}},
    };
    return settings;
}

const QHash<QString, bool KdsConfig::*> &switchSettings()
{
    static const QHash<QString, bool KdsConfig::*> settings = {
        {u"IS_SALESTYPE_FILTER"_s, &KdsConfig::isSalesTypeFilter},
        {u"DISH_STATUS_FILTER"_s, &KdsConfig::isDishStatusFilter},
    };
    return settings;
}

// The keys of the rows each screen shows.
const QStringList &pageKeys(KdsQuickSettingsController::Page page)
{
    static const QStringList fast = {u"QUEUE_COLUMNS_NUM"_s, u"QUEUE_BASE_FZ"_s};
    static const QStringList table = {u"IS_SALESTYPE_FILTER"_s, u"DISH_STATUS_FILTER"_s, u"COLUMN_NUM"_s, u"ROW_NUM"_s,
                                      u"BASE_FZ"_s};
    return page == KdsQuickSettingsController::Page::fast ? fast : table;
}

} // namespace

KdsQuickSettingsController::KdsQuickSettingsController(Page page, ScreenTools tools, KdsConfigNotifier &config,
                                                       QObject *parent)
    : QObject(parent)
    , m_page(page)
    , m_tools(tools)
    , m_config(config)
{
    onPublish(
        this, [this] { Q_EMIT changed(); }, m_config, m_tools.texts);
}

QString KdsQuickSettingsController::title() const
{
    return m_page == Page::fast ? u"快速设置"_s : m_tools.texts.current().text(tk::table_display_settings);
}

QVariantMap KdsQuickSettingsController::chips(const QString &key, const QString &label,
                                              const QString &description) const
{
    const NumberSetting setting = numberSettings().value(key);
    const qint64 current = m_config.state().*setting.member;
    QVariantList options;
    for (qint64 v : *setting.chips)
        options.append(QVariantMap{{u"text"_s, QString::number(v)}, {u"value"_s, v}, {u"selected"_s, current == v}});
    return {{u"type"_s, u"chips"_s},         {u"key"_s, key},       {u"label"_s, label},
            {u"description"_s, description}, {u"checked"_s, false}, {u"options"_s, options}};
}

QVariantMap KdsQuickSettingsController::toggle(const QString &key, const QString &label) const
{
    return {{u"type"_s, u"switch"_s},
            {u"key"_s, key},
            {u"label"_s, label},
            {u"description"_s, QString()},
            {u"checked"_s, m_config.state().*switchSettings().value(key)},
            {u"options"_s, QVariantList()}};
}

QVariantList KdsQuickSettingsController::cards() const
{
    if (m_page == Page::fast) {
        return {QVariantMap{{u"title"_s, u"显示设置"_s},
                            {u"rows"_s,
                             QVariantList{chips(u"QUEUE_COLUMNS_NUM"_s, u"列数"_s,
                                                u"作用于：排队取餐界面（默认自动：制作模式 3 列 / 其他 2 列）"_s),
                                          chips(u"QUEUE_BASE_FZ"_s, u"字体大小"_s,
                                                u"作用于：排队取餐界面（默认跟随 KDS 基础字号）"_s)}}}};
    }
    const KdsLocalizations &t = m_tools.texts.current();
    const QString gridNote = u"作用于：普通出品 模式的按桌 / 按单 界面"_s;
    QVariantList priorities;
    const QStringList names = {u"桌号优先"_s, u"牌号优先"_s, u"流水号优先"_s};
    for (int i = 0; i < names.size(); ++i) {
        priorities.append(QVariantMap{
            {u"text"_s, names.at(i)}, {u"value"_s, i}, {u"selected"_s, int(m_config.state().priority) == i}});
    }
    // The card "桌台显示模式" (no images, merged tables, table names) is left out: the configuration keeps none
    // of its three keys and nothing on the boards reads them, so its switches could only pretend to work.
    return {QVariantMap{{u"title"_s, u"显示设置"_s},
                        {u"rows"_s,
                         QVariantList{toggle(u"IS_SALESTYPE_FILTER"_s, u"销售类型筛选（外卖/堂食/打包）"_s),
                                      toggle(u"DISH_STATUS_FILTER"_s, t.text(tk::settings_dish_status_filter)),
                                      chips(u"COLUMN_NUM"_s, u"桌台列数"_s, gridNote),
                                      chips(u"ROW_NUM"_s, u"桌台行数"_s, gridNote),
                                      chips(u"BASE_FZ"_s, u"桌台字体大小"_s, QString())}}},
            QVariantMap{{u"title"_s, u"排序设置"_s},
                        {u"rows"_s,
                         QVariantList{QVariantMap{{u"type"_s, u"radio"_s},
                                                  {u"key"_s, u"PRIORITY"_s},
                                                  {u"label"_s, u"排序优先级"_s},
                                                  {u"description"_s, QString()},
                                                  {u"checked"_s, false},
                                                  {u"options"_s, priorities}}}}}};
}

void KdsQuickSettingsController::choose(const QString &key, const QVariant &value)
{
    // Only the settings this screen shows, and only the values its chips offer.
    if (!pageKeys(m_page).contains(key))
        return;
    if (value.typeId() == QMetaType::Bool) {
        if (bool KdsConfig::*member = switchSettings().value(key))
            store([member, on = value.toBool()](KdsConfig &c) { c.*member = on; });
        return;
    }
    const auto number = numberSettings().constFind(key);
    if (number == numberSettings().constEnd() || !number->chips->contains(value.toLongLong()))
        return;
    store([member = number->member, n = value.toLongLong()](KdsConfig &c) { c.*member = n; });
}

void KdsQuickSettingsController::choosePriority(int index)
{
    if (m_page != Page::table || index < 0 || index > int(PriorityMode::serial))
        return;
    store([index](KdsConfig &c) { c.priority = PriorityMode(index); });
}

void KdsQuickSettingsController::store(std::function<void(KdsConfig &)> change)
{
    merrow::runDetached(
        awaitConfigSave(m_config.edit(std::move(change)), m_tools.dialogs, m_tools.texts, tk::config_save_failed),
        m_tools.errors);
}

bool KdsQuickSettingsController::dark() const
{
    return m_config.state().bgBlack;
}

} // namespace kds
