#pragma once

namespace kds {

// Speech defaults that suit the kitchen's speakers.
struct KdsVoiceAdaptive
{
    // The speech rate used while the configured rate is not positive.
    static constexpr double defaultRate() { return 0.5; }
};

} // namespace kds
