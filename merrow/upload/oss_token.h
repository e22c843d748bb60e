#pragma once

#include "merrow/utils/json.h"

#include "merrow/core/task.h"
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>

namespace merrow {

// A short-lived object-storage credential.
struct OssToken
{
    QString accessKeyId;
    QString accessKeySecret;
    QString securityToken;
    std::optional<QString> expiration;

    // Each value under its capitalised key ("AccessKeyId"), else its lower-camel key ("accessKeyId").
    static OssToken fromJson(const Json &map);
    bool operator==(const OssToken &) const = default;
};

// The source of upload credentials (the application registers its own with the toolkit bridge).
class OssTokenProvider
{
public:
    virtual ~OssTokenProvider() = default;
    // nullopt when no credential could be had; may also throw.
    virtual merrow::Task<std::optional<OssToken>> fetchToken() = 0;
};

// Gives the object key of the next archive: "/"-separated segments ending in its file name.
class OssPathProvider
{
public:
    virtual ~OssPathProvider() = default;
    virtual merrow::Task<QString> buildPath() = 0;
};

// Thrown by the toolkit's own provider when the application registered none.
class UnsupportedOperation : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The provider used when none is registered: it refuses every request.
std::shared_ptr<OssTokenProvider> refusingOssTokenProvider();
// The bridge's registered provider, or the refusing one when the bridge holds none.
std::shared_ptr<OssTokenProvider> effectiveOssTokenProvider();

} // namespace merrow
