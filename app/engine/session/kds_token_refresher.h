#pragma once

#include "core/app_export.h"
#include "core/network/cloud_settings.h"
#include "engine/state/kds_state.h"

#include "merrow/core/task.h"
#include <functional>

namespace merrow {
class Clock;
class HttpFramework;
} // namespace merrow

namespace kds {

// Renews the cloud token after the cloud refused a request with 401: logs in to the user centre with the
// store account of the current login (else the saved staff code and password), installs the new bearer
// token in the cloud client, and takes a server-named API domain only through the client's check. The
// password, the token and the reply never reach a log line.
class KDS_APP_EXPORT KdsTokenRefresher
{
public:
    static inline const QString tokenPath = QStringLiteral("/ucenter/getToken");

    struct Sources
    {
        std::function<const KdsState &()> state;
        std::function<const KdsConfig &()> config;
    };

    KdsTokenRefresher(Sources sources, CloudSettings settings, merrow::HttpFramework &http, merrow::Clock &clock);

    // True when a new token was installed; false otherwise (one warning line). Never throws.
    [[nodiscard]] merrow::Task<bool> refresh();

    // The absolute address of the token request, empty when no usable user centre is configured.
    QString tokenUrl() const;

private:
    Sources m_sources;
    CloudSettings m_settings;
    merrow::HttpFramework &m_http;
    merrow::Clock &m_clock;
};

// Makes the container's token refresher and installs its refresh as the cloud client's handler of
// unauthorised replies.
KDS_APP_EXPORT void registerKdsTokenRefresh(KdsTokenRefresher &refresher);

} // namespace kds
