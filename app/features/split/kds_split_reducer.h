#pragma once

#include "core/app_export.h"
#include "engine/orders/kds_line_writes.h"
#include "engine/state/kds_state.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace kds {

// The split board's own state and the pure rules over it: what is selected in each view, how a tap
// selects, how the selection is checked again after every change of the display state, what each chip,
// tab and pager event resets, the paging of the grid and the typed quantities of the panel. No Qt objects,
// so tests drive it headless.

// A dish's lines grouped under "全部", each add-on and each attribute value.
struct KDS_APP_EXPORT KdsSplitAttrGroup
{
    QString name;
    QList<SalesDetail> details;
    bool operator==(const KdsSplitAttrGroup &) const = default;
};

// The stage of the board: two-stage work (queue and/or making configured) and the tab shown.
struct KDS_APP_EXPORT KdsSplitStage
{
    bool twoStage = false;
    int makeStatus = 0;
    // Two-stage work on the making tab: every list is read from its making variant.
    bool making() const { return twoStage && makeStatus == 1; }
    // Two-stage work on the queue tab: the line actions take dishes into making.
    bool queueToMaking() const { return twoStage && makeStatus == 0; }
    // The write of a line's button and of the batch at this stage.
    KdsWriteStep writeStep() const
    {
        return queueToMaking() ? KdsWriteStep::startMaking
            : making()         ? KdsWriteStep::serveFromMaking
                               : KdsWriteStep::serve;
    }
    static KdsSplitStage of(const KdsConfig &config, int makeStatus);
};

struct KDS_APP_EXPORT KdsSplitSelection
{
    int cateIndex = 0;
    int areaIndex = 0; // 0 all areas, i the area i − 1
    std::optional<QString> channelFilter;
    int page = 0;
    int makeStatus = 0;
    std::optional<KdsSplitDish> selectedSpu;
    std::optional<SalesTable> selectedTable;
    std::optional<Salesh> selectedSalesh;
    QList<KdsSplitAttrGroup> attrGroups;
    std::optional<KdsSplitAttrGroup> selectedAttr;
    QSet<QString> checkedIds;
    QList<SalesDetail> orderDetails;
    QHash<QString, QString> qtyInputs; // typed text by line id

    bool operator==(const KdsSplitSelection &) const = default;
};

// The stage the board opens at: the queue when it is configured, else making when only that is.
KDS_APP_EXPORT int kdsSplitInitialMakeStatus(const KdsConfig &config);

// Identities: a dish by its spuId, a table by its id, an order by originSalesId, else id.
KDS_APP_EXPORT QString kdsSplitSpuId(const KdsSplitDish &dish);
KDS_APP_EXPORT QString kdsSplitTableId(const SalesTable &table);
KDS_APP_EXPORT QString kdsSplitOrderKey(const Salesh &order);

// Quantities the view compares on: productionNum in the making view, else outNum.
KDS_APP_EXPORT double kdsSplitQty(const KdsSplitDish &dish, bool making);
KDS_APP_EXPORT double kdsSplitQty(const SalesTable &table, bool making);
KDS_APP_EXPORT double kdsSplitQty(const SalesDetail &line, bool making);

KDS_APP_EXPORT QList<KdsSplitAttrGroup> kdsSplitAttrGroups(const KdsSplitDish &dish, bool making,
                                                           const QString &allName);
// Given a group: that group. Given none: the first group, its lines sorted by createdTime, or none.
KDS_APP_EXPORT void kdsSplitSelectAttr(KdsSplitSelection &s, std::optional<KdsSplitAttrGroup> group);

// Taps.
KDS_APP_EXPORT void kdsSplitTapDish(KdsSplitSelection &s, const KdsSplitDish &dish, bool making,
                                    const QString &allName);
KDS_APP_EXPORT void kdsSplitSelectTable(KdsSplitSelection &s, const SalesTable &table);
KDS_APP_EXPORT void kdsSplitSelectOrder(KdsSplitSelection &s, const Salesh &order, const QList<SalesDetail> &lines);

// The shown lines of an order: its own list, else the display state's lines of that order.
KDS_APP_EXPORT QList<SalesDetail> kdsSplitOrderLines(const KdsState &state, const Salesh &order);

// The area entry of the by-table view: all areas concatenated for index 0, else that area; none when
// there are no areas or the index is beyond them.
KDS_APP_EXPORT std::optional<KdsSplitArea> kdsSplitResolveArea(const KdsState &state, int areaIndex);

// The lists each view pages, kept as the grid keeps them.
KDS_APP_EXPORT const KdsSplitCategory *kdsSplitCategory(const KdsState &state, int cateIndex);
KDS_APP_EXPORT QList<Shared<KdsSplitDish>> kdsSplitDishList(const KdsState &state, int cateIndex, bool making);
KDS_APP_EXPORT QList<SalesTable> kdsSplitTableList(const KdsState &state, int areaIndex, bool making);
KDS_APP_EXPORT QList<Salesh> kdsSplitOrderList(const KdsState &state, bool making,
                                               const std::optional<QString> &channelFilter);

// The check after every change of the display state, by the state's view.
KDS_APP_EXPORT void kdsSplitRecheck(KdsSplitSelection &s, const KdsState &state, bool making, const QString &allName);

// The events that reset parts of the page state.
enum class KdsSplitEvent {
    viewChange,
    stageTab, // arg: the stage
    categoryChip, // arg: the category index
    areaChip, // arg: 0 all areas, else the area's position + 1
    channelChip, // channel: the code, none for all
    takeoutChip, // a new sale-type filter
    dishStatusChip, // a new dish-status filter
    pagePrev,
    pageNext,
};
KDS_APP_EXPORT void kdsSplitReset(KdsSplitSelection &s, KdsSplitEvent event, int arg = 0,
                                  const std::optional<QString> &channel = std::nullopt);

// Grid size from SPLIT_COLUMNS_NUM × SPLIT_ROWS_NUM (5 × 6 below 1), the page size clamped to 1 … 1048576.
struct KDS_APP_EXPORT KdsSplitGrid
{
    int columns = 5;
    int rows = 6;
    int pageSize() const;
    static KdsSplitGrid of(const KdsConfig &config);
};

// One page of n entries: the corrected page, the page count and the slice.
struct KDS_APP_EXPORT KdsSplitPaging
{
    int page = 0;
    int pages = 1; // 1 for an empty list
    int first = 0;
    int count = 0;
    bool operator==(const KdsSplitPaging &) const = default;
};
KDS_APP_EXPORT KdsSplitPaging kdsSplitPaging(int n, int pageSize, int page);

// The panel: 0.33 × the screen width, clamped to 220 … 460.
KDS_APP_EXPORT double kdsSplitPanelWidth(double screenWidth);

// The lines the panel lists for the view.
KDS_APP_EXPORT QList<SalesDetail> kdsSplitPanelLines(const KdsSplitSelection &s, DisplayItemMode mode);
KDS_APP_EXPORT bool kdsSplitHasSelection(const KdsSplitSelection &s, DisplayItemMode mode);

// The largest quantity a line's field takes: productionNum in the making view, else the remaining quantity;
// 0 for anything not above 0.
KDS_APP_EXPORT double kdsSplitMaxInput(const SalesDetail &line, bool making);
// The number a typed text holds, none when it holds none.
KDS_APP_EXPORT std::optional<double> kdsSplitTypedNumber(const QString &text);
// The text a line's field shows for its maximum. A field never typed into follows the maximum; a typed
// number above a new maximum is lowered to it, in the stored text too; any other typed text stays.
KDS_APP_EXPORT QString kdsSplitSyncTyped(QHash<QString, QString> &qtyInputs, const QString &lineId, double maximum);

} // namespace kds
