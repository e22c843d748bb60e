#pragma once

#include "await.h"
#include "fake_cashier/fake_cashier.h"
#include "link/kds_ws_service.h"
#include "link/web_socket_manager.h"
#include "manual_clock.h"
#include "merrow/core/exception_text.h"

#include <QCoreApplication>
#include <QTest>

namespace kdstest {

// A load's envelope (its success, msg, ...), for tests of what every command does.
template <typename T> merrow::Task<kds::KdsWsMessage> envelopeOf(merrow::Task<kds::CashierReply<T>> load)
{
    kds::CashierReply<T> reply = co_await std::move(load);
    co_return reply.envelope;
}

// The whole link on one manual clock against a fake cashier on loopback: real sockets, virtual timers.
struct LinkRig
{
    ManualClock clock;
    FakeCashier cashier{clock};
    kds::WebSocketManager transport{clock};
    kds::WsApiService api{transport};
    kds::KdsConfig config = kds::KdsConfig::initial();
    Json staff = nullptr;
    std::optional<QString> cashierVersion;
    kds::KdsWsService service{api, clock, context()};
    QList<kds::CashierPush> pushes;

    LinkRig()
    {
        // Frames of 1,016 bytes, as many servers send a long message: cut anywhere, inside a character too.
        cashier.setFrameSize(1016);
        listening = cashier.listen();
        QObject::connect(&service, &kds::KdsWsService::pushReceived, &service,
                         [this](const kds::CashierPush &m) { pushes.append(m); });
    }

    bool listening = false;

    kds::KdsWsContext context()
    {
        kds::KdsWsContext c;
        c.config = [this]() -> const kds::KdsConfig & { return config; };
        c.staff = [this]() { return staff; };
        c.pcDeviceVersion = [this]() { return cashierVersion; };
        return c;
    }

    QString ip() const { return cashier.host(); }
    int port() const { return cashier.port(); }
    QString url() const { return kds::WsApiService::buildUrl(ip(), port(), {}); }

    // Connects the service and waits (real time) until the first attempt has ended.
    bool connectService()
    {
        auto done = shot(service.connect(ip(), port()));
        return QTest::qWaitFor([&]() { return done.isCompleted(); }, 5000) && service.isConnected();
    }

    // Lets the network settle: no handshake still running (within a bound), then pending events.
    void settle()
    {
        (void)QTest::qWaitFor([this]() { return !transport.handshakeInProgress(); }, 2000);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // Moves virtual time forward by ms, stopping at every due timer to let the network answer.
    void runFor(qint64 ms)
    {
        const qint64 target = clock.monotonicMs() + ms;
        for (;;) {
            const qint64 due = clock.nextDueMs();
            if (due < 0 || due > target)
                break;
            clock.advance(due - clock.monotonicMs());
            settle();
        }
        clock.advance(target - clock.monotonicMs());
        settle();
    }

    // Waits (real time) for a started command to end.
    template <typename T> static bool finished(const merrow::OneShot<T> &shot, int ms = 5000)
    {
        return QTest::qWaitFor([&]() { return shot.isCompleted(); }, ms);
    }
};

} // namespace kdstest
