#pragma once

#include "engine/boards/kdm_state_notifier.h"
#include "engine/boards/kqd_state_notifier.h"
#include "engine/boards/ksm_state_notifier.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/orders/kds_order_display.h"
#include "engine/orders/kds_order_loads.h"
#include "engine/orders/kds_order_writes.h"
#include "engine/orders/kds_push_handler.h"
#include "engine/state/kds_state_notifier.h"
#include "engine_fakes/recording_announcements.h"
#include "engine_fakes/recording_printing.h"
#include "link/kds_ws_service.h"
#include "link/web_socket_manager.h"

namespace kdstest {

// The order engine and its push handler over in-memory holders and recording ports, on the given clock and
// configuration holder, with its link made (connected only where its user connects it). Needs nothing of Qt
// Test: the benchmarks and the fuzz targets share it.
struct EngineOver
{
    EngineOver(merrow::Clock &clock, kds::KdsConfigNotifier &config)
        : m_clock(clock)
        , m_config(config)
    { }

private:
    merrow::Clock &m_clock;
    kds::KdsConfigNotifier &m_config;

public:
    // The cashier PC's version the link is told at the login (compressed payloads from V0.01.63 on).
    std::optional<QString> cashierVersion;
    kds::KdsStateNotifier state;
    kds::WebSocketManager transport{m_clock};
    kds::WsApiService api{transport};
    kds::KdsWsService ws{api, m_clock, context()};
    kds::KqdStateNotifier kqd;
    kds::KsmStateNotifier ksm;
    kds::KdmStateNotifier kdm;
    RecordingAnnouncements audio;
    RecordingPrinting printing{m_clock};
    kds::KdsOrderDisplay display{kds::KdsOrderDisplay::Deps{state, m_config, audio, kqd, ksm, kdm, m_clock}};
    kds::KdsOrderLoads loads{kds::KdsOrderLoads::Deps{state, m_config, ws, display, audio, kqd, kdm, m_clock}};
    kds::KdsOrderWrites writes{
        kds::KdsOrderWrites::Deps{state, m_config, ws, loads, display, audio, printing, m_clock}};
    kds::KdsPushHandler pushes{loads, m_config, ws, kqd, merrow::logErrors(QStringLiteral("engine"))};

    kds::KdsWsContext context()
    {
        kds::KdsWsContext c;
        c.config = [this]() -> const kds::KdsConfig & { return m_config.state(); };
        c.staff = [] { return Json(nullptr); };
        c.pcDeviceVersion = [this] { return cashierVersion; };
        return c;
    }
};

} // namespace kdstest
