#pragma once

#include "core/app_export.h"
#include "merrow/utils/json.h"

#include <QList>
#include <QString>
#include <QTime>
#include <optional>

namespace kds {

// A daily window "HH:mm" to "HH:mm" (end exclusive; an end before the start runs across midnight).
struct KDS_APP_EXPORT PeakTimeRange
{
    QString start = QStringLiteral("10:00");
    QString end = QStringLiteral("14:00");

    static PeakTimeRange fromMap(const Json &map);
    Json toMap() const;
    bool contains(QTime time) const;
    // Minutes of the day of an "HH:mm" text; unreadable parts count as 0, nothing is range-checked.
    static int toMinutes(const QString &text);

    bool operator==(const PeakTimeRange &) const = default;
};

enum class SamplerSource { local, server };

// The health sampler's settings, carried inside the device configuration as METRIC_SAMPLER_JSON.
struct KDS_APP_EXPORT MetricSamplerConfig
{
    static inline const char *const jsonKey = "METRIC_SAMPLER_JSON";

    bool enabled = false;
    QList<PeakTimeRange> peakPeriods = {PeakTimeRange{}};
    qint64 peakIntervalMin = 10;
    qint64 offpeakIntervalMin = 60;
    qint64 maxSamples = 2000;
    SamplerSource source = SamplerSource::local; // where it was read from; never stored

    // Reads the JSON text under METRIC_SAMPLER_JSON (source server); when that is missing or unusable,
    // the flat keys of the same map (source local), which throws TypeError on a wrongly typed value.
    static MetricSamplerConfig fromMap(const Json &map);
    // {"METRIC_SAMPLER_JSON": compact JSON text of the five stored fields}.
    Json toMap() const;
    QString toJsonText() const;
    // The record as it reads back from its stored text (source server): what a saved record is.
    MetricSamplerConfig asStored() const;

    // A copy with the given values; maxSamples is kept and the copy's source is local.
    MetricSamplerConfig copyWith(std::optional<bool> enabled, std::optional<QList<PeakTimeRange>> peakPeriods,
                                 std::optional<qint64> peakIntervalMin, std::optional<qint64> offpeakIntervalMin) const;

    bool isPeakNow(QTime time) const;
    qint64 currentIntervalMin(QTime time) const;

    // Two configurations are equal when their stored fields are; where a record was read from does
    // not make it a different configuration.
    bool operator==(const MetricSamplerConfig &o) const
    {
        return enabled == o.enabled && peakPeriods == o.peakPeriods && peakIntervalMin == o.peakIntervalMin
            && offpeakIntervalMin == o.offpeakIntervalMin && maxSamples == o.maxSamples;
    }
};

KDS_APP_EXPORT QString textForm(SamplerSource source);

} // namespace kds
