/*
 * Names a reprint outcome by its enumerator's spelling; a value outside the three enumerators
 * gives an empty text.
 */
#include "engine/state/kds_engine_ports.h"

namespace kds {

QString reprintStatusName(KdsReprintStatus status)
{
    switch (status) {
    case KdsReprintStatus::success:
        return QStringLiteral("success");
    case KdsReprintStatus::noPrinter:
        return QStringLiteral("noPrinter");
    case KdsReprintStatus::failed:
        return QStringLiteral("failed");
    }
    return {};
}

} // namespace kds
