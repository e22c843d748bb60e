#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QTimer>
#include <algorithm>

namespace kdsbench {

// The first frame of a series is given apart: it meets content and code paths the window has not drawn yet
// (new glyphs, first bindings), which the frames after it do not pay again.
struct Figures
{
    double first = 0;
    double median = 0;
    double worst = 0;
};

// The figures of a series of frame times in milliseconds (at least two).
inline Figures figuresOf(QList<double> ms)
{
    const double first = ms.takeFirst();
    std::sort(ms.begin(), ms.end());
    return {first, ms.at(ms.size() / 2), ms.last()};
}

// The longest time this thread was held since the probe started: a timer ticking every millisecond on the
// thread's event loop sees every gap.
class HoldProbe
{
public:
    HoldProbe()
    {
        m_clock.start();
        m_probe.setTimerType(Qt::PreciseTimer);
        m_probe.setInterval(1);
        QObject::connect(&m_probe, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = qMax(m_longest, now - m_lastTick);
            m_lastTick = now;
        });
        m_probe.start();
    }
    double elapsedMs() const { return double(m_clock.nsecsElapsed()) / 1e6; }
    double longestHoldMs() const { return double(qMax(m_longest, m_clock.nsecsElapsed() - m_lastTick)) / 1e6; }

private:
    QElapsedTimer m_clock;
    QTimer m_probe;
    qint64 m_lastTick = 0;
    qint64 m_longest = 0;
};

} // namespace kdsbench
