#pragma once

#include <functional>

namespace kds {

// What the shell's screens ask of services that are not built yet (the board refresh service's periodic
// refresh, the disk-space alert's one check per process) and of the platform (closing the application
// after the privacy exit notice, which the target system does not do). A service's hook goes when the
// service becomes a member of the container; until then an empty function does nothing.
struct ShellHooks
{
    // The disk-space alert's one check per process (not awaited).
    std::function<void()> checkDiskOnce;
};

} // namespace kds
