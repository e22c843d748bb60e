#pragma once

#include "engine/state/kds_state_notifier.h"

#include <QSignalSpy>

namespace kdstest {

// How many publishes a spy on KdsStateNotifier::changed saw that changed the slice.
inline int publishesOf(const QSignalSpy &changed, kds::KdsStateSlice slice)
{
    int count = 0;
    for (const QList<QVariant> &arguments : changed)
        if (arguments.at(0).toUInt() & unsigned(slice))
            ++count;
    return count;
}

} // namespace kdstest
