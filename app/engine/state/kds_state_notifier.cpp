/*
 * Keeps the display state as immutable snapshots and tells the watchers which slices changed. An
 * update passes set(), which drops an equal value, and reaches write(), which copies the current
 * state, changes the copy and publishes it, or, while m_batchDepth is above zero, changes the one
 * working copy and collects slice bits in m_dirty. A publish first lets followers add their own
 * writes, then emits changed() with all the bits together. The three order list writers and both
 * resets do their writes inside a turn of m_orders.
 */
#include "engine/state/kds_state_notifier.h"

#include "merrow/core/release_aside.h"

#include <QThread>

namespace kds {

namespace {
constexpr unsigned bit(KdsStateSlice slice)
{
    return unsigned(slice);
}
// The sum of the five slice bits, 1 + 2 + 4 + 8 + 16; a slice added to the enum has to be added
// here, or a full reset would not reach its watchers.
constexpr unsigned allSlices = 31;

// A store of this many dish lines takes milliseconds to free.
constexpr qsizetype kLargeStoreLines = 2000;

// Whether dropping the replaced state frees a large store of dish lines: it is the last hold on itself and on its
// line list, and the lines it lists are mostly held by nothing else (a reload's replaced day, not a push's list
// that shares all but a few lines with the new one). A few lines spread over the list tell it.
bool freesLargeStore(const std::shared_ptr<const KdsState> &replaced, const KdsState &next)
{
    // The argument itself is one hold, so a count of 1 means nobody else keeps this state; with a
    // higher count, dropping it here frees nothing.
    if (!replaced || replaced.use_count() != 1)
        return false;
    const QList<KdsLine> &lines = replaced->salesDetailList;
    if (lines.size() < kLargeStoreLines || !lines.isDetached() || lines.isSharedWith(next.salesDetailList))
        return false;
    // The sampled indexes run from the first line to the last: for 2000 lines they are 0, 285,
    // 571, 856, 1142, 1427, 1713 and 1999.
    constexpr qsizetype samples = 8;
    qsizetype held = 0;
    for (qsizetype i = 0; i < samples; ++i)
        held += lines[i * (lines.size() - 1) / (samples - 1)].lastHold() ? 1 : 0;
    // Half the samples are enough: with 4 of 8 held, 8 >= 8 is true; with 3, 6 >= 8 is not.
    return 2 * held >= samples;
}
} // namespace

KdsStateNotifier::KdsStateNotifier(QObject *parent)
    : QObject(parent)
    , m_state(initialState())
{ }

KdsStateNotifier::~KdsStateNotifier() = default;

const std::shared_ptr<const KdsState> &KdsStateNotifier::initialState()
{
    // The static keeps a hold of its own for the life of the process, so replacing the default
    // state does not free it.
    static const std::shared_ptr<const KdsState> initial = std::make_shared<const KdsState>();
    return initial;
}

void KdsStateNotifier::assertOnUiThread() const
{
    Q_ASSERT_X(QThread::currentThread() == thread(), "KdsStateNotifier",
               "the display state is written on the UI thread only");
}

void KdsStateNotifier::assertInOrdersTurn() const
{
    assertOnUiThread();
    Q_ASSERT_X(m_orders.writing(), "KdsStateNotifier",
               "the order lists are written only inside the engine's turn (KdsOrdersLane)");
}

// Runs the change once and before it returns, which lets callers capture locals by reference and
// move out of them.
template <typename Change> void KdsStateNotifier::write(KdsStateSlice slice, Change &&change)
{
    assertOnUiThread();
    if (m_batchDepth > 0) {
        // The copy is made at the first write of a batch; later writes go into the same one, so
        // ten writes copy the state once.
        if (!m_working)
            m_working = std::make_shared<KdsState>(*m_state);
        change(*m_working);
        m_dirty |= bit(slice);
        return;
    }
    auto next = std::make_shared<KdsState>(*m_state);
    change(*next);
    replaceState(std::move(next));
    publish(bit(slice));
}

// Compares with state(), which inside a batch is the working copy. A field set from A to B and
// back to A in one batch is therefore written twice, and its slice is reported although the value
// ends as it began.
template <typename T> void KdsStateNotifier::set(KdsStateSlice slice, T KdsState::*field, T value)
{
    if (state().*field == value)
        return;
    write(slice, [&](KdsState &s) { s.*field = std::move(value); });
}

void KdsStateNotifier::publish(unsigned slices)
{
    // The followers' writes are held as a batch's, and join this publish.
    ++m_batchDepth;
    // The raised depth sends followers' writes into m_working instead of starting a publish inside
    // this one. The signal is not emitted again for what they add, so it does not tell one
    // follower of another's writes.
    Q_EMIT publishing(slices);
    --m_batchDepth;
    if (m_working)
        replaceState(std::exchange(m_working, nullptr));
    // m_dirty was empty when this publish began, so it now holds only the followers' bits: a
    // filter write (4) answered by new pages (2) goes out as 6.
    slices |= std::exchange(m_dirty, 0);
    Q_EMIT changed(slices);
}

void KdsStateNotifier::replaceState(std::shared_ptr<const KdsState> next)
{
    std::shared_ptr<const KdsState> replaced = std::exchange(m_state, std::move(next));
    // The last hold on a whole day of records is freed aside, not on the UI thread; anything else costs less in
    // place than waking the release thread for it.
    if (freesLargeStore(replaced, *m_state))
        merrow::releaseAside(std::move(replaced));
}

KdsStateNotifier::Batch::Batch(KdsStateNotifier &notifier)
    : m_notifier(notifier)
{
    ++m_notifier.m_batchDepth;
}

KdsStateNotifier::Batch::~Batch()
{
    m_notifier.endBatch();
}

// Only the outermost batch publishes, and only if something was written: an empty batch, or one
// whose writes all equalled the old values, ends silently.
void KdsStateNotifier::endBatch()
{
    if (--m_batchDepth > 0 || !m_working)
        return;
    // The working copy and the bits are both emptied before publish(), which uses them afresh for
    // the followers' writes.
    replaceState(std::exchange(m_working, nullptr));
    const unsigned dirty = std::exchange(m_dirty, 0);
    publish(dirty);
}

// --- orders ---

void KdsStateNotifier::updateSalesDetailList(QList<KdsLine> list)
{
    assertInOrdersTurn();
    set(KdsStateSlice::orders, &KdsState::salesDetailList, std::move(list));
}

void KdsStateNotifier::updateSaleshList(QList<Shared<Salesh>> list)
{
    assertInOrdersTurn();
    set(KdsStateSlice::orders, &KdsState::saleshList, std::move(list));
}

void KdsStateNotifier::updateSalesTableList(QList<Shared<SalesTable>> list)
{
    assertInOrdersTurn();
    set(KdsStateSlice::orders, &KdsState::salesTableList, std::move(list));
}

// Master data shares the orders slice but not the turn: this updater and the next five ask only
// for the UI thread.
void KdsStateNotifier::updateCategoryList(QList<Category> list)
{
    set(KdsStateSlice::orders, &KdsState::categoryList, std::move(list));
}

void KdsStateNotifier::updateComSpuList(QList<ItemSpu> list)
{
    set(KdsStateSlice::orders, &KdsState::comSpuList, std::move(list));
}

void KdsStateNotifier::updateComSkuList(QList<ItemSku> list)
{
    set(KdsStateSlice::orders, &KdsState::comSkuList, std::move(list));
}

void KdsStateNotifier::updateTableList(QList<StoreTable> list)
{
    set(KdsStateSlice::orders, &KdsState::tableList, std::move(list));
}

void KdsStateNotifier::updateAreaList(QList<StoreArea> list)
{
    set(KdsStateSlice::orders, &KdsState::areaList, std::move(list));
}

void KdsStateNotifier::updateKdsDeviceItems(QList<KdsDeviceItem> list)
{
    set(KdsStateSlice::orders, &KdsState::kdsDeviceItems, std::move(list));
}

// --- printers ---

void KdsStateNotifier::updatePosPrinterList(QList<StorePrinter> list)
{
    set(KdsStateSlice::printers, &KdsState::posPrinterList, std::move(list));
}

void KdsStateNotifier::updateLocalPrinterList(QList<Printer> list)
{
    set(KdsStateSlice::printers, &KdsState::localPrinterList, std::move(list));
}

// --- session ---

void KdsStateNotifier::setAuthenticated()
{
    set(KdsStateSlice::session, &KdsState::isAuthenticated, true);
}

// Nothing given keeps the stored value, so this cannot clear the store; resetData() does. The
// cashier, the staff and the version below behave alike.
void KdsStateNotifier::updateStore(std::optional<StoreInfo> store)
{
    if (store)
        set(KdsStateSlice::session, &KdsState::store, std::move(store));
}

void KdsStateNotifier::updateCashier(std::optional<Staff> cashier)
{
    if (cashier)
        set(KdsStateSlice::session, &KdsState::cashier, std::move(cashier));
}

void KdsStateNotifier::updateStaff(std::optional<Staff> staff)
{
    if (staff)
        set(KdsStateSlice::session, &KdsState::staff, std::move(staff));
}

void KdsStateNotifier::updateDifferenceTime(qint64 ms)
{
    set(KdsStateSlice::session, &KdsState::differenceTime, ms);
}

void KdsStateNotifier::updatePcDeviceVersion(std::optional<QString> version)
{
    if (version)
        set(KdsStateSlice::session, &KdsState::pcDeviceVersion, std::move(version));
}

void KdsStateNotifier::updateCallInfo(std::optional<CallInfo> callInfo)
{
    if (callInfo)
        set(KdsStateSlice::session, &KdsState::callInfo, std::move(callInfo));
}

// updateCallInfo() ignores an empty value, so clearing writes one directly. The type is spelt out
// because set() deduces T from both the field and the value, and the two must agree.
void KdsStateNotifier::clearCallInfo()
{
    set(KdsStateSlice::session, &KdsState::callInfo, std::optional<CallInfo>());
}

// --- board UI ---

void KdsStateNotifier::updateSearchText(QString text)
{
    set(KdsStateSlice::boardUi, &KdsState::searchText, std::move(text));
}

void KdsStateNotifier::updateBarcodeValue(QString text)
{
    set(KdsStateSlice::boardUi, &KdsState::normalHomeBarcodeValue, std::move(text));
}

void KdsStateNotifier::updateShowItemMode(DisplayItemMode mode)
{
    set(KdsStateSlice::boardUi, &KdsState::showItemMode, mode);
}

void KdsStateNotifier::updateShowItemOutMode(DisplayItemMode mode)
{
    set(KdsStateSlice::boardUi, &KdsState::showItemOutMode, mode);
}

void KdsStateNotifier::updateKeyboardVisible(bool visible)
{
    set(KdsStateSlice::boardUi, &KdsState::isKeyboardVisible, visible);
}

void KdsStateNotifier::updateRefreshing(bool refreshing)
{
    set(KdsStateSlice::boardUi, &KdsState::isRefreshing, refreshing);
}

void KdsStateNotifier::setSelectedTakeoutFilter(TakeoutFilter filter)
{
    set(KdsStateSlice::boardUi, &KdsState::selectedTakeoutFilter, filter);
}

void KdsStateNotifier::setSelectedDishStatusFilter(DishStatusFilter filter)
{
    set(KdsStateSlice::boardUi, &KdsState::selectedDishStatusFilter, filter);
}

// --- pages ---

void KdsStateNotifier::updateShowData(ShowData data)
{
    const KdsState &s = state();
    auto unchanged = [](const auto &given, const auto &current) { return !given || *given == current; };
    if (unchanged(data.showSalesTableList, s.showSalesTableList)
        && unchanged(data.showSalesMakeTableList, s.showSalesMakeTableList)
        && unchanged(data.showOutSalesTableList, s.showOutSalesTableList)
        && unchanged(data.showSalesOrderList, s.showSalesOrderList)
        && unchanged(data.showOutSalesOrderList, s.showOutSalesOrderList)
        && unchanged(data.showSalesMakeList, s.showSalesMakeList))
        return;
    // Once one list differs, all given lists are moved in by a single write, so watchers get one
    // publish and not up to six.
    write(KdsStateSlice::pages, [&](KdsState &next) {
        if (data.showSalesTableList)
            next.showSalesTableList = std::move(*data.showSalesTableList);
        if (data.showSalesMakeTableList)
            next.showSalesMakeTableList = std::move(*data.showSalesMakeTableList);
        if (data.showOutSalesTableList)
            next.showOutSalesTableList = std::move(*data.showOutSalesTableList);
        if (data.showSalesOrderList)
            next.showSalesOrderList = std::move(*data.showSalesOrderList);
        if (data.showOutSalesOrderList)
            next.showOutSalesOrderList = std::move(*data.showOutSalesOrderList);
        if (data.showSalesMakeList)
            next.showSalesMakeList = std::move(*data.showSalesMakeList);
    });
}

void KdsStateNotifier::updateShowOutSalesDetailList(Pages<KdsLine> pages)
{
    set(KdsStateSlice::pages, &KdsState::showOutSalesDetailList, std::move(pages));
}

void KdsStateNotifier::updateMakeOutDetail(Pages<KdsLine> pages)
{
    set(KdsStateSlice::pages, &KdsState::makeOutDetail, std::move(pages));
}

void KdsStateNotifier::updatePagingCateList(QList<KdsCategoryPages> list)
{
    set(KdsStateSlice::pages, &KdsState::showPagingCateList, std::move(list));
}

void KdsStateNotifier::updateSplitCateList(QList<KdsSplitCategory> list)
{
    set(KdsStateSlice::pages, &KdsState::showSplitCateList, std::move(list));
}

void KdsStateNotifier::updateSplitAreaList(QList<KdsSplitArea> list)
{
    set(KdsStateSlice::pages, &KdsState::showSplitAreaList, std::move(list));
}

// The entry for all is removed before the comparison in set(), so counts that differ only there
// cause no write.
void KdsStateNotifier::updateDishStatusCounts(std::map<DishStatusFilter, int> counts)
{
    counts.erase(DishStatusFilter::all); // the "all" chip shows no count
    set(KdsStateSlice::pages, &KdsState::dishStatusCounts, std::move(counts));
}

void KdsStateNotifier::resetData()
{
    m_orders.run([this] { resetDataNow(); }, merrow::logErrors(QStringLiteral("[KDS] KdsStateNotifier")));
}

void KdsStateNotifier::resetShown()
{
    m_orders.run([this] { resetShownNow(); }, merrow::logErrors(QStringLiteral("[KDS] KdsStateNotifier")));
}

void KdsStateNotifier::resetDataNow()
{
    assertInOrdersTurn();
    // Inside a batch the default is copied, since later writes of the batch change that copy. It
    // replaces whatever the batch wrote before, and every slice is marked.
    if (m_batchDepth > 0) {
        m_working = std::make_shared<KdsState>(*initialState());
        m_dirty = allSlices;
        return;
    }
    // Compares pointers, not values: true only while the shared default object is still the
    // published state.
    if (m_state == initialState())
        return;
    replaceState(initialState());
    publish(allSlices);
}

// Starts from the defaults and copies back what is kept, so a field added to KdsState is cleared
// here unless it is named below.
void KdsStateNotifier::resetShownNow()
{
    assertInOrdersTurn();
    const KdsState &now = state();
    KdsState next = *initialState();
    next.staff = now.staff;
    next.cashier = now.cashier;
    next.callInfo = now.callInfo;
    next.pcDeviceVersion = now.pcDeviceVersion;
    next.differenceTime = now.differenceTime;
    next.isAuthenticated = now.isAuthenticated;
    next.store = now.store;
    next.posPrinterList = now.posPrinterList;
    next.localPrinterList = now.localPrinterList;
    if (next == now)
        return;
    // write() marks a single slice, so the batch holds the publish back until the other two are
    // marked as well: 1 | 4 | 2 = 7, without the session (16) and printers (8) bits.
    Batch batch(*this);
    write(KdsStateSlice::orders, [&](KdsState &s) { s = std::move(next); });
    m_dirty |= bit(KdsStateSlice::boardUi) | bit(KdsStateSlice::pages);
}

} // namespace kds
