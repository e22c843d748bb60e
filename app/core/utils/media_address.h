#pragma once

#include "core/app_export.h"

#include <QString>
#include <QStringList>
#include <QUrl>

class QQmlEngine;

namespace kds {

// Image and video addresses come from the cashier PC's data and settings. Only web addresses are loaded:
// a local file, a resource of the application or a network share named there is refused and logged.
namespace media {

// How long a picture may take to arrive, and how long a video may take to start.
inline constexpr int kTransferLimitMs = 15'000;

// The address as a loadable URL: an http or https address with a host. Anything else (file:, qrc:, a UNC
// or drive path, a bare name, another scheme) gives an empty URL and a log line under tag.
KDS_APP_EXPORT QUrl webAddress(const QString &text, const QString &tag);
// The loadable URLs of a list of addresses, in order; refused ones are left out.
KDS_APP_EXPORT QList<QUrl> webAddresses(const QStringList &texts, const QString &tag);

// Gives the engine's network loads (the screens' network images) the transfer time limit.
KDS_APP_EXPORT void installTimeLimitedNetwork(QQmlEngine &engine);

} // namespace media
} // namespace kds
