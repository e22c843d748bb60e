/*
 * Performs one HTTP exchange as a coroutine and supplies the helpers that decode its body and
 * judge its URL. The reply's signals and the time limit meet in one Deadline; once that settles,
 * the outcome is sorted in a fixed order: reply gone, limit reached, status received, transport
 * error. Each outcome returns as a NetworkReplyData value.
 */
#include "network_call.h"

#include "merrow/platform/deadline.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QStringDecoder>

namespace merrow {

merrow::Task<NetworkReplyData> sendNetworkRequest(QNetworkAccessManager &manager, QNetworkRequest request,
                                                  QByteArray verb, QByteArray body, Clock &clock, qint64 timeoutMs)
{
    QNetworkReply *reply = nullptr;
    if (verb == "GET")
        reply = manager.get(request);
    else if (verb == "HEAD")
        reply = manager.head(request);
    else if (verb == "DELETE")
        reply = manager.deleteResource(request);
    else
        reply = manager.sendCustomRequest(request, verb, body);

    // The reply dies with its manager, which may go while the request waits (the screen that asked closed).
    const QPointer<QNetworkReply> alive(reply);
    Deadline deadline(clock, timeoutMs);
    QObject::connect(reply, &QNetworkReply::finished, &deadline, &Deadline::finish);
    // Without this, a manager deleted in mid-request would leave the caller waiting for the limit,
    // or for good when timeoutMs is 0.
    QObject::connect(reply, &QObject::destroyed, &deadline, &Deadline::finish);
    // A reply that finished before the connections were made will not emit finished again.
    if (reply->isFinished())
        deadline.finish();
    const bool inTime = co_await deadline.wait();

    NetworkReplyData data;
    // Must come first, because the branches below dereference reply, which dangles once the
    // manager has deleted it.
    if (!alive) {
        data.error = QStringLiteral("请求已取消");
        co_return data;
    }
    if (!inTime) {
        QObject::disconnect(reply, nullptr, &deadline, nullptr);
        reply->abort();
        reply->deleteLater();
        data.timedOut = true;
        data.error = QStringLiteral("请求超时 (%1ms)").arg(timeoutMs);
        co_return data;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A 404 or 500 counts as replied too and keeps its body; without a status, statusCode stays
    // -1.
    if (status.isValid()) {
        data.replied = true;
        data.statusCode = status.toInt();
        data.body = reply->readAll();
        data.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    } else {
        data.error = reply->errorString();
    }
    reply->deleteLater();
    co_return data;
}

QString decodeBody(const QByteArray &body, const QByteArray &contentType)
{
    static const QRegularExpression charsetPattern(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                                   QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = charsetPattern.match(QString::fromLatin1(contentType));
    if (m.hasMatch()) {
        QStringDecoder decoder(m.captured(1).toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

bool isSecureTransferUrl(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return !url.host().isEmpty();
    if (scheme == u"http") {
        const QString host = url.host();
        return host == u"localhost" || QHostAddress(host).isLoopback();
    }
    return false;
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    // An https URL without a port compares as 443, so it equals one that spells out :443 and
    // differs from one with :8443.
    auto defaultPort = [](const QUrl &u) { return u.scheme().toLower() == u"https" ? 443 : 80; };
    return a.isValid() && b.isValid() && a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(defaultPort(a)) == b.port(defaultPort(b));
}

} // namespace merrow
