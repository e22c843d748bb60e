#pragma once

#include "core/app_export.h"
#include "engine/config/kds_display_scope.h"
#include "link/cashier_messages.h"
#include "merrow/utils/text_hash.h"
#include "records/sales_detail.h"
#include "records/sales_table.h"
#include "records/salesh.h"

#include <QHash>
#include <QSet>

namespace kds {

// Positions of list entries by a text key ("" for an absent one), in ascending order.
using KdsPositions = merrow::TextHash<QList<qsizetype>>;

// The dish lines by id (the last one of an id) and by order, for the checks that compare a batch with
// the lines the display knows.
struct KDS_APP_EXPORT KdsLineIndex
{
    merrow::TextHash<qsizetype> byId; // an absent id counts as ""
    KdsPositions bySales; // an absent order id counts as ""

    static KdsLineIndex of(const QList<KdsLine> &lines);
    void add(qsizetype position, const SalesDetail &line);
    void moveOrder(qsizetype position, const std::optional<QString> &from, const std::optional<QString> &to);
    bool hasOrder(const QString &salesId) const { return !salesId.isEmpty() && bySales.contains(salesId); }
    bool hasIdentifiedLine() const;
};

// The lists of one push merge (tables, order heads, dish lines), built on copies of the state's lists.
// The engine keeps it from push to push: as long as the state still holds the lists it wrote, the next
// push reuses its indexes and relabels only the lines of the orders whose labels changed, so a push costs
// in proportion to what it carries, not to the size of the store. Any other writer of those lists (a
// load, a write's reply) makes the next push index and relabel everything once more.
class KDS_APP_EXPORT KdsSalesMerge
{
public:
    // Steps 1 to 3 and the labelling of the new lines (4a), over the push's lists as the link read them;
    // the state is not touched.
    void begin(const SalesLists &content, const QList<KdsLine> &lines, const QList<Shared<Salesh>> &heads,
               const QList<Shared<SalesTable>> &tables, const HideMap &hiddenTables);
    // The relabelled lines known before the push, their index, and the pushed lines relabelled.
    const QList<KdsLine> &lines() const { return m_lines; }
    const KdsLineIndex &lineIndex() const { return m_lineIndex; }
    const QList<KdsLine> &newLines() const { return m_newLines; }
    // Step 4c: each new line replaces the line of its id (keeping a timeout the new one lacks) or is
    // appended unless already deleted.
    void mergeNewLines();
    const QList<Shared<Salesh>> &heads() const { return m_heads; }
    const QList<Shared<SalesTable>> &tables() const { return m_tables; }
    // After the state took the merged lists: holds the state's own lists (equal to the merged ones), so
    // that the next push finds its indexes current.
    void adopt(const QList<KdsLine> &lines, const QList<Shared<Salesh>> &heads,
               const QList<Shared<SalesTable>> &tables);

    // Whether the next begin() over these lists reuses its indexes (else it indexes and relabels every line).
    bool indexedFor(const QList<KdsLine> &lines, const QList<Shared<Salesh>> &heads,
                    const QList<Shared<SalesTable>> &tables) const;
    // Whether the last begin() relabelled every line (it found the lists changed by someone else).
    bool lastWasFull() const { return m_lastFull; }

private:
    struct HeadText
    {
        std::optional<QString> remark;
        std::optional<QString> serialNum;
        bool operator==(const HeadText &) const = default;
    };
    void rebuild(const QList<KdsLine> &lines, const QList<Shared<Salesh>> &heads,
                 const QList<Shared<SalesTable>> &tables);
    void refreshLabel(const QString &salesId);
    void refreshHeadText(const QString &headId);
    // Gives a line its order's table label, serial number, remark and origin flag; edit() yields the
    // record to write and is called only when something differs.
    template <typename Edit> void applyLabels(const SalesDetail &line, Edit &&edit) const;
    KdsLine relabel(const KdsLine &line) const;

    QList<KdsLine> m_lines;
    QList<Shared<Salesh>> m_heads;
    QList<Shared<SalesTable>> m_tables;
    QList<KdsLine> m_newLines;
    KdsLineIndex m_lineIndex;
    KdsPositions m_tablesById;
    KdsPositions m_tablesBySales;
    KdsPositions m_headsById;
    merrow::TextHash<QString> m_labels; // order id -> table label (last table of the order)
    merrow::TextHash<HeadText> m_headTexts; // head id -> remark and serial number (last head of the id)
    merrow::TextSet m_origins; // origin orders of this push
    bool m_indexed = false;
    bool m_lastFull = false;
};

} // namespace kds
