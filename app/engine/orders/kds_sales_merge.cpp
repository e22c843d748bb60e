/*
 * Merges a push into the display's lines, heads and tables without searching the whole lists,
 * through indexes from ids to list positions. The calls go in order: begin takes in tables and
 * heads and relabels the lines they affect, mergeNewLines then puts the pushed lines in, and adopt
 * ties the finished indexes to the lists the caller holds. The next begin reuses the indexes if it
 * is given those same lists and rebuilds them otherwise. Positions stay valid because records are
 * replaced in place or appended, not removed.
 */
#include "engine/orders/kds_sales_merge.h"
#include "merrow/core/aside_thread.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

// A missing id and an empty one become the same key.
QString keyOf(const std::optional<QString> &v)
{
    return v ? *v : QString();
}

void insertSorted(QList<qsizetype> &positions, qsizetype position)
{
    // Keeps the positions rising, since the last one decides an order's label: 4 put into [1, 7]
    // gives [1, 4, 7].
    positions.insert(std::lower_bound(positions.begin(), positions.end(), position) - positions.begin(), position);
}

void removePosition(KdsPositions &index, const QString &key, qsizetype position)
{
    auto it = index.find(key);
    if (it == index.end())
        return;
    it->removeOne(position);
    // A key with no positions left is erased, so a key that is found has at least one and last()
    // can be called on it.
    if (it->isEmpty())
        index.erase(it);
}

// The last position of the key before the push's own additions, or -1.
qsizetype lastBefore(const KdsPositions &index, const QString &key, qsizetype limit)
{
    const auto it = index.constFind(key);
    if (it == index.cend())
        return -1;
    // With positions [2, 5, 9] and limit 9 the answer is 5. Position 9 was added by this push, so
    // two pushed records with the same new id both stay instead of one replacing the other.
    for (auto p = it->crbegin(); p != it->crend(); ++p)
        if (*p < limit)
            return *p;
    return -1;
}

} // namespace

KdsLineIndex KdsLineIndex::of(const QList<KdsLine> &lines)
{
    KdsLineIndex index;
    index.byId.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Each line is a step of a merge aside: a shutdown stops it here.
        merrow::AsideThread::checkpoint();
        index.add(i, *lines[i]);
    }
    return index;
}

void KdsLineIndex::add(qsizetype position, const SalesDetail &line)
{
    // Of several lines with one id the last added wins here, while the order's list below keeps
    // them all.
    byId.insert(keyOf(line.id), position);
    bySales[keyOf(line.salesId)].append(position);
}

void KdsLineIndex::moveOrder(qsizetype position, const std::optional<QString> &from, const std::optional<QString> &to)
{
    // The id index needs no change in a move, as the line keeps its id and its position.
    if (keyOf(from) == keyOf(to))
        return;
    removePosition(bySales, keyOf(from), position);
    insertSorted(bySales[keyOf(to)], position);
}

bool KdsLineIndex::hasIdentifiedLine() const
{
    // Lines without an id share the one empty key, which is not counted: keys "" and "A" give 2 >
    // 1, true; "" alone gives 1 > 1, false.
    return byId.size() > (byId.contains(QString()) ? 1 : 0);
}

bool KdsSalesMerge::indexedFor(const QList<KdsLine> &lines, const QList<Shared<Salesh>> &heads,
                               const QList<Shared<SalesTable>> &tables) const
{
    // isSharedWith asks whether two lists use the same storage, not whether they are equal. It
    // costs nothing on long lists, and an equal list with its own storage merely leads to a
    // rebuild.
    return m_indexed && m_lines.isSharedWith(lines) && m_heads.isSharedWith(heads) && m_tables.isSharedWith(tables);
}

void KdsSalesMerge::rebuild(const QList<KdsLine> &lines, const QList<Shared<Salesh>> &heads,
                            const QList<Shared<SalesTable>> &tables)
{
    // These copies share storage with the caller's lists until the first write here, which
    // detaches them, so the merge does not change the caller's lists.
    m_lines = lines;
    m_heads = heads;
    m_tables = tables;
    m_lineIndex = KdsLineIndex::of(m_lines);
    m_tablesById.clear();
    m_tablesBySales.clear();
    m_headsById.clear();
    m_labels.clear();
    m_headTexts.clear();
    for (qsizetype i = 0; i < m_tables.size(); ++i) {
        m_tablesById[keyOf(m_tables[i]->id)].append(i);
        m_tablesBySales[keyOf(m_tables[i]->salesId)].append(i);
    }
    for (qsizetype i = 0; i < m_heads.size(); ++i)
        m_headsById[keyOf(m_heads[i]->id)].append(i);
    // Only after every position is in, because label and head text are taken from the last record
    // of a key.
    for (auto it = m_tablesBySales.cbegin(); it != m_tablesBySales.cend(); ++it)
        refreshLabel(it.key());
    for (auto it = m_headsById.cbegin(); it != m_headsById.cend(); ++it)
        refreshHeadText(it.key());
}

void KdsSalesMerge::refreshLabel(const QString &salesId)
{
    if (salesId.isEmpty())
        return; // tables without an order label nothing
    const auto positions = m_tablesBySales.constFind(salesId);
    if (positions == m_tablesBySales.cend())
        m_labels.remove(salesId);
    else
        m_labels.insert(salesId, m_tables[positions->last()]->showTableName);
}

void KdsSalesMerge::refreshHeadText(const QString &headId)
{
    const auto positions = m_headsById.constFind(headId);
    if (positions == m_headsById.cend()) {
        m_headTexts.remove(headId);
        return;
    }
    const Salesh &head = *m_heads[positions->last()];
    m_headTexts.insert(headId, HeadText{head.remark, head.serialNum});
}

template <typename Edit> void KdsSalesMerge::applyLabels(const SalesDetail &line, Edit &&edit) const
{
    const QString salesId = keyOf(line.salesId);
    // An order that has lost its label is not found here, so its lines keep the table name they
    // last had.
    if (const auto label = m_labels.constFind(salesId); label != m_labels.cend() && line.showTableName != *label)
        edit().showTableName = *label;
    if (const auto text = m_headTexts.constFind(salesId); text != m_headTexts.cend()) {
        // An absent or empty text on the head does not wipe what the line already has; the same
        // holds for the remark below.
        if (text->serialNum && !text->serialNum->isEmpty() && line.serialNum != text->serialNum)
            edit().serialNum = text->serialNum;
        if (text->remark && !text->remark->isEmpty() && line.allRemark != text->remark)
            edit().allRemark = text->remark;
    }
    if (m_origins.contains(salesId) && !line.orgSalesFlag)
        edit().orgSalesFlag = u"1"_s;
}

KdsLine KdsSalesMerge::relabel(const KdsLine &line) const
{
    // A line already in step is kept as it is; only one that changes is copied.
    std::optional<SalesDetail> copy;
    // The first difference makes the copy and later ones go on editing it, so a line is copied at
    // most once.
    applyLabels(*line, [&]() -> SalesDetail & {
        if (!copy)
            copy = *line;
        return *copy;
    });
    // An unchanged line returns as the same shared record, which lets holders that compare by
    // identity see that nothing changed.
    return copy ? KdsLine(std::move(*copy)) : line;
}

void KdsSalesMerge::begin(const SalesLists &content, const QList<KdsLine> &lines, const QList<Shared<Salesh>> &heads,
                          const QList<Shared<SalesTable>> &tables, const HideMap &hiddenTables)
{
    // New lines and origins belong to one push and must not carry over from the last.
    m_newLines.clear();
    m_origins.clear();
    m_lastFull = !indexedFor(lines, heads, tables);
    if (m_lastFull)
        rebuild(lines, heads, tables);
    // Until mergeNewLines the indexes are out of step with the state: a push that stops before it makes
    // the next one start over.
    m_indexed = false;

    merrow::TextSet touchedOrders;
    // Positions from here on are additions of this push, which lastBefore leaves out.
    const qsizetype tablesBefore = m_tables.size();
    for (const Shared<SalesTable> &table : content.tables) {
        const QString salesId = keyOf(table->salesId);
        const qsizetype at = lastBefore(m_tablesById, keyOf(table->id), tablesBefore);
        if (at >= 0) {
            const QString oldSalesId = keyOf(m_tables[at]->salesId);
            // A table that moves from order A to order B can change the label of both, so the old
            // order is noted here and the new one below.
            if (oldSalesId != salesId) {
                removePosition(m_tablesBySales, oldSalesId, at);
                insertSorted(m_tablesBySales[salesId], at);
                touchedOrders.insert(oldSalesId);
            }
            m_tables[at] = table;
        } else {
            // A table this display hides is not added.
            if (KdsDisplayScope::isHidden(hiddenTables, keyOf(table->tableId)))
                continue;
            const qsizetype position = m_tables.size();
            m_tablesById[keyOf(table->id)].append(position);
            m_tablesBySales[salesId].append(position);
            m_tables.append(table);
        }
        touchedOrders.insert(salesId);
    }
    merrow::TextSet affected;
    for (const QString &salesId : std::as_const(touchedOrders)) {
        // m_labels still has the value from before the push, because labels are refreshed only
        // after all its tables are in. Comparing old and new limits the relabelling to orders
        // whose label really changed.
        const std::optional<QString> before =
            m_labels.contains(salesId) ? std::optional<QString>(m_labels.value(salesId)) : std::nullopt;
        refreshLabel(salesId);
        const std::optional<QString> after =
            m_labels.contains(salesId) ? std::optional<QString>(m_labels.value(salesId)) : std::nullopt;
        if (before != after)
            affected.insert(salesId);
    }

    merrow::TextSet touchedHeads;
    const qsizetype headsBefore = m_heads.size();
    for (const Shared<Salesh> &head : content.heads) {
        const QString id = keyOf(head->id);
        const bool origin = head->originSalesId && !head->originSalesId->isEmpty()
            && (head->orderType == u"C"_s || head->orderType == u"V"_s || head->status == u"6"_s);
        // Noted by the id of the original order, not of this head: it is the original order's
        // lines that get the flag.
        if (origin)
            m_origins.insert(*head->originSalesId);
        const qsizetype at = lastBefore(m_headsById, id, headsBefore);
        if (at >= 0) {
            m_heads[at] = head;
        } else {
            m_headsById[id].append(m_heads.size());
            m_heads.append(head);
        }
        touchedHeads.insert(id);
    }
    for (const QString &id : std::as_const(touchedHeads)) {
        const auto old = m_headTexts.constFind(id);
        const std::optional<HeadText> before = old != m_headTexts.cend() ? std::optional<HeadText>(*old) : std::nullopt;
        refreshHeadText(id);
        const auto now = m_headTexts.constFind(id);
        const std::optional<HeadText> after = now != m_headTexts.cend() ? std::optional<HeadText>(*now) : std::nullopt;
        if (before != after)
            affected.insert(id);
    }
    // Lines of an original order may need the flag even when no label or head text changed.
    affected.unite(m_origins);

    // After a rebuild it is not known whether the given lines match their labels, so each is
    // checked; otherwise only the affected orders are.
    if (m_lastFull) {
        for (KdsLine &line : m_lines) {
            merrow::AsideThread::checkpoint();
            line = relabel(line);
        }
    } else {
        for (const QString &salesId : std::as_const(affected)) {
            const auto positions = m_lineIndex.bySales.constFind(salesId);
            if (positions == m_lineIndex.bySales.cend())
                continue;
            // Relabelling touches neither id nor order id, so the indexes still fit.
            for (qsizetype p : *positions)
                m_lines[p] = relabel(m_lines[p]);
        }
    }

    m_newLines.reserve(content.lines.size());
    for (const KdsLine &line : content.lines) {
        merrow::AsideThread::checkpoint();
        // Pushed lines are checked against all labels, including those this push left unchanged.
        m_newLines.append(relabel(line));
    }
}

void KdsSalesMerge::adopt(const QList<KdsLine> &lines, const QList<Shared<Salesh>> &heads,
                          const QList<Shared<SalesTable>> &tables)
{
    // Before mergeNewLines has finished there are no usable indexes to tie to the lists. The given
    // lists must hold their records at the same positions as the merged ones, since the indexes
    // are kept.
    if (!m_indexed)
        return;
    m_lines = lines;
    m_heads = heads;
    m_tables = tables;
}

void KdsSalesMerge::mergeNewLines()
{
    for (const KdsLine &line : std::as_const(m_newLines)) {
        merrow::AsideThread::checkpoint();
        const auto known = m_lineIndex.byId.constFind(keyOf(line->id));
        if (known != m_lineIndex.byId.cend()) {
            const qsizetype at = *known;
            const KdsLine &old = m_lines[at];
            KdsLine next = line;
            // A timeout already held survives a push that brings none. The pushed record is
            // shared, so the value goes into a copy.
            if (old->timeout && !line->timeout) {
                SalesDetail copy = *line;
                copy.timeout = old->timeout;
                next = KdsLine(std::move(copy));
            }
            // Must precede the assignment below: old refers to that very slot and would then show
            // the new line's order.
            m_lineIndex.moveOrder(at, old->salesId, line->salesId);
            m_lines[at] = std::move(next);
        } else if (line->isDelete != 1) {
            // An unknown line marked deleted is not added, whereas a known one is still replaced
            // by its deleted form. Indexing at once means a second pushed line with the same id
            // replaces this one.
            const qsizetype position = m_lines.size();
            m_lines.append(line);
            m_lineIndex.add(position, *line);
        }
    }
    // Set only at the end, so a merge stopped at a checkpoint leaves it false and the next begin
    // rebuilds.
    m_indexed = true;
}

} // namespace kds
