#pragma once

#include "core/app_export.h"
#include "merrow/database/base_dao.h"
#include "merrow/device/device_records.h"
#include "merrow/utils/json.h"

#include <QList>
#include <QString>
#include <optional>

namespace kds {

// One health sample of the device, a row of metric_samples in the log database.
struct KDS_APP_EXPORT MetricSample
{
    std::optional<qint64> id;
    qint64 sampleTime = 0; // epoch milliseconds
    QString period = QStringLiteral("offpeak"); // "peak" or "offpeak"
    std::optional<double> cpuPercent;
    std::optional<double> memUsedMb;
    std::optional<double> memTotalMb;
    std::optional<double> memPercent;
    std::optional<double> diskTotalGb;
    std::optional<double> diskFreeGb;
    std::optional<double> diskPercent;
    std::optional<double> netLatencyMs;
    std::optional<double> netGatewayLatencyMs;
    std::optional<double> netPublicDnsLatencyMs;
    std::optional<QString> rawJson;

    // The insert's columns: id only when set, the two later latency columns only when they have a value.
    Json toMap() const;
    // Throws TypeError for a value of the wrong type.
    static MetricSample fromMap(const Json &map);

    bool operator==(const MetricSample &) const = default;
};

// The sample of a device snapshot: sizes rounded as the table keeps them, the first disk only.
KDS_APP_EXPORT MetricSample sampleFromDeviceInfo(const merrow::DeviceInfo &info, const QString &period,
                                                 qint64 sampleTime);

// metric_samples over the log database's adapter.
class KDS_APP_EXPORT MetricSampleDao final : public merrow::BaseDao<MetricSample>
{
public:
    static constexpr char table[] = "metric_samples";
    static constexpr qint64 recentLimit = 100;

    explicit MetricSampleDao(std::shared_ptr<merrow::DatabaseAdapter> adapter);

    Json toMap(const MetricSample &record) const override { return record.toMap(); }
    MetricSample fromMap(const Json &row) const override { return MetricSample::fromMap(row); }

    // Deletes the oldest rows beyond maxSamples; rows sharing the cut-off time go with them.
    [[nodiscard]] merrow::Task<void> trim(qint64 maxSamples);
    // The newest recentLimit samples, newest first.
    [[nodiscard]] merrow::Task<QList<MetricSample>> queryRecent();
};

} // namespace kds
