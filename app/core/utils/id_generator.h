#pragma once

#include "core/app_export.h"

#include <QString>
#include <functional>

namespace merrow {
class Clock;
}

namespace kds {

// Identifiers made by this display.
struct KDS_APP_EXPORT IdGenerator
{
    // A whole number from 0 to 99999.
    using RandomBelow100000 = std::function<int()>;

    // store code + mode code + device id + "@" + local time "yyyyMMddHHmmss" + a random number written
    // with five digits (the system's random numbers unless given). Never fails; the printer edit screen
    // refuses to call it with an empty part.
    static QString generatePrinterId(const QString &deviceUniqueId, const QString &storeCode, const QString &modeCode,
                                     const merrow::Clock &clock, const RandomBelow100000 &random = {});
};

} // namespace kds
