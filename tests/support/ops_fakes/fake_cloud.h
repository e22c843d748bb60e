#pragma once

#include "merrow/upload/oss_token.h"
#include "platform_fakes/http_peer.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace kdstest {

// The maker's cloud for the diagnostics upload, on loopback: the API answers the storage token request, and
// the bucket takes form uploads (PostObject) and keeps them. Either can be told to refuse.
class FakeCloud
{
public:
    // One archive the bucket took, with the form's fields.
    struct Upload
    {
        QString key;
        QString accessKeyId;
        QString securityToken;
        QString policy;
        QString signature;
        QByteArray archive;
    };

    static inline const QString tokenPath = QStringLiteral("/base/common/getOToken");
    static inline const QString bucketPath = QStringLiteral("/bucket");

    FakeCloud();

    QString apiBaseUrl() const { return peer.baseUrl(); }
    QString bucketUrl() const { return peer.url(bucketPath); }

    // The token the API hands out; its secret parts must never show up anywhere but the upload form.
    merrow::OssToken token{QStringLiteral("STS.key-8c1f0a"), QStringLiteral("secret-5e2a91d7"),
                           QStringLiteral("sectoken-77f0c3b2"), QStringLiteral("2099-01-01T00:00:00Z")};
    bool refuseToken = false; // the API answers 500 with a message
    int bucketStatus = 200; // what the bucket answers a form upload

    int tokenRequests() const { return int(peer.requestsTo(tokenPath).size()); }
    // The form uploads the bucket received, accepted or not.
    QList<Upload> uploads() const;
    // The text of a form field of a multipart body.
    static QByteArray formField(const QByteArray &body, const QByteArray &name);

    HttpPeer peer;
};

} // namespace kdstest
