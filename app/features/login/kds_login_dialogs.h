#pragma once

#include "core/app_export.h"
#include "link/discovery/mdns_scanner.h"

#include "merrow/core/task.h"
#include <QString>
#include <functional>
#include <optional>

namespace kds {

// The login screen's dialogs, as the flow uses them. The application shows them through the dialog
// service; tests answer them from a script.
class KDS_APP_EXPORT KdsLoginDialogs
{
public:
    virtual ~KdsLoginDialogs() = default;

    // Switch server (current → target): true confirmed, false cancelled, nothing when closed otherwise.
    [[nodiscard]] virtual merrow::Task<std::optional<bool>> showReconnectDialog(QString current, QString target) = 0;
    // One cashier PC found at another address: true to switch to it.
    [[nodiscard]] virtual merrow::Task<bool> confirmSwitchIp(QString address) = 0;
    // Connect failed: the troubleshooting list for the address, with the cause; ends when it is closed.
    [[nodiscard]] virtual merrow::Task<void> showConnectionTroubleshoot(QString address, QString cause) = 0;
    // The connecting dialog for the address, open until closeConnecting(); onCancel runs on its Cancel.
    virtual void openConnecting(QString address, std::function<void()> onCancel) = 0;
    virtual void closeConnecting() = 0;
    // The clock-skew warning; ends when it is closed.
    [[nodiscard]] virtual merrow::Task<void> showTimeSkew(QString skewText, QString timeText) = 0;
    // The exit confirmation: true to end the application.
    [[nodiscard]] virtual merrow::Task<bool> confirmExitApp() = 0;
    // Several cashier PCs found: the index of the one picked, nothing when cancelled.
    [[nodiscard]] virtual merrow::Task<std::optional<int>> pickServer(QList<mdns::MdnsService> servers) = 0;
};

} // namespace kds
