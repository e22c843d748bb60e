/*
 * Builds resource URLs for QML files by prefixing the module's path.
 */
#include "core/router/screen_tools.h"

using namespace Qt::StringLiterals;

namespace kds {

QUrl qmlModuleSource(const QString &qmlFile)
{
    return QUrl(u"qrc:/qt/qml/Kds/"_s + qmlFile);
}

} // namespace kds
