#pragma once

#include "core/app_export.h"

#include <QObject>
#include <memory>

namespace merrow {
class Clock;
class ClockTimer;
} // namespace merrow

namespace kds {

class KdsOrderDisplay;

// The one periodic board refresh: every 10 s the kitchen boards recompute from the display state, so
// that waiting minutes and timeout levels stay current when the cashier sends nothing. The home screen
// and the boards start it when they open; a second start replaces the running timer, and nothing but
// the end of the process stops it.
class KDS_APP_EXPORT KdsRefreshService : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kPeriodMs = 10'000;

    KdsRefreshService(KdsOrderDisplay &display, merrow::Clock &clock, QObject *parent = nullptr);
    ~KdsRefreshService() override;

    // Stops any running timer and starts a fresh period; the first tick comes one period later.
    void startAutoRefresh();
    void stopAutoRefresh();
    bool isRunning() const;

Q_SIGNALS:
    // A fresh period began (a screen opened).
    void started();

private:
    KdsOrderDisplay &m_display;
    merrow::Clock &m_clock;
    std::unique_ptr<merrow::ClockTimer> m_timer;
};

} // namespace kds
