#pragma once

#include "merrow/core/task.h"
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;

namespace merrow {

class Clock;

// The guard that lets one instance run per user: on Windows the named mutex
// "VazzikBrolt_SingleInstance_Mutex"; elsewhere a lock file in the folder of the state the instances would
// share (released by the system when the process ends, however it ends).
class InstanceGuard
{
public:
    virtual ~InstanceGuard() = default;
    // True when this process now holds the guard (or the guard cannot be had at all, in which case the
    // instance runs as the first); false when another instance holds it.
    virtual bool tryAcquire() = 0;
};

// The names one installation's instances share, per user.
struct InstanceNames
{
    static inline const char *const mutexName = "VazzikBrolt_SingleInstance_Mutex";

    // The lock file (non-Windows) and the local socket the running instance listens on.
    QString lockFile;
    QString socketName;

    // The lock file in stateFolder, the folder of the preferences: two starts that would share them meet
    // there whatever their runtime folders. The socket in the user's runtime folder (XDG_RUNTIME_DIR); on
    // Windows a per-user pipe name.
    static InstanceNames forCurrentUser(const QString &stateFolder);
};

std::unique_ptr<InstanceGuard> createSystemInstanceGuard(const InstanceNames &names);

// The running instance's side: answers each later start's request to come forward. bringToFront shows
// the main window and says whether there was one to show ("shown"); without one the answer is
// "no-window" and the asker tries again.
class InstanceActivationServer : public QObject
{
    Q_OBJECT
public:
    InstanceActivationServer(QString socketName, std::function<bool()> bringToFront, QObject *parent = nullptr);
    ~InstanceActivationServer() override;

    // Listens, replacing a socket left behind by an instance that ended without closing it (the guard
    // is held, so no live instance owns it). False when it cannot listen.
    bool listen();

Q_SIGNALS:
    // A later start asked; shown tells whether a window came forward.
    void activationRequested(bool shown);

private:
    void onConnection();

    QString m_socketName;
    std::function<bool()> m_bringToFront;
    std::unique_ptr<QLocalServer> m_server;
};

// A later start's side: asks the running instance to bring its window to the front. While that
// instance does not answer or has no window yet, asks again, up to attempts times, intervalMs apart
// (about two seconds in all). True once a window was shown. Before asking, the running instance is
// allowed to take the foreground (Windows).
merrow::Task<bool> activateRunningInstance(QString socketName, Clock &clock, int attempts = 20,
                                           qint64 intervalMs = 100);

} // namespace merrow
