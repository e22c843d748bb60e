#pragma once

#include "core/app_export.h"
#include "records/metric_sample.h"
#include "records/metric_sampler_config.h"

#include "merrow/core/task.h"
#include <QDateTime>
#include <QObject>
#include <memory>
#include <optional>

namespace merrow {
class Clock;
class ClockTimer;
class DeviceInfoSource;
} // namespace merrow

namespace kds {

class KdsConfigNotifier;

// The periodic health sampler: follows the sampler settings of the device configuration and, while they are
// on, writes one sample at once and then one per interval of the period in force (peak or off-peak) into
// metric_samples, trimmed to the settings' maximum.
class KDS_APP_EXPORT MetricSamplerController : public QObject
{
    Q_OBJECT
public:
    // The shortest interval the sampler runs at: the settings can be pushed by the cashier, and a period of
    // zero minutes would be a loop of full device collections.
    static constexpr qint64 minIntervalMin = 1;
    // The interval in force at that time, never below minIntervalMin.
    static qint64 intervalMinAt(const MetricSamplerConfig &config, QTime time);

    MetricSamplerController(KdsConfigNotifier &config, merrow::DeviceInfoSource &device, merrow::Clock &clock,
                            QObject *parent = nullptr);
    ~MetricSamplerController() override;

    const MetricSamplerConfig &state() const { return m_state; }
    // Takes new settings; a change of what is stored restarts the schedule (one sample at once).
    void applyConfig(MetricSamplerConfig config);
    // The samples table; the first delivery takes a sample at once when sampling is on.
    void setDao(std::shared_ptr<MetricSampleDao> dao);
    const std::shared_ptr<MetricSampleDao> &dao() const { return m_dao; }
    // Starts over from now: stops the timer and, when sampling is on, schedules it and samples once.
    void reschedule();
    void stop();

    // Whole seconds until the next sample, never negative; nothing while nothing is scheduled.
    std::optional<qint64> secondsToNext() const;
    bool isScheduled() const { return m_nextAt.has_value(); }

    // One sample; failures lose that sample without a report.
    [[nodiscard]] merrow::Task<void> tick();

Q_SIGNALS:
    void changed();
    // A sample was written.
    void sampled();

private:
    void startTick();

    KdsConfigNotifier &m_config;
    merrow::DeviceInfoSource &m_device;
    merrow::Clock &m_clock;
    MetricSamplerConfig m_state;
    std::shared_ptr<MetricSampleDao> m_dao;
    std::unique_ptr<merrow::ClockTimer> m_timer;
    std::optional<QDateTime> m_nextAt;
};

} // namespace kds
