/*
 * The functions here work from their arguments alone and keep nothing between calls, so they can
 * be called in any order. Both address checks split at the dots and read the parts through
 * wholeNumberOf(). A failure goes through two steps, from link error to cause and from cause to
 * text key, so that a cause found elsewhere can enter at the second. clockSkewOf() and
 * cashierTimeText() take the same signed difference, cashier minus device in milliseconds.
 */
#include "features/login/kds_login_rules.h"

#include "core/l10n/kds_localizations.h"
#include "engine/session/kds_connection_state.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace kds::login {

namespace {

// A whole number with an optional sign; nothing when the text is not one.
std::optional<qint64> wholeNumberOf(const QString &part)
{
    // Eighteen digits always fit a qint64, so the conversion below cannot overflow; a longer
    // number counts as no number.
    static const QRegularExpression pattern(u"^[+-]?[0-9]{1,18}$"_s);
    if (!pattern.match(part).hasMatch())
        return std::nullopt;
    return part.toLongLong();
}

} // namespace

// The first bad part from the left decides the result: "300..1.1" gives octetRange although its
// second part is empty. A part that is no number, such as "1a", is reported like 256, as
// octetRange.
IpCheck validateIp(const QString &text)
{
    const QStringList parts = text.split(u'.');
    if (parts.size() != 4)
        return IpCheck::formatIncomplete;
    for (const QString &part : parts) {
        if (part.isEmpty())
            return IpCheck::formatIncomplete;
        const std::optional<qint64> n = wholeNumberOf(part);
        if (!n || *n < 0 || *n > 255)
            return IpCheck::octetRange;
    }
    return IpCheck::ok;
}

std::optional<QString> ipCheckText(IpCheck check, const KdsLocalizations &texts)
{
    switch (check) {
    case IpCheck::ok:
        return std::nullopt;
    case IpCheck::formatIncomplete:
        return texts.text(tk::ip_format_incomplete);
    case IpCheck::octetRange:
        return texts.text(tk::ip_octet_range);
    }
    // Reached only by a value outside the enum, since each case above returns.
    return std::nullopt;
}

std::optional<QString> subnetPrefixOf(const QString &address)
{
    const QStringList parts = address.split(u'.');
    if (parts.size() != 4)
        return std::nullopt;
    for (const QString &part : parts)
        if (part.isEmpty() || !wholeNumberOf(part))
            return std::nullopt;
    return parts.mid(0, 3).join(u'.');
}

std::optional<QString> extractIpFromUrl(const std::optional<QString> &url)
{
    if (!url)
        return std::nullopt;
    const QUrl parsed(*url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return std::nullopt;
    return parsed.host() + u':' + QString::number(parsed.port(0));
}

// An empty code differs from refused and so gives other. malformedReply never comes from here.
FailureCause failureCauseOf(std::optional<KdsConnectionError> code)
{
    // Only a refusal has a text of its own; every other failure of the link reads as a connection failure.
    return code == KdsConnectionError::refused ? FailureCause::refused : FailureCause::other;
}

TextKey friendlyErrorKey(FailureCause cause)
{
    switch (cause) {
    case FailureCause::refused:
        return tk::conn_refused;
    case FailureCause::malformedReply:
        return tk::conn_format;
    case FailureCause::other:
        break;
    }
    return tk::conn_generic;
}

std::optional<ClockSkew> clockSkewOf(qint64 differenceMs)
{
    const qint64 magnitude = differenceMs < 0 ? -differenceMs : differenceMs;
    if (magnitude < kClockSkewWarnMs)
        return std::nullopt;
    ClockSkew skew;
    // Adding half a minute before the whole division rounds: 209'999 ms gives 3 minutes, 210'000
    // ms gives 4. The sign is already gone and goes into fast instead.
    skew.minutes = (magnitude + 30'000) / 60'000; // halves away from zero
    skew.fast = differenceMs > 0;
    skew.text = (skew.fast ? u"快 "_s : u"慢 "_s) + QString::number(skew.minutes) + u" 分钟"_s;
    return skew;
}

QString cashierTimeText(qint64 deviceNowMicros, qint64 differenceMs)
{
    const qint64 micros = deviceNowMicros + differenceMs * 1000;
    // Division truncates towards zero, so negative values are shifted to round down. For -1 µs
    // this gives ms = -1 and subMillis = 999, which keeps subMillis within 0 to 999.
    const qint64 ms = micros >= 0 ? micros / 1000 : (micros - 999) / 1000;
    const int subMillis = int(micros - ms * 1000);
    QString text = QDateTime::fromMSecsSinceEpoch(ms).toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s);
    if (subMillis != 0)
        text += QStringLiteral("%1").arg(subMillis, 3, 10, QLatin1Char('0'));
    // "12:00:05.123" becomes "12:00:05", while "12:00:05.123456" becomes "12:00:05.12".
    text.chop(4);
    return text;
}

QStringList withRecentIp(QStringList recent, const QString &ip)
{
    // Removing the address first moves a known one to the front instead of listing it twice. Only
    // a new address can push a full list to nine, and then the last, oldest entry drops out.
    recent.removeAll(ip);
    recent.prepend(ip);
    if (recent.size() > kMaxRecentIps)
        recent.resize(kMaxRecentIps);
    return recent;
}

QString connectionStatusText(const KdsConnectionState &state, const KdsLocalizations &texts)
{
    // Tested first, so an open breaker hides whatever the connection state says.
    if (state.circuitOpen)
        return texts.text(tk::conn_status_circuit_open);
    switch (state.connectionState) {
    case WsConnectionState::connected:
        return texts.text(tk::connected);
    case WsConnectionState::connecting:
        return texts.text(tk::conn_status_connecting);
    case WsConnectionState::reconnecting:
        return texts.text(tk::conn_status_reconnecting);
    case WsConnectionState::disconnected:
        break;
    }
    // An error message that is present wins over the standard text, even when it is empty.
    return state.errorMessage.value_or(texts.text(tk::conn_status_disconnected));
}

QString homeRouteOf(const KdsConfig &config)
{
    switch (config.sysModelType) {
    case SysModelType::kds:
        // Only this mode looks at outModelType; the others have one screen each.
        return config.outModelType == OutModelType::split ? u"/kds/split"_s : u"/kds/normal"_s;
    case SysModelType::tn:
        return u"/kds/take-number"_s;
    case SysModelType::tv:
        return u"/kds/call-number"_s;
    case SysModelType::kqd:
        return u"/kds/fast-foods"_s;
    case SysModelType::kdm:
        return u"/kds/screen-menus"_s;
    case SysModelType::ksm:
        return u"/kds/dish-monitor"_s;
    }
    return u"/kds/normal"_s;
}

} // namespace kds::login
