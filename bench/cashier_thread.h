#pragma once

// The fake cashier PC on a thread of its own, for the benchmarks that drive the display through the real link:
// building and sending its frames does not hold the display's thread.
#include "fake_cashier/fake_cashier.h"
#include "merrow/utils/clock.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <functional>

namespace kdsbench {

class CashierThread
{
public:
    // Port 0 picks a free port.
    explicit CashierThread(quint16 port = 0)
    {
        m_thread.start();
        m_home.moveToThread(&m_thread);
        run([this, port] {
            m_cashier = new kdstest::FakeCashier(merrow::SystemClock::instance());
            m_listening = m_cashier->listen(QHostAddress::LocalHost, port);
        });
    }
    ~CashierThread()
    {
        run([this] {
            delete m_cashier;
            qDeleteAll(m_home.children()); // the timers a benchmark made here
        });
        m_thread.quit();
        m_thread.wait();
    }
    // Runs the work on the cashier's thread and waits for it.
    void run(const std::function<void()> &work)
    {
        QMetaObject::invokeMethod(&m_home, work, Qt::BlockingQueuedConnection);
    }
    // Hands the work to the cashier's thread and goes on: the display's thread is not held while it is sent.
    void post(const std::function<void()> &work) { QMetaObject::invokeMethod(&m_home, work, Qt::QueuedConnection); }
    kdstest::FakeCashier &cashier() { return *m_cashier; }
    bool listening() const { return m_listening; }
    // An object living on the cashier's thread, to own its timers.
    QObject &home() { return m_home; }

private:
    QThread m_thread;
    QObject m_home;
    kdstest::FakeCashier *m_cashier = nullptr;
    bool m_listening = false;
};

} // namespace kdsbench
