/*
 * Fetches an OSS token with one GET to the cloud API and turns a thrown std::exception or an
 * unusable reply into an OssTokenException.
 */
#include "engine/ops/app_oss_token_provider.h"

#include "merrow/network/http_framework.h"

namespace kds {

OssTokenException::OssTokenException(const QString &text)
    : std::runtime_error(QString(QStringLiteral("OssTokenException: ") + text).toStdString())
    , message(text)
{ }

merrow::Task<std::optional<merrow::OssToken>> AppOssTokenProvider::fetchToken()
{
    const QString failed = QStringLiteral("获取 STS 凭证失败：");
    merrow::HttpResponse response;
    try {
        response = co_await merrow::HttpFramework::instance().get(tokenPath);
    } catch (const std::exception &e) {
        throw OssTokenException(failed + QString::fromUtf8(e.what()));
    }
    // The success flag alone is not enough: a reply whose data is missing or not an object falls
    // through to the throw.
    if (response.success && response.data && response.data->is_object())
        co_return merrow::OssToken::fromJson(*response.data);
    throw OssTokenException(failed + response.message);
}

} // namespace kds
