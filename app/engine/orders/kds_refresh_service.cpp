#include "engine/orders/kds_refresh_service.h"

#include "engine/orders/kds_shopping_service.h"
#include "merrow/utils/clock.h"

namespace kds {

KdsRefreshService::KdsRefreshService(KdsShoppingService &engine, merrow::Clock &clock, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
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
    connect(m_timer.get(), &merrow::ClockTimer::timeout, this, [this] {
        m_engine.getShowData({.refresh = false, .source = QStringLiteral("TIMER"), .withOutPaging = false});
    });
    m_timer->start(kPeriodMs);
    Q_EMIT started();
}

void KdsRefreshService::stopAutoRefresh()
{
    if (!m_timer)
        return;
    m_timer->stop();
    m_timer.release()->deleteLater(); // it may be the one emitting right now
}

bool KdsRefreshService::isRunning() const
{
    return m_timer && m_timer->isActive();
}

} // namespace kds
