#include "app_entry.h"

#include "composition/app_bootstrap.h"
#include "composition/app_container.h"
#include "composition/shell_assembly.h"

#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QUrl>

extern void qml_register_types_Kds();

void kdsRegisterQmlModule(QQmlEngine *engine)
{
    static const bool registered = [] {
        qml_register_types_Kds();
        return true;
    }();
    Q_UNUSED(registered);
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
}

int kds_app_start(QQmlApplicationEngine *engine)
{
    // The container and the start-up live as long as the engine, that is for the whole process.
    kdsStartApp(engine, new kds::AppContainer(engine));
    return 0;
}

void kdsStartApp(QQmlApplicationEngine *engine, kds::AppContainer *container)
{
    kdsRegisterQmlModule(engine);
    // Every window of the program (the main one and the start-up's pages) shows the program's icon.
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/qt/qml/Kds/assets/app_icon.png")));
    kds::AppBootstrap::Options options;
    options.buildApp = &kds::ShellAssembly::buildApp;
    auto *bootstrap = new kds::AppBootstrap(*container, *engine, std::move(options), engine);
    // Returns at once; the start-up runs in the event loop and hands the root window to the engine at
    // its end (or shows the start-up error page).
    bootstrap->start();
}
