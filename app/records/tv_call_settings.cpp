#include "records/tv_call_settings.h"

#include <stdexcept>

namespace kds {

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
    static const QList<TvEnumValue<TvQueueOverflowMode>> v = {
        {TvQueueOverflowMode::autoScroll, u"autoScroll"_s, u"auto_scroll"_s, u"超出滚动(自动定时滚屏)"_s},
        {TvQueueOverflowMode::fitScreen, u"fitScreen"_s, u"fit_screen"_s, u"铺满屏幕(显示全部队列)"_s},
    };
    return v;
}

KDS_TV_VALUES(TvCallPopupEffect)
{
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

// One field's reader: nothing for absent (missing or null), the value when it has the right type, and a
// note of the key otherwise.
struct FieldReader
{
    const Json &map;
    QStringList *badKeys;

    const Json *present(const char *key) const
    {
        const Json *v = merrow::jsonFind(map, key);
        return v && !v->is_null() ? v : nullptr;
    }
    void bad(const char *key) const
    {
        if (badKeys)
            badKeys->append(QString::fromLatin1(key));
    }

    template<TvEnum E>
    void read(const char *key, E &field, E fallback) const
    {
        const Json *v = present(key);
        if (v && !v->is_string()) {
            bad(key);
            field = fallback;
            return;
        }
        field = tvEnumFromCode<E>(v ? std::optional<QString>(merrow::qs(v->get<std::string>())) : std::nullopt);
    }
    void read(const char *key, bool &field, bool fallback) const
    {
        const Json *v = present(key);
        if (!v)
            field = fallback;
        else if (v->is_boolean())
            field = v->get<bool>();
        else {
            bad(key);
            field = fallback;
        }
    }
    void read(const char *key, qint64 &field, qint64 fallback) const
    {
        const Json *v = present(key);
        if (!v)
            field = fallback;
        else if (v->is_number_integer())
            field = v->is_number_unsigned() ? qint64(v->get<quint64>()) : v->get<qint64>();
        else {
            bad(key);
            field = fallback;
        }
    }
    void read(const char *key, double &field, double fallback) const
    {
        const Json *v = present(key);
        if (!v)
            field = fallback;
        else if (v->is_number())
            field = v->get<double>();
        else {
            bad(key);
            field = fallback;
        }
    }
    void read(const char *key, QString &field, const QString &fallback) const
    {
        const Json *v = present(key);
        if (!v)
            field = fallback;
        else if (v->is_string())
            field = merrow::qs(v->get<std::string>());
        else {
            bad(key);
            field = fallback;
        }
    }
};

template<TvEnum E>
Json written(E value)
{
    return toCode(value);
}
Json written(bool value)
{
    return value;
}
Json written(qint64 value)
{
    return value;
}
Json written(double value)
{
    return value;
}
Json written(const QString &value)
{
    return value;
}

} // namespace

const TvCallSettings &TvCallSettings::defaults()
{
    static const TvCallSettings d;
    return d;
}

TvCallSettings TvCallSettings::fromMap(const Json &map, QStringList *badKeys)
{
    TvCallSettings s;
    if (!map.is_object())
        return s;
    const FieldReader reader{map, badKeys};
#define KDS_TV_READ(kind, type, name, init) reader.read(#name, s.name, defaults().name);
    KDS_TV_CALL_SETTINGS_FIELDS(KDS_TV_READ)
#undef KDS_TV_READ
    return s;
}

TvCallSettings TvCallSettings::fromJson(const QString &text, QStringList *badKeys)
{
    const std::optional<Json> json = merrow::jsonParse(text);
    if (!json)
        throw std::invalid_argument("tv_call_settings is not JSON");
    if (!json->is_object())
        throw std::invalid_argument("tv_call_settings is not an object");
    return fromMap(*json, badKeys);
}

Json TvCallSettings::toMap() const
{
    Json map = Json::object();
#define KDS_TV_WRITE(kind, type, name, init) map[#name] = written(name);
    KDS_TV_CALL_SETTINGS_FIELDS(KDS_TV_WRITE)
#undef KDS_TV_WRITE
    return map;
}

QString TvCallSettings::toJson() const
{
    return merrow::jsonDump(toMap());
}

} // namespace kds
