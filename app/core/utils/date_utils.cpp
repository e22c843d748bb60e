#include "core/utils/date_utils.h"

namespace kds {

QString DateUtils::formatDateTime(const QDateTime &dateTime)
{
    // Numeric fields only, so the text does not depend on the locale.
    return dateTime.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace kds
