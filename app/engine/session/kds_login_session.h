#pragma once

#include "core/app_export.h"
#include "merrow/core/task.h"

#include <QString>

namespace kds {

class KdsConfigNotifier;
class KdsConnectionNotifier;
class KdsStateNotifier;
struct LoginReply;

// What the login screen sent, as a successful login keeps it.
struct LoginCredentials
{
    QString staffCode; // trimmed
    QString password; // trimmed
    QString address; // the cashier PC's address, trimmed
};

// The display's side of a login: what a successful LOGIN reply puts into the display state and the
// configuration, and the session it opens. The login screen runs the flow (the link, its dialogs, the clock
// warning, the way on) and calls these two in turn.
class KDS_APP_EXPORT KdsLoginSession
{
public:
    KdsLoginSession(KdsStateNotifier &state, KdsConfigNotifier &config, KdsConnectionNotifier &connection);

    // The reply into the display state in one publish (the cashier's version, the clock difference, the staff,
    // the cashier, the store, the store printers), then the credentials and, when the reply has store
    // parameters, the pickup board's four captions into the configuration, each save awaited. A part of the
    // reply that does not read throws when its turn comes, and a refused save throws: what came before stays,
    // and the credentials are saved only once the whole reply has read.
    [[nodiscard]] merrow::Task<void> applyLogin(LoginReply reply, LoginCredentials credentials);
    // The login done: the display is logged in (the router's guard opens the boards) and the link, made
    // outside the connection's own loop, is kept up from now on.
    void completeLogin(const QString &address);

private:
    void storeReply(const LoginReply &reply, const QString &staffCode);

    KdsStateNotifier &m_state;
    KdsConfigNotifier &m_config;
    KdsConnectionNotifier &m_connection;
};

} // namespace kds
