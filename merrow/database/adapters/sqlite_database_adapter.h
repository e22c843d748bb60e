#pragma once

#include "merrow/database/adapters/sqlite_adapter_base.h"

namespace merrow {

// A plain SQLite file, without key or cipher settings.
class SqliteDatabaseAdapter final : public SqliteAdapterBase
{
public:
    explicit SqliteDatabaseAdapter(QString path);
    std::shared_ptr<SqliteAdapterBase> newConnection() const override;

protected:
    void openHandle() override;
};

} // namespace merrow
