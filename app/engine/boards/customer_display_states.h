#pragma once

#include "core/app_export.h"
#include "engine/boards/kdm_state_notifier.h"
#include "engine/boards/kqd_state_notifier.h"
#include "engine/boards/ksm_state_notifier.h"

namespace kds {

// The three states of the customer displays (pickup and queue boards, dish monitor, menu board), which
// logout and a change of the device's mode empty together so that no other session or mode sees them.
struct CustomerDisplayStates
{
    KqdStateNotifier &kqd;
    KsmStateNotifier &ksm;
    KdmStateNotifier &kdm;

    void reset() const
    {
        kqd.reset();
        ksm.reset();
        kdm.reset();
    }
};

} // namespace kds
