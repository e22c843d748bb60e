#include "records/kds_config.h"

#include "records/kds_grid_adaptive.h"
#include "records/kds_voice_adaptive.h"

#include <cmath>

namespace kds {

// ---- Enumerations ------------------------------------------------------------------------------------

const QList<SysModelTypeInfo> &allSysModelTypes()
{
    static const QList<SysModelTypeInfo> table = {
        {SysModelType::kds, u"KDS"_s, u"出品模式"_s, u"改变传统的厨打小票形式,使用电子厨打代替"_s},
        {SysModelType::tn, u"TN"_s, u"取号模式"_s, u"代替自助取号机取号模式"_s},
        {SysModelType::tv, u"TV"_s, u"排队取号"_s, u"展示已取号码状态, 并通过语音播号通知客户"_s},
        {SysModelType::kqd, u"KQD"_s, u"排队取餐"_s, u"通知客户到取餐处自助取餐, 让店铺形象更加深入人心"_s},
        {SysModelType::kdm, u"KDM"_s, u"电子菜单"_s, u"代替传统吧台/柜台大菜单, 使用电子菜单来实现"_s},
        {SysModelType::ksm, u"KSM"_s, u"厨房管理"_s, u"管理实现统一标准,提高服务速度"_s},
    };
    return table;
}

const SysModelTypeInfo &info(SysModelType mode)
{
    return allSysModelTypes().at(int(mode));
}

QString toCode(SysModelType mode)
{
    return info(mode).code;
}

QString toCode(OutModelType type)
{
    return type == OutModelType::split ? u"S"_s : u"N"_s;
}

QString toCode(KdsTimeoutAlertMode mode)
{
    return mode == KdsTimeoutAlertMode::voice ? u"voice"_s : u"alarm"_s;
}

SysModelType sysModelTypeFromCode(const std::optional<QString> &code)
{
    if (code)
        for (const SysModelTypeInfo &i : allSysModelTypes())
            if (i.code == *code)
                return i.value;
    return SysModelType::kds;
}

OutModelType outModelTypeFromCode(const std::optional<QString> &code)
{
    return code == u"S"_s ? OutModelType::split : OutModelType::normal;
}

KdsTimeoutAlertMode kdsTimeoutAlertModeFromCode(const std::optional<QString> &code)
{
    return code == u"voice"_s ? KdsTimeoutAlertMode::voice : KdsTimeoutAlertMode::alarm;
}

QString alertModeLabel(KdsTimeoutAlertMode mode)
{
    return mode == KdsTimeoutAlertMode::voice ? u"语音播报"_s : u"仅报警音"_s;
}

QString textForm(SysModelType v)
{
    static const char *names[] = {"kds", "tn", "tv", "kqd", "kdm", "ksm"};
    return u"SysModelType."_s + QLatin1String(names[int(v)]);
}

QString textForm(OutModelType v)
{
    return v == OutModelType::split ? u"OutModelType.split"_s : u"OutModelType.normal"_s;
}

QString textForm(PriorityMode v)
{
    static const char *names[] = {"table", "mealNo", "serial"};
    return u"PriorityMode."_s + QLatin1String(names[int(v)]);
}

QString textForm(KdsTimeoutAlertMode v)
{
    return v == KdsTimeoutAlertMode::voice ? u"KdsTimeoutAlertMode.voice"_s : u"KdsTimeoutAlertMode.alarm"_s;
}

QString textForm(DisplayItemMode v)
{
    static const char *names[] = {"byDish", "byTable", "byOrder"};
    return u"DisplayItemMode."_s + QLatin1String(names[int(v)]);
}

QString sysModelNameKey(SysModelType mode)
{
    return u"sys_model_name_"_s + toCode(mode).toLower();
}

QString sysModelDescKey(SysModelType mode)
{
    return u"sys_model_desc_"_s + toCode(mode).toLower();
}

// ---- Readers by kind ---------------------------------------------------------------------------------

namespace {

using merrow::jsonPresent;

[[noreturn]] void typeError(const char *key, const char *expected, const Json &got)
{
    throw TypeError(QString::fromLatin1(key), QString::fromLatin1(expected), got);
}

struct Reader
{
    const Json &map;
    const KdsGridLayout &layout;

    // The value under key when present; a value of another kind fails the whole read.
    template<typename T>
    std::optional<T> strict(const char *key, bool (Json::*isKind)() const noexcept, const char *expected) const
    {
        const Json *v = jsonPresent(map, key);
        if (!v)
            return std::nullopt;
        if (!(v->*isKind)())
            typeError(key, expected, *v);
        return v->get<T>();
    }
    std::optional<QString> strictText(const char *key) const
    {
        return strict<QString>(key, &Json::is_string, "a text");
    }

    bool Bool(const char *key, bool def) const { return strict<bool>(key, &Json::is_boolean, "a boolean").value_or(def); }
    qint64 Int(const char *key, qint64 def) const
    {
        const Json *v = jsonPresent(map, key);
        if (!v)
            return def;
        if (!v->is_number_integer())
            typeError(key, "an integer", *v);
        return saturatedInteger(*v);
    }
    qint64 grid(const char *key, int layoutIndex) const
    {
        const Json *v = jsonPresent(map, key);
        return KdsConfig::parseGrid(v ? *v : Json(nullptr), layout.at(layoutIndex));
    }
    qint64 Grid0(const char *key, qint64) const { return grid(key, 0); }
    qint64 Grid1(const char *key, qint64) const { return grid(key, 1); }
    qint64 Grid2(const char *key, qint64) const { return grid(key, 2); }
    qint64 Grid3(const char *key, qint64) const { return grid(key, 3); }
    qint64 Grid4(const char *key, qint64) const { return grid(key, 4); }
    qint64 Grid5(const char *key, qint64) const { return grid(key, 5); }
    qint64 BaseFz(const char *key, qint64) const { return Int(key, layout.baseFz); }
    qint64 Minutes(const char *key, qint64 def) const { return lenient::minutes(jsonPresent(map, key)).value_or(def); }
    qint64 AddWindow(const char *key, qint64 def) const { return std::clamp<qint64>(Minutes(key, def), 1, 60); }
    QString Text(const char *key, const QString &def) const { return strictText(key).value_or(def); }
    std::optional<QString> OptText(const char *key, const std::optional<QString> &) const { return strictText(key); }
    QString LangText(const char *key, const QString &def) const
    {
        const Json *v = jsonPresent(map, key);
        return v ? merrow::jsonTextForm(*v) : def;
    }
    std::optional<QString> EngineText(const char *key, const std::optional<QString> &) const
    {
        const Json *v = jsonPresent(map, key);
        return v ? std::optional<QString>(merrow::jsonTextForm(*v)) : std::nullopt;
    }
    OutModelType OutModel(const char *key, OutModelType) const { return outModelTypeFromCode(strictText(key)); }
    SysModelType SysModel(const char *key, SysModelType) const { return sysModelTypeFromCode(strictText(key)); }
    KdsTimeoutAlertMode AlertMode(const char *key, KdsTimeoutAlertMode) const
    {
        const Json *v = jsonPresent(map, key);
        return kdsTimeoutAlertModeFromCode(v ? std::optional<QString>(merrow::jsonTextForm(*v)) : std::nullopt);
    }
    PriorityMode Priority(const char *key, PriorityMode def) const
    {
        const qint64 position = Int(key, qint64(def));
        if (position < 0 || position > 2)
            throw RangeError(QString::fromLatin1(key), QStringLiteral("must be 0, 1 or 2, got %1").arg(position));
        return PriorityMode(position);
    }
    double Real(const char *key, double def) const
    {
        return strict<double>(key, &Json::is_number, "a number").value_or(def);
    }
    qint64 AlarmCount(const char *key, qint64 def) const
    {
        const Json *v = jsonPresent(map, key);
        qint64 n = def;
        if (v) {
            if (!v->is_number())
                typeError(key, "a number", *v);
            // Saturated first, so that 1e300 clamps to 5 like any other large count.
            n = saturatedNumber(*v).value_or(def);
        }
        return std::clamp<qint64>(n, 1, 5);
    }
    bool TimeoutBool(const char *key, bool def) const
    {
        const char *source = jsonPresent(map, key) ? key : "NEW_GET_FOOT_NOT";
        return strict<bool>(source, &Json::is_boolean, "a boolean").value_or(def);
    }
    bool AutoInspect(const char *key, bool def) const
    {
        const Json *v = jsonPresent(map, key);
        if (!v)
            return def;
        if (v->is_boolean())
            return v->get<bool>();
        if (v->is_number())
            return v->get<double>() != 0;
        const QString t = merrow::jsonTextForm(*v).trimmed().toLower();
        if (t == u"true" || t == u"1")
            return true;
        if (t == u"false" || t == u"0")
            return false;
        return def;
    }
    MetricSamplerConfig Sampler(const char *, const MetricSamplerConfig &) const
    {
        return MetricSamplerConfig::fromMap(map);
    }
};

// ---- Writers by kind ---------------------------------------------------------------------------------

Json write(bool v)
{
    return v;
}
Json write(qint64 v)
{
    return v;
}
Json write(double v)
{
    return v;
}
Json write(const QString &v)
{
    return v;
}
Json write(const std::optional<QString> &v)
{
    return toJson(v);
}
Json write(OutModelType v)
{
    return toCode(v);
}
Json write(SysModelType v)
{
    return toCode(v);
}
Json write(KdsTimeoutAlertMode v)
{
    return toCode(v);
}
Json write(PriorityMode v)
{
    return qint64(v);
}

} // namespace

// ---- KdsConfig ---------------------------------------------------------------------------------------

const KdsConfig &KdsConfig::initial()
{
    static const KdsConfig config;
    return config;
}

KdsConfig KdsConfig::fromMap(const Json &map)
{
    return fromMap(map, KdsGridAdaptive::forCurrentScreen());
}

KdsConfig KdsConfig::fromMap(const Json &map, const KdsGridLayout &screen)
{
    const Reader r{map, screen};
    const KdsConfig &defaults = initial();
    KdsConfig c;
#define KDS_CONFIG_READ(kind, KEY, member, init) c.member = r.kind(#KEY, defaults.member);
    KDS_CONFIG_FIELDS(KDS_CONFIG_READ)
#undef KDS_CONFIG_READ
    return c;
}

Json KdsConfig::toMap() const
{
    Json m = Json::object();
#define KDS_CONFIG_WRITE_Sampler(KEY, member)
#define KDS_CONFIG_WRITE_OTHER(KEY, member) m[#KEY] = write(member);
#define KDS_CONFIG_WRITE(kind, KEY, member, init) KDS_CONFIG_WRITE_##kind(KEY, member)
#define KDS_CONFIG_WRITE_Bool KDS_CONFIG_WRITE_OTHER
#define KDS_CONFIG_WRITE_Int KDS_CONFIG_WRITE_OTHER
#define KDS_CONFIG_WRITE_Grid0 KDS_CONFIG_WRITE_OTHER
#define KDS_CONFIG_WRITE_Grid1 KDS_CONFIG_WRITE_OTHER
#define KDS_CONFIG_WRITE_Grid2 KDS_CONFIG_WRITE_OTHER
#define KDS_CONFIG_WRITE_Grid3 KDS_CONFIG_WRITE_OTHER
#define KDS_CONFIG_WRITE_Grid4 KDS_CONFIG_WRITE_OTHER
#define KDS_CONFIG_WRITE_Grid5 KDS_CONFIG_WRITE_OTHER
#define KDS_CONFIG_WRITE_BaseFz KDS_CONFIG_WRITE_OTHER
#define KDS_CONFIG_WRITE_Minutes KDS_CONFIG_WRITE_OTHER
#define KDS_CONFIG_WRITE_AddWindow KDS_CONFIG_WRITE_OTHER
#define KDS_CONFIG_WRITE_Text KDS_CONFIG_WRITE_OTHER
#define KDS_CONFIG_WRITE_OptText KDS_CONFIG_WRITE_OTHER
#define KDS_CONFIG_WRITE_LangText KDS_CONFIG_WRITE_OTHER
#define KDS_CONFIG_WRITE_EngineText KDS_CONFIG_WRITE_OTHER
#define KDS_CONFIG_WRITE_OutModel KDS_CONFIG_WRITE_OTHER
#define KDS_CONFIG_WRITE_SysModel KDS_CONFIG_WRITE_OTHER
#define KDS_CONFIG_WRITE_AlertMode KDS_CONFIG_WRITE_OTHER
#define KDS_CONFIG_WRITE_Priority KDS_CONFIG_WRITE_OTHER
#define KDS_CONFIG_WRITE_Real KDS_CONFIG_WRITE_OTHER
#define KDS_CONFIG_WRITE_AlarmCount KDS_CONFIG_WRITE_OTHER
#define KDS_CONFIG_WRITE_TimeoutBool KDS_CONFIG_WRITE_OTHER
#define KDS_CONFIG_WRITE_AutoInspect KDS_CONFIG_WRITE_OTHER
    KDS_CONFIG_FIELDS(KDS_CONFIG_WRITE)
    // The sampler's one entry comes last.
    const Json sampler = metricSampler.toMap();
    for (auto it = sampler.begin(); it != sampler.end(); ++it)
        m[it.key()] = it.value();
    return m;
}

Json KdsConfig::getConfigValue(const QString &key) const
{
    const Json m = toMap();
    const Json *v = merrow::jsonFind(m, key.toStdString());
    return v ? *v : Json(nullptr);
}

bool KdsConfig::getBoolConfigValue(const QString &key) const
{
    const Json v = getConfigValue(key);
    if (v.is_boolean())
        return v.get<bool>();
    if (v.is_string())
        return v == "true" || v == "1";
    if (v.is_number_integer())
        return saturatedInteger(v) == 1;
    return false;
}

qint64 KdsConfig::clampGrid(qint64 n)
{
    return n < 1 ? 1 : n > 12 ? 12 : n;
}

qint64 KdsConfig::parseGrid(const Json &value, qint64 fallback)
{
    if (value.is_number_integer())
        return clampGrid(saturatedInteger(value));
    const QString text = value.is_null() ? QString() : merrow::jsonTextForm(value);
    return clampGrid(lenient::parseInt(text).value_or(fallback));
}

double KdsConfig::effectiveKdsVoiceRate() const
{
    return kdsVoiceRate > 0 ? kdsVoiceRate : KdsVoiceAdaptive::defaultRate();
}

qint64 KdsConfig::effectiveQtyFz() const
{
    return qtyFz > 0 ? qtyFz : KdsGridAdaptive::forCurrentScreen().qtyFz;
}

qint64 KdsConfig::effectiveMarkFz() const
{
    return markFz > 0 ? markFz : KdsGridAdaptive::forCurrentScreen().markFz;
}

qint64 KdsConfig::effectiveDetailFz() const
{
    return detailFz > 0 ? detailFz : KdsGridAdaptive::forCurrentScreen().detailFz;
}

const QStringList &KdsConfig::keys()
{
    static const QStringList list = [] {
        QStringList l;
#define KDS_CONFIG_KEY(kind, KEY, member, init) l.append(QStringLiteral(#KEY));
        KDS_CONFIG_FIELDS(KDS_CONFIG_KEY)
#undef KDS_CONFIG_KEY
        return l;
    }();
    return list;
}

} // namespace kds
