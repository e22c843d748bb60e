#pragma once

#include "await.h"
#include "engine/boards/kdm_state_notifier.h"
#include "engine/boards/kqd_state_notifier.h"
#include "engine/boards/ksm_state_notifier.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/ops/daily_maintenance_service.h"
#include "engine/orders/kds_order_display.h"
#include "engine/orders/kds_order_loads.h"
#include "engine/orders/kds_order_writes.h"
#include "engine/orders/kds_push_handler.h"
#include "engine/printing/local_printers.h"
#include "engine/state/kds_state_notifier.h"
#include "engine_fakes/recording_announcements.h"
#include "engine_fakes/recording_printing.h"
#include "fake_cashier/fake_cashier.h"
#include "fake_cashier/fake_restaurant.h"
#include "kds_lines.h"
#include "link/kds_ws_service.h"
#include "link/web_socket_manager.h"
#include "manual_clock.h"
#include "merrow/core/exception_text.h"
#include "shell_fakes/shell_fixture.h"

#include <QCoreApplication>
#include <QTest>

namespace kdstest {

using merrow::OneShot;

// A task's end as a OneShot that tests can poll; an error of the task fails the test.
inline void engineTaskFailed(std::exception_ptr error)
{
    QFAIL(qPrintable(merrow::exceptionText(error)));
}

// The order engine over the whole cashier link against a fake cashier on loopback, on one manual
// clock: real sockets, virtual time, recording voice and printing services, and (on request) a real
// base database in a temporary folder, attached as the running program attaches it, for the item trace,
// the local printers and the daily clean-up (its last date kept in the configuration's preferences).
struct EngineRig
{
    ManualClock clock;
    FakeCashier cashier{clock};
    FakeRestaurant restaurant;
    // On the test's thread: settle() steps both ends of the loopback connection.
    kds::WebSocketManager transport{clock, nullptr, kds::WebSocketManager::SocketThread::link};
    kds::WsApiService api{transport};
    ShellConfig configStore{clock};
    std::unique_ptr<kds::KdsConfigNotifier> config;
    kds::KdsStateNotifier state;
    kds::KdsWsService ws{api, clock, context()};
    kds::KqdStateNotifier kqd;
    kds::KsmStateNotifier ksm;
    kds::KdmStateNotifier kdm;
    RecordingAnnouncements audio;
    RecordingPrinting printing{clock};
    std::unique_ptr<ShellDatabases> databases;
    std::unique_ptr<kds::KdsDatabase> database;
    std::unique_ptr<kds::DailyMaintenanceService> maintenance;
    std::unique_ptr<kds::LocalPrinters> localPrinters;
    QStringList detachedErrors;
    // The order engine's three parts.
    std::unique_ptr<kds::KdsOrderDisplay> display;
    std::unique_ptr<kds::KdsOrderLoads> loads;
    std::unique_ptr<kds::KdsOrderWrites> writes;
    std::unique_ptr<kds::KdsPushHandler> pushes;

    explicit EngineRig(int openOrders = 3, bool withDatabase = false)
        : restaurant(clock, openOrders)
    {
        config = configStore.start();
        merrow::ErrorSink errors = [this](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception &x) {
                detachedErrors.append(QString::fromUtf8(x.what()));
            } catch (...) {
                detachedErrors.append(QStringLiteral("?"));
            }
        };
        display = std::make_unique<kds::KdsOrderDisplay>(
            kds::KdsOrderDisplay::Deps{state, *config, audio, kqd, ksm, kdm, clock});
        loads = std::make_unique<kds::KdsOrderLoads>(
            kds::KdsOrderLoads::Deps{state, *config, ws, *display, audio, kqd, kdm, clock, errors});
        writes = std::make_unique<kds::KdsOrderWrites>(
            kds::KdsOrderWrites::Deps{state, *config, ws, *loads, *display, audio, printing, clock, errors});
        if (withDatabase) {
            databases = std::make_unique<ShellDatabases>();
            database = std::make_unique<kds::KdsDatabase>(databases->adapter(merrow::DatabaseCategory::base), clock);
            maintenance = std::make_unique<kds::DailyMaintenanceService>(*database, configStore.preferences, clock);
            localPrinters = std::make_unique<kds::LocalPrinters>(
                kds::LocalPrinters::Deps{*database, state, *config, printing, clock});
            loads->attachDatabase(kds::KdsDatabaseServices{*database, *maintenance, *localPrinters});
        }
        pushes = std::make_unique<kds::KdsPushHandler>(*loads, *config, ws, kqd, &engineTaskFailed);
        // Frames of 1,016 bytes, as many servers send a long message: cut anywhere, inside a character too.
        cashier.setFrameSize(1016);
        listening = cashier.listen();
        restaurant.install(cashier);
    }

    bool listening = false;

    kds::KdsWsContext context()
    {
        kds::KdsWsContext c;
        c.config = [this]() -> const kds::KdsConfig & { return config->state(); };
        c.staff = [this]() -> Json {
            const auto &staff = state.state().staff;
            return staff ? staff->toMap() : Json(nullptr);
        };
        c.pcDeviceVersion = [this]() { return state.state().pcDeviceVersion; };
        return c;
    }

    // Changes the configuration as the settings screen would.
    template <typename Edit> void configure(Edit edit)
    {
        kds::KdsConfig c = config->state();
        edit(c);
        config->setState(std::move(c));
    }

    bool connectLink()
    {
        kdstest::awaitTask(ws.connect(cashier.host(), cashier.port()), 5000);
        return ws.isConnected();
    }

    // Lets loopback traffic and zero-length timers run.
    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
            clock.runDue();
        }
    }

    // Moves virtual time forward, stopping at every due timer to let the network answer.
    void runFor(qint64 ms)
    {
        const qint64 target = clock.monotonicMs() + ms;
        for (;;) {
            settle();
            const qint64 due = clock.nextDueMs();
            if (due < 0 || due > target)
                break;
            clock.advance(due - clock.monotonicMs());
        }
        clock.advance(target - clock.monotonicMs());
        settle();
    }

    // A push handled as the link hands it over (no socket in between).
    void push(const QString &bizType, const Json &content, const QString &msgType = QStringLiteral("MobileKds"))
    {
        pushes->handlePush(
            kds::CashierPush::decode(kds::KdsWsMessage::fromJson(cashier.pushFrame(bizType, content, msgType))));
    }

    const kds::KdsState &s() const { return state.state(); }
};

// The ids of lines, in order.
inline QStringList idsOf(const QList<kds::KdsLine> &lines)
{
    QStringList out;
    for (const kds::KdsLine &l : lines)
        out.append(l->id.value_or(QString()));
    return out;
}

// A dish line with the fields the engine's rules read, for tables of cases.
inline kds::SalesDetail dish(const QString &id, const QString &salesId = QStringLiteral("O1"), double qty = 1)
{
    kds::SalesDetail d;
    d.id = id;
    d.salesId = salesId;
    d.spuId = QStringLiteral("S") + id;
    d.itemName = QStringLiteral("菜") + id;
    d.itemCode = QStringLiteral("C") + id;
    d.cateId = QStringLiteral("C1");
    d.itemType = QStringLiteral("N");
    d.status = QStringLiteral("1");
    d.salesQty = qty;
    d.tableId = QStringLiteral("T1");
    d.tableName = QStringLiteral("A1");
    return d;
}

inline Json dishMap(const QString &id, const QString &salesId, const QString &created,
                    std::function<void(Json &)> edit = {})
{
    Json m = {{"id", id},
              {"salesId", salesId},
              {"spuId", QString(u'S' + id)},
              {"cateId", "C1"},
              {"itemName", QString(u'菜' + id)},
              {"itemCode", QString(u'C' + id)},
              {"salesQty", 1.0},
              {"returnQty", 0.0},
              {"crossoutNum", 0.0},
              {"productionNum", 0.0},
              {"itemType", "N"},
              {"status", "1"},
              {"tableId", "T1"},
              {"tableName", "A1"},
              {"createdTime", created},
              {"isDelete", 0}};
    if (edit)
        edit(m);
    return m;
}

inline Json headMap(const QString &id, const QString &created = QStringLiteral("2026-12-14 09:00:00"))
{
    return Json{{"id", id},
                {"salesNo", QString(u"NO" + id)},
                {"serialNum", QString(u'S' + id)},
                {"status", "1"},
                {"orderType", "N"},
                {"salesType", "N"},
                {"createdTime", created}};
}

inline Json tableMap(const QString &id, const QString &salesId, const QString &name, const QString &tableId = {})
{
    return Json{{"id", id},
                {"salesId", salesId},
                {"tableId", tableId.isEmpty() ? QString(u'T' + id) : tableId},
                {"tableCode", name},
                {"tableName", name},
                {"areaId", "R1"},
                {"createdTime", "2026-12-14 09:00:00"}};
}

} // namespace kdstest
