/*
 * Serves scripted HTTP replies over a real local socket. Each request is copied into a record,
 * matched by its path alone, and passed to the handler stored for that path; the resulting Reply
 * then decides whether the answer is held back, sent with a length, or ended by closing the
 * connection. Fixed replies are handlers too, so there is one route through handleRequest().
 */
#include "http_peer.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpSocket>
#include <QUrlQuery>

namespace kdstest {

QByteArray HttpPeer::Request::header(const QByteArray &name) const
{
    // Header names compare without regard to case, and the first of several equal names wins. A
    // missing header and an empty one both return empty bytes; hasHeader() tells them apart.
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QByteArray();
}

bool HttpPeer::Request::hasHeader(const QByteArray &name) const
{
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto &h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

HttpPeer::HttpPeer(QObject *parent)
    : QAbstractHttpServer(parent)
{
    // Port 0 asks the system for a free port. listen() returns 0 on failure, and baseUrl() then
    // ends in ":0".
    m_port = listen(QHostAddress::LocalHost, 0);
}

HttpPeer::~HttpPeer() = default;

QString HttpPeer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void HttpPeer::on(const QString &path, Handler handler)
{
    // A second script for the same path replaces the first, so a test can change an answer between
    // requests.
    m_handlers.insert(path, std::move(handler));
}

void HttpPeer::reply(const QString &path, Reply reply)
{
    on(path, [reply](const Request &) { return reply; });
}

void HttpPeer::replyJson(const QString &path, int status, const QByteArray &json)
{
    Reply r;
    r.status = status;
    r.body = json;
    reply(path, r);
}

QList<HttpPeer::Request> HttpPeer::requestsTo(const QString &path) const
{
    QList<Request> list;
    for (const Request &r : m_requests)
        if (r.path == path)
            list.append(r);
    return list;
}

bool HttpPeer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    static const QHash<QHttpServerRequest::Method, QByteArray> verbs = {
        {QHttpServerRequest::Method::Get, "GET"},        {QHttpServerRequest::Method::Post, "POST"},
        {QHttpServerRequest::Method::Put, "PUT"},        {QHttpServerRequest::Method::Delete, "DELETE"},
        {QHttpServerRequest::Method::Patch, "PATCH"},    {QHttpServerRequest::Method::Head, "HEAD"},
        {QHttpServerRequest::Method::Options, "OPTIONS"}};
    Request recorded;
    recorded.method = verbs.value(request.method(), "OTHER");
    recorded.path = request.url().path();
    recorded.query = request.url().query(QUrl::FullyDecoded);
    recorded.headers = request.headers();
    recorded.body = request.body();
    // Recorded before the handler runs, so a handler that reads requests() finds its own request
    // last, for instance to answer the second attempt differently.
    m_requests.append(recorded);

    // The handler is a copy, so it may call on() for its own path without destroying itself while
    // running.
    const Handler handler = m_handlers.value(recorded.path);
    Reply r;
    if (handler) {
        r = handler(recorded);
    } else {
        r.status = 404;
        r.body = "{\"message\":\"not found\"}";
    }
    auto responder = std::make_unique<QHttpServerResponder>(makeResponder(request, socket));
    if (r.hang) {
        // The responder is kept for the peer's lifetime with nothing written, so the client waits
        // until its own time limit.
        m_held.push_back(std::move(responder));
        return true;
    }
    const auto status = QHttpServerResponder::StatusCode(r.status);
    if (r.withoutLength) {
        // Headers, body, then close: the length is only known from the end of the connection.
        responder->writeStatusLine(status);
        responder->writeHeader("Content-Type", r.contentType);
        responder->writeHeader("Connection", "close");
        for (const auto &h : r.extraHeaders)
            responder->writeHeader(h.first, h.second);
        responder->writeBody(r.body); // ends the headers with an empty line first
        socket->flush();
        // Must come after the body is written, since the close is what tells the client that the
        // body is complete.
        socket->disconnectFromHost();
        return true;
    }
    responder->writeStatusLine(status);
    responder->writeHeader("Content-Type", r.contentType);
    // Counts bytes, not characters: the standard 404 body above gives 23.
    responder->writeHeader("Content-Length", QByteArray::number(r.body.size()));
    for (const auto &h : r.extraHeaders)
        responder->writeHeader(h.first, h.second);
    responder->writeBody(r.body);
    return true;
}

// The base class calls this when handleRequest() returns false. Every path there returns true, so
// there is nothing to do, but the pure virtual method needs a body.
void HttpPeer::missingHandler(const QHttpServerRequest &, QTcpSocket *) { }

} // namespace kdstest
