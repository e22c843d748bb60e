#pragma once

#include <QtCore/qglobal.h>

#if defined(KDS_APP_LIBRARY)
#define KDS_APP_EXPORT Q_DECL_EXPORT
#else
#define KDS_APP_EXPORT Q_DECL_IMPORT
#endif

class QQmlApplicationEngine;
class QQmlEngine;

// The one entry point of the application library. The host creates the application object and the
// QML engine, then hands the engine here; the library registers its types and starts its start-up,
// which runs in the event loop and hands the root window to the engine at its end (or shows the start-up
// error page). Returns 0 once the start-up has been started.
extern "C" KDS_APP_EXPORT int kds_app_start(QQmlApplicationEngine *engine);

// Makes the application's QML module importable in an engine (tests use it without a window).
KDS_APP_EXPORT void kdsRegisterQmlModule(QQmlEngine *engine);
