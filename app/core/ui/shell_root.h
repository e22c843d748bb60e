#pragma once

#include "core/app_export.h"

#include <QObject>
#include <QQmlEngine>

namespace kds {

class DialogService;
class Router;

// What the root window (Main.qml) shows: the router's stack and the dialog service's dialogs. The
// application hands one to the engine as the root window's initial property "shell".
class KDS_APP_EXPORT ShellRoot : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(kds::Router *router READ router CONSTANT)
    Q_PROPERTY(kds::DialogService *dialogs READ dialogs CONSTANT)

public:
    ShellRoot(Router &router, DialogService &dialogs, QObject *parent = nullptr);

    Router *router() const { return &m_router; }
    DialogService *dialogs() const { return &m_dialogs; }

private:
    Router &m_router;
    DialogService &m_dialogs;
};

} // namespace kds
