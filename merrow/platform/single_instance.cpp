#include "single_instance.h"

#include "merrow/utils/clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <qcoro/qcorolocalsocket.h>

#if defined(Q_OS_WIN)
#include "win32/win32_platform.h"
#endif

namespace merrow {

namespace {

// The conversation, one line each: the running instance says who it is ("pid <n>"), the later start
// asks ("activate"), the running instance answers ("shown" or "no-window").
const QByteArray instancePidLine = QByteArrayLiteral("pid ");
const QByteArray instanceActivateLine = QByteArrayLiteral("activate\n");
const QByteArray instanceShownLine = QByteArrayLiteral("shown\n");
const QByteArray instanceNoWindowLine = QByteArrayLiteral("no-window\n");
constexpr int instanceReplyLimitMs = 1000; // a live instance answers at once

#if defined(Q_OS_WIN)
class MutexInstanceGuard final : public InstanceGuard
{
public:
    bool tryAcquire() override
    {
        return !win32::namedMutexAlreadyExists(QString::fromLatin1(InstanceNames::mutexName).toStdWString());
    }
};
#else
class LockFileInstanceGuard final : public InstanceGuard
{
public:
    explicit LockFileInstanceGuard(const QString &path)
        : m_lock(path)
    {
        // Never taken over on age alone: only a lock whose process has gone is stale.
        m_lock.setStaleLockTime(0);
    }
    bool tryAcquire() override
    {
        QDir().mkpath(QFileInfo(m_lock.fileName()).absolutePath());
        if (m_lock.tryLock(0))
            return true;
        // A lock that cannot be made at all (no writable folder) must not keep the display from running.
        return m_lock.error() == QLockFile::PermissionError || m_lock.error() == QLockFile::UnknownError;
    }

private:
    QLockFile m_lock;
};
#endif

// One line from the socket, without its line feed; empty when none came in time.
merrow::Task<QByteArray> readInstanceLine(QLocalSocket &socket, int limitMs)
{
    QByteArray line;
    while (!line.endsWith('\n')) {
        if (!socket.canReadLine() && !co_await qCoro(socket).waitForReadyRead(limitMs))
            co_return QByteArray();
        line += socket.readLine();
    }
    co_return line.trimmed();
}

} // namespace

InstanceNames InstanceNames::forCurrentUser(const QString &stateFolder)
{
    InstanceNames names;
#if defined(Q_OS_WIN)
    Q_UNUSED(stateFolder);
    // A pipe name of the user's own (the server is also limited to the user).
    names.socketName = QStringLiteral("vazzik_brolt-") + qEnvironmentVariable("USERNAME");
#else
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath() + QStringLiteral("/vazzik_brolt-") + qEnvironmentVariable("USER");
    names.lockFile = stateFolder + QStringLiteral("/vazzik_brolt.lock");
    names.socketName = folder + QStringLiteral("/vazzik_brolt.sock");
#endif
    return names;
}

std::unique_ptr<InstanceGuard> createSystemInstanceGuard(const InstanceNames &names)
{
#if defined(Q_OS_WIN)
    Q_UNUSED(names);
    return std::make_unique<MutexInstanceGuard>();
#else
    return std::make_unique<LockFileInstanceGuard>(names.lockFile);
#endif
}

InstanceActivationServer::InstanceActivationServer(QString socketName, std::function<bool()> bringToFront,
                                                   QObject *parent)
    : QObject(parent)
    , m_socketName(std::move(socketName))
    , m_bringToFront(std::move(bringToFront))
    , m_server(std::make_unique<QLocalServer>())
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server.get(), &QLocalServer::newConnection, this, &InstanceActivationServer::onConnection);
}

InstanceActivationServer::~InstanceActivationServer() = default;

bool InstanceActivationServer::listen()
{
    QLocalServer::removeServer(m_socketName);
    return m_server->listen(m_socketName);
}

void InstanceActivationServer::onConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            if (!socket->canReadLine())
                return;
            if (socket->readLine() != instanceActivateLine) {
                socket->disconnectFromServer();
                return;
            }
            const bool shown = m_bringToFront && m_bringToFront();
            socket->write(shown ? instanceShownLine : instanceNoWindowLine);
            socket->flush();
            socket->disconnectFromServer();
            Q_EMIT activationRequested(shown);
        });
        socket->write(instancePidLine + QByteArray::number(QCoreApplication::applicationPid()) + '\n');
        socket->flush();
    }
}

merrow::Task<bool> activateRunningInstance(QString socketName, Clock &clock, int attempts, qint64 intervalMs)
{
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        if (attempt > 1)
            co_await clock.sleep(intervalMs);
        QLocalSocket socket;
        if (!co_await qCoro(socket).connectToServer(socketName, QIODevice::ReadWrite,
                                                    std::chrono::milliseconds(instanceReplyLimitMs)))
            continue; // still starting, or not listening yet
        const QByteArray hello = co_await readInstanceLine(socket, instanceReplyLimitMs);
        if (!hello.startsWith(instancePidLine.trimmed()))
            continue;
#if defined(Q_OS_WIN)
        // The user started this process, so it may hand the foreground on.
        win32::allowSetForeground(hello.mid(instancePidLine.size()).toULong());
#endif
        socket.write(instanceActivateLine);
        socket.flush();
        const QByteArray answer = co_await readInstanceLine(socket, instanceReplyLimitMs);
        if (answer == instanceShownLine.trimmed())
            co_return true;
    }
    co_return false;
}

} // namespace merrow
