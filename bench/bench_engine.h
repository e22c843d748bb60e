#pragma once

// The order engine over in-memory holders and recording ports on a manual clock: shared by the benchmarks of
// the engine and of the link.
#include "engine_fakes/engine_over.h"
#include "manual_clock.h"
#include "shell_fakes/shell_fixture.h"

namespace kdsbench {

struct EngineHome
{
    kdstest::ManualClock clock;
    kdstest::ShellConfig configStore{clock};
    std::unique_ptr<kds::KdsConfigNotifier> config = configStore.start();
};

struct Engine : EngineHome, kdstest::EngineOver
{
    Engine()
        : kdstest::EngineOver(EngineHome::clock, *EngineHome::config)
    { }
};

} // namespace kdsbench
