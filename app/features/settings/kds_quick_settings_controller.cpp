/*
 * Describes two settings pages as plain maps for the view to draw, and writes a chosen value back
 * to the configuration. cards() reads the current values through formRow on each call, so this
 * class keeps no copy of them. choose and choosePriority check the input against what the page
 * offers, then store() has the form make a changed record and saves it. Chips show plain numbers,
 * but a setting's form may count in option places, so formInputOf translates between them both
 * when marking the selected chip and when storing.
 */
#include "features/settings/kds_quick_settings_controller.h"

#include "core/l10n/kds_localizations.h"
#include "core/l10n/kds_text_keys.h"
#include "engine/config/kds_config_notifier.h"
#include "features/shared/notices/config_save_notice.h"
#include "records/field_form.h"

#include <QHash>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

const QList<qint64> kCounts = {2, 3, 4, 5, 6};
const QList<qint64> kFonts = {20, 24, 28, 30, 32, 36, 40};

// The numbers each chip row offers: a subset of what its setting's form accepts.
const QHash<QString, const QList<qint64> *> &chipValues()
{
    // Holds the addresses of the lists above. A key without chips looks up as null, which choose()
    // uses to tell a switch from a chip row.
    static const QHash<QString, const QList<qint64> *> chips = {
        {u"QUEUE_COLUMNS_NUM"_s, &kCounts}, {u"QUEUE_BASE_FZ"_s, &kFonts}, {u"COLUMN_NUM"_s, &kCounts},
        {u"ROW_NUM"_s, &kCounts},           {u"BASE_FZ"_s, &kFonts},
    };
    return chips;
}

// The keys of the chip and switch rows each screen shows (the priority has its own call).
const QStringList &pageKeys(KdsQuickSettingsController::Page page)
{
    // choose() ignores a key that is not listed here, so a chip or switch row added to cards()
    // needs its key in the matching list.
    static const QStringList fast = {u"QUEUE_COLUMNS_NUM"_s, u"QUEUE_BASE_FZ"_s};
    static const QStringList table = {u"IS_SALESTYPE_FILTER"_s, u"DISH_STATUS_FILTER"_s, u"COLUMN_NUM"_s, u"ROW_NUM"_s,
                                      u"BASE_FZ"_s};
    return page == KdsQuickSettingsController::Page::fast ? fast : table;
}

// What the setting's form takes for a chip's number: the number of a number box, the option's place in a choice;
// nothing when the form offers no such option.
QVariant formInputOf(const QString &key, qint64 value)
{
    const auto *field = findField(KdsConfig::fields(), key);
    if (!field || !field->form)
        return {};
    // Other kinds of form take the number itself: 28 stays 28.
    if (field->form->kind != FormKind::choice && field->form->kind != FormKind::segmented)
        return value;
    // For a form whose options hold 20, 24 and 28, the number 24 gives 1, its place counted from
    // 0.
    for (int i = 0; i < field->form->options.size(); ++i)
        if (field->form->options.at(i).value == Json(value))
            return i;
    // An invalid value stands for "no such option"; chips() tests for it before it marks a chip.
    return {};
}

} // namespace

KdsQuickSettingsController::KdsQuickSettingsController(Page page, ScreenTools tools, KdsConfigNotifier &config,
                                                       QObject *parent)
    : QObject(parent)
    , m_page(page)
    , m_tools(tools)
    , m_config(config)
{
    // Both sources matter: a new configuration moves the selected marks, and a new language
    // changes the labels read from the texts.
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
    // This is the form's value, which for a choice is an option's place and not the number on the
    // chip. That is why each chip's number goes through formInputOf before the two are compared.
    const QVariant current = formRow(key).value;
    QVariantList options;
    // The key must be one of chipValues(): the pointer it gives is used here without a check.
    for (qint64 v : *chipValues().value(key)) {
        const QVariant input = formInputOf(key, v);
        // Without the isValid test, a number the form does not offer would count as selected
        // whenever the current value is invalid too, since two invalid values compare equal.
        options.append(QVariantMap{
            {u"text"_s, QString::number(v)}, {u"value"_s, v}, {u"selected"_s, input.isValid() && current == input}});
    }
    return {{u"type"_s, u"chips"_s},         {u"key"_s, key},       {u"label"_s, label},
            {u"description"_s, description}, {u"checked"_s, false}, {u"options"_s, options}};
}

QVariantMap KdsQuickSettingsController::toggle(const QString &key, const QString &label) const
{
    // Carries the same six keys as a chip row, with an empty option list, so the view can read
    // either kind of row the same way.
    return {{u"type"_s, u"switch"_s},
            {u"key"_s, key},
            {u"label"_s, label},
            {u"description"_s, QString()},
            {u"checked"_s, formRow(key).value.toBool()},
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
    // The place of a name is the value handed to choosePriority() and stored, so this order must
    // follow the options of the PRIORITY form.
    const QStringList names = {u"桌号优先"_s, u"牌号优先"_s, u"流水号优先"_s};
    const int priority = formRow(u"PRIORITY"_s).value.toInt();
    for (int i = 0; i < names.size(); ++i)
        priorities.append(QVariantMap{{u"text"_s, names.at(i)}, {u"value"_s, i}, {u"selected"_s, priority == i}});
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
    // A key with a chip list takes a number; one without is a switch and takes a bool.
    if (const QList<qint64> *chips = chipValues().value(key)) {
        bool isNumber = false;
        const qint64 n = value.toLongLong(&isNumber);
        // A bool converts to 0 or 1, so it is refused by its type and not left to the number test.
        // For COLUMN_NUM a 3 passes and a 7 is dropped, as it is not among the chips.
        if (value.typeId() == QMetaType::Bool || !isNumber || !chips->contains(n))
            return;
        store(key, formInputOf(key, n));
    } else if (value.typeId() == QMetaType::Bool) {
        store(key, value);
    }
}

void KdsQuickSettingsController::choosePriority(int index)
{
    // The limit comes from the form's own options, so an index is accepted just when the setting
    // has an option at that place.
    if (m_page != Page::table || index < 0 || index >= formRow(u"PRIORITY"_s).options.size())
        return;
    store(u"PRIORITY"_s, index);
}

FormRow KdsQuickSettingsController::formRow(const QString &key) const
{
    return m_form.row(m_config.state(), key, m_tools.texts.current());
}

void KdsQuickSettingsController::store(const QString &key, const QVariant &input)
{
    // Written by the setting's own reader, as the settings page writes it.
    const FieldEdit<KdsConfig> edit = m_form.apply(m_config.state(), key, input, m_tools.texts.current());
    // Without a record there is nothing to save, and the call ends with no notice.
    if (!edit.record)
        return;
    // The whole record goes to updateConfig, built from the state as it was when store() was
    // called. Nothing on the page is changed here: the new mark appears once the configuration
    // publishes and changed is emitted. The save is not waited for, and awaitConfigSave gets the
    // dialogs and the message for a failure.
    merrow::runDetached(
        awaitConfigSave(m_config.updateConfig(*edit.record), m_tools.dialogs, m_tools.texts, tk::config_save_failed),
        m_tools.errors);
}

bool KdsQuickSettingsController::dark() const
{
    return m_config.state().bgBlack;
}

} // namespace kds
