/*
 * Sends JSON requests to a configured API and turns the outcome into an HttpResponse. send() calls
 * doSend(), which runs the request hooks, builds URL and headers, makes the call, parses the body
 * and runs the response hooks; a std::exception on that path goes through the error hooks and ends
 * as status -1. After a 401, send() awaits the unauthorized callback and repeats the request once
 * if it reports success. Token, domain and hooks are shared by all requests through one Private
 * object. initialize must come first, because it stores the config and creates the network
 * manager.
 */
#include "http_framework.h"

#include "merrow/utils/clock.h"
#include "network_call.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QPointer>
#include <stdexcept>

namespace merrow {

QString textForm(HttpMethod method)
{
    static const char *const names[] = {"get", "post", "put", "delete", "patch", "head", "options"};
    // Indexed by the enum's value, as is the table in verbOf, so both must keep the enum's order.
    return QStringLiteral("HttpMethod.") + QLatin1String(names[int(method)]);
}

QString textForm(HttpContentType)
{
    return QStringLiteral("HttpContentType.json");
}

HttpRequestConfig HttpRequestConfig::get(QString url)
{
    HttpRequestConfig c;
    c.url = std::move(url);
    return c;
}

HttpRequestConfig HttpRequestConfig::post(QString url, std::optional<Json> data, std::optional<QString> authorization)
{
    HttpRequestConfig c;
    c.url = std::move(url);
    c.method = HttpMethod::post;
    c.data = std::move(data);
    c.authorization = std::move(authorization);
    return c;
}

HttpResponse HttpResponse::succeeded(int statusCode, std::optional<Json> data, QString message)
{
    return HttpResponse{true, statusCode, std::move(data), std::move(message)};
}

HttpResponse HttpResponse::failed(int statusCode, QString message)
{
    return HttpResponse{false, statusCode, std::nullopt, std::move(message)};
}

QString HttpResponse::toString() const
{
    // The message goes in last, so a "%1" inside it is not taken for a place to fill.
    return QStringLiteral("HttpResponse{success: %1, statusCode: %2, message: %3}")
        .arg(success ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(statusCode)
        .arg(message);
}

QString HttpException::toString() const
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside the message stays as
    // it is.
    return QStringLiteral("HttpException{message: %1, statusCode: %2}")
        .arg(message, statusCode ? QString::number(*statusCode) : QStringLiteral("null"));
}

namespace {

// A failure inside one exchange; becomes a -1 response after the error hooks.
struct SendFailure : std::runtime_error
{
    // Stored as UTF-8, which doSend reads back with fromUtf8, so Chinese texts survive.
    explicit SendFailure(const QString &text)
        : std::runtime_error(text.toStdString())
    { }
};

QByteArray verbOf(HttpMethod method)
{
    static const char *const verbs[] = {"GET", "POST", "PUT", "DELETE", "PATCH", "HEAD", "OPTIONS"};
    return verbs[int(method)];
}

bool hasBody(HttpMethod m)
{
    // For the other methods doSend leaves config.data out and passes an empty body.
    return m == HttpMethod::post || m == HttpMethod::put || m == HttpMethod::patch;
}

void setHeader(HttpHeaders &headers, const QString &name, const QString &value)
{
    for (auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            // Names match in any case, so "accept" replaces the value of "Accept"; the first
            // spelling and its place in the list stay.
            h.second = value;
            return;
        }
    headers.append({name, value});
}

void removeHeader(HttpHeaders &headers, const QString &name)
{
    headers.removeIf([&](const auto &h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

HttpHeaders initialHeaders()
{
    return {{QStringLiteral("Accept"), QStringLiteral("application/json")},
            {QStringLiteral("User-Agent"), QStringLiteral("POS-System/1.0.0")}};
}

} // namespace

struct HttpFramework::Private
{
    Clock *clock = nullptr;
    bool initialized = false;
    QString apiDomain;
    std::optional<HttpFrameworkConfig> config;
    HttpHeaders baseHeaders = initialHeaders();
    QList<std::shared_ptr<HttpInterceptor>> interceptors{std::make_shared<DefaultInterceptor>()};
    std::optional<QString> accessToken;
    // The application object may delete the manager first. The pointer then turns null, and the
    // delete in the destructor does nothing.
    QPointer<QNetworkAccessManager> manager;
    QString channel = QStringLiteral("CS");
    QString posId = QStringLiteral("00");
    QString transitionIdPrefix = QStringLiteral("QUON");
    QString posType = QStringLiteral("M");
    std::optional<QString> posIp;
    std::shared_ptr<DeviceHeadersProvider> deviceHeadersProvider = std::make_shared<DeviceHeadersProvider>();
    std::function<merrow::Task<bool>()> onUnauthorized;
    // True while the unauthorized callback runs; send() then returns a 401 as it is.
    bool refreshing = false;

    ~Private() { delete manager.data(); }
};

HttpFramework::HttpFramework()
    : d(std::make_unique<Private>())
{ }

HttpFramework::~HttpFramework() = default;

HttpFramework &HttpFramework::instance()
{
    static HttpFramework framework;
    return framework;
}

void HttpFramework::resetForTests()
{
    instance().d = std::make_unique<Private>();
}

void HttpFramework::setClock(Clock *clock)
{
    d->clock = clock;
}

Clock &HttpFramework::clock() const
{
    return d->clock ? *d->clock : static_cast<Clock &>(SystemClock::instance());
}

merrow::Task<void> HttpFramework::initialize(HttpFrameworkConfig config)
{
    d->config = config;
    // A repeated initialize keeps the manager, and with it the requests still running on it.
    if (!d->manager) {
        // Parented to the application so that it goes before the application object does.
        d->manager = new QNetworkAccessManager(QCoreApplication::instance());
        // Never follow a redirect to another origin: the bearer token must not travel there.
        d->manager->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    }
    d->channel = config.channel;
    d->posId = config.posId;
    d->posType = config.posType;
    d->transitionIdPrefix = config.transitionIdPrefix;
    d->posIp = config.posIp;
    d->apiDomain = config.apiBaseUrl;
    // Only these two base headers are replaced, so a token set before initialize stays in force.
    setHeader(d->baseHeaders, QStringLiteral("Accept"), config.accept);
    setHeader(d->baseHeaders, QStringLiteral("User-Agent"), config.userAgent);
    d->deviceHeadersProvider =
        config.deviceHeadersProvider ? config.deviceHeadersProvider : std::make_shared<DeviceHeadersProvider>();
    co_await d->deviceHeadersProvider->prepare();
    // Detected only when the config names no address. A repeated initialize has just overwritten
    // the earlier result, so it detects again.
    if (!d->posIp)
        d->posIp = detectLocalIpv4();
    d->initialized = true;
}

bool HttpFramework::isInitialized() const
{
    return d->initialized;
}

const std::optional<HttpFrameworkConfig> &HttpFramework::config() const
{
    return d->config;
}

QString HttpFramework::apiDomain() const
{
    return d->apiDomain;
}

void HttpFramework::setApiDomain(const QString &domain)
{
    d->apiDomain = domain;
}

bool HttpFramework::acceptServerApiDomain(const QString &domain)
{
    // The domain decides more than the URL: mayCarryToken lets the token travel to its origin. So
    // only an https address with a host is taken; a plain http address or a bare host name gives
    // false and leaves the present domain in place.
    const QUrl url(domain.trimmed());
    if (!url.isValid() || url.scheme().toLower() != u"https" || url.host().isEmpty())
        return false;
    d->apiDomain = domain.trimmed();
    return true;
}

void HttpFramework::setAuthToken(const QString &token)
{
    // Kept twice: the bare token for accessToken() and buildHeaders, and the finished header for
    // readers of baseHeaders().
    d->accessToken = token;
    setHeader(d->baseHeaders, QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token);
}

std::optional<QString> HttpFramework::accessToken() const
{
    return d->accessToken;
}

const HttpHeaders &HttpFramework::baseHeaders() const
{
    return d->baseHeaders;
}

void HttpFramework::setOnUnauthorized(std::function<merrow::Task<bool>()> callback)
{
    d->onUnauthorized = std::move(callback);
}

bool HttpFramework::isRefreshing() const
{
    return d->refreshing;
}

QList<std::shared_ptr<HttpInterceptor>> &HttpFramework::interceptors()
{
    return d->interceptors;
}

QString HttpFramework::channel() const
{
    return d->channel;
}
QString HttpFramework::posId() const
{
    return d->posId;
}
QString HttpFramework::posType() const
{
    return d->posType;
}
QString HttpFramework::transitionIdPrefix() const
{
    return d->transitionIdPrefix;
}
std::optional<QString> HttpFramework::posIp() const
{
    return d->posIp;
}

QString HttpFramework::buildUrl(const QString &path) const
{
    QString domain = d->apiDomain;
    // Drops one slash on each side of the joint, so a domain ending in "/" and the path "/v1" meet
    // with a single slash.
    if (domain.endsWith(u'/'))
        domain.chop(1);
    const QString stripped = path.startsWith(u'/') ? path.mid(1) : path;
    if (path.startsWith(QStringLiteral("http")))
        return path;
    return domain + u'/' + stripped;
}

bool HttpFramework::mayCarryToken(const QUrl &url) const
{
    // The present domain and the configured base URL both count, so requests to either keep their
    // token after the domain has changed.
    if (sameOrigin(url, QUrl(d->apiDomain)))
        return true;
    return d->config && sameOrigin(url, QUrl(d->config->apiBaseUrl));
}

HttpHeaders HttpFramework::buildHeaders(const HttpRequestConfig &config, const QUrl &url) const
{
    if (!d->config)
        throw SendFailure(QStringLiteral("HttpFramework 未初始化"));
    const HttpFrameworkConfig &c = *d->config;
    // Works on a copy, so the headers of one request do not leak into the next.
    HttpHeaders headers = d->baseHeaders;
    setHeader(headers, QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    // A caller's own value wins and is sent as given, without "Bearer " added. Otherwise the
    // origin decides; the removal is needed because setAuthToken has put the token into the base
    // headers copied above.
    if (config.authorization)
        setHeader(headers, QStringLiteral("Authorization"), *config.authorization);
    else if (!mayCarryToken(url))
        removeHeader(headers, QStringLiteral("Authorization")); // the token stays with the API's own origin
    else if (d->accessToken)
        setHeader(headers, QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *d->accessToken);
    setHeader(headers, QStringLiteral("jktranstionid"), generateTransitionId());
    setHeader(headers, QStringLiteral("channel"), d->channel);
    setHeader(headers, QStringLiteral("posId"), c.posId);
    setHeader(headers, QStringLiteral("posIp"), d->posIp.value_or(QString()));
    setHeader(headers, QStringLiteral("posType"), c.posType);
    setHeader(headers, QStringLiteral("timeZone"), c.timeZone);
    // Applied last, so a device header replaces one of the same name set above.
    for (const auto &h : d->deviceHeadersProvider->headers())
        setHeader(headers, h.first, h.second);
    return headers;
}

QString HttpFramework::generateTransitionId() const
{
    // One reading supplies both the time stamp and the microseconds, so the two parts belong to
    // the same moment.
    const qint64 micros = clock().nowMicros();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(micros / 1000);
    return transitionId(d->transitionIdPrefix, d->posId, local, int(micros % 1000));
}

QString HttpFramework::transitionId(const QString &prefix, const QString &posId, const QDateTime &local, int microsPart)
{
    const QDate date = local.date();
    const QTime time = local.time();
    auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    // The last digit is tenths of a second: 14:07:09.456 ends the stamp as 1407094.
    const QString stamp = QString::number(date.year()) + two(date.month()) + two(date.day()) + two(time.hour())
        + two(time.minute()) + two(time.second()) + QString::number(time.msec() / 100);
    QString digits;
    // For microsPart 123 the sums are 2091, 4213, 6335, 8457 and 10579, whose last digits give
    // "13579".
    for (int i = 0; i < 5; ++i)
        digits += QString::number((microsPart * (i + 1) * 17 + i * 31) % 10);
    return prefix + QStringLiteral("--0000-") + stamp + u'-' + digits + u'-' + posId;
}

QString HttpFramework::detectLocalIpv4()
{
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces())
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            // The first IPv4 address that is not loopback wins, in the order the system lists its
            // interfaces.
            const QHostAddress ip = entry.ip();
            if (ip.protocol() == QAbstractSocket::IPv4Protocol && !ip.isLoopback())
                return ip.toString();
        }
    return QStringLiteral("127.0.0.1");
}

merrow::Task<HttpResponse> HttpFramework::get(QString url)
{
    return send(HttpRequestConfig::get(std::move(url)));
}

merrow::Task<HttpResponse> HttpFramework::post(QString url, std::optional<Json> data,
                                               std::optional<QString> authorization)
{
    return send(HttpRequestConfig::post(std::move(url), std::move(data), std::move(authorization)));
}

merrow::Task<HttpResponse> HttpFramework::send(HttpRequestConfig config)
{
    HttpResponse response = co_await doSend(config);
    // The refreshing test also covers requests the callback itself sends through here: their 401
    // comes straight back instead of starting another refresh inside the first.
    if (response.statusCode != 401 || !d->onUnauthorized || d->refreshing)
        co_return response;
    d->refreshing = true;
    bool refreshed = false;
    try {
        refreshed = co_await d->onUnauthorized();
    } catch (...) {
        // Cleared before the exception goes on to the caller; otherwise no later 401 would start a
        // refresh.
        d->refreshing = false;
        throw;
    }
    d->refreshing = false;
    // doSend took its own copy of config, so the repeat starts from the caller's request, runs the
    // hooks again and picks up a token the callback has set. A second 401 is returned as it is.
    if (refreshed)
        co_return co_await doSend(config);
    co_return response;
}

merrow::Task<HttpResponse> HttpFramework::doSend(HttpRequestConfig config)
{
    // A copy, so one request meets the same hooks from start to end even if the list changes
    // during an await.
    const auto interceptors = d->interceptors;
    // Carries the error text out of the catch block, because C++ allows no co_await in a handler
    // and the error hooks must be awaited.
    std::optional<QString> failure;
    try {
        for (const auto &i : interceptors)
            config = co_await i->onRequest(config);
        // Built after the request hooks, so a URL they changed also decides whether the token may
        // go along.
        const QUrl url(buildUrl(config.url));
        const HttpHeaders headers = buildHeaders(config, url);
        QByteArray body;
        if (config.data && hasBody(config.method))
            body = jsonDump(*config.data).toUtf8();
        if (!d->manager)
            throw SendFailure(QStringLiteral("HttpFramework 未初始化"));

        QNetworkRequest request(url);
        for (const auto &h : headers)
            request.setRawHeader(h.first.toUtf8(), h.second.toUtf8());
        // The config is known to be set here, as buildHeaders throws without one.
        const NetworkReplyData reply = co_await sendNetworkRequest(*d->manager, request, verbOf(config.method), body,
                                                                   clock(), d->config->requestTimeoutMs);
        if (!reply.replied)
            throw SendFailure(reply.error);

        HttpResponse result;
        // Has its own handler so that an unreadable body keeps the server's status: a 200 with
        // broken JSON becomes a failed response with 200, not -1, and goes on to the response
        // hooks instead of the error hooks.
        try {
            std::optional<Json> data;
            const QString text = decodeBody(reply.body, reply.contentType);
            // An empty body is no error: a 204 succeeds without data and with the default message.
            if (!text.isEmpty()) {
                const std::string bytes = text.toStdString();
                // Checked on the raw bytes, before the parser builds the nested values.
                if (!jsonDepthWithin(bytes))
                    throw std::runtime_error("响应嵌套过深");
                Json parsed = Json::parse(bytes);
                if (!parsed.is_object())
                    throw std::runtime_error("响应不是 JSON 对象: " + std::string(parsed.type_name()));
                data = std::move(parsed);
            }
            auto textOf = [&](const char *key) -> std::optional<QString> {
                const Json *v = data ? jsonFind(*data, key) : nullptr;
                // A missing key and a null both count as no text, while another type throws and
                // makes the whole response a parse failure, even with a 2xx status.
                if (!v || v->is_null())
                    return std::nullopt;
                if (!v->is_string())
                    throw std::runtime_error(std::string(key) + " 不是文本");
                return v->get<QString>();
            };
            if (reply.statusCode >= 200 && reply.statusCode < 300) {
                const QString message = textOf("message").value_or(QStringLiteral("操作成功"));
                result = HttpResponse::succeeded(reply.statusCode, std::move(data), message);
            } else {
                std::optional<QString> message = textOf("message");
                if (!message)
                    message = textOf("error");
                // failed() carries no data, so the body of such an answer reaches the caller only
                // through "message" or, without that, "error".
                result = HttpResponse::failed(reply.statusCode, message.value_or(QStringLiteral("请求失败")));
            }
        } catch (const std::exception &e) {
            result =
                HttpResponse::failed(reply.statusCode, QStringLiteral("响应解析失败: ") + QString::fromUtf8(e.what()));
        }
        for (const auto &i : interceptors) {
            HttpResponse hooked = co_await i->onResponse(result);
            // The first hook that hands back a failure ends the chain. A 404 thus passes the first
            // hook only, unless that hook turns it into a success.
            if (!hooked.success)
                co_return HttpResponse::failed(hooked.statusCode, hooked.message);
            result = std::move(hooked);
        }
        co_return result;
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    // Reached only through the catch above, so failure holds a text.
    HttpException error{QStringLiteral("网络请求失败: ") + *failure, std::nullopt};
    for (const auto &i : interceptors)
        error = co_await i->onError(error);
    // The hooks can change the message, but a status code they set is not used. They run outside
    // the try block, so what they throw goes to the caller.
    co_return HttpResponse::failed(-1, error.message);
}

} // namespace merrow
