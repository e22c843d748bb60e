#pragma once

#include "records/store_master.h"

namespace kdstest {

// A size of the store's goods as the sold-out tests list it: its id "<spuId>-1", category C1 named 热菜 and any
// other 主食.
inline kds::ItemSku soldOutSku(const QString &spuId, const QString &name, const QString &cateId,
                               std::optional<QString> isSys = {}, std::optional<QString> currentNum = {})
{
    kds::ItemSku s;
    s.id = spuId + QStringLiteral("-1");
    s.spuId = spuId;
    s.itemName = name;
    s.cateId = cateId;
    s.cateName = cateId == QStringLiteral("C1") ? QStringLiteral("热菜") : QStringLiteral("主食");
    s.isSys = std::move(isSys);
    s.currentNum = std::move(currentNum);
    return s;
}

} // namespace kdstest
