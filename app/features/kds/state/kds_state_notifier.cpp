/*
 * Publishes the kitchen boards' state as a chain of immutable snapshots. An update hands a small
 * change to replace(), which applies it to a private copy, swaps the copy in and then signals
 * listeners. resetData() skips the copy and goes back to the shared default. Code that keeps a
 * stateObject() goes on reading the snapshot it took, while a reference from state() is good only
 * as long as something still owns that snapshot.
 */
#include "kds_state_notifier.h"

namespace kds {

KdsStateNotifier::KdsStateNotifier(QObject *parent)
    : QObject(parent)
    , m_state(initialState())
{
}

const std::shared_ptr<const KdsState> &KdsStateNotifier::initialState()
{
    // Built once, on the first call, and shared by all notifiers; being const, it can be published
    // directly, since replace() changes a copy of it.
    static const std::shared_ptr<const KdsState> initial = std::make_shared<const KdsState>();
    return initial;
}

void KdsStateNotifier::replace(const std::function<void(KdsState &)> &change)
{
    // Copying first leaves the published object untouched, so earlier holders see no change, and
    // if the change throws, the old state stays in place.
    auto next = std::make_shared<KdsState>(*m_state);
    change(*next);
    // The swap must come before the signal, because listeners that read state() in their slots
    // would otherwise see the old values.
    m_state = std::move(next);
    Q_EMIT changed();
}

void KdsStateNotifier::updateSalesDetailList(QList<SalesDetail> list)
{
    // The lambda may capture list by reference and move from it because replace() runs it before
    // returning; the other updates rely on the same.
    replace([&](KdsState &s) { s.salesDetailList = std::move(list); });
}

void KdsStateNotifier::updateSaleshList(QList<Salesh> list)
{
    replace([&](KdsState &s) { s.saleshList = std::move(list); });
}

void KdsStateNotifier::updateSalesTableList(QList<SalesTable> list)
{
    replace([&](KdsState &s) { s.salesTableList = std::move(list); });
}

void KdsStateNotifier::updatePosPrinterList(QList<StorePrinter> list)
{
    replace([&](KdsState &s) { s.posPrinterList = std::move(list); });
}

void KdsStateNotifier::updateLocalPrinterList(QList<Printer> list)
{
    replace([&](KdsState &s) { s.localPrinterList = std::move(list); });
}

void KdsStateNotifier::updateCategoryList(QList<Json> list)
{
    replace([&](KdsState &s) { s.categoryList = std::move(list); });
}

void KdsStateNotifier::updateComSpuList(QList<Json> list)
{
    replace([&](KdsState &s) { s.comSpuList = std::move(list); });
}

void KdsStateNotifier::updateComSkuList(QList<Json> list)
{
    replace([&](KdsState &s) { s.comSkuList = std::move(list); });
}

void KdsStateNotifier::updateTableList(QList<Json> list)
{
    replace([&](KdsState &s) { s.tableList = std::move(list); });
}

void KdsStateNotifier::updateAreaList(QList<Json> list)
{
    replace([&](KdsState &s) { s.areaList = std::move(list); });
}

void KdsStateNotifier::updateKdsDeviceItems(QList<Json> list)
{
    replace([&](KdsState &s) { s.kdsDeviceItems = std::move(list); });
}

void KdsStateNotifier::setAuthenticated()
{
    // No update sets this back to false; that takes resetData().
    replace([](KdsState &s) { s.isAuthenticated = true; });
}

void KdsStateNotifier::updateStore(std::optional<Json> store)
{
    replace([&](KdsState &s) {
        // Nothing given keeps the stored record, yet a new state is still published and changed()
        // emitted. Within this class, only resetData() empties the record again.
        if (store)
            s.store = std::move(store);
    });
}

void KdsStateNotifier::updateCashier(std::optional<Staff> cashier)
{
    replace([&](KdsState &s) {
        if (cashier)
            s.cashier = std::move(cashier);
    });
}

void KdsStateNotifier::updateStaff(std::optional<Staff> staff)
{
    replace([&](KdsState &s) {
        if (staff)
            s.staff = std::move(staff);
    });
}

void KdsStateNotifier::updateDifferenceTime(qint64 ms)
{
    replace([&](KdsState &s) { s.differenceTime = ms; });
}

void KdsStateNotifier::updatePcDeviceVersion(std::optional<QString> version)
{
    replace([&](KdsState &s) {
        if (version)
            s.pcDeviceVersion = std::move(version);
    });
}

void KdsStateNotifier::updateCallInfo(std::optional<CallInfo> callInfo)
{
    replace([&](KdsState &s) {
        // A missing call keeps the last one, so removing it needs clearCallInfo() or resetData().
        if (callInfo)
            s.callInfo = std::move(callInfo);
    });
}

void KdsStateNotifier::clearCallInfo()
{
    replace([](KdsState &s) { s.callInfo.reset(); });
}

void KdsStateNotifier::updatePrinterTitle(const QString &title)
{
    // Returning here avoids the copy and the signal; the other updates publish even when the value
    // is equal.
    if (title == m_state->printerTitle)
        return;
    replace([&](KdsState &s) { s.printerTitle = title; });
}

void KdsStateNotifier::updateSearchText(QString text)
{
    replace([&](KdsState &s) { s.searchText = std::move(text); });
}

void KdsStateNotifier::updateBarcodeValue(QString text)
{
    replace([&](KdsState &s) { s.normalHomeBarcodeValue = std::move(text); });
}

void KdsStateNotifier::updateShowItemMode(DisplayItemMode mode)
{
    replace([&](KdsState &s) { s.showItemMode = mode; });
}

void KdsStateNotifier::updateShowItemOutMode(DisplayItemMode mode)
{
    replace([&](KdsState &s) { s.showItemOutMode = mode; });
}

void KdsStateNotifier::updateKeyboardVisible(bool visible)
{
    replace([&](KdsState &s) { s.isKeyboardVisible = visible; });
}

void KdsStateNotifier::updateRefreshing(bool refreshing)
{
    replace([&](KdsState &s) { s.isRefreshing = refreshing; });
}

void KdsStateNotifier::updateShowData(ShowData data)
{
    replace([&](KdsState &s) {
        // An absent list keeps the old pages, whereas a present but empty one clears them. All
        // given lists land in one snapshot, so changed() fires once and listeners never see half
        // of the set.
        if (data.showSalesTableList)
            s.showSalesTableList = std::move(*data.showSalesTableList);
        if (data.showSalesMakeTableList)
            s.showSalesMakeTableList = std::move(*data.showSalesMakeTableList);
        if (data.showOutSalesTableList)
            s.showOutSalesTableList = std::move(*data.showOutSalesTableList);
        if (data.showSalesOrderList)
            s.showSalesOrderList = std::move(*data.showSalesOrderList);
        if (data.showOutSalesOrderList)
            s.showOutSalesOrderList = std::move(*data.showOutSalesOrderList);
        if (data.showSalesMakeList)
            s.showSalesMakeList = std::move(*data.showSalesMakeList);
    });
}

void KdsStateNotifier::updateShowOutSalesDetailList(Pages<SalesDetail> pages)
{
    replace([&](KdsState &s) { s.showOutSalesDetailList = std::move(pages); });
}

void KdsStateNotifier::updateMakeOutDetail(Pages<SalesDetail> pages)
{
    replace([&](KdsState &s) { s.makeOutDetail = std::move(pages); });
}

void KdsStateNotifier::updatePagingCateList(QList<Json> list)
{
    replace([&](KdsState &s) { s.showPagingCateList = std::move(list); });
}

void KdsStateNotifier::updateSplitCateList(QList<Json> list)
{
    replace([&](KdsState &s) { s.showSplitCateList = std::move(list); });
}

void KdsStateNotifier::updateSplitAreaList(QList<Json> list)
{
    replace([&](KdsState &s) { s.showSplitAreaList = std::move(list); });
}

void KdsStateNotifier::setSelectedTakeoutFilter(TakeoutFilter filter)
{
    replace([&](KdsState &s) { s.selectedTakeoutFilter = filter; });
}

void KdsStateNotifier::setSelectedDishStatusFilter(DishStatusFilter filter)
{
    replace([&](KdsState &s) { s.selectedDishStatusFilter = filter; });
}

void KdsStateNotifier::updateDishStatusCounts(std::map<DishStatusFilter, int> counts)
{
    counts.erase(DishStatusFilter::all); // the "all" chip shows no count
    // The map is replaced whole, so a status missing from counts loses its old number: {overdue:
    // 2} after {overdue: 1, urged: 3} leaves no entry for urged.
    replace([&](KdsState &s) { s.dishStatusCounts = std::move(counts); });
}

void KdsStateNotifier::resetData()
{
    // changed() follows even if the state was already the default.
    m_state = initialState();
    Q_EMIT changed();
}

} // namespace kds
