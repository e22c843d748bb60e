#pragma once

#include "fake_cashier/fake_cashier.h"

#include <QThread>
#include <functional>

namespace kdsbench {

// The fake cashier on a thread of its own: building and sending its frames does not hold the display's thread.
class PeerThread
{
public:
    PeerThread()
    {
        m_thread.start();
        m_home.moveToThread(&m_thread);
        run([this] {
            m_cashier = new kdstest::FakeCashier(merrow::SystemClock::instance());
            m_listening = m_cashier->listen();
        });
    }
    ~PeerThread()
    {
        run([this] { delete m_cashier; });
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

private:
    QThread m_thread;
    QObject m_home;
    kdstest::FakeCashier *m_cashier = nullptr;
    bool m_listening = false;
};

} // namespace kdsbench
