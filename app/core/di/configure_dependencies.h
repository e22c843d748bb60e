#pragma once

#include "app_entry.h"

#include <qcoro/qcorotask.h>

namespace kds {

class AppContainer;

// The service registrations of the start-up: installs the application's schema in the toolkit, obtains
// the preferences store, opens the base database and fills the container's service locator (the
// preferences store, the database manager and the open base adapter, the database facade KdsDatabase,
// the application log queue, the cashier-link facade WsApiService). Fails when the preferences store or
// the base database cannot be opened; registrations made before the failure stay.
KDS_APP_EXPORT QCoro::Task<void> configureDependencies(AppContainer &container);

} // namespace kds
