#pragma once

#include "core/app_export.h"

#include <QDateTime>
#include <QString>

namespace kds {

// The one text form of times in cashier messages and stored rows.
struct KDS_APP_EXPORT DateUtils
{
    // The local date-time as "yyyy-MM-dd HH:mm:ss".
    static QString formatDateTime(const QDateTime &dateTime);
};

} // namespace kds
