#pragma once

// The store of a peak hour as the link pushes it, and the process's resident memory: shared by the
// benchmarks of the board.
#include "merrow/utils/json.h"

#include <QDateTime>
#include <QFile>
#include <QString>

namespace kdsbench {

using namespace Qt::StringLiterals;

inline QString stamp(const QDateTime &t)
{
    return t.toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

// Orders first..last of `lines` dish lines each, as a PUSHSALESUPDATE content: waiting, in making and
// served lines over six categories and sixty tables in two areas.
inline Json peakOrders(int first, int last, int lines, const QDateTime &now)
{
    Json content{{"pos_salesTable", Json::array()}, {"pos_salesh", Json::array()}, {"pos_salesdetail", Json::array()}};
    for (int n = first; n <= last; ++n) {
        const QString id = u"P%1"_s.arg(n);
        const QString table = u"B%1"_s.arg(n % 60 + 1);
        const QDateTime created = now.addSecs(-45 * (n % 80));
        content["pos_salesh"].push_back(Json{{"id", id},
                                             {"salesNo", id},
                                             {"serialNum", QString::number(n)},
                                             {"status", "1"},
                                             {"orderType", "N"},
                                             {"salesType", "N"},
                                             {"createdTime", stamp(created)},
                                             {"itemQty", lines}});
        content["pos_salesTable"].push_back(Json{{"id", u"PT%1"_s.arg(n)},
                                                 {"salesId", id},
                                                 {"tableId", table},
                                                 {"tableName", table},
                                                 {"areaId", n % 2 ? "R1" : "R2"},
                                                 {"status", 1},
                                                 {"createdTime", stamp(created)}});
        for (int i = 0; i < lines; ++i) {
            const int seq = n * 100 + i;
            const int stage = seq % 4;
            content["pos_salesdetail"].push_back(Json{{"id", u"PD%1"_s.arg(seq)},
                                                      {"salesId", id},
                                                      {"spuId", u"K%1"_s.arg(seq % 40)},
                                                      {"cateId", u"C%1"_s.arg(seq % 6)},
                                                      {"itemName", u"招牌菜%1"_s.arg(seq % 40)},
                                                      {"salesQty", 2.0},
                                                      {"returnQty", 0.0},
                                                      {"crossoutNum", stage == 3 ? 2.0 : 0.0},
                                                      {"productionNum", stage == 2 ? 2.0 : 0.0},
                                                      {"tableName", table},
                                                      {"tableId", table},
                                                      {"createdTime", stamp(created)},
                                                      {"lastUpdateTime", stamp(created)},
                                                      {"status", "1"},
                                                      {"orderType", "N"},
                                                      {"itemType", "N"},
                                                      {"isDelete", 0},
                                                      {"unitName", "份"},
                                                      {"timeout", 15}});
        }
    }
    return content;
}

// The resident memory of this process in KiB (-1 when it cannot be read).
inline qint64 residentKb()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace kdsbench
