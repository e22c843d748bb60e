#pragma once

#include "engine/state/kds_state_notifier.h"

#include <QtGlobal>
#include <functional>

namespace kdstest {

// Writes the order lists as the engine does, inside their turn: a test that fills the display state itself takes
// the turn, which is free, and writes at once.
inline void inOrdersTurn(kds::KdsStateNotifier &state, const std::function<void()> &writes)
{
    if (state.orders().busy())
        qFatal("the test writes the order lists while the engine holds their turn");
    state.orders().run(writes, {});
}

} // namespace kdstest
