/*
 * Reads the health sampler's settings from the device configuration, writes them back, and answers
 * which sampling interval applies at a given time of day. The settings travel as one JSON text
 * inside a larger map; fromMap tries that text first and then the flat keys, with the same field
 * rules for both. Peak windows are kept as texts and turned into minutes at each query, so an odd
 * window text shows up in the answer of contains, not as a read error.
 */
#include "records/metric_sampler_config.h"

#include "records/map_read.h"

namespace kds {

// An absent or null bound keeps its default, so a map with just a start of "12:00" gives 12:00 to
// 14:00. Other values are taken in their text form without a check.
PeakTimeRange PeakTimeRange::fromMap(const Json &map)
{
    PeakTimeRange r;
    if (!merrow::jsonAbsent(map, "start"))
        r.start = merrow::jsonTextForm(map.at("start"));
    if (!merrow::jsonAbsent(map, "end"))
        r.end = merrow::jsonTextForm(map.at("end"));
    return r;
}

Json PeakTimeRange::toMap() const
{
    Json m = Json::object();
    m["start"] = start;
    m["end"] = end;
    return m;
}

// "10:30" gives 630, "9" gives 540 and "ab:15" gives 15. Parts after the second are ignored, so
// seconds in a text do no harm.
int PeakTimeRange::toMinutes(const QString &text)
{
    const QStringList parts = text.split(u':');
    const qint64 hours = lenient::parseInt(parts.value(0)).value_or(0);
    const qint64 minutes = parts.size() > 1 ? lenient::parseInt(parts.at(1)).value_or(0) : 0;
    return int(hours * 60 + minutes);
}

// Compares whole minutes, so seconds are dropped. For 22:00 to 02:00 the bounds are 1320 and 120:
// 23:30 (1410) passes the first test, 01:00 (60) the second, and 02:00 is outside. Equal bounds
// give an empty window, not a whole day.
bool PeakTimeRange::contains(QTime time) const
{
    const int m = time.hour() * 60 + time.minute();
    const int s = toMinutes(start);
    const int e = toMinutes(end);
    if (e < s)
        return m >= s || m < e;
    return s <= m && m < e;
}

namespace {

const QList<PeakTimeRange> defaultPeriods = {PeakTimeRange{}};

// The field rules shared by the JSON text and the flat keys; throws TypeError on a wrong type.
MetricSamplerConfig readFields(const Json &map, SamplerSource source)
{
    MetricSamplerConfig c;
    c.source = source;

    // A value that is no array and entries that are no objects are passed over without an error,
    // unlike the other fields below.
    const Json *periods = merrow::jsonFind(map, "peakPeriods");
    QList<PeakTimeRange> list;
    if (periods && periods->is_array())
        for (const Json &e : *periods)
            if (e.is_object())
                list.append(PeakTimeRange::fromMap(e));
    // An empty list counts as not configured and becomes the one default window, so a
    // configuration saved without windows reads back with 10:00 to 14:00.
    c.peakPeriods = list.isEmpty() ? defaultPeriods : list;

    const auto boolField = [&](const char *key, bool def) {
        if (merrow::jsonAbsent(map, key))
            return def;
        const Json &v = map.at(key);
        if (!v.is_boolean())
            throw TypeError(QString::fromLatin1(key), QStringLiteral("a boolean"), v);
        return v.get<bool>();
    };
    // A real such as 10.0 is refused as well; integers too large for qint64 are saturated.
    const auto intField = [&](const char *key, qint64 def) {
        if (merrow::jsonAbsent(map, key))
            return def;
        const Json &v = map.at(key);
        if (!v.is_number_integer())
            throw TypeError(QString::fromLatin1(key), QStringLiteral("an integer"), v);
        return saturatedInteger(v);
    };
    c.enabled = boolField("enabled", false);
    c.peakIntervalMin = intField("peakIntervalMin", 10);
    c.offpeakIntervalMin = intField("offpeakIntervalMin", 60);
    c.maxSamples = intField("maxSamples", 2000);
    return c;
}

} // namespace

// The text is used whole or not at all: one wrongly typed field in it drops all its values,
// because readFields builds a fresh record for each source and nothing carries over to the second
// try.
MetricSamplerConfig MetricSamplerConfig::fromMap(const Json &map)
{
    const Json *text = merrow::jsonFind(map, jsonKey);
    if (text && text->is_string() && !text->get_ref<const std::string &>().empty()) {
        const std::optional<Json> decoded = merrow::jsonParse(text->get_ref<const std::string &>());
        if (decoded && decoded->is_object()) {
            try {
                return readFields(*decoded, SamplerSource::server);
            } catch (const TypeError &) {
                // A stored text that does not read falls back to the flat keys.
            }
        }
    }
    // Outside the try, so a TypeError from the flat keys reaches the caller.
    return readFields(map, SamplerSource::local);
}

QString MetricSamplerConfig::toJsonText() const
{
    Json o = Json::object();
    o["enabled"] = enabled;
    Json periods = Json::array();
    for (const PeakTimeRange &p : peakPeriods)
        periods.push_back(p.toMap());
    o["peakPeriods"] = periods;
    o["peakIntervalMin"] = peakIntervalMin;
    o["offpeakIntervalMin"] = offpeakIntervalMin;
    o["maxSamples"] = maxSamples;
    return merrow::jsonDump(o);
}

// Goes through the real text, so it applies the reading rules too, such as the default window in
// place of an empty list.
MetricSamplerConfig MetricSamplerConfig::asStored() const
{
    return fromMap(toMap());
}

Json MetricSamplerConfig::toMap() const
{
    Json m = Json::object();
    m[jsonKey] = toJsonText();
    return m;
}

// An argument without a value keeps the current setting; an empty window list is a value and
// replaces the old one.
MetricSamplerConfig MetricSamplerConfig::copyWith(std::optional<bool> enabled_,
                                                  std::optional<QList<PeakTimeRange>> peakPeriods_,
                                                  std::optional<qint64> peakIntervalMin_,
                                                  std::optional<qint64> offpeakIntervalMin_) const
{
    MetricSamplerConfig c = *this;
    if (enabled_)
        c.enabled = *enabled_;
    if (peakPeriods_)
        c.peakPeriods = *peakPeriods_;
    if (peakIntervalMin_)
        c.peakIntervalMin = *peakIntervalMin_;
    if (offpeakIntervalMin_)
        c.offpeakIntervalMin = *offpeakIntervalMin_;
    c.source = SamplerSource::local;
    return c;
}

bool MetricSamplerConfig::isPeakNow(QTime time) const
{
    for (const PeakTimeRange &p : peakPeriods)
        if (p.contains(time))
            return true;
    return false;
}

// With the defaults, 13:59 gives 10 and 14:00 gives 60, since the end of a window is exclusive.
// Without windows the off-peak interval applies.
qint64 MetricSamplerConfig::currentIntervalMin(QTime time) const
{
    return isPeakNow(time) ? peakIntervalMin : offpeakIntervalMin;
}

QString textForm(SamplerSource source)
{
    return source == SamplerSource::server ? QStringLiteral("SamplerSource.server")
                                           : QStringLiteral("SamplerSource.local");
}

} // namespace kds
