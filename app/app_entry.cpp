#include "app_entry.h"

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
    kdsRegisterQmlModule(engine);
    engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Kds/Main.qml")));
    return engine->rootObjects().isEmpty() ? 1 : 0;
}
