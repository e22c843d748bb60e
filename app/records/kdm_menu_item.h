#pragma once

#include "core/app_export.h"
#include "merrow/utils/json.h"

#include <QStringList>
#include <optional>

namespace kds {

// One digital menu as the cashier PC describes it in "pos_digital_menu".
struct KDS_APP_EXPORT KdmMenuItem
{
    QString id;
    QString menuName;
    QString menuMode; // "SP" one image, "MP" carousel, "VD" video
    QStringList urls;
    qint64 intervalSeconds = 5; // between two images of a carousel

    // Never fails on a malformed "urls" or "settings".
    static KdmMenuItem fromMap(const Json &map);
    // The interval rule: an integer of 1 or more as it is, a positive real rounded half away from zero,
    // anything else 5.
    static qint64 intervalOf(const Json *time);
    // {"time": number} read from a settings text: the "time" key of a brace text, else the first number.
    static std::optional<Json> parseSettings(const QString &text);

    bool operator==(const KdmMenuItem &) const = default;
};

} // namespace kds
