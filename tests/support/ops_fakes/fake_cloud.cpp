/*
 * Answers two paths of a loopback HTTP peer, one with a token as JSON and one with the bucket's
 * status. The handlers read the public fields at each request, so a test may change them in
 * between. uploads() keeps no list of its own: it parses the requests the peer recorded, through
 * formField().
 */
#include "fake_cloud.h"

#include "merrow/utils/json.h"

namespace kdstest {

FakeCloud::FakeCloud()
{
    // Both handlers capture this, so the object must stay where it was built.
    peer.on(tokenPath, [this](const HttpPeer::Request &) {
        HttpPeer::Reply reply;
        if (refuseToken) {
            reply.status = 500;
            reply.body = R"({"message":"凭证服务维护中"})";
            return reply;
        }
        Json body = Json::object();
        body["AccessKeyId"] = token.accessKeyId;
        body["AccessKeySecret"] = token.accessKeySecret;
        body["SecurityToken"] = token.securityToken;
        body["Expiration"] = token.expiration.value_or(QString());
        reply.body = merrow::jsonDump(body).toUtf8();
        return reply;
    });
    peer.on(bucketPath, [this](const HttpPeer::Request &) {
        HttpPeer::Reply reply;
        reply.status = bucketStatus;
        reply.contentType = "application/xml";
        reply.body = bucketStatus == 200 ? QByteArray() : QByteArray("<Error><Code>AccessDenied</Code></Error>");
        return reply;
    });
}

QByteArray FakeCloud::formField(const QByteArray &body, const QByteArray &name)
{
    // The closing quote keeps a field from matching a longer name, such as key against keys.
    const QByteArray marker = "name=\"" + name + "\"";
    const qsizetype at = body.indexOf(marker);
    if (at < 0)
        return {};
    const qsizetype start = body.indexOf("\r\n\r\n", at);
    if (start < 0)
        return {};
    const qsizetype end = body.indexOf("\r\n--", start + 4);
    // Skips the 4 bytes of the blank line. With start 10 and end 17, 3 bytes are taken; without a
    // following boundary, -1 takes the rest.
    return body.mid(start + 4, end < 0 ? -1 : end - start - 4);
}

QList<FakeCloud::Upload> FakeCloud::uploads() const
{
    QList<Upload> list;
    for (const HttpPeer::Request &r : peer.requestsTo(bucketPath)) {
        Upload u;
        u.key = QString::fromUtf8(formField(r.body, "key"));
        u.accessKeyId = QString::fromUtf8(formField(r.body, "OSSAccessKeyId"));
        u.securityToken = QString::fromUtf8(formField(r.body, "x-oss-security-token"));
        u.policy = QString::fromUtf8(formField(r.body, "policy"));
        u.signature = QString::fromUtf8(formField(r.body, "signature"));
        u.archive = formField(r.body, "file");
        list.append(u);
    }
    return list;
}

} // namespace kdstest
