#pragma once

#include "core/app_export.h"
#include "core/l10n/kds_text_keys.h"
#include "engine/session/kds_connection_state.h"
#include "records/kds_config.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kds {

class KdsLocalizations;

// The login screen's rules that need no screen: the address check, the subnet prefix, the address of an
// open socket, the user text of a connection error, the clock-skew warning, the recent-address list, the
// connection status line and where a login leads.
namespace login {

inline constexpr int kMaxRecentIps = 8;
// A difference to the cashier's clock from which the login warns (3 minutes).
inline constexpr qint64 kClockSkewWarnMs = 180'000;

enum class IpCheck { ok, formatIncomplete, octetRange };

// Four dotted parts, each a whole number from 0 to 255 (the text is checked as it is given).
KDS_APP_EXPORT IpCheck validateIp(const QString &text);
// The error text of a check, nothing when the address is valid.
KDS_APP_EXPORT std::optional<QString> ipCheckText(IpCheck check, const KdsLocalizations &texts);
// The first three parts of a four-part address whose parts all read as whole numbers; no range test.
KDS_APP_EXPORT std::optional<QString> subnetPrefixOf(const QString &address);
// "host:port" of an address, nothing when there is none or it does not parse.
KDS_APP_EXPORT std::optional<QString> extractIpFromUrl(const std::optional<QString> &url);
// What the login tells the user of a failed connect or login, by its cause: the cashier PC refused the
// connection, its login reply did not read, or anything else.
enum class FailureCause { refused, malformedReply, other };
// The cause a connection error stands for (no error: other).
KDS_APP_EXPORT FailureCause failureCauseOf(std::optional<KdsConnectionError> code);
// The user's text of a cause.
KDS_APP_EXPORT TextKey friendlyErrorKey(FailureCause cause);

struct ClockSkew
{
    qint64 minutes = 0; // rounded half away from zero, without sign
    bool fast = false; // the device is behind the cashier (the cashier's clock is ahead)
    QString text; // "快 3 分钟" / "慢 3 分钟"
};
// Nothing below 3 minutes of difference (cashier minus device, in ms).
KDS_APP_EXPORT std::optional<ClockSkew> clockSkewOf(qint64 differenceMs);
// The cashier's local time (device time plus the difference) as the warning shows it:
// "yyyy-MM-dd HH:mm:ss.mmm", three more digits of microseconds when there are any, minus the last four
// characters.
KDS_APP_EXPORT QString cashierTimeText(qint64 deviceNowMicros, qint64 differenceMs);

// The recent addresses after a successful connect to ip: newest first, no duplicates, at most 8.
KDS_APP_EXPORT QStringList withRecentIp(QStringList recent, const QString &ip);

// The status line under the address field; the first match of: breaker pause, connected, connecting,
// reconnecting, else the state's error or "未连接".
KDS_APP_EXPORT QString connectionStatusText(const KdsConnectionState &state, const KdsLocalizations &texts);

// The screen a login opens for the configured working mode.
KDS_APP_EXPORT QString homeRouteOf(const KdsConfig &config);

} // namespace login
} // namespace kds
