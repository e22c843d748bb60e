#pragma once

#include "core/router/screen_tools.h"

namespace merrow {
class Clock;
}

namespace kds {

class KdsConfigNotifier;
class KdsConnectionNotifier;
class KdsRefreshService;
class KdsOrderDisplay;
class KdsOrderLoads;
class KdsOrderWrites;
class KdsStateNotifier;

// What both kitchen boards are given for a visit: the screen tools and the holders and services they show and
// act through. The composition makes one per visit from the container; tests make one over their fakes.
struct BoardSession
{
    ScreenTools tools;
    KdsConfigNotifier &config;
    KdsStateNotifier &state;
    KdsOrderDisplay &display;
    KdsOrderLoads &loads;
    KdsOrderWrites &writes;
    KdsConnectionNotifier &connection;
    KdsRefreshService &refresh; // the 10 s board refresh, restarted when a board opens
    merrow::Clock &clock;
};

} // namespace kds
