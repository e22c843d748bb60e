#include "engine/orders/kds_write_guard.h"
#include "engine/state/kds_engine_text.h"

#include "core/log/log.h"
#include "engine/orders/kds_enrichment.h"

#include <QStringList>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace kds {

QList<SalesDetail> filterValidWriteItems(const QList<SalesDetail> &lines, bool stand)
{
    QList<SalesDetail> kept;
    for (const SalesDetail &line : lines) {
        if ((stand ? line.productionNum : line.currCrossoutNum) > 0) {
            kept.append(line);
            continue;
        }
        Log::info(u"[KDS] 丢弃无效写明细 id="_s + engineText(line.id) + u" 商品="_s + engineText(line.itemName)
                  + u" stand="_s + engineBool(stand) + u" productionNum="_s + decimalText(line.productionNum)
                  + u" currCrossoutNum="_s + decimalText(line.currCrossoutNum));
    }
    return kept;
}

QList<SalesDetail> filterValidResumeItems(const QList<SalesDetail> &lines, int optProcess)
{
    QList<SalesDetail> kept;
    for (const SalesDetail &line : lines) {
        const bool valid =
            optProcess == 2 ? line.productionNum > 0 : (line.currCrossoutNum > 0 || line.crossoutNum > 0);
        if (valid) {
            kept.append(line);
            continue;
        }
        Log::info(u"[KDS] 丢弃无效回退明细 id="_s + engineText(line.id) + u" 商品="_s + engineText(line.itemName)
                  + u" optProcess="_s + QString::number(optProcess) + u" productionNum="_s
                  + decimalText(line.productionNum) + u" currCrossoutNum="_s + decimalText(line.currCrossoutNum)
                  + u" crossoutNum="_s + decimalText(line.crossoutNum));
    }
    return kept;
}

QString writeFingerprint(const QList<SalesDetail> &lines, bool stand, std::optional<int> optProcess)
{
    QStringList triples;
    triples.reserve(lines.size());
    for (const SalesDetail &line : lines)
        triples.append(engineText(line.id) + u'=' + decimalText(line.currCrossoutNum) + u':'
                       + decimalText(line.productionNum));
    std::sort(triples.begin(), triples.end());
    return triples.join(u',') + u"|stand="_s + engineBool(stand) + u"|opt="_s
        + (optProcess ? QString::number(*optProcess) : u"null"_s);
}

std::optional<QString> KdsWriteGuard::shouldSkip(const QList<SalesDetail> &lines, bool stand,
                                                 std::optional<int> optProcess, qint64 nowMs) const
{
    if (m_inFlight)
        return reasonInFlight;
    if (m_lastFingerprint && m_lastAtMs && nowMs - *m_lastAtMs < kRepeatWindowMs
        && writeFingerprint(lines, stand, optProcess) == *m_lastFingerprint)
        return reasonRepeat;
    return std::nullopt;
}

void KdsWriteGuard::markStart(const QList<SalesDetail> &lines, bool stand, std::optional<int> optProcess, qint64 nowMs)
{
    m_inFlight = true;
    m_lastFingerprint = writeFingerprint(lines, stand, optProcess);
    m_lastAtMs = nowMs;
}

} // namespace kds
