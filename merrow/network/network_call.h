#pragma once

#include "merrow/core/task.h"
#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

namespace merrow {

class Clock;

// What came back from one HTTP exchange.
struct NetworkReplyData
{
    bool replied = false; // a status line arrived
    bool timedOut = false;
    int statusCode = -1;
    QByteArray body;
    QByteArray contentType;
    QString error; // transport error text when nothing usable came back
};

// Sends one request and waits for the whole reply, at most timeoutMs of the clock's time (0: no limit);
// on the limit the request is aborted.
merrow::Task<NetworkReplyData> sendNetworkRequest(QNetworkAccessManager &manager, QNetworkRequest request,
                                                  QByteArray verb, QByteArray body, Clock &clock, qint64 timeoutMs);

// Text of a body in the charset its content type names (UTF-8 when it names none or an unknown one).
QString decodeBody(const QByteArray &body, const QByteArray &contentType);

// Transfers that must not be readable or changeable on the way (installers, tools): https, or http to
// this machine's own loopback address, which never leaves the machine.
bool isSecureTransferUrl(const QUrl &url);

// scheme, host and effective port equal
bool sameOrigin(const QUrl &a, const QUrl &b);

} // namespace merrow
