#pragma once

#include "merrow/utils/clock.h"

#include "merrow/core/task.h"
#include <QObject>
#include <memory>

namespace merrow {

// Waits for something to happen, but at most limitMs of the clock's time (no limit when limitMs <= 0).
// Connect whatever signals "it happened" to finish(), then co_await wait().
class Deadline final : public QObject
{
    Q_OBJECT
public:
    Deadline(Clock &clock, qint64 limitMs, QObject *parent = nullptr);
    ~Deadline() override;

    // The awaited thing happened; later calls and a later limit change nothing.
    void finish();
    bool isDone() const { return m_done; }
    bool expired() const { return m_expired; }

    // True when finish() came before the limit.
    merrow::Task<bool> wait();

Q_SIGNALS:
    void done();

private:
    void settle(bool expired);

    std::unique_ptr<ClockTimer> m_timer;
    bool m_done = false;
    bool m_expired = false;
};

} // namespace merrow
