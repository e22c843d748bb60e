#pragma once

#include "core/app_export.h"
#include "link/ws_types.h"

#include <QObject>
#include <QString>
#include <QUrl>

class QThread;
class QWebSocket;

namespace kds {

// The thread the link's sockets run on. Reading a message of many megabytes (the copy out of the kernel, the
// buffer's copy, the UTF-8 check, the text) takes a hundred milliseconds or more; on a thread of its own it does
// not hold the UI thread. Its end closes what is still open there before the thread stops.
class KDS_APP_EXPORT LinkSocketThread
{
public:
    LinkSocketThread();
    ~LinkSocketThread();
    LinkSocketThread(const LinkSocketThread &) = delete;
    LinkSocketThread &operator=(const LinkSocketThread &) = delete;

    QThread *thread() const { return m_thread; }
    // Owns the drivers on the thread (they are made elsewhere and handed over in order).
    QObject *root() const { return m_root; }

private:
    QThread *m_thread = nullptr;
    QObject *m_root = nullptr;
};

// Lives on the socket's thread: makes and drives the QWebSocket there, and reads there what the link needs of the
// socket when something happens to it. Only `LinkSocket` uses it.
class KDS_APP_EXPORT LinkSocketDriver : public QObject
{
    Q_OBJECT
public:
    explicit LinkSocketDriver(qint64 maxIncomingBytes);
    ~LinkSocketDriver() override;

    void open(const QUrl &url);
    void sendText(const QString &text);
    void close();
    // Nobody listens any more: the socket is closed or aborted, and this driver goes with it.
    void finish(bool closeGracefully);

Q_SIGNALS:
    void connected();
    void failed(kds::WsErrorCode code, const QString &text);
    void disconnected(bool tooMuchData);
    void textReceived(const QString &text);
    void binaryReceived(qsizetype bytes);

private:
    qint64 m_maxIncomingBytes = 0;
    QWebSocket *m_socket = nullptr;
};

// One WebSocket of the link, seen from the link's thread. The socket itself runs on the given socket thread (or on
// this object's thread when none is given): every call is handed to it in order, and what the socket does comes
// back as this object's signals, in the order it happened, with what the link needs of the socket read there.
class KDS_APP_EXPORT LinkSocket : public QObject
{
    Q_OBJECT
public:
    LinkSocket(LinkSocketThread *thread, qint64 maxIncomingBytes, QObject *parent = nullptr);
    // Lets the socket go, unless released: it ends as a QWebSocket does when deleted. Nothing more is reported.
    ~LinkSocket() override;
    LinkSocket(const LinkSocket &) = delete;
    LinkSocket &operator=(const LinkSocket &) = delete;

    void open(const QUrl &url);
    void sendText(const QString &text);
    // Ends the connection, reported by disconnected(): the closing handshake when it is open, else an abort.
    void close();
    // Lets the socket go: closed with the closing handshake when asked and open, else aborted. Nothing more is
    // reported, and this object is deleted later.
    void release(bool closeGracefully);

Q_SIGNALS:
    void connected();
    // A refused connection is told apart from any other failure (the socket's own text).
    void failed(kds::WsErrorCode code, const QString &text);
    // tooMuchData: the socket closed on a message past its size limit (close code 1009).
    void disconnected(bool tooMuchData);
    void textReceived(const QString &text);
    void binaryReceived(qsizetype bytes);

private:
    LinkSocketDriver *m_driver = nullptr; // null once let go
};

} // namespace kds
