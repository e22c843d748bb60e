#pragma once

#include <QtCore/qglobal.h>

// What the application library exports to the host and the tests.
#if defined(KDS_APP_LIBRARY)
#define KDS_APP_EXPORT Q_DECL_EXPORT
#else
#define KDS_APP_EXPORT Q_DECL_IMPORT
#endif
