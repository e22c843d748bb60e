#include "link/link_socket.h"

#include <QThread>
#include <QWebSocket>

using namespace Qt::StringLiterals;

namespace kds {

LinkSocketDriver::LinkSocketDriver(qint64 maxIncomingBytes)
    : m_maxIncomingBytes(maxIncomingBytes)
{ }

LinkSocketDriver::~LinkSocketDriver()
{
    // The socket, its child, ends as a QWebSocket ends (saying it goes away when it is open).
    if (m_socket)
        QObject::disconnect(m_socket, nullptr, this, nullptr);
}

void LinkSocketDriver::open(const QUrl &url)
{
    m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    m_socket->setMaxAllowedIncomingMessageSize(quint64(m_maxIncomingBytes));
    m_socket->setMaxAllowedIncomingFrameSize(quint64(m_maxIncomingBytes));
    QObject::connect(m_socket, &QWebSocket::connected, this, &LinkSocketDriver::connected);
    QObject::connect(m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                     [this](QAbstractSocket::SocketError error) {
                         // Qt reports a handshake the peer turned down with the same error while the socket is
                         // still open: that is a general failure, not a refusal.
                         const bool refused = error == QAbstractSocket::ConnectionRefusedError
                             && m_socket->state() == QAbstractSocket::UnconnectedState;
                         Q_EMIT failed(refused ? WsErrorCode::connectionRefused : WsErrorCode::connectionFailed,
                                       m_socket->errorString());
                     });
    QObject::connect(m_socket, &QWebSocket::disconnected, this, [this]() {
        Q_EMIT disconnected(m_socket->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData);
    });
    QObject::connect(m_socket, &QWebSocket::textMessageReceived, this, &LinkSocketDriver::textReceived);
    QObject::connect(m_socket, &QWebSocket::binaryMessageReceived, this,
                     [this](const QByteArray &bytes) { Q_EMIT binaryReceived(bytes.size()); });
    m_socket->open(url);
}

void LinkSocketDriver::sendText(const QString &text)
{
    if (m_socket)
        m_socket->sendTextMessage(text);
}

void LinkSocketDriver::close()
{
    if (!m_socket)
        return;
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->close();
    else
        m_socket->abort();
}

void LinkSocketDriver::finish(bool closeGracefully)
{
    if (m_socket && closeGracefully && m_socket->state() == QAbstractSocket::ConnectedState) {
        QObject::disconnect(m_socket, nullptr, this, nullptr);
        QObject::connect(m_socket, &QWebSocket::disconnected, this, &QObject::deleteLater);
        m_socket->close();
        return;
    }
    if (m_socket) {
        QObject::disconnect(m_socket, nullptr, this, nullptr);
        m_socket->abort();
    }
    deleteLater();
}

LinkSocketThread::LinkSocketThread()
    : m_thread(new QThread)
    , m_root(new QObject)
{
    m_thread->setObjectName(u"kds-link-socket"_s);
    m_root->moveToThread(m_thread);
    m_thread->start();
}

LinkSocketThread::~LinkSocketThread()
{
    // Runs after every call handed over before: the sockets still there are aborted on their own thread.
    QObject *root = m_root;
    QMetaObject::invokeMethod(
        root, [root]() { qDeleteAll(root->children()); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_root;
    delete m_thread;
}

LinkSocket::LinkSocket(LinkSocketThread *thread, qint64 maxIncomingBytes, QObject *parent)
    : QObject(parent)
    , m_driver(new LinkSocketDriver(maxIncomingBytes))
{
    LinkSocketDriver *driver = m_driver;
    if (thread) {
        driver->moveToThread(thread->thread());
        QObject *root = thread->root();
        // Owned there from its first call on, so that the thread's end finds it.
        QMetaObject::invokeMethod(root, [root, driver]() { driver->setParent(root); });
    }
    // Across threads these are queued: each reaches this object in the order the socket told it.
    QObject::connect(driver, &LinkSocketDriver::connected, this, &LinkSocket::connected);
    QObject::connect(driver, &LinkSocketDriver::failed, this, &LinkSocket::failed);
    QObject::connect(driver, &LinkSocketDriver::disconnected, this, &LinkSocket::disconnected);
    QObject::connect(driver, &LinkSocketDriver::textReceived, this, &LinkSocket::textReceived);
    QObject::connect(driver, &LinkSocketDriver::binaryReceived, this, &LinkSocket::binaryReceived);
}

LinkSocket::~LinkSocket()
{
    if (!m_driver)
        return;
    QObject::disconnect(m_driver, nullptr, this, nullptr);
    // Ends there as a QWebSocket ends.
    std::exchange(m_driver, nullptr)->deleteLater();
}

void LinkSocket::open(const QUrl &url)
{
    LinkSocketDriver *driver = m_driver;
    if (driver)
        QMetaObject::invokeMethod(driver, [driver, url]() { driver->open(url); });
}

void LinkSocket::sendText(const QString &text)
{
    LinkSocketDriver *driver = m_driver;
    if (driver)
        QMetaObject::invokeMethod(driver, [driver, text]() { driver->sendText(text); });
}

void LinkSocket::close()
{
    LinkSocketDriver *driver = m_driver;
    if (driver)
        QMetaObject::invokeMethod(driver, [driver]() { driver->close(); });
}

void LinkSocket::release(bool closeGracefully)
{
    if (LinkSocketDriver *driver = std::exchange(m_driver, nullptr)) {
        QObject::disconnect(driver, nullptr, this, nullptr);
        QMetaObject::invokeMethod(driver, [driver, closeGracefully]() { driver->finish(closeGracefully); });
    }
    deleteLater();
}

} // namespace kds
