#pragma once

#include "core/app_export.h"
#include "merrow/core/awaitables.h"

#include <QString>

class QObject;

namespace kds {

class KdsConnectionNotifier;
class KdsShoppingService;

// What both kitchen boards do around a visit, named by the board ("normal" or "split") in their lines.

// For every new reconnect nonce that arrives with the link connected, reloads the sales data once (what the
// cashier took while the link was down would be missing otherwise), then redisplays the board; a change of
// the connection without a new nonce does nothing. Lives as long as owner.
KDS_APP_EXPORT void kdsReloadOnReconnect(QObject *owner, KdsConnectionNotifier &connection, KdsShoppingService &engine,
                                         merrow::ErrorSink errors);

// The first load of a visit, not waited for: its console lines, and an error of the load only logged.
KDS_APP_EXPORT void kdsBoardFirstLoad(KdsShoppingService &engine, const QString &board, merrow::ErrorSink errors);

// The cell shape of a board's grid. In debug mode the layout line is logged when it differs from
// lastLine (the board rebuilds on every push; a steady board logs nothing).
KDS_APP_EXPORT double kdsBoardGridRatio(const QString &board, double gridWidth, double gridHeight, int columns,
                                        int rows, bool debugMode, QString &lastLine);

} // namespace kds
