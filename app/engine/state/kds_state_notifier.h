#pragma once

#include "core/app_export.h"
#include "engine/state/kds_orders_lane.h"
#include "engine/state/kds_state.h"

#include <QObject>
#include <memory>

namespace kds {

class KdsStateNotifier;

// The slices of the display state a subscriber shows: it is called once per publish that changed one of
// them (followChanges, core/router/screen_tools.h).
struct KdsStateSlices
{
    KdsStateNotifier &state;
    unsigned mask;
};

// Connects fn to the publishes of the display state that change one of the given slices.
template <typename Fn> QMetaObject::Connection connectSource(KdsStateSlices source, QObject *context, Fn fn);

// Holds the display state for the whole process. Every operation replaces the state by a copy with one
// field (updateShowData: up to six) replaced; an argument of nothing keeps the old value, as with every
// record's copy-with. A write that changes nothing is skipped: no new state, no signal. It is written on the UI
// thread only, and its order lists (dish lines, order heads, tables) only inside the engine's turn (orders()):
// both asserted in Debug builds. Each write
// belongs to one slice of the state and emits that slice's signal, then changed(); a screen watches
// only the slices it shows (a board its pages, the search bar its board UI), so typing in the search
// field does not rebuild the cards. What follows from the state (the order engine's pages, which follow
// the board's filters) is written before the watchers are told, in the same publish.
class KDS_APP_EXPORT KdsStateNotifier : public QObject
{
    Q_OBJECT
public:
    explicit KdsStateNotifier(QObject *parent = nullptr);
    ~KdsStateNotifier() override;

    // The shared default state; resetData publishes this very object.
    static const std::shared_ptr<const KdsState> &initialState();

    // The current state; inside a batch it already holds the batch's writes.
    const KdsState &state() const { return m_working ? *m_working : *m_state; }
    // The last published state object.
    const std::shared_ptr<const KdsState> &stateObject() const { return m_state; }

    // The engine's turn over the order lists: the three writers below, and the resets, run inside its writes.
    KdsOrdersLane &orders() { return m_orders; }

    // --- orders ---
    void updateSalesDetailList(QList<KdsLine> list);
    void updateSaleshList(QList<Shared<Salesh>> list);
    void updateSalesTableList(QList<Shared<SalesTable>> list);
    void updateCategoryList(QList<Category> list);
    void updateComSpuList(QList<ItemSpu> list);
    void updateComSkuList(QList<ItemSku> list);
    void updateTableList(QList<StoreTable> list);
    void updateAreaList(QList<StoreArea> list);
    void updateKdsDeviceItems(QList<KdsDeviceItem> list);

    // --- printers ---
    void updatePosPrinterList(QList<StorePrinter> list);
    void updateLocalPrinterList(QList<Printer> list);

    // --- session ---
    void setAuthenticated();
    void updateStore(std::optional<StoreInfo> store);
    void updateCashier(std::optional<Staff> cashier);
    void updateStaff(std::optional<Staff> staff);
    void updateDifferenceTime(qint64 ms);
    void updatePcDeviceVersion(std::optional<QString> version);
    void updateCallInfo(std::optional<CallInfo> callInfo);
    void clearCallInfo();

    // --- board UI ---
    void updateSearchText(QString text);
    void updateBarcodeValue(QString text);
    void updateShowItemMode(DisplayItemMode mode);
    void updateShowItemOutMode(DisplayItemMode mode);
    void updateKeyboardVisible(bool visible);
    void updateRefreshing(bool refreshing);
    void setSelectedTakeoutFilter(TakeoutFilter filter);
    void setSelectedDishStatusFilter(DishStatusFilter filter);

    // --- pages ---
    struct ShowData
    {
        std::optional<Pages<SalesTable>> showSalesTableList = std::nullopt;
        std::optional<Pages<SalesTable>> showSalesMakeTableList = std::nullopt;
        std::optional<Pages<SalesTable>> showOutSalesTableList = std::nullopt;
        std::optional<Pages<Salesh>> showSalesOrderList = std::nullopt;
        std::optional<Pages<Salesh>> showOutSalesOrderList = std::nullopt;
        std::optional<Pages<Salesh>> showSalesMakeList = std::nullopt;
    };
    // The given page lists in one replacement; the others stay.
    void updateShowData(ShowData data);
    void updateShowOutSalesDetailList(Pages<KdsLine> pages);
    void updateMakeOutDetail(Pages<KdsLine> pages);
    void updatePagingCateList(QList<KdsCategoryPages> list);
    void updateSplitCateList(QList<KdsSplitCategory> list);
    void updateSplitAreaList(QList<KdsSplitArea> list);
    void updateDishStatusCounts(std::map<DishStatusFilter, int> counts);

    // Back to the default state: logged out, no staff, every list and page empty. In the order lists' turn: at
    // once when it is free, else after the changes of the orders that came before (a push merged aside).
    void resetData();
    // The orders, the board UI and the pages back to the default state; the session and the printers stay. In the
    // order lists' turn, as resetData.
    void resetShown();

    // Groups writes: watchers are told once, when the outermost batch ends, about every slice the writes
    // changed; reads inside the batch already see them. One recomputation of the board or one push is a
    // batch, so a board rebuilds once per event instead of once per field.
    class Batch
    {
    public:
        explicit Batch(KdsStateNotifier &notifier);
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        KdsStateNotifier &m_notifier;
    };

Q_SIGNALS:
    // Before a publish, with the slices it changed: a follower of the state writes here what follows from it,
    // and its writes go out in this very publish (the order engine's redisplay after a filter). Not for screens.
    void publishing(unsigned slices);
    // After every published change, once per write or batch, with the slices (KdsStateSlice bits) it changed.
    // Screens subscribe through followChanges with the slices they show (KdsStateSlices).
    void changed(unsigned slices);

private:
    template <typename Change> void write(KdsStateSlice slice, Change &&change);
    template <typename T> void set(KdsStateSlice slice, T KdsState::*field, T value);
    void publish(unsigned slices);
    void endBatch();
    void replaceState(std::shared_ptr<const KdsState> next);
    void resetDataNow();
    void resetShownNow();
    // The checks of the one-thread rule and of the engine's turn (Debug builds).
    void assertOnUiThread() const;
    void assertInOrdersTurn() const;

    KdsOrdersLane m_orders;
    std::shared_ptr<const KdsState> m_state;
    std::shared_ptr<KdsState> m_working; // the batch's state while a batch runs and has written
    int m_batchDepth = 0;
    unsigned m_dirty = 0;
};

constexpr unsigned operator|(KdsStateSlice a, KdsStateSlice b)
{
    return unsigned(a) | unsigned(b);
}
constexpr unsigned operator|(unsigned a, KdsStateSlice b)
{
    return a | unsigned(b);
}

template <typename Fn> QMetaObject::Connection connectSource(KdsStateSlices source, QObject *context, Fn fn)
{
    const unsigned mask = source.mask;
    return QObject::connect(&source.state, &KdsStateNotifier::changed, context, [mask, fn](unsigned slices) {
        if (slices & mask)
            fn();
    });
}

} // namespace kds
