#pragma once

#include "core/app_export.h"
#include "records/sales_detail.h"

#include <QList>
#include <optional>

namespace kds {

// The lines of a make (stand) or serve write that carry a quantity: productionNum for a make,
// currCrossoutNum for a serve. Each dropped line is logged.
KDS_APP_EXPORT QList<SalesDetail> filterValidWriteItems(const QList<SalesDetail> &lines, bool stand);
// The lines of an undo that carry a quantity: productionNum for making back to the queue (2),
// currCrossoutNum or crossoutNum otherwise. Each dropped line is logged.
KDS_APP_EXPORT QList<SalesDetail> filterValidResumeItems(const QList<SalesDetail> &lines, int optProcess);

// The fingerprint of a write: its (line id, serve quantity, make quantity) triples sorted, the stand flag
// and the undo kind ("null" for a make or serve). Each quantity stays with its own line, so two writes
// that share the ids and the set of quantities but give them to other lines are different writes.
KDS_APP_EXPORT QString writeFingerprint(const QList<SalesDetail> &lines, bool stand, std::optional<int> optProcess);

// Drops a make, serve or undo while another one is under way, or when the same write started less than
// 700 ms ago (by the monotonic clock). Writes are never queued.
class KDS_APP_EXPORT KdsWriteGuard
{
public:
    static constexpr qint64 kRepeatWindowMs = 700;
    static inline const QString reasonInFlight = QStringLiteral("已有写请求在途");
    static inline const QString reasonRepeat = QStringLiteral("重复提交(700ms 内指纹相同)");

    std::optional<QString> shouldSkip(const QList<SalesDetail> &lines, bool stand, std::optional<int> optProcess,
                                      qint64 nowMs) const;
    void markStart(const QList<SalesDetail> &lines, bool stand, std::optional<int> optProcess, qint64 nowMs);
    void markEnd() { m_inFlight = false; }
    bool inFlight() const { return m_inFlight; }

private:
    bool m_inFlight = false;
    std::optional<QString> m_lastFingerprint;
    std::optional<qint64> m_lastAtMs;
};

} // namespace kds
