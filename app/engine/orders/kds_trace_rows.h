#pragma once

#include "core/app_export.h"
#include "engine/state/kds_state.h"
#include "records/item_trace.h"

namespace kds {

// The item trace's name of a display grouping ("byDish", "byTable", "byOrder").
KDS_APP_EXPORT QString kdsDisplayModeName(DisplayItemMode mode);

// The item trace row of a dish line as this display records it at ms (text is the same instant as the
// logs write it): the line, its table as the state holds it, the mode, operator and device.
KDS_APP_EXPORT ItemTraceLog kdsTraceRowOf(const SalesDetail &line, qint64 ms, const QString &text, const QString &event,
                                          const KdsState &state, const KdsConfig &config);

} // namespace kds
