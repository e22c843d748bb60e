#pragma once

#include "core/app_export.h"
#include "link/ws_types.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>

class QThread;
class QTimer;

namespace kds {

struct LinkSocketIo;

// What one connection of the link takes.
struct LinkSocketLimits
{
    // Largest incoming message; a larger one closes the connection with 1009.
    qint64 maxIncomingBytes = 0;
    // How long this end's closing handshake and the end of the connection after it may take (a cashier that never
    // answers the close or never ends the TCP connection after it does not hold a disconnect).
    qint64 closingHandshakeMs = 5'000;
};

// The thread the link's sockets run on: an Asio loop, which also runs the Qt calls handed to the objects that live
// there. Reading a message of many megabytes (the copy out of the kernel, the reassembly of its frames, the UTF-8
// check, the text) takes a hundred milliseconds or more; on a thread of its own it does not hold the UI thread. Its
// end closes what is still open there before the thread stops.
class KDS_APP_EXPORT LinkSocketThread
{
public:
    LinkSocketThread();
    ~LinkSocketThread();
    LinkSocketThread(const LinkSocketThread &) = delete;
    LinkSocketThread &operator=(const LinkSocketThread &) = delete;

    QThread *thread() const { return m_thread.get(); }
    // Owns the drivers on the thread (they are made elsewhere and handed over in order).
    QObject *root() const { return m_root; }
    LinkSocketIo &io() const { return *m_io; }

private:
    std::unique_ptr<LinkSocketIo> m_io;
    std::unique_ptr<QThread> m_thread;
    QObject *m_root = nullptr;
};

// Why a connection that was open ended, as the closing side gave it: a close code of the WebSocket protocol (1006
// when it dropped without one) and its reason.
struct LinkClose
{
    int code = 0;
    QString reason;
    bool byCashier = false; // else this display closed it
};

// Lives on the socket's thread: one WebSocket client connection (Boost.Beast over Asio), driven there. It reassembles
// fragmented messages and checks UTF-8 over the whole message, answers the protocol's pings, and closes with the
// protocol's code on a message past its size limit (1009), on text that is not UTF-8 (1007) and on a broken frame
// sequence (1002). Only `LinkSocket` uses it.
class KDS_APP_EXPORT LinkSocketDriver : public QObject
{
    Q_OBJECT
public:
    // io: the socket thread's loop. None: the driver runs a loop of its own, stepped by this thread's event loop.
    LinkSocketDriver(const LinkSocketLimits &limits, LinkSocketIo *io);
    ~LinkSocketDriver() override;

    void open(const QUrl &url);
    void sendText(const QString &text);
    void close();
    // Nobody listens any more: the socket is closed or aborted, and this driver goes with it.
    void finish(bool closeGracefully);

    // Its reports carry Qt's own types only: a queued signal copies its arguments after the hand-over is marked, and
    // only Qt's own copies are left unchecked by ThreadSanitizer.
Q_SIGNALS:
    void connected();
    void failed(int code, const QString &text); // a WsErrorCode
    // An open connection ended (a LinkClose); told just before disconnected() or failed().
    void closed(int code, const QString &reason, bool byCashier);
    void disconnected(bool tooMuchData);
    void textReceived(const QString &text);
    void binaryReceived(qsizetype bytes);

private:
    struct Connection;
    enum class Phase { idle, resolving, connecting, handshaking, open, closing, ended };

    void connectTo(std::size_t endpoint);
    void handshake();
    void readNext();
    void writeNext();
    void startClose();
    void end(const LinkClose &close, bool asFailure, bool tooMuchData);
    void fail(WsErrorCode code, const QString &text);
    void abort();
    void stepOwnLoop();
    // Every report of the socket goes out here: what the socket wrote before it is handed over with it.
    template <typename Signal, typename... A> void tell(Signal signal, A &&...args);

    LinkSocketLimits m_limits;
    std::unique_ptr<LinkSocketIo> m_ownIo; // when the driver runs its own loop
    LinkSocketIo *m_io = nullptr;
    QTimer *m_step = nullptr; // steps the driver's own loop
    std::shared_ptr<Connection> m_c; // also held by each of its operations until that one has ended
    Phase m_phase = Phase::idle;
    bool m_writing = false;
    bool m_closeAfterWrites = false;
    bool m_finishing = false; // nobody listens: deleted once the connection has ended
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    const void *m_listener = this; // where its reports are handed over: the LinkSocket that relays them

    friend class LinkSocket;
};

// One WebSocket of the link, seen from the link's thread. The socket itself runs on the given socket thread (or on
// this object's thread when none is given): every call is handed to it in order, and what the socket does comes
// back as this object's signals, in the order it happened, with what the link needs of the socket read there.
class KDS_APP_EXPORT LinkSocket : public QObject
{
    Q_OBJECT
public:
    LinkSocket(LinkSocketThread *thread, const LinkSocketLimits &limits, QObject *parent = nullptr);
    // Lets the socket go, unless released: the connection is dropped. Nothing more is reported.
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
    // An open connection ended (by either side, with the close code and reason); told just before disconnected() or
    // failed().
    void closed(const kds::LinkClose &close);
    // tooMuchData: the socket closed on a message past its size limit (close code 1009).
    void disconnected(bool tooMuchData);
    void textReceived(const QString &text);
    void binaryReceived(qsizetype bytes);

private:
    LinkSocketDriver *m_driver = nullptr; // null once let go
};

} // namespace kds

Q_DECLARE_METATYPE(kds::LinkClose)
