/*
 * Reads temporary storage credentials from JSON and decides which provider supplies them. A
 * provider registered with the bridge wins; otherwise a stand-by takes its place whose fetch fails
 * with a clear message, so callers always get a non-null pointer.
 */
#include "oss_token.h"

#include "merrow/core/toolkit_bridge.h"

namespace merrow {

namespace {

// A null value counts as absent, so {"AccessKeyId": null, "accessKeyId": "a"} still gives "a".
// When both spellings hold a value, the capitalised one wins.
std::optional<QString> read(const Json &map, const char *capitalised, const char *lowerCamel)
{
    for (const char *key : {capitalised, lowerCamel}) {
        const Json *v = jsonFind(map, key);
        if (v && !v->is_null())
            return jsonTextForm(*v);
    }
    return std::nullopt;
}

class RefusingTokenProvider final : public OssTokenProvider
{
public:
    merrow::Task<std::optional<OssToken>> fetchToken() override
    {
        throw UnsupportedOperation("未注入 OssTokenProvider，请在 ToolkitBridge.init() 中设置 ossTokenProvider");
        // Never reached, but it makes the function a coroutine, so the exception goes through the
        // task instead of leaving the call directly.
        co_return std::nullopt;
    }
};

} // namespace

OssToken OssToken::fromJson(const Json &map)
{
    OssToken t;
    t.accessKeyId = read(map, "AccessKeyId", "accessKeyId").value_or(QString());
    t.accessKeySecret = read(map, "AccessKeySecret", "accessKeySecret").value_or(QString());
    t.securityToken = read(map, "SecurityToken", "securityToken").value_or(QString());
    // Stays absent when missing, unlike the other fields, which become empty strings;
    // policyDocument() then sets its own one-hour limit.
    t.expiration = read(map, "Expiration", "expiration");
    return t;
}

std::shared_ptr<OssTokenProvider> refusingOssTokenProvider()
{
    static const std::shared_ptr<OssTokenProvider> provider = std::make_shared<RefusingTokenProvider>();
    return provider;
}

std::shared_ptr<OssTokenProvider> effectiveOssTokenProvider()
{
    std::shared_ptr<OssTokenProvider> registered = ToolkitBridge::ossTokenProvider();
    return registered ? registered : refusingOssTokenProvider();
}

} // namespace merrow
