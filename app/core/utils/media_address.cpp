/*
 * Filters address texts down to web URLs, and separately gives a QML engine network managers with
 * a time limit. webAddresses() passes each text through webAddress() and drops the empty results.
 */
#include "core/utils/media_address.h"

#include "core/log/log.h"

#include <QNetworkAccessManager>
#include <QQmlEngine>
#include <QQmlNetworkAccessManagerFactory>

using namespace Qt::StringLiterals;

namespace kds::media {

namespace {

class TimeLimitedNetworkFactory final : public QQmlNetworkAccessManagerFactory
{
public:
    // The engine may call this from several threads, so each call builds its own manager and
    // shares no state.
    QNetworkAccessManager *create(QObject *parent) override
    {
        auto *manager = new QNetworkAccessManager(parent);
        manager->setTransferTimeout(kTransferLimitMs);
        // Never from https down to http, never to another scheme.
        manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        return manager;
    }
};

} // namespace

QUrl webAddress(const QString &text, const QString &tag)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    // A drive path such as C:/a.png parses with the scheme "c" and so fails the test below.
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == u"http"_s || scheme == u"https"_s) && !url.host().isEmpty())
        return url;
    // The address may be a local path; only its scheme goes to the log.
    Log::warning(tag + u" 拒绝加载非网络地址"_s, Json{{"scheme", scheme.isEmpty() ? u"-"_s : scheme}});
    return {};
}

QList<QUrl> webAddresses(const QStringList &texts, const QString &tag)
{
    QList<QUrl> urls;
    for (const QString &text : texts)
        if (QUrl url = webAddress(text, tag); !url.isEmpty())
            urls.append(std::move(url));
    return urls;
}

void installTimeLimitedNetwork(QQmlEngine &engine)
{
    // Static because the engine does not own its factory, which has to outlive it. A factory
    // already set is kept.
    static TimeLimitedNetworkFactory factory;
    if (!engine.networkAccessManagerFactory())
        engine.setNetworkAccessManagerFactory(&factory);
}

} // namespace kds::media
