/*
 * Takes device health samples on a timer and stores them through a DAO that is delivered
 * separately. New settings are compared with the held ones, and a real difference rebuilds the
 * timer; each timeout starts a detached coroutine that collects, inserts, trims and then signals.
 * m_nextAt mirrors the timer for the countdown, so the two are set and cleared together. Without a
 * DAO the schedule still runs, but a tick ends before it collects.
 */
#include "engine/ops/metric_sampler.h"

#include "engine/config/kds_config_notifier.h"
#include "merrow/core/awaitables.h"
#include "merrow/device/device_info_service.h"
#include "merrow/utils/clock.h"

#include <QPointer>

namespace kds {

qint64 MetricSamplerController::intervalMinAt(const MetricSamplerConfig &config, QTime time)
{
    // A configured 0 becomes max(1, 0) = 1 minute, so the timer never starts with a zero delay.
    return std::max(minIntervalMin, config.currentIntervalMin(time));
}

MetricSamplerController::MetricSamplerController(KdsConfigNotifier &config, merrow::DeviceInfoSource &device,
                                                 merrow::Clock &clock, QObject *parent)
    : QObject(parent)
    , m_config(config)
    , m_device(device)
    , m_clock(clock)
{
    connect(&m_config, &KdsConfigNotifier::changed, this, [this] { applyConfig(m_config.state().metricSampler); });
    applyConfig(m_config.state().metricSampler);
}

MetricSamplerController::~MetricSamplerController() = default;

void MetricSamplerController::applyConfig(MetricSamplerConfig config)
{
    if (config == m_state) {
        // Where the settings came from is shown, but does not change the schedule.
        if (config.source != m_state.source) {
            m_state = std::move(config);
            Q_EMIT changed();
        }
        return;
    }
    m_state = std::move(config);
    reschedule();
    Q_EMIT changed();
}

void MetricSamplerController::setDao(std::shared_ptr<MetricSampleDao> dao)
{
    m_dao = std::move(dao);
    startTick();
}

void MetricSamplerController::stop()
{
    if (m_timer)
        m_timer->stop();
    m_timer.reset();
    m_nextAt.reset();
}

void MetricSamplerController::reschedule()
{
    stop();
    if (!m_state.enabled) {
        Q_EMIT changed();
        return;
    }
    // One clock reading both picks the interval and dates the next run: at 10:00 with 5 minutes,
    // m_nextAt is 10:05 and the timer gets 300000 ms.
    const QDateTime now = m_clock.now();
    const qint64 minutes = intervalMinAt(m_state, now.time());
    m_nextAt = now.addSecs(minutes * 60);
    m_timer = m_clock.createTimer(this);
    connect(m_timer.get(), &merrow::ClockTimer::timeout, this, [this, minutes] {
        m_nextAt = m_clock.now().addSecs(minutes * 60);
        startTick();
        Q_EMIT changed();
    });
    m_timer->start(minutes * 60 * 1000);
    startTick();
    Q_EMIT changed();
}

std::optional<qint64> MetricSamplerController::secondsToNext() const
{
    if (!m_nextAt)
        return std::nullopt;
    // A late timeout leaves m_nextAt in the past; the countdown then holds at 0.
    return std::max<qint64>(0, m_clock.now().secsTo(*m_nextAt));
}

void MetricSamplerController::startTick()
{
    // Failures are the tick's own; nothing reaches the error sink.
    merrow::runDetached(tick(), [](std::exception_ptr) {});
}

merrow::Task<void> MetricSamplerController::tick()
{
    if (!m_state.enabled || !m_dao)
        co_return;
    QPointer<MetricSamplerController> self(this);
    // The local copy keeps the DAO alive across the awaits, even if setDao() replaces it or the
    // controller is destroyed.
    const std::shared_ptr<MetricSampleDao> dao = m_dao;
    try {
        const merrow::DeviceInfo info = co_await m_device.collectAll();
        if (!self)
            co_return;
        const QDateTime now = m_clock.now();
        const QString period = m_state.isPeakNow(now.time()) ? QStringLiteral("peak") : QStringLiteral("offpeak");
        co_await dao->insert(sampleFromDeviceInfo(info, period, now.toMSecsSinceEpoch()));
        if (!self)
            co_return;
        // Trimming follows the insert, so the new row counts towards the maximum.
        co_await dao->trim(m_state.maxSamples);
        if (self)
            Q_EMIT sampled();
    } catch (...) {
        // A lost sample is retried at the next interval, not reported.
    }
}

} // namespace kds
