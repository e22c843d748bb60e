#include "link/link_socket.h"

#include "merrow/core/thread_handover.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QHostAddress>
#include <QHostInfo>
#include <QThread>
#include <QTimer>

#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <atomic>
#include <deque>

using namespace Qt::StringLiterals;

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;
using boost::system::error_code;

namespace kds {

struct LinkSocketIo
{
    asio::io_context context{1};
};

namespace {

// The Qt side of an Asio thread: the calls and deferred deletions handed to the objects living there are run by the
// thread's Asio loop, its only loop. Nothing there uses Qt's timers or socket notifiers.
class AsioEventDispatcher final : public QAbstractEventDispatcher
{
public:
    explicit AsioEventDispatcher(asio::io_context &context)
        : m_context(context)
    { }
    // The last of this thread's own work: what it did is seen by whoever waited for its end.
    ~AsioEventDispatcher() override { merrow::handOver(&m_context); }

    bool processEvents(QEventLoop::ProcessEventsFlags) override
    {
        m_context.restart();
        const bool ran = m_context.poll() > 0;
        return runPosted() || ran;
    }
    void registerSocketNotifier(QSocketNotifier *) override { qWarning("kds-link-socket: no socket notifiers here"); }
    void unregisterSocketNotifier(QSocketNotifier *) override { }
    void registerTimer(int, qint64, Qt::TimerType, QObject *) override
    {
        qWarning("kds-link-socket: no Qt timers here");
    }
    bool unregisterTimer(int) override { return false; }
    bool unregisterTimers(QObject *) override { return false; }
    QList<TimerInfo> registeredTimers(QObject *) const override { return {}; }
    int remainingTime(int) override { return -1; }
    // Called from any thread when something is posted to an object of this thread, once it is in the queue.
    void wakeUp() override
    {
        merrow::handOver(this);
        if (!m_wakeQueued.exchange(true))
            asio::post(m_context, [this]() {
                m_wakeQueued = false;
                runPosted();
            });
    }
    void interrupt() override { m_context.stop(); }

private:
    bool runPosted()
    {
        // What was posted here (Qt's queue of this thread, the objects moved here) is taken over.
        merrow::takeOver(this);
        QCoreApplication::sendPostedEvents();
        // Deletions asked for outside of any event's delivery (from an Asio handler) wait for this call.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return true;
    }

    asio::io_context &m_context;
    std::atomic<bool> m_wakeQueued = false;
};

class AsioThread final : public QThread
{
public:
    explicit AsioThread(asio::io_context &context)
        : m_context(context)
    {
        setEventDispatcher(new AsioEventDispatcher(context));
    }

protected:
    void run() override
    {
        const auto work = asio::make_work_guard(m_context);
        m_context.run();
    }

private:
    asio::io_context &m_context;
};

// What the link reads of a socket error: the texts Qt gave for the common ones, the system's own else.
QString socketErrorText(const error_code &ec)
{
    if (ec == asio::error::eof || ec == asio::error::connection_reset || ec == asio::error::broken_pipe)
        return u"The remote host closed the connection"_s;
    if (ec == asio::error::connection_refused)
        return u"Connection refused"_s;
    if (ec == asio::error::timed_out)
        return u"Network operation timed out"_s;
    if (ec == asio::error::host_unreachable || ec == asio::error::network_unreachable)
        return u"Network unreachable"_s;
    return QString::fromStdString(ec.message());
}

// The close code this side sent when the reader refused what the cashier sent.
int closeCodeOf(const error_code &ec)
{
    if (ec == websocket::error::message_too_big)
        return int(websocket::close_code::too_big);
    if (ec == websocket::error::bad_frame_payload)
        return int(websocket::close_code::bad_payload);
    return int(websocket::close_code::protocol_error);
}

// A message that held more than this is read into a new buffer next time: one of many megabytes is not kept.
constexpr std::size_t kKeptReadBuffer = 256 * 1024;

} // namespace

struct LinkSocketDriver::Connection
{
    explicit Connection(asio::io_context &context)
        : ws(context)
    { }

    websocket::stream<beast::tcp_stream> ws;
    beast::flat_buffer inbox;
    websocket::response_type handshakeReply;
    std::deque<std::string> outbox; // texts not yet written, in order; the first is being written
    std::vector<tcp::endpoint> endpoints;
    std::string host; // the handshake's Host field
    std::string target; // the handshake's request target: path and query
};

LinkSocketDriver::LinkSocketDriver(const LinkSocketLimits &limits, LinkSocketIo *io)
    : m_limits(limits)
    , m_ownIo(io ? nullptr : std::make_unique<LinkSocketIo>())
    , m_io(io ? io : m_ownIo.get())
{
    if (m_ownIo) {
        // Stepped on every pass of this thread's event loop while a connection is there.
        m_step = new QTimer(this);
        m_step->setInterval(0);
        QObject::connect(m_step, &QTimer::timeout, this, &LinkSocketDriver::stepOwnLoop);
    }
}

template <typename Signal, typename... A> void LinkSocketDriver::tell(Signal signal, A &&...args)
{
    merrow::handOver(m_listener);
    Q_EMIT(this->*signal)(std::forward<A>(args)...);
}

LinkSocketDriver::~LinkSocketDriver()
{
    *m_alive = false;
    abort();
}

void LinkSocketDriver::stepOwnLoop()
{
    m_ownIo->context.restart();
    m_ownIo->context.poll();
}

void LinkSocketDriver::open(const QUrl &url)
{
    if (m_phase != Phase::idle)
        return;
    m_c = std::make_shared<Connection>(m_io->context);
    websocket::stream<beast::tcp_stream> &ws = m_c->ws;
    ws.read_message_max(std::size_t(m_limits.maxIncomingBytes));
    // Each message in one frame, as before.
    ws.auto_fragment(false);
    ws.set_option(websocket::stream_base::decorator(
        [](websocket::request_type &request) { request.erase(beast::http::field::user_agent); }));
    const int port = url.port(80);
    const QString host = url.host();
    m_c->host = (host.contains(u':') ? u'[' + host + u']' : host).toStdString() + ':' + std::to_string(port);
    QString target = url.path(QUrl::FullyEncoded);
    if (target.isEmpty())
        target = u"/"_s;
    if (url.hasQuery())
        target += u'?' + url.query(QUrl::FullyEncoded);
    m_c->target = target.toStdString();
    if (m_step)
        m_step->start();

    const QHostAddress address(host);
    if (!address.isNull()) {
        error_code ec;
        const asio::ip::address ip = asio::ip::make_address(address.toString().toStdString(), ec);
        if (ec) {
            fail(WsErrorCode::connectionFailed, socketErrorText(ec));
            return;
        }
        m_c->endpoints.emplace_back(ip, quint16(port));
        connectTo(0);
        return;
    }
    // A name: looked up by Qt, which answers on this thread.
    m_phase = Phase::resolving;
    QHostInfo::lookupHost(host, this, [this, port, alive = m_alive](const QHostInfo &info) {
        if (!*alive || m_phase != Phase::resolving)
            return;
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
            fail(WsErrorCode::connectionFailed, info.errorString());
            return;
        }
        for (const QHostAddress &a : info.addresses()) {
            error_code ec;
            const asio::ip::address ip = asio::ip::make_address(a.toString().toStdString(), ec);
            if (!ec)
                m_c->endpoints.emplace_back(ip, quint16(port));
        }
        connectTo(0);
    });
}

void LinkSocketDriver::connectTo(std::size_t endpoint)
{
    if (endpoint >= m_c->endpoints.size()) {
        fail(WsErrorCode::connectionFailed, u"Host not found"_s);
        return;
    }
    m_phase = Phase::connecting;
    beast::tcp_stream &stream = m_c->ws.next_layer();
    stream.close();
    stream.async_connect(m_c->endpoints[endpoint], [this, endpoint, alive = m_alive, keep = m_c](const error_code &ec) {
        if (!*alive || m_phase != Phase::connecting)
            return;
        if (!ec) {
            error_code ignoredOption;
            m_c->ws.next_layer().socket().set_option(tcp::no_delay(true), ignoredOption);
            handshake();
            return;
        }
        if (endpoint + 1 < m_c->endpoints.size()) {
            connectTo(endpoint + 1);
            return;
        }
        fail(ec == asio::error::connection_refused ? WsErrorCode::connectionRefused : WsErrorCode::connectionFailed,
             socketErrorText(ec));
    });
}

void LinkSocketDriver::handshake()
{
    m_phase = Phase::handshaking;
    m_c->ws.async_handshake(m_c->handshakeReply, m_c->host, m_c->target,
                            [this, alive = m_alive, keep = m_c](const error_code &ec) {
                                if (!*alive || m_phase != Phase::handshaking)
                                    return;
                                if (ec) {
                                    const auto status = m_c->handshakeReply.result_int();
                                    fail(WsErrorCode::connectionFailed,
                                         ec == websocket::error::upgrade_declined && status != 0
                                             ? u"WebSocket handshake refused: HTTP %1 %2"_s.arg(status).arg(
                                                 QString::fromStdString(std::string(m_c->handshakeReply.reason())))
                                             : socketErrorText(ec));
                                    return;
                                }
                                m_c->handshakeReply = {};
                                // From now on only this end's closing handshake is bounded (the opening one is the
                                // link's to time): a cashier that never answers it does not hold a disconnect. (A close
                                // this end makes on a message it refuses waits, as the protocol says, for the cashier
                                // to end the connection.)
                                websocket::stream_base::timeout bounds =
                                    websocket::stream_base::timeout::suggested(beast::role_type::client);
                                bounds.handshake_timeout = std::chrono::milliseconds(m_limits.closingHandshakeMs);
                                bounds.idle_timeout = websocket::stream_base::none();
                                bounds.keep_alive_pings = false;
                                m_c->ws.set_option(bounds);
                                m_phase = Phase::open;
                                tell(&LinkSocketDriver::connected);
                                if (m_phase == Phase::open) {
                                    readNext();
                                    writeNext();
                                }
                            });
}

void LinkSocketDriver::readNext()
{
    m_c->ws.async_read(m_c->inbox, [this, alive = m_alive, keep = m_c](const error_code &ec, std::size_t bytes) {
        if (!*alive || (m_phase != Phase::open && m_phase != Phase::closing))
            return;
        if (!ec) {
            const auto data = m_c->inbox.cdata();
            if (m_c->ws.got_text())
                tell(&LinkSocketDriver::textReceived,
                     QString::fromUtf8(static_cast<const char *>(data.data()), qsizetype(bytes)));
            else
                tell(&LinkSocketDriver::binaryReceived, qsizetype(bytes));
            if (!*alive || (m_phase != Phase::open && m_phase != Phase::closing))
                return;
            if (m_c->inbox.capacity() > kKeptReadBuffer)
                m_c->inbox = beast::flat_buffer();
            else
                m_c->inbox.consume(m_c->inbox.size());
            readNext();
            return;
        }
        const websocket::close_reason &why = m_c->ws.reason();
        // The cashier closed (or answered this side's close): its code and reason. The end of the TCP connection
        // that follows may fail (the cashier gone first); the close stands.
        if (ec == websocket::error::closed || why.code != websocket::close_code::none) {
            const bool ours = m_phase == Phase::closing;
            end(LinkClose{int(why.code), QString::fromStdString(std::string(why.reason.data(), why.reason.size())),
                          !ours},
                false, !ours && why.code == websocket::close_code::too_big);
            return;
        }
        if (ec == asio::error::operation_aborted)
            return;
        if (ec == websocket::condition::protocol_violation || ec == websocket::error::message_too_big) {
            // Refused here: the reader closed the connection with the protocol's code.
            const int code = closeCodeOf(ec);
            end(LinkClose{code, QString::fromStdString(ec.message()), false}, false,
                code == int(websocket::close_code::too_big));
            return;
        }
        // Dropped without a closing handshake; while this side closes, that is the end it waits for.
        const bool closing = m_phase == Phase::closing;
        end(LinkClose{int(websocket::close_code::abnormal), socketErrorText(ec), !closing}, !closing, false);
    });
}

void LinkSocketDriver::sendText(const QString &text)
{
    // Like a socket that is not open, a closing one takes nothing more.
    if (m_phase == Phase::ended || m_phase == Phase::closing || m_closeAfterWrites || !m_c)
        return;
    m_c->outbox.push_back(text.toStdString());
    if (m_phase == Phase::open)
        writeNext();
}

void LinkSocketDriver::writeNext()
{
    if (m_writing)
        return;
    if (m_c->outbox.empty()) {
        if (m_closeAfterWrites)
            startClose();
        return;
    }
    m_writing = true;
    m_c->ws.text(true);
    m_c->ws.async_write(asio::buffer(m_c->outbox.front()),
                        [this, alive = m_alive, keep = m_c](const error_code &ec, std::size_t) {
                            if (!*alive)
                                return;
                            m_writing = false;
                            if (m_phase != Phase::open && m_phase != Phase::closing)
                                return;
                            if (ec) {
                                // The reader sees the same end and reports it.
                                m_c->outbox.clear();
                                return;
                            }
                            m_c->outbox.pop_front();
                            writeNext();
                        });
}

void LinkSocketDriver::close()
{
    switch (m_phase) {
    case Phase::open:
        // After what was handed over before it.
        m_closeAfterWrites = true;
        writeNext();
        return;
    case Phase::closing:
    case Phase::ended:
        return;
    case Phase::idle:
    case Phase::resolving:
    case Phase::connecting:
    case Phase::handshaking:
        abort();
        tell(&LinkSocketDriver::disconnected, false);
        return;
    }
}

void LinkSocketDriver::startClose()
{
    m_phase = Phase::closing;
    m_c->ws.async_close(websocket::close_code::normal, [this, alive = m_alive, keep = m_c](const error_code &) {
        if (!*alive || m_phase != Phase::closing)
            return;
        end(LinkClose{int(websocket::close_code::normal), QString(), false}, false, false);
    });
}

void LinkSocketDriver::end(const LinkClose &close, bool asFailure, bool tooMuchData)
{
    abort();
    if (m_finishing) {
        deleteLater();
        return;
    }
    tell(&LinkSocketDriver::closed, close.code, close.reason, close.byCashier);
    if (asFailure)
        tell(&LinkSocketDriver::failed, int(WsErrorCode::connectionFailed), close.reason);
    else
        tell(&LinkSocketDriver::disconnected, tooMuchData);
}

void LinkSocketDriver::fail(WsErrorCode code, const QString &text)
{
    abort();
    if (m_finishing) {
        deleteLater();
        return;
    }
    tell(&LinkSocketDriver::failed, int(code), text);
}

void LinkSocketDriver::abort()
{
    m_phase = Phase::ended;
    m_writing = false;
    if (m_step)
        m_step->stop();
    if (m_c) {
        m_c->ws.next_layer().close();
        // Its operations end as aborted and find this connection gone. Until they have ended they hold it: one may be
        // inside the stream's own steps (the teardown after a close), which touch the socket before our handler runs.
        m_c.reset();
    }
}

void LinkSocketDriver::finish(bool closeGracefully)
{
    m_finishing = true;
    if (closeGracefully && m_phase == Phase::open) {
        close();
        return;
    }
    if (m_phase == Phase::closing)
        return;
    abort();
    deleteLater();
}

LinkSocketThread::LinkSocketThread()
    : m_io(std::make_unique<LinkSocketIo>())
    , m_thread(std::make_unique<AsioThread>(m_io->context))
    , m_root(new QObject)
{
    m_thread->setObjectName(u"kds-link-socket"_s);
    m_root->moveToThread(m_thread.get());
    m_thread->start();
}

LinkSocketThread::~LinkSocketThread()
{
    // Runs after every call handed over before: the sockets still there are dropped on their own thread.
    QObject *root = m_root;
    QMetaObject::invokeMethod(root, merrow::handed([root]() { qDeleteAll(root->children()); }),
                              Qt::BlockingQueuedConnection);
    m_io->context.stop();
    m_thread->wait();
    merrow::takeOver(&m_io->context);
    delete m_root;
}

LinkSocket::LinkSocket(LinkSocketThread *thread, const LinkSocketLimits &limits, QObject *parent)
    : QObject(parent)
    , m_driver(new LinkSocketDriver(limits, thread ? &thread->io() : nullptr))
{
    LinkSocketDriver *driver = m_driver;
    driver->m_listener = this;
    if (thread) {
        driver->moveToThread(thread->thread());
        QObject *root = thread->root();
        // Owned there from its first call on, so that the thread's end finds it.
        QMetaObject::invokeMethod(root, merrow::handed([root, driver]() { driver->setParent(root); }));
    }
    // Across threads these are queued: each reaches this object in the order the socket told it, and takes over what
    // the socket handed over with it.
    const auto relay = [this](auto signal) {
        return [this, signal](const auto &...args) {
            merrow::takeOver(this);
            Q_EMIT(this->*signal)(args...);
        };
    };
    QObject::connect(driver, &LinkSocketDriver::connected, this, relay(&LinkSocket::connected));
    QObject::connect(driver, &LinkSocketDriver::failed, this, [this](int code, const QString &text) {
        merrow::takeOver(this);
        Q_EMIT failed(WsErrorCode(code), text);
    });
    QObject::connect(driver, &LinkSocketDriver::closed, this, [this](int code, const QString &reason, bool byCashier) {
        merrow::takeOver(this);
        Q_EMIT closed(LinkClose{code, reason, byCashier});
    });
    QObject::connect(driver, &LinkSocketDriver::disconnected, this, relay(&LinkSocket::disconnected));
    QObject::connect(driver, &LinkSocketDriver::textReceived, this, relay(&LinkSocket::textReceived));
    QObject::connect(driver, &LinkSocketDriver::binaryReceived, this, relay(&LinkSocket::binaryReceived));
}

LinkSocket::~LinkSocket()
{
    // What the socket told and this object never got (dropped with it) was handed over too.
    merrow::takeOver(this);
    if (!m_driver)
        return;
    LinkSocketDriver *driver = std::exchange(m_driver, nullptr);
    QObject::disconnect(driver, nullptr, this, nullptr);
    // Dropped there.
    QMetaObject::invokeMethod(driver, merrow::handed([driver]() { driver->deleteLater(); }));
}

void LinkSocket::open(const QUrl &url)
{
    LinkSocketDriver *driver = m_driver;
    if (!driver)
        return;
    // The socket's thread gets a QUrl of its own, shared with nothing here: a QUrl's data is counted and freed
    // inside Qt, where ThreadSanitizer does not see the count.
    QUrl own = url;
    own.detach();
    QMetaObject::invokeMethod(driver, merrow::handed([driver, url = std::move(own)]() { driver->open(url); }));
}

void LinkSocket::sendText(const QString &text)
{
    LinkSocketDriver *driver = m_driver;
    if (driver)
        QMetaObject::invokeMethod(driver, merrow::handed([driver, text]() { driver->sendText(text); }));
}

void LinkSocket::close()
{
    LinkSocketDriver *driver = m_driver;
    if (driver)
        QMetaObject::invokeMethod(driver, merrow::handed([driver]() { driver->close(); }));
}

void LinkSocket::release(bool closeGracefully)
{
    if (LinkSocketDriver *driver = std::exchange(m_driver, nullptr)) {
        QObject::disconnect(driver, nullptr, this, nullptr);
        QMetaObject::invokeMethod(driver,
                                  merrow::handed([driver, closeGracefully]() { driver->finish(closeGracefully); }));
    }
    deleteLater();
}

} // namespace kds
