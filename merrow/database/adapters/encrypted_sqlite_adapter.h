#pragma once

#include "merrow/database/adapters/sqlite_adapter_base.h"

namespace merrow {

// A database file encrypted with SQLCipher. The key goes to the engine through its key call only.
class EncryptedSqliteAdapter final : public SqliteAdapterBase
{
public:
    EncryptedSqliteAdapter(QString path, QString key);
    std::shared_ptr<SqliteAdapterBase> newConnection() const override;

protected:
    void openHandle() override;

private:
    QString m_key;
};

} // namespace merrow
