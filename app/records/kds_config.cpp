/*
 * Reads, writes and compares the device's settings through one table, in which KDS_CONFIG_FIELDS
 * ties each key to a member, a codec and a form. Loading, saving, partial updates and single
 * lookups all go through the codecs of that table, so a codec alone decides whether a bad value
 * throws, is converted or falls back. The code conversions above the codecs give the enumerations
 * their saved form, and the option lists offer the settings screens values in that form. The
 * effective getters fill in sizes and a voice rate that are not set, without changing the
 * settings.
 */
#include "records/kds_config.h"

#include "records/kds_grid_adaptive.h"
#include "records/kds_voice_adaptive.h"

#include "core/l10n/kds_locale_helper.h"
#include "core/l10n/kds_localizations.h"
#include "core/l10n/kds_text_keys.h"
#include "records/sys_model_type_l10n.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <cmath>

namespace kds {

// ---- Enumerations ------------------------------------------------------------------------------------

const QList<SysModelTypeInfo> &allSysModelTypes()
{
    // The rows must stand in the order of the SysModelType values, because info() takes a mode's
    // number as its position here.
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
    // The comparison is exact: "TV" gives tv, but "tv" matches no row and ends as kds, like a
    // missing code.
    if (code)
        for (const SysModelTypeInfo &i : allSysModelTypes())
            if (i.code == *code)
                return i.value;
    return SysModelType::kds;
}

OutModelType outModelTypeFromCode(const std::optional<QString> &code)
{
    // An absent code is unequal to any text, so it gives normal just as an unknown one does.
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
    // Indexed by the enumeration's number, so a new mode needs its name here at the same position.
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
    // For kqd this gives "sys_model_name_kqd"; sysModelOptions looks the label up under that name,
    // so the text catalogue's keys must follow the codes.
    return u"sys_model_name_"_s + toCode(mode).toLower();
}

QString sysModelDescKey(SysModelType mode)
{
    return u"sys_model_desc_"_s + toCode(mode).toLower();
}

// ---- Codecs by kind ----------------------------------------------------------------------------------

namespace {

using merrow::jsonPresent;

// Never returns, so a codec can go on after the call as if the value had the right kind.
[[noreturn]] void typeError(const char *key, const char *expected, const Json &got)
{
    throw TypeError(QString::fromLatin1(key), QString::fromLatin1(expected), got);
}

// The value under key when present; a value of another kind fails the whole read.
template <typename T>
std::optional<T> strictValue(const Json &map, const char *key, bool (Json::*isKind)() const noexcept,
                             const char *expected)
{
    // isKind is one of the JSON value's own tests, passed as a member pointer, so that one body
    // serves texts, booleans and numbers. An absent value is no error: the caller picks the
    // default.
    const Json *v = jsonPresent(map, key);
    if (!v)
        return std::nullopt;
    if (!(v->*isKind)())
        typeError(key, expected, *v);
    return v->get<T>();
}

std::optional<QString> strictText(const Json &map, const char *key)
{
    return strictValue<QString>(map, key, &Json::is_string, "a text");
}

qint64 strictInt(const Json &map, const char *key, qint64 fallback)
{
    const Json *v = jsonPresent(map, key);
    if (!v)
        return fallback;
    // Stricter than a test for a number: 3.0 is stored as a real and throws, although it has no
    // fraction.
    if (!v->is_number_integer())
        typeError(key, "an integer", *v);
    return saturatedInteger(*v);
}

KdsGridLayout layoutOf(const KdsConfigReadContext &context)
{
    // Without a layout in the context the current screen is asked on each call; both fromMap and
    // withEntries set one, so that a whole read uses the same layout.
    return context.layout ? *context.layout : KdsGridAdaptive::forCurrentScreen();
}

// The settings' codecs: the kind column of KDS_CONFIG_FIELDS names one of these.
namespace config_codec {

using Context = KdsConfigReadContext;

// The writing half shared by codecs whose value goes into JSON as it is; each of them adds its own
// read. The functions are static and bound by the codec's name, so a derived read hides an
// inherited one rather than overriding it.
template <typename T> struct Plain
{
    static void write(Json &map, const char *key, const T &v) { map[key] = v; }
};

// The text "true" or the number 1 throws here; AutoInspect is the codec that accepts them.
struct Bool : Plain<bool>
{
    static bool read(const Json &map, const char *key, bool fallback, const Context &)
    {
        return strictValue<bool>(map, key, &Json::is_boolean, "a boolean").value_or(fallback);
    }
};

struct Int : Plain<qint64>
{
    static qint64 read(const Json &map, const char *key, qint64 fallback, const Context &)
    {
        return strictInt(map, key, fallback);
    }
};

// Position picks the entry of the screen's layout that serves as the default. The field's initial
// value is ignored, because the right grid depends on the screen. An absent value is handed on as
// null, and parseGrid limits the default to 1 to 12 as well.
template <int Position> struct Grid : Plain<qint64>
{
    static qint64 read(const Json &map, const char *key, qint64, const Context &context)
    {
        const Json *v = jsonPresent(map, key);
        return KdsConfig::parseGrid(v ? *v : Json(nullptr), layoutOf(context).at(Position));
    }
};
using Grid0 = Grid<0>;
using Grid1 = Grid<1>;
using Grid2 = Grid<2>;
using Grid3 = Grid<3>;
using Grid4 = Grid<4>;
using Grid5 = Grid<5>;

// Takes its default from the screen as Grid does, but a value of the wrong kind throws and no
// range is applied.
struct BaseFz : Plain<qint64>
{
    static qint64 read(const Json &map, const char *key, qint64, const Context &context)
    {
        return strictInt(map, key, layoutOf(context).baseFz);
    }
};

// A value that cannot be read as minutes gives the fallback instead of failing the whole read.
struct Minutes : Plain<qint64>
{
    static qint64 read(const Json &map, const char *key, qint64 fallback, const Context &)
    {
        return lenient::minutes(jsonPresent(map, key)).value_or(fallback);
    }
};

struct AddWindow : Plain<qint64>
{
    static qint64 read(const Json &map, const char *key, qint64 fallback, const Context &context)
    {
        // The limit also covers the fallback: whatever Minutes::read gives, 90 becomes 60 and 0
        // becomes 1.
        return std::clamp<qint64>(Minutes::read(map, key, fallback, context), 1, 60);
    }
};

struct Text : Plain<QString>
{
    static QString read(const Json &map, const char *key, const QString &fallback, const Context &)
    {
        return strictText(map, key).value_or(fallback);
    }
};

// The field's initial value is ignored: an absent key always means no text. Writing still sets the
// key for an unset value, so the map has an entry for it.
struct OptText
{
    static std::optional<QString> read(const Json &map, const char *key, const std::optional<QString> &,
                                       const Context &)
    {
        return strictText(map, key);
    }
    static void write(Json &map, const char *key, const std::optional<QString> &v) { map[key] = toJson(v); }
};

// Accepts a value of any kind by taking its text form, where Text would throw for a number.
struct LangText : Plain<QString>
{
    static QString read(const Json &map, const char *key, const QString &fallback, const Context &)
    {
        const Json *v = jsonPresent(map, key);
        return v ? merrow::jsonTextForm(*v) : fallback;
    }
};

// Lenient like LangText, but absence stays absence. The write comes from OptText.
struct EngineText : OptText
{
    static std::optional<QString> read(const Json &map, const char *key, const std::optional<QString> &,
                                       const Context &)
    {
        const Json *v = jsonPresent(map, key);
        return v ? std::optional<QString>(merrow::jsonTextForm(*v)) : std::nullopt;
    }
};

// Saves the code, not the number, so that the order of the enumeration can change without touching
// saved settings. The toCode overload follows from E.
template <typename E> struct ByCode
{
    static void write(Json &map, const char *key, E v) { map[key] = toCode(v); }
};

// Strict about the kind and lenient about the content: a number throws, an unknown text gives
// normal.
struct OutModel : ByCode<OutModelType>
{
    static OutModelType read(const Json &map, const char *key, OutModelType, const Context &)
    {
        return outModelTypeFromCode(strictText(map, key));
    }
};

struct SysModel : ByCode<SysModelType>
{
    static SysModelType read(const Json &map, const char *key, SysModelType, const Context &)
    {
        return sysModelTypeFromCode(strictText(map, key));
    }
};

// Unlike the two codecs above, a value that is not a text does not throw for its kind; its text
// form is looked up, and what matches no code gives alarm.
struct AlertMode : ByCode<KdsTimeoutAlertMode>
{
    static KdsTimeoutAlertMode read(const Json &map, const char *key, KdsTimeoutAlertMode, const Context &)
    {
        const Json *v = jsonPresent(map, key);
        return kdsTimeoutAlertModeFromCode(v ? std::optional<QString>(merrow::jsonTextForm(*v)) : std::nullopt);
    }
};

// Saved as the enumeration's number, so reordering PriorityMode would change the meaning of
// settings already saved. A 3 throws RangeError, and so does -1; a real such as 1.0 already fails
// in strictInt.
struct Priority
{
    static PriorityMode read(const Json &map, const char *key, PriorityMode fallback, const Context &)
    {
        const qint64 position = strictInt(map, key, qint64(fallback));
        if (position < 0 || position > 2)
            throw RangeError(QString::fromLatin1(key), QStringLiteral("must be 0, 1 or 2, got %1").arg(position));
        return PriorityMode(position);
    }
    static void write(Json &map, const char *key, PriorityMode v) { map[key] = qint64(v); }
};

// Whole numbers pass the test too and are converted, so 1 reads as 1.0.
struct Real : Plain<double>
{
    static double read(const Json &map, const char *key, double fallback, const Context &)
    {
        return strictValue<double>(map, key, &Json::is_number, "a number").value_or(fallback);
    }
};

struct AlarmCount : Plain<qint64>
{
    static qint64 read(const Json &map, const char *key, qint64 fallback, const Context &)
    {
        const Json *v = jsonPresent(map, key);
        qint64 n = fallback;
        if (v) {
            if (!v->is_number())
                typeError(key, "a number", *v);
            // Saturated first, so that 1e300 clamps to 5 like any other large count.
            n = saturatedNumber(*v).value_or(fallback);
        }
        // Applied to the fallback as well: 0 gives 1 and 9 gives 5.
        return std::clamp<qint64>(n, 1, 5);
    }
};

struct TimeoutBool : Plain<bool>
{
    static bool read(const Json &map, const char *key, bool fallback, const Context &)
    {
        // The other key is read only when the field's own is absent, so an own value of false wins
        // over a true there. An error names the key that was really read.
        const char *source = jsonPresent(map, key) ? key : "NEW_GET_FOOT_NOT";
        return strictValue<bool>(map, source, &Json::is_boolean, "a boolean").value_or(fallback);
    }
};

// Any number but 0 is true, yet of the texts only four forms count: the number 2 gives true, the
// text "2" the fallback. " TRUE " is true, since spaces and case are dropped first.
struct AutoInspect : Plain<bool>
{
    static bool read(const Json &map, const char *key, bool fallback, const Context &)
    {
        const Json *v = jsonPresent(map, key);
        if (!v)
            return fallback;
        if (v->is_boolean())
            return v->get<bool>();
        if (v->is_number())
            return v->get<double>() != 0;
        const QString t = merrow::jsonTextForm(*v).trimmed().toLower();
        if (t == u"true" || t == u"1")
            return true;
        if (t == u"false" || t == u"0")
            return false;
        return fallback;
    }
};

// The sampler's settings are a map of their own, written after every other setting (KdsConfig::toMap).
struct Sampler
{
    static MetricSamplerConfig read(const Json &map, const char *, const MetricSamplerConfig &, const Context &)
    {
        // Gets the whole map and no key, because the sampler's entries lie side by side with the
        // other settings instead of in an object of their own.
        return MetricSamplerConfig::fromMap(map);
    }
    static void write(Json &map, const char *, const MetricSamplerConfig &v)
    {
        const Json sampler = v.toMap();
        for (auto it = sampler.begin(); it != sampler.end(); ++it)
            map[it.key()] = it.value();
    }
};

} // namespace config_codec

// The choices of the settings screens.
QList<FieldOption> outModelOptions()
{
    // The values are the codes that ByCode writes, so a saved setting can be matched with its
    // choice.
    return {{Json(toCode(OutModelType::normal)), tk::settings_out_model_normal},
            {Json(toCode(OutModelType::split)), tk::settings_out_model_split}};
}

QList<FieldOption> sysModelOptions()
{
    QList<FieldOption> options;
    for (const SysModelTypeInfo &i : allSysModelTypes()) {
        // A mode whose name is not in the text catalogue gives a negative index and keeps the
        // fixed name from the table as its label.
        const int key = tk::indexOf(sysModelNameKey(i.value));
        options.append({Json(i.code), key >= 0 ? FieldText(TextKey{key}) : FieldText(i.name)});
    }
    return options;
}

QList<FieldOption> priorityOptions()
{
    // Whole numbers, as Priority saves them, not codes.
    return {{Json(qint64(PriorityMode::table)), tk::settings_priority_table},
            {Json(qint64(PriorityMode::mealNo)), tk::settings_priority_brand},
            {Json(qint64(PriorityMode::serial)), tk::settings_priority_flow}};
}

QList<FieldOption> alertModeOptions()
{
    return {{Json(toCode(KdsTimeoutAlertMode::alarm)), tk::voice_timeout_mode_alarm},
            {Json(toCode(KdsTimeoutAlertMode::voice)), tk::voice_timeout_mode_voice}};
}

// A mode as the settings list it: its name with its code ("出品模式(KDS)").
QString sysModelOptionText(const Json &value, const KdsLocalizations &texts)
{
    // An unknown value is shown with the name of kds, the mode it would be read as.
    return SysModelTypeL10n::displayNameOf(sysModelTypeFromCode(merrow::jsonTextForm(value)), texts);
}

QList<FieldOption> numberOptions(std::initializer_list<qint64> values)
{
    QList<FieldOption> options;
    for (qint64 v : values)
        options.append({Json(v), FieldText(QString::number(v))});
    return options;
}

// The font sizes 16 to 90 in steps of 2; with a label for 0 first, where 0 means the size is not set.
QList<FieldOption> fontSizeOptions(std::optional<TextKey> unset = std::nullopt)
{
    QList<FieldOption> options;
    if (unset)
        options.append({Json(qint64(0)), FieldText(*unset)});
    // Gives 38 sizes, both ends included. The 0 that may stand before them is what effectiveQtyFz
    // and its siblings treat as not set.
    for (qint64 v = 16; v <= 90; v += 2)
        options.append({Json(v), FieldText(QString::number(v))});
    return options;
}

QList<FieldOption> dishNameModeOptions()
{
    return {{Json(qint64(0)), tk::settings_scan_default},
            {Json(qint64(1)), tk::settings_scan_dish},
            {Json(qint64(2)), tk::settings_scan_dish_table}};
}

QList<FieldOption> scanBarcodeOptions()
{
    // Texts, unlike the dish name modes above: in JSON "1" and 1 are different values, so the kind
    // must fit the one the setting is saved with.
    return {{Json("0"), tk::settings_scan_off},
            {Json("1"), tk::settings_scan_call},
            {Json("2"), tk::settings_scan_produce}};
}

// "" (follow the system) and every language of the texts catalogue, each labelled in its own language.
QList<FieldOption> langsetOptions()
{
    QList<FieldOption> options;
    // The label stays empty here; langsetOptionText makes it from the value.
    for (const QString &langset : KdsLocaleHelper::langsetOptions())
        options.append({Json(langset), FieldText()});
    return options;
}

QString langsetOptionText(const Json &value, const KdsLocalizations &texts)
{
    return KdsLocaleHelper::langsetLabel(QVariant(merrow::jsonTextForm(value)), &texts);
}

QString timesText(qint64 value, const KdsLocalizations &texts)
{
    return texts.format(tk::settings_times, QString::number(value));
}

QString minutesText(qint64 value, const KdsLocalizations &texts)
{
    return QString::number(value) + u" "_s + texts.text(tk::minutes);
}

} // namespace

bool isHostText(const QString &text)
{
    // An empty text is accepted, so a host field may be left blank; a caller that needs a host
    // must test for that itself.
    if (text.isEmpty())
        return true;
    if (QHostAddress address; address.setAddress(text))
        return true;
    // Each part between dots has 1 to 63 characters (1 + 61 + 1) and neither starts nor ends with
    // a hyphen, and the whole has at most 253. "kitchen-1.local" passes; "-kitchen", "a..b" and a
    // name with an underscore do not.
    static const QRegularExpression host(
        u"^(?=.{1,253}$)[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$"_s);
    // A name made only of digits and dots is a mistyped address, not a host.
    static const QRegularExpression numeric(u"^[0-9.]+$"_s);
    // Four numbers with one above 255 are no address, yet they fit the host pattern; the second
    // test is what turns them down.
    return host.match(text).hasMatch() && !numeric.match(text).hasMatch();
}

// ---- KdsConfig ---------------------------------------------------------------------------------------

const KdsConfig &KdsConfig::initial()
{
    return recordDefaults<KdsConfig>();
}

// The macro turns each row of KDS_CONFIG_FIELDS into a field: the kind names the codec in
// config_codec, and the key's spelling becomes its text. A new setting therefore needs only a row
// there, and a codec if none of the present ones fits.
const FieldTable<KdsConfig, KdsConfigReadContext> &KdsConfig::fields()
{
    // The sampler's entries are written last, after the table's pass (see toMap).
    static const FieldTable<KdsConfig, KdsConfigReadContext> table = {
#define KDS_CONFIG_FIELD(kind, KEY, member, init, form)                                                                \
    fieldRow<&KdsConfig::member, config_codec::kind, KdsConfigReadContext>(#KEY, form,                                 \
                                                                           std::string_view(#kind) != "Sampler"),
        KDS_CONFIG_FIELDS(KDS_CONFIG_FIELD)
#undef KDS_CONFIG_FIELD
    };
    return table;
}

KdsConfig KdsConfig::fromMap(const Json &map)
{
    return fromMap(map, KdsGridAdaptive::forCurrentScreen());
}

KdsConfig KdsConfig::fromMap(const Json &map, const KdsGridLayout &screen)
{
    KdsConfigReadContext context;
    // The context only points to the caller's layout, which is enough since it is not used after
    // the read.
    context.layout = &screen;
    KdsConfig c;
    // A codec that throws ends the read, so the caller gets either a complete configuration or the
    // exception, never a half-filled one.
    readFields(c, map, fields(), context);
    return c;
}

Json KdsConfig::toMap() const
{
    Json m = Json::object();
    writeFields(*this, m, fields());
    // The sampler's one entry comes last.
    config_codec::Sampler::write(m, nullptr, metricSampler);
    return m;
}

bool KdsConfig::operator==(const KdsConfig &other) const
{
    return fieldsEqual(*this, other, fields());
}

KdsConfig KdsConfig::withEntries(const Json &entries, const KdsGridLayout &screen) const
{
    // Works on a copy, so an entry that throws leaves this configuration as it was.
    KdsConfig next = *this;
    if (!entries.is_object())
        return next;
    KdsConfigReadContext context;
    context.layout = &screen;
    for (const FieldDef<KdsConfig, KdsConfigReadContext> &f : fields()) {
        // Only a field's own key counts. An entry for NEW_GET_FOOT_NOT alone therefore does not
        // reach a field read by TimeoutBool, although fromMap would use it.
        if (merrow::jsonFind(entries, f.key))
            f.read(next, entries, f.key, context);
    }
    return next;
}

Json KdsConfig::getConfigValue(const QString &key) const
{
    // Only the one field is written: a settings row reads its value without the other 144.
    const FieldDef<KdsConfig, KdsConfigReadContext> *f = findField(fields(), key);
    // An unknown key gives null, not an error.
    if (!f)
        return nullptr;
    Json m = Json::object();
    // Going through the codec gives the saved form: a split out model comes back as the text "S",
    // not as a number.
    f->write(*this, m, f->key);
    const Json *v = merrow::jsonFind(m, key.toStdString());
    return v ? *v : Json(nullptr);
}

bool KdsConfig::getBoolConfigValue(const QString &key) const
{
    const Json v = getConfigValue(key);
    if (v.is_boolean())
        return v.get<bool>();
    // Exact texts only, so "TRUE" is false. Of the numbers just the integer 1 is true; 2 and the
    // real 1.0 are false.
    if (v.is_string())
        return v == "true" || v == "1";
    if (v.is_number_integer())
        return saturatedInteger(v) == 1;
    return false;
}

qint64 KdsConfig::clampGrid(qint64 n)
{
    // 0 becomes 1 and 20 becomes 12.
    return n < 1 ? 1 : n > 12 ? 12 : n;
}

qint64 KdsConfig::parseGrid(const Json &value, qint64 fallback)
{
    if (value.is_number_integer())
        return clampGrid(saturatedInteger(value));
    // Anything but an integer goes through its text form, so the text "4" gives 4. What cannot be
    // parsed takes the fallback, which is limited to 1 to 12 like a read value.
    const QString text = value.is_null() ? QString() : merrow::jsonTextForm(value);
    return clampGrid(lenient::parseInt(text).value_or(fallback));
}

double KdsConfig::effectiveKdsVoiceRate() const
{
    // A rate of 0 or less means that none is set.
    return kdsVoiceRate > 0 ? kdsVoiceRate : KdsVoiceAdaptive::defaultRate();
}

qint64 KdsConfig::effectiveQtyFz() const
{
    // The screen's size is looked up at each call and never stored, so the saved setting stays 0
    // and the size follows the screen.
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
    // Built once from the same macro as fields(), so both have the same keys in the same order.
    static const QStringList list = [] {
        QStringList l;
#define KDS_CONFIG_KEY(kind, KEY, member, init, form) l.append(QStringLiteral(#KEY));
        KDS_CONFIG_FIELDS(KDS_CONFIG_KEY)
#undef KDS_CONFIG_KEY
        return l;
    }();
    return list;
}

} // namespace kds
