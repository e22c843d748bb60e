#pragma once

#include "core/app_export.h"
#include "link/cashier_messages.h"
#include "merrow/core/awaitables.h"

#include <QObject>
#include <QStringList>

namespace kds {

class KdsConfigNotifier;
class KdsOrderLoads;
class KdsWsService;
class KqdStateNotifier;

// What the display does with the cashier's pushes, by its device mode and the push's business type:
// sales updates are merged into the display state by the order engine (and, for the pickup board,
// rebuild its lists), queue pushes rebuild the queue board, call pushes are handed to the boards, and
// setting pushes update the configuration. It listens to the link's pushes from its construction on.
class KDS_APP_EXPORT KdsPushHandler : public QObject
{
    Q_OBJECT
public:
    KdsPushHandler(KdsOrderLoads &loads, KdsConfigNotifier &config, KdsWsService &ws, KqdStateNotifier &kqd,
                   merrow::ErrorSink errors, QObject *parent = nullptr);

    // One push; throws for a part it needs that the link could not read (the subscription reports it
    // through the link).
    void handlePush(const CashierPush &push);

    // Settings a push may not change: this device's saved credentials, its cashier address, its identity
    // and its own mode choice.
    static const QStringList &protectedSettingKeys();

private:
    void handlePushSalesUpdate(const CashierPush &push);
    // The merge of a sales push and what follows it (its trace, its log line, the pickup board's lists), all
    // in the push's turn among the changes of the order lists.
    [[nodiscard]] merrow::Task<void> applySalesUpdate(SalesUpdate update, bool pickup);
    void handleSettingPush(const CashierPush &push);
    void handleUpdateQueue();
    void handleUpdateQueueCallNo(const CashierPush &push);
    void refreshTvQueueData(const QueueBoard &board);
    void notifyCall(QueueCall call);
    void rebuildKqdSalesh(const QList<Salesh> &pushed);

    KdsOrderLoads &m_loads;
    KdsConfigNotifier &m_config;
    KdsWsService &m_ws;
    KqdStateNotifier &m_kqd;
    merrow::ErrorSink m_errors;
};

} // namespace kds
