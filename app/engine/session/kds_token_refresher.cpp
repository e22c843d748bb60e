/*
 * Fetches a new bearer token from the user centre and hands it to the HTTP client.
 * registerKdsTokenRefresh hooks refresh() to unauthorised replies; refresh() then picks the
 * account from the display state or the configuration, both asked for anew on every run, posts it
 * to tokenUrl() and checks the reply step by step. Until those checks pass, the client's token is
 * not touched here.
 */
#include "engine/session/kds_token_refresher.h"

#include "core/log/log.h"
#include "merrow/network/http_framework.h"
#include "merrow/network/network_call.h"
#include "merrow/utils/clock.h"

#include <QUrl>

namespace kds {

namespace {

// The first of the store's entries that holds a non-empty text; a value that is not text is an error.
struct StoreKey
{
    const char *name;
    StoreText StoreInfo::*entry;
};
// Order is priority: a non-empty userName wins, and staffCode is looked at only when userName is
// absent or empty.
const std::vector<StoreKey> kUserNameKeys = {{"userName", &StoreInfo::userName}, {"staffCode", &StoreInfo::staffCode}};
const std::vector<StoreKey> kPasswordKeys = {{"password", &StoreInfo::password}};
const std::vector<StoreKey> kStoreCodeKeys = {{"storeSysCode", &StoreInfo::storeSysCode}};

std::optional<QString> storeText(const std::optional<StoreInfo> &store, const std::vector<StoreKey> &keys)
{
    if (!store)
        return std::nullopt;
    for (const StoreKey &key : keys) {
        const StoreText &v = (*store).*key.entry;
        if (!v.present())
            continue;
        // Throwing ends the search even if a later key holds a usable text; refresh() catches it
        // and returns false.
        if (!v.isText)
            throw std::runtime_error(std::string("store.") + key.name + " 不是文本");
        if (!v.form->isEmpty())
            return *v.form;
    }
    return std::nullopt;
}

} // namespace

KdsTokenRefresher::KdsTokenRefresher(Sources sources, CloudSettings settings, merrow::HttpFramework &http,
                                     merrow::Clock &clock)
    : m_sources(std::move(sources))
    , m_settings(std::move(settings))
    , m_http(http)
    , m_clock(clock)
{ }

QString KdsTokenRefresher::tokenUrl() const
{
    QString base = m_settings.userCenterUrl;
    // tokenPath starts with a slash, so trailing ones go first: a base ending in "/api//" gives an
    // address ending in "/api/ucenter/getToken".
    while (base.endsWith(u'/'))
        base.chop(1);
    const QUrl url(base + tokenPath);
    // The request carries the password: only over https (or to this machine itself).
    if (base.isEmpty() || !url.isValid() || url.host().isEmpty() || !merrow::isSecureTransferUrl(url))
        return {};
    return url.toString();
}

merrow::Task<bool> KdsTokenRefresher::refresh()
{
    try {
        // Both references are used only before the co_await below, with the needed values copied
        // out, since the state may change during the wait.
        const KdsState &state = m_sources.state();
        const KdsConfig &config = m_sources.config();
        QString userName = storeText(state.store, kUserNameKeys).value_or(QString());
        if (userName.isEmpty())
            userName = config.savedStaffCode;
        if (userName.isEmpty()) {
            Log::warning(QStringLiteral("[TOKEN] 刷新失败：缺少 userName，跳过"));
            co_return false;
        }
        // The password falls back separately from the name, and an empty one does not stop the
        // request.
        QString password = storeText(state.store, kPasswordKeys).value_or(QString());
        if (password.isEmpty())
            password = config.savedPassword;
        const QString storeSysCode = storeText(state.store, kStoreCodeKeys).value_or(QString());

        Json body = Json::object();
        body["username"] = userName;
        body["password"] = password;
        body["randomStr"] = m_clock.nowMs();
        body["storeSysCode"] = storeSysCode;
        // Only this copy is masked, as body itself is sent; an empty password stays "" so the log
        // shows that it was missing.
        Json shown = body;
        shown["password"] = password.isEmpty() ? "" : "******";
        const QString shownBody = merrow::jsonDump(shown);

        const QString url = tokenUrl();
        if (url.isEmpty()) {
            Log::warning(QStringLiteral("[TOKEN] 刷新失败：未配置可用的用户中心地址"));
            co_return false;
        }
        const std::optional<QString> authorization = QString(QStringLiteral("Basic ") + m_settings.clientCredential);
        const merrow::HttpResponse response = co_await m_http.post(url, body, authorization);

        // The reply carries the token: only its status and code are written down.
        const Json *codeValue = response.data ? merrow::jsonFind(*response.data, "code") : nullptr;
        const QString codeText = codeValue ? merrow::jsonTextForm(*codeValue) : QStringLiteral("null");
        Log::info(QStringLiteral("[TOKEN] 刷新请求：url=") + url + QStringLiteral(" | 请求参数=") + shownBody
                  + QStringLiteral(" | 响应=HTTP ") + QString::number(response.statusCode) + QStringLiteral(" code=")
                  + codeText);
        if (!response.success) {
            Log::warning(QStringLiteral("[TOKEN] 刷新失败：HTTP ") + QString::number(response.statusCode) + u' '
                         + response.message);
            co_return false;
        }
        if (!response.data || !response.data->is_object())
            co_return false;
        const Json *data = merrow::jsonFind(*response.data, "data");
        // A missing or non-object data becomes an empty object, so the token lookup finds nothing
        // and the failure branch below runs. token points into inner, which must outlive its use.
        const Json inner = data && data->is_object() ? *data : Json::object();
        const Json *token = merrow::jsonFind(inner, "access_token");
        // The code must be a JSON number: 0 and 0.0 pass, the text "0" does not.
        const bool codeIsZero = codeValue && codeValue->is_number() && codeValue->get<double>() == 0;
        if (codeIsZero && token && token->is_string() && !token->get<std::string>().empty()) {
            m_http.setAuthToken(token->get<QString>());
            // A refused domain costs only a warning: the new token is already installed, so the
            // result stays true.
            const Json *domain = merrow::jsonFind(inner, "quon_api_domain");
            if (domain && domain->is_string() && !domain->get<std::string>().empty()
                && !m_http.acceptServerApiDomain(domain->get<QString>()))
                Log::warning(QStringLiteral("[TOKEN] 服务端下发的 API 域名不是 https 地址，已忽略: ")
                             + domain->get<QString>());
            Log::info(QStringLiteral("[TOKEN] 刷新成功，已更新 Bearer token"));
            co_return true;
        }
        Log::warning(QStringLiteral("[TOKEN] 刷新失败：响应 code=") + codeText + QStringLiteral("，无 token | url=")
                     + url + QStringLiteral(" | 请求参数=") + shownBody);
        co_return false;
    } catch (const std::exception &e) {
        Log::warning(QStringLiteral("[TOKEN] 刷新异常：") + QString::fromUtf8(e.what()));
        co_return false;
    }
}

void registerKdsTokenRefresh(KdsTokenRefresher &refresher)
{
    // The handler captures a reference, so the refresher must live as long as the client can call
    // the handler.
    merrow::HttpFramework::instance().setOnUnauthorized([&refresher]() { return refresher.refresh(); });
}

} // namespace kds
