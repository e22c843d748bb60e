#pragma once

#include "await.h"
#include "manual_clock.h"
#include "merrow/core/toolkit_bridge.h"
#include "merrow/database/multi_database_manager.h"
#include "merrow_core/coro_test_helpers.h"
#include "merrow_core/toolkit_sandbox.h"
#include "records/kds_database.h"
#include "records/kds_schema_provider.h"

#include <QStringList>
#include <memory>

namespace kdstest {

// The rigs' database key: a raw key (x'…' with 64 hex digits), which SQLCipher takes as it is. The
// installations' passphrase costs 256,000 rounds of key derivation at every open, and the rigs open
// hundreds of files; the encryption itself is the same. The toolkit's own tests keep the passphrase.
inline QString rigDatabaseKey()
{
    return QStringLiteral("x'6b64732d746573742d726967732d7261772d6b65792d30313233343536373839'");
}

// A clean toolkit with the application's schema and encrypted files in a temporary folder, the way the
// start-up installs them (with the rigs' key).
struct ShellDatabases
{
    ShellDatabases()
        : sandbox(std::make_unique<ToolkitSandbox>())
    {
        merrow::ToolkitBridge::InitArgs args;
        args.schemaProvider = std::make_shared<kds::KdsSchemaProvider>();
        args.dbEncryption = merrow::DbEncryptionConfig{.enabled = true, .key = rigDatabaseKey()};
        merrow::ToolkitBridge::init(std::move(args));
        sandbox->useDbDir();
    }

    std::shared_ptr<merrow::DatabaseAdapter> adapter(merrow::DatabaseCategory category)
    {
        return awaitTask(merrow::MultiDatabaseManager::instance().getAdapter(category));
    }

    std::unique_ptr<ToolkitSandbox> sandbox;
};

// Forwards to another adapter and counts the statements asked of it.
class CountingAdapter final : public merrow::DatabaseAdapter
{
public:
    explicit CountingAdapter(std::shared_ptr<merrow::DatabaseAdapter> inner)
        : m_inner(std::move(inner))
    { }
    merrow::Task<void> open() override { return m_inner->open(); }
    merrow::Task<merrow::SqlRows> query(merrow::SqlText table, merrow::QueryOptions options = {}) override
    {
        statements.append(table.text());
        return m_inner->query(std::move(table), std::move(options));
    }
    merrow::Task<merrow::SqlRows> rawQuery(merrow::SqlText statement, merrow::SqlArgs args = {}) override
    {
        statements.append(statement.text());
        argCounts.append(int(args.size()));
        return m_inner->rawQuery(std::move(statement), std::move(args));
    }
    merrow::Task<qint64> insert(merrow::SqlText table, Json values) override
    {
        statements.append(table.text());
        return m_inner->insert(std::move(table), std::move(values));
    }
    merrow::Task<qint64> update(merrow::SqlText table, Json values, merrow::SqlText where,
                                merrow::SqlArgs whereArgs) override
    {
        statements.append(table.text());
        return m_inner->update(std::move(table), std::move(values), std::move(where), std::move(whereArgs));
    }
    merrow::Task<qint64> remove(merrow::SqlText table, merrow::SqlText where, merrow::SqlArgs whereArgs) override
    {
        statements.append(table.text());
        return m_inner->remove(std::move(table), std::move(where), std::move(whereArgs));
    }
    merrow::Task<qint64> rawUpdate(merrow::SqlText statement, merrow::SqlArgs args = {}) override
    {
        statements.append(statement.text());
        return m_inner->rawUpdate(std::move(statement), std::move(args));
    }
    merrow::Task<void> execute(merrow::SqlText statement, merrow::SqlArgs args = {}) override
    {
        statements.append(statement.text());
        return m_inner->execute(std::move(statement), std::move(args));
    }
    merrow::Task<void> batchInsert(merrow::SqlText table, QStringList columns,
                                   std::vector<merrow::SqlArgs> rows) override
    {
        statements.append(table.text());
        return m_inner->batchInsert(std::move(table), std::move(columns), std::move(rows));
    }
    QString path() const override { return m_inner->path(); }
    // A connection of its own, which this one does not see.
    std::shared_ptr<merrow::SqliteAdapterBase> newConnection() const override { return m_inner->newConnection(); }

    QStringList statements;
    QList<int> argCounts; // of each rawQuery
private:
    std::shared_ptr<merrow::DatabaseAdapter> m_inner;
};

inline qint64 userVersion(merrow::DatabaseAdapter &adapter)
{
    return awaitTask(adapter.rawQuery("PRAGMA user_version")).front().at("user_version").get<qint64>();
}

inline QStringList columnsOf(merrow::DatabaseAdapter &adapter, merrow::SqlText table)
{
    QStringList out;
    for (const Json &row :
         awaitTask(adapter.rawQuery(merrow::SqlText("PRAGMA table_info(") + table + merrow::SqlText(")"))))
        out.append(row.at("name").get<QString>());
    return out;
}

inline QStringList namesOf(merrow::DatabaseAdapter &adapter, merrow::SqlText type)
{
    QStringList out;
    merrow::SqlArgs args;
    args.push_back(type.text());
    for (const Json &row : awaitTask(adapter.rawQuery("SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE "
                                                      "'sqlite_%' ORDER BY name",
                                                      std::move(args))))
        out.append(row.at("name").get<QString>());
    return out;
}

} // namespace kdstest

#include "engine/config/kds_config_notifier.h"
#include "merrow/device/device_info_service.h"
#include "merrow/platform/preferences_store.h"
#include "platform_fakes/fake_system.h"
#include "records/kds_config_codec.h"

namespace kdstest {

// A device that describes itself at once.
class InstantDeviceInfo final : public merrow::DeviceInfoSource
{
public:
    merrow::Task<merrow::DeviceInfo> collectAll() override
    {
        merrow::DeviceInfo info;
        info.deviceId = QStringLiteral("3f2a9c0d1e4b5a6c");
        info.os = QStringLiteral("windows");
        co_return info;
    }
};

// What a configuration holder needs, in memory; each holder made here is one start of the program.
struct ShellConfig
{
    explicit ShellConfig(merrow::Clock &clock)
        : clock(clock)
    { }

    std::unique_ptr<kds::KdsConfigNotifier> start()
    {
        kds::KdsConfigNotifier::Hooks hooks;
        hooks.screenSize = [] { return std::optional<QSizeF>(QSizeF(1920, 1080)); };
        return std::make_unique<kds::KdsConfigNotifier>(preferences, protection, clock, device, hooks);
    }

    // The settings file of an earlier start holding this configuration.
    void store(kds::KdsConfig config)
    {
        config.deviceId = QStringLiteral("a1b2c3d4e5f60718");
        config.deviceOsName = QStringLiteral("windows");
        preferences.setString(QStringLiteral("kds_config"), kds::JsonEncoder::convert(config.toMap()));
    }

    merrow::Clock &clock;
    merrow::MemoryPreferencesStore preferences;
    FakeProtectedStore protection;
    InstantDeviceInfo device;
};

} // namespace kdstest
