#pragma once

#include "app_entry.h"
#include "core/router/router.h"
#include "l10n/kds_texts.h"
#include "merrow/core/awaitables.h"

#include <QObject>
#include <QString>
#include <functional>
#include <type_traits>

namespace kds {

class AppContainer;
class DialogService;

// What nearly every screen controller uses: where the display goes, the dialogs, the texts, and where the
// errors of work it starts without waiting for it go. Controllers take this plus the holders and services
// they use, never the whole container.
struct ScreenTools
{
    Router &router;
    DialogService &dialogs;
    KdsTexts &texts;
    merrow::ErrorSink errors;
};

// What a screen factory gets: the tools and the container, from which it hands the controller exactly
// what the controller uses.
struct ScreenContext
{
    ScreenTools tools;
    AppContainer &container;

    Router &router() const { return tools.router; }
    DialogService &dialogs() const { return tools.dialogs; }
    KdsTexts &texts() const { return tools.texts; }
};

// Makes the controller of one visit of a screen; the router's page owns it.
using ScreenFactory = std::function<QObject *(const ScreenContext &, const RouteContext &)>;

// Where each feature registers its screens (features/<feature>/<feature>_screens.cpp): the route's path
// (a constant of route_paths.h), its QML file and the factory of its controller.
class KDS_APP_EXPORT ScreenRegistry
{
public:
    ScreenRegistry(Router &router, ScreenContext context);

    const ScreenContext &context() const { return m_context; }

    // qmlFile is the page's path inside the QML module ("features/shell/KdsHomePage.qml"). Throws
    // RouteRegistrationError for a path that is not in the route table or already has its screen, and for
    // a QML file that is not in the module.
    void add(const QString &pattern, const QString &qmlFile, ScreenFactory factory = {});
    // A screen that no feature has built yet: the route shows the placeholder page with the screen's name.
    // Nothing when a feature has registered the path already.
    void addPlaceholder(const QString &pattern);

    // The address of a QML file of the module.
    static QUrl sourceOf(const QString &qmlFile);

private:
    Router &m_router;
    ScreenContext m_context;
};

// The wiring every view-model controller repeats: signal is emitted again whenever a source changes. A
// source is the texts (a new locale) or a holder with a changed() signal.
template<typename Receiver, typename... Sources>
void followChanges(Receiver *receiver, void (Receiver::*signal)(), Sources &...sources)
{
    const auto follow = [&](auto &source) {
        using Source = std::remove_cvref_t<decltype(source)>;
        if constexpr (std::is_same_v<Source, KdsTexts>)
            QObject::connect(&source, &KdsTexts::localeChanged, receiver, signal);
        else
            QObject::connect(&source, &Source::changed, receiver, signal);
    };
    (follow(sources), ...);
}

} // namespace kds
