/*
 * Moves the settings record to and from JSON through one field table, expanded from
 * KDS_TV_CALL_SETTINGS_FIELDS. Each row ties a member to a codec: fromMap starts from a default
 * record and reads the rows into it, while toMap and operator== go through the same table. The
 * enumeration codec finds its codes in the static lists at the top, which also supply the
 * drop-down choices. A value of the wrong type costs just its own field, whereas fromJson throws
 * on text that does not give an object.
 */
#include "records/tv_call_settings.h"

#include "core/l10n/kds_text_keys.h"

#include <stdexcept>

namespace kds {

// Heads the definition of one enumeration's list. Entries must stand in enumerator order, because
// toCode, labelOf and textForm index the list with int(value): TvCallPopupEffect::blinkThenStay is
// 3, so it has to be the fourth entry.
#define KDS_TV_VALUES(E) const QList<TvEnumValue<E>> &TvEnumTable<E>::values()

KDS_TV_VALUES(TvCallLayout)
{
    static const QList<TvEnumValue<TvCallLayout>> v = {
        {TvCallLayout::horizontal, u"horizontal"_s, u"horizontal"_s, u"左右排列"_s},
        {TvCallLayout::vertical, u"vertical"_s, u"vertical"_s, u"上下排列"_s},
    };
    return v;
}

KDS_TV_VALUES(TvQueueAreaLayout)
{
    static const QList<TvEnumValue<TvQueueAreaLayout>> v = {
        {TvQueueAreaLayout::horizontal, u"horizontal"_s, u"horizontal"_s, u"左右排列"_s},
        {TvQueueAreaLayout::vertical, u"vertical"_s, u"vertical"_s, u"上下排列"_s},
    };
    return v;
}

KDS_TV_VALUES(TvQueueOverflowMode)
{
    // Name and code differ here: textForm uses fitScreen, the stored JSON holds fit_screen.
    // Changing a code makes settings already stored under the old one read as the default, without
    // a note in badKeys.
    static const QList<TvEnumValue<TvQueueOverflowMode>> v = {
        {TvQueueOverflowMode::autoScroll, u"autoScroll"_s, u"auto_scroll"_s, u"超出滚动(自动定时滚屏)"_s},
        {TvQueueOverflowMode::fitScreen, u"fitScreen"_s, u"fit_screen"_s, u"铺满屏幕(显示全部队列)"_s},
    };
    return v;
}

KDS_TV_VALUES(TvCallPopupEffect)
{
    // The default, shortStay, is not the first entry, so an unknown code gives a short popup
    // rather than none.
    static const QList<TvEnumValue<TvCallPopupEffect>> v = {
        {TvCallPopupEffect::none, u"none"_s, u"none"_s, u"不弹框"_s},
        {TvCallPopupEffect::shortStay, u"shortStay"_s, u"short_stay"_s, u"短时间停留"_s},
        {TvCallPopupEffect::stayUntilNext, u"stayUntilNext"_s, u"stay_until_next"_s, u"一直停留(直到下一个叫号)"_s},
        {TvCallPopupEffect::blinkThenStay, u"blinkThenStay"_s, u"blink_then_stay"_s, u"闪烁后停留"_s},
        {TvCallPopupEffect::blinkThenDisappear, u"blinkThenDisappear"_s, u"blink_then_disappear"_s, u"闪烁后消失"_s},
    };
    return v;
}

KDS_TV_VALUES(TvCallPopupLayout)
{
    static const QList<TvEnumValue<TvCallPopupLayout>> v = {
        {TvCallPopupLayout::centerColumn, u"centerColumn"_s, u"center_column"_s, u"居中竖排"_s},
        {TvCallPopupLayout::centerRow, u"centerRow"_s, u"center_row"_s, u"居中横排"_s},
        {TvCallPopupLayout::topBanner, u"topBanner"_s, u"top_banner"_s, u"顶部横幅"_s},
        {TvCallPopupLayout::fullScreen, u"fullScreen"_s, u"full_screen"_s, u"全屏"_s},
    };
    return v;
}

KDS_TV_VALUES(TvCallPopupSize)
{
    static const QList<TvEnumValue<TvCallPopupSize>> v = {
        {TvCallPopupSize::small, u"small"_s, u"small"_s, u"小"_s},
        {TvCallPopupSize::medium, u"medium"_s, u"medium"_s, u"中"_s},
        {TvCallPopupSize::large, u"large"_s, u"large"_s, u"大"_s},
    };
    return v;
}

#undef KDS_TV_VALUES

namespace {

const Json *tvPresent(const Json &map, const char *key)
{
    // Folds a missing key and an explicit null into nullptr, so both codecs treat them alike.
    const Json *v = merrow::jsonFind(map, key);
    return v && !v->is_null() ? v : nullptr;
}

// The codecs of the settings: an absent key (missing or null) gives the default, a value of the wrong type
// gives the default and notes the key.
template <typename T, bool (Json::*isKind)() const noexcept> struct TvTyped
{
    static T read(const Json &map, const char *key, const T &fallback, const FieldReadContext &context)
    {
        const Json *v = tvPresent(map, key);
        if (!v)
            return fallback;
        // The kind is tested before get<T>(), which would throw on a mismatched type or quietly
        // convert a number, such as 15.5 to 15.
        if (!((*v).*isKind)()) {
            context.bad(key);
            return fallback;
        }
        // Parsed non-negative integers are held as unsigned, so colours come this way: 0xFFEAF7FB
        // is read as 4293588987, which a 32-bit int could not hold. Negative numbers take the
        // signed branch.
        if constexpr (std::is_same_v<T, qint64>)
            return v->is_number_unsigned() ? qint64(v->get<quint64>()) : v->get<qint64>();
        else
            return v->get<T>();
    }
    static void write(Json &map, const char *key, const T &v) { map[key] = v; }
};
using TvBool = TvTyped<bool, &Json::is_boolean>;
using TvInt = TvTyped<qint64, &Json::is_number_integer>;
using TvReal = TvTyped<double, &Json::is_number>;
using TvText = TvTyped<QString, &Json::is_string>;

// An enumeration by its code: a text or absent, an unknown code giving the enumeration's default.
struct TvCode
{
    // The row's own default is ignored in favour of TvEnumTable's. The two agree for the six
    // enumerations and must be changed together, or a missing key would read differently from a
    // fresh record.
    template <TvEnum E> static E read(const Json &map, const char *key, const E &, const FieldReadContext &context)
    {
        const Json *v = tvPresent(map, key);
        // Only a non-text value is noted in badKeys; an unknown code falls to the default silently
        // in tvEnumFromCode.
        if (v && !v->is_string()) {
            context.bad(key);
            return TvEnumTable<E>::defaultValue;
        }
        return tvEnumFromCode<E>(v ? std::optional<QString>(merrow::qs(v->get<std::string>())) : std::nullopt);
    }
    template <TvEnum E> static void write(Json &map, const char *key, const E &v) { map[key] = toCode(v); }
};

// The drop-down of an enumeration: its codes with their labels, in order.
template <TvEnum E> QList<FieldOption> tvOptions()
{
    QList<FieldOption> options;
    for (const TvEnumValue<E> &v : tvEnumValues<E>())
        options.append({Json(v.code), FieldText(v.label)});
    return options;
}

// A font size: held to its limits, shown by its whole part (72.5 shows 72).
FieldForm tvFontSizeForm(FieldText label)
{
    // These limits belong to the form: a stored size of 500 still passes fromMap unchanged, and
    // TvCallLimits::fontSize brings it to 300.
    return realForm(std::move(label), FieldRange::heldBetween(TvCallLimits::minFontSize, TvCallLimits::maxFontSize), 0);
}

} // namespace

const TvCallSettings &TvCallSettings::defaults()
{
    return recordDefaults<TvCallSettings>();
}

const FieldTable<TvCallSettings> &TvCallSettings::fields()
{
    // The layout row becomes fieldRow<&TvCallSettings::layout, TvCode>("layout", ...), so a
    // member's name is also its JSON key, and renaming the member orphans the stored value. The
    // type and init columns go unused here; they serve the declarations in the struct. The forms
    // are built once, on the first call.
    static const FieldTable<TvCallSettings> table = {
#define KDS_TV_FIELD(Codec, type, name, init, form) fieldRow<&TvCallSettings::name, Codec>(#name, form),
        KDS_TV_CALL_SETTINGS_FIELDS(KDS_TV_FIELD)
#undef KDS_TV_FIELD
    };
    return table;
}

TvCallSettings TvCallSettings::fromMap(const Json &map, QStringList *badKeys)
{
    TvCallSettings s;
    // Anything but an object gives the full defaults and leaves badKeys untouched.
    if (!map.is_object())
        return s;
    readFields(s, map, fields(), FieldReadContext{badKeys});
    return s;
}

TvCallSettings TvCallSettings::fromJson(const QString &text, QStringList *badKeys)
{
    const std::optional<Json> json = merrow::jsonParse(text);
    if (!json)
        throw std::invalid_argument("tv_call_settings is not JSON");
    // Has to come before fromMap, which would quietly turn a valid non-object such as [] or null
    // into defaults.
    if (!json->is_object())
        throw std::invalid_argument("tv_call_settings is not an object");
    return fromMap(*json, badKeys);
}

Json TvCallSettings::toMap() const
{
    // Values equal to their defaults are written as well, so a later change of a default does not
    // reach settings already stored.
    Json map = Json::object();
    writeFields(*this, map, fields());
    return map;
}

QString TvCallSettings::toJson() const
{
    return merrow::jsonDump(toMap());
}

bool TvCallSettings::operator==(const TvCallSettings &other) const
{
    // Compares through the table, so a member declared outside the field list would be neither
    // compared nor stored.
    return fieldsEqual(*this, other, fields());
}

} // namespace kds
