#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QUrl>
#include <functional>
#include <memory>
#include <vector>

class QHttpServerRequest;
class QHttpServerResponder;

namespace kdstest {

// The cloud as a test peer: an HTTP server on 127.0.0.1, port chosen by the system, that records every
// request and answers each path from a script (status, body, headers), or never answers.
class HttpPeer final : public QAbstractHttpServer
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray method;
        QString path;
        QString query;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        QByteArray header(const QByteArray &name) const;
        bool hasHeader(const QByteArray &name) const;
    };

    struct Reply
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        bool hang = false; // keep the connection open without answering
        bool withoutLength = false; // no Content-Length: the body ends when the connection closes
        QList<QPair<QByteArray, QByteArray>> extraHeaders;
    };
    using Handler = std::function<Reply(const Request &)>;

    explicit HttpPeer(QObject *parent = nullptr);
    ~HttpPeer() override;

    quint16 port() const { return m_port; }
    QString baseUrl() const;
    QString url(const QString &path) const { return baseUrl() + path; }

    // Replies for a path (without query); unscripted paths answer 404.
    void on(const QString &path, Handler handler);
    void reply(const QString &path, Reply reply);
    void replyJson(const QString &path, int status, const QByteArray &json);

    const QList<Request> &requests() const { return m_requests; }
    QList<Request> requestsTo(const QString &path) const;

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    quint16 m_port = 0;
    QHash<QString, Handler> m_handlers;
    QList<Request> m_requests;
    std::vector<std::unique_ptr<QHttpServerResponder>> m_held;
};

} // namespace kdstest
