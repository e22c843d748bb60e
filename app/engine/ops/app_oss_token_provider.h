#pragma once

#include "core/app_export.h"
#include "merrow/upload/oss_token.h"

#include <stdexcept>

namespace kds {

// A failure to obtain upload credentials; its text form is "OssTokenException: " + the message.
class KDS_APP_EXPORT OssTokenException : public std::runtime_error
{
public:
    explicit OssTokenException(const QString &message);
    QString message;
};

// The application's source of short-lived object-storage credentials for diagnostic uploads: asks the
// cloud API through the toolkit's cloud client.
class KDS_APP_EXPORT AppOssTokenProvider final : public merrow::OssTokenProvider
{
public:
    static inline const QString tokenPath = QStringLiteral("/base/common/getOToken");

    // The credential of a successful reply; OssTokenException otherwise.
    [[nodiscard]] merrow::Task<std::optional<merrow::OssToken>> fetchToken() override;
};

} // namespace kds
