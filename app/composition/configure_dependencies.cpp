#include "composition/configure_dependencies.h"

#include "composition/app_container.h"
#include "engine/printing/print_service.h"
#include "link/ws_api_service.h"
#include "merrow/core/toolkit_bridge.h"
#include "merrow/database/multi_database_manager.h"
#include "merrow/platform/preferences_store.h"
#include "records/kds_database.h"
#include "records/kds_schema_provider.h"

#include <QDir>

namespace kds {

merrow::Task<void> configureDependencies(AppContainer &container)
{
    // A base folder holds the databases: the default folder beside the executable is then neither made nor
    // named.
    std::shared_ptr<merrow::DatabasePathProvider> databaseFolder;
    if (container.baseDir()) {
        const QString folder = *container.baseDir() + QStringLiteral("/databases");
        QDir().mkpath(folder);
        databaseFolder = std::make_shared<merrow::FixedDirProvider>(folder);
    }
    co_await merrow::ToolkitBridge::initWithDefaults(std::make_shared<KdsSchemaProvider>(), std::move(databaseFolder));

    ServiceLocator &locator = container.locator();
    locator.registerExisting<merrow::PreferencesStore>(container.preferences());

    // Opens (creating, encrypting and migrating as needed) the base database; a failure ends the start-up.
    const std::shared_ptr<merrow::DatabaseAdapter> base =
        co_await merrow::MultiDatabaseManager::instance().getAdapter(merrow::DatabaseCategory::base);

    merrow::Clock &clock = container.clock();
    locator.registerLazySingleton<KdsDatabase>([base, &clock] { return std::make_shared<KdsDatabase>(base, clock); });
    // The second phase: what works over the open base database is made now.
    container.databaseOpened(locator.get<KdsDatabase>());
    locator.registerExisting<WsApiService>(container.wsApi());
    // Made at its first lookup: nothing of the printers is touched before a print.
    locator.registerLazySingleton<PrintService>(
        [&container] { return std::shared_ptr<PrintService>(&container.printSender(), [](PrintService *) {}); });
}

} // namespace kds
