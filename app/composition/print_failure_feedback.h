#pragma once

#include "core/app_export.h"
#include "core/router/screen_tools.h"
#include "engine/orders/kds_order_writes.h"

#include "merrow/core/task.h"
#include <QObject>

namespace kds {

class AppContainer;

// How a failed kitchen print reaches the cook, whatever screen is shown: the engine's failure of a batch
// becomes the red notice and the blocking dialog whose reprint button opens the print jobs; a reprint-all
// request of the failure badge (its long press) prints every failed job of the failing printers again.
class KDS_APP_EXPORT PrintFailureFeedback : public QObject
{
    Q_OBJECT
public:
    // The print service is looked up at the first reprint (the assembly may be made before the database
    // that it records its jobs in is open).
    PrintFailureFeedback(ScreenTools tools, AppContainer &container, QObject *parent = nullptr);

    [[nodiscard]] merrow::Task<void> showFailure(QList<KdsPrintFailure> failures, QString title);
    // The failed jobs of the printers the hub counts, oldest first, each printed again; one notice says how
    // many went out.
    [[nodiscard]] merrow::Task<void> reprintFailedJobs();

private:
    ScreenTools m_tools;
    AppContainer &m_container;
    int m_token = 0;
    bool m_reprinting = false;
};

} // namespace kds
