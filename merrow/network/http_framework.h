#pragma once

#include "merrow/utils/json.h"

#include "merrow/core/task.h"
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace merrow {

class Clock;

enum class HttpMethod { get, post, put, delete_, patch, head, options };
enum class HttpContentType { json };
QString textForm(HttpMethod method); // "HttpMethod.get", ..., "HttpMethod.delete"
QString textForm(HttpContentType contentType); // "HttpContentType.json"

struct HttpRequestConfig
{
    QString url; // absolute, or a path joined to the API domain
    HttpMethod method = HttpMethod::get;
    std::optional<Json> data; // the JSON body
    HttpContentType contentType = HttpContentType::json;
    std::optional<QString> authorization; // replaces the bearer header for this request

    static HttpRequestConfig get(QString url);
    static HttpRequestConfig post(QString url, std::optional<Json> data = std::nullopt,
                                  std::optional<QString> authorization = std::nullopt);
};

// The result of every cloud request; a failed request is a result, never an exception.
struct HttpResponse
{
    bool success = false;
    int statusCode = -1; // -1 when no reply came
    std::optional<Json> data; // the decoded JSON object
    QString message;

    static HttpResponse succeeded(int statusCode, std::optional<Json> data, QString message);
    static HttpResponse failed(int statusCode, QString message);
    // "HttpResponse{success: true, statusCode: 200, message: 操作成功}"
    QString toString() const;
};

struct HttpException
{
    QString message;
    std::optional<int> statusCode;
    // "HttpException{message: ..., statusCode: null}"
    QString toString() const;
};

// Request, response and error hooks, applied in list order.
class HttpInterceptor
{
public:
    virtual ~HttpInterceptor() = default;
    virtual merrow::Task<HttpRequestConfig> onRequest(HttpRequestConfig config) = 0;
    virtual merrow::Task<HttpResponse> onResponse(HttpResponse response) = 0;
    virtual merrow::Task<HttpException> onError(HttpException error) = 0;
};

class DefaultInterceptor final : public HttpInterceptor
{
public:
    merrow::Task<HttpRequestConfig> onRequest(HttpRequestConfig config) override { co_return config; }
    merrow::Task<HttpResponse> onResponse(HttpResponse response) override { co_return response; }
    merrow::Task<HttpException> onError(HttpException error) override { co_return error; }
};

// Extra headers added last to every request, after an asynchronous preparation.
class DeviceHeadersProvider
{
public:
    virtual ~DeviceHeadersProvider() = default;
    virtual merrow::Task<void> prepare() { co_return; }
    virtual QList<QPair<QString, QString>> headers() const { return {}; }
};

using HttpHeaders = QList<QPair<QString, QString>>;

struct HttpFrameworkConfig
{
    QString channel = QStringLiteral("KDS");
    QString posId = QStringLiteral("00");
    QString posType = QStringLiteral("M");
    QString transitionIdPrefix = QStringLiteral("KDS");
    QString apiBaseUrl; // the HTTPS base URL of the cloud API (a deployment setting)
    QString accept = QStringLiteral("application/json");
    QString userAgent = QStringLiteral("POS-System/1.0.0");
    std::shared_ptr<DeviceHeadersProvider> deviceHeadersProvider;
    std::optional<QString> posIp; // detected at start-up when none
    QString timeZone = QStringLiteral("Asia/Shanghai");
    QString tokenAuthorization; // "Basic <credential>" of the token request (a deployment setting)
    QString tokenPath = QStringLiteral("ucenter/getToken");
    // Longest a request may take, connection included; a hung request then fails instead of hanging its
    // caller (and, behind a 401, the token refresh).
    qint64 requestTimeoutMs = 30000;
};

// The one client through which the system talks to the maker's cloud API. Adds identification headers
// and a fresh transaction id to every request, sends the bearer token to the API's own origin only,
// lets the application refresh the token once after a 401, and turns every outcome into an HttpResponse.
class HttpFramework
{
public:
    static HttpFramework &instance();
    // Puts the process-wide instance back to its first state (tests only).
    static void resetForTests();

    void setClock(Clock *clock);
    Clock &clock() const;

    merrow::Task<void> initialize(HttpFrameworkConfig config);
    bool isInitialized() const;
    const std::optional<HttpFrameworkConfig> &config() const;

    QString apiDomain() const;
    // The application's own value (set by initialize, and reset on a later start-up).
    void setApiDomain(const QString &domain);
    // A domain named by the server (the token reply): taken only when it is an https URL.
    bool acceptServerApiDomain(const QString &domain);

    // accessToken = token and the base header "Authorization: Bearer <token>".
    void setAuthToken(const QString &token);
    std::optional<QString> accessToken() const;
    const HttpHeaders &baseHeaders() const;

    // Called once after a 401; true means "token refreshed, send again".
    void setOnUnauthorized(std::function<merrow::Task<bool>()> callback);
    bool isRefreshing() const;

    QList<std::shared_ptr<HttpInterceptor>> &interceptors();

    QString channel() const;
    QString posId() const;
    QString posType() const;
    QString transitionIdPrefix() const;
    std::optional<QString> posIp() const;

    merrow::Task<HttpResponse> send(HttpRequestConfig config);
    merrow::Task<HttpResponse> get(QString url);
    merrow::Task<HttpResponse> post(QString url, std::optional<Json> data = std::nullopt,
                                    std::optional<QString> authorization = std::nullopt);

    // apiDomain joined with the path (one "/" between), or the path itself when it begins with "http".
    QString buildUrl(const QString &path) const;
    // The headers of a request in the order they are sent; throws before initialize.
    HttpHeaders buildHeaders(const HttpRequestConfig &config, const QUrl &url) const;
    QString generateTransitionId() const;
    // prefix "-" "" "-0000-" yyyyMMddHHmmss + tenths "-" five digits "-" posId; microsPart is 0-999.
    static QString transitionId(const QString &prefix, const QString &posId, const QDateTime &local, int microsPart);
    // The first non-loopback IPv4 address of the machine, "127.0.0.1" when there is none.
    static QString detectLocalIpv4();

private:
    HttpFramework();
    merrow::Task<HttpResponse> doSend(HttpRequestConfig config);
    bool mayCarryToken(const QUrl &url) const;

    struct Private;
    std::unique_ptr<Private> d;

public:
    ~HttpFramework();
};

} // namespace merrow
