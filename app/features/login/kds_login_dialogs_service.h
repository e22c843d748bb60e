#pragma once

#include "features/login/kds_login_dialogs.h"

#include "core/l10n/kds_texts.h"

#include <QPointer>

namespace kds {

class DialogRequest;
class DialogService;

// The login screen's dialogs as the application shows them, through the dialog service.
class KDS_APP_EXPORT KdsServiceLoginDialogs final : public KdsLoginDialogs
{
public:
    KdsServiceLoginDialogs(DialogService &dialogs, KdsTexts &texts);

    merrow::Task<std::optional<bool>> showReconnectDialog(QString current, QString target) override;
    merrow::Task<bool> confirmSwitchIp(QString address) override;
    merrow::Task<void> showConnectionTroubleshoot(QString address, QString cause) override;
    void openConnecting(QString address, std::function<void()> onCancel) override;
    void closeConnecting() override;
    merrow::Task<void> showTimeSkew(QString skewText, QString timeText) override;
    merrow::Task<bool> confirmExitApp() override;
    merrow::Task<std::optional<int>> pickServer(QList<mdns::MdnsService> servers) override;

    // The troubleshooting text: the cause, then the eight numbered items.
    static QString troubleshootText(const KdsLocalizations &texts, const QString &address, const QString &cause);

private:
    DialogService &m_dialogs;
    KdsTexts &m_texts;
    QPointer<DialogRequest> m_connecting;
    std::shared_ptr<bool> m_closingConnecting = std::make_shared<bool>(false);
};

} // namespace kds
