/*
 * Asks the display to recompute its boards at each tick of a timer made by the given clock,
 * holding at most one timer because a start goes through stopAutoRefresh first.
 */
#include "engine/orders/kds_refresh_service.h"

#include "engine/orders/kds_order_display.h"
#include "merrow/utils/clock.h"

namespace kds {

KdsRefreshService::KdsRefreshService(KdsOrderDisplay &display, merrow::Clock &clock, QObject *parent)
    : QObject(parent)
    , m_display(display)
    , m_clock(clock)
{ }

KdsRefreshService::~KdsRefreshService()
{
    stopAutoRefresh();
}

void KdsRefreshService::startAutoRefresh()
{
    stopAutoRefresh();
    m_timer = m_clock.createTimer();
    connect(m_timer.get(), &merrow::ClockTimer::timeout, this,
            [this] { m_display.getShowData({.source = QStringLiteral("TIMER")}); });
    m_timer->start(kPeriodMs);
    Q_EMIT started();
}

void KdsRefreshService::stopAutoRefresh()
{
    if (!m_timer)
        return;
    m_timer->stop();
    // Releasing empties m_timer at once, so isRunning answers false and a second stop returns
    // early, while the object itself lives until the event loop deletes it.
    m_timer.release()->deleteLater(); // it may be the one emitting right now
}

bool KdsRefreshService::isRunning() const
{
    return m_timer && m_timer->isActive();
}

} // namespace kds
