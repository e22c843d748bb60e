#pragma once

#include "core/app_export.h"

#include "merrow/core/task.h"

namespace kds {

class AppContainer;

// The service registrations of the start-up: installs the application's schema in the toolkit, obtains
// the preferences store, opens the base database and fills the container's service locator with the
// located services (the preferences store, the database facade KdsDatabase over the open base database,
// the cashier-link facade WsApiService, the printer sender PrintService), then has the container make the
// services over the open base database (AppContainer::databaseOpened). Fails when the
// preferences store or the base database cannot be opened; registrations made before the failure stay.
[[nodiscard]] KDS_APP_EXPORT merrow::Task<void> configureDependencies(AppContainer &container);

} // namespace kds
