#pragma once

#include "core/app_export.h"

class QQmlApplicationEngine;
class QQmlEngine;

namespace kds {
class AppContainer;
}

// The one entry point of the application library. The host creates the application object and the
// QML engine, then hands the engine here; the library registers its types and starts its start-up,
// which runs in the event loop and hands the root window to the engine at its end (or shows the start-up
// error page). Returns 0 once the start-up has been started.
extern "C" KDS_APP_EXPORT int kds_app_start(QQmlApplicationEngine *engine);

// The entry's work over a container the caller made: kds_app_start makes one on this machine's own services
// (files beside the executable); the entry's test gives one whose files are in a temporary folder. The
// container must live as long as the engine.
KDS_APP_EXPORT void kdsStartApp(QQmlApplicationEngine *engine, kds::AppContainer *container);

// Makes the application's QML module importable in an engine (tests use it without a window).
KDS_APP_EXPORT void kdsRegisterQmlModule(QQmlEngine *engine);
