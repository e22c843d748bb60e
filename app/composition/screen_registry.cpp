/*
 * Checks that the page's QML file is among the resources before the router learns of the route, so
 * a wrong path fails at registration and not when the page is opened.
 */
#include "composition/screen_context.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace kds {

ScreenRegistry::ScreenRegistry(Router &router, ScreenContext context)
    : m_router(router)
    , m_context(std::move(context))
{ }

void ScreenRegistry::add(const QString &pattern, const QString &name, const QString &qmlFile, ScreenFactory factory)
{
    if (!QFile::exists(u":/qt/qml/Kds/"_s + qmlFile))
        throw RouteRegistrationError("the QML module has no file " + qmlFile.toStdString() + " for "
                                     + pattern.toStdString());
    ControllerFactory make;
    // Without a factory, make stays empty and the router gets no controller factory. The wrapper
    // holds its own copy of the context, so it does not need the registry later, but the objects
    // the context refers to must outlive it.
    if (factory)
        make = [context = m_context, factory = std::move(factory)](const RouteContext &route) {
            return factory(context, route);
        };
    m_router.registerScreen(pattern, name, qmlModuleSource(qmlFile), std::move(make));
}

void ScreenRegistry::addPlaceholder(const QString &pattern, const QString &name, const QString &text)
{
    m_router.registerPlaceholder(pattern, name, text);
}

} // namespace kds
