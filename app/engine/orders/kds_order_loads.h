#pragma once

#include "core/app_export.h"
#include "engine/orders/kds_sales_merge.h"
#include "engine/state/kds_engine_ports.h"
#include "engine/state/kds_orders_lane.h"
#include "engine/state/kds_state.h"
#include "link/cashier_messages.h"
#include "merrow/core/aside_thread.h"
#include "merrow/core/awaitables.h"
#include "records/item_trace_push.h"
#include "records/kdm_menu_item.h"

#include <QObject>

namespace merrow {
class Clock;
}

namespace kds {

class DailyMaintenanceService;
class KdmStateNotifier;
class KdsConfigNotifier;
class KdsDatabase;
class KdsOrderDisplay;
class KdsStateNotifier;
class KdsWsService;
class KqdStateNotifier;
class LocalPrinters;

// What the engine uses of the open base database: the facade (item trace), the local printers and the
// once-a-day clean-up.
struct KdsDatabaseServices
{
    KdsDatabase &database;
    DailyMaintenanceService &maintenance;
    LocalPrinters &printers;
};

// The sizes of the store's order lists, to tell what a push changed.
struct KdsStoreCounts
{
    qsizetype heads = 0;
    qsizetype lines = 0;
    qsizetype tables = 0;
};

// The order lists of the display state at one moment.
struct KdsStoreLists
{
    QList<Shared<Salesh>> heads;
    QList<KdsLine> lines;
    QList<Shared<SalesTable>> tables;
};

// The order engine's loads and pushes: it loads the cashier's orders and the store's master data into the
// display state, merges the pushed sales and the lines a write's reply returned, announces new orders,
// added dishes and changes of a dish's status, feeds the customer-facing boards, loads the local printers
// and traces pushed lines. Every load and push redisplays the boards. Everything runs on the UI thread but the
// writing of a push's item trace, which the database does aside, and the merge of a large push (a cashier that
// pushes its whole state) and the preparation of a large day's load, which run on a thread of its own. Every
// change of the order lists runs in the engine's turn (KdsOrdersLane): a large push or load holds it across its
// work aside, and the loads, write replies, pushes and resets that come meanwhile wait for it, so that what was
// made aside is always still current.
class KDS_APP_EXPORT KdsOrderLoads : public QObject
{
    Q_OBJECT
public:
    struct Deps
    {
        KdsStateNotifier &state;
        KdsConfigNotifier &config;
        KdsWsService &ws;
        KdsOrderDisplay &display;
        KdsAnnouncements &audio;
        KqdStateNotifier &kqd;
        KdmStateNotifier &kdm;
        merrow::Clock &clock;
        // Where errors of detached work go.
        merrow::ErrorSink errors = {};
    };

    explicit KdsOrderLoads(Deps deps, QObject *parent = nullptr);
    ~KdsOrderLoads() override;

    // The second phase, once the base database is open: from then on the item trace of pushes is written,
    // the local printers load (with their paper-width back-fill) and every applied sales load starts the
    // daily clean-up. Before it the trace and the clean-up are skipped and the local printers fail to load,
    // as their failures would be.
    void attachDatabase(KdsDatabaseServices services);
    // The open base database, from the second phase on.
    KdsDatabase *database() const { return m_db ? &m_db->database : nullptr; }

    // --- loads ---
    [[nodiscard]] merrow::Task<bool> loadSalesData(bool isRefresh = false);
    // The guarded full reload: false at once while one runs.
    [[nodiscard]] merrow::Task<bool> refreshSalesData();
    // After login: the local printers into memory, then the store's master data; the dish monitor also
    // loads the sales, which are all it shows.
    [[nodiscard]] merrow::Task<void> loginLoadData();
    // Merges the dish lines a write's reply returned (returnedLinesOf) into the state, in its turn; with a
    // source, the boards are then recomputed under that name.
    void updateLocalSalesDetail(const QList<SalesDetail> &returned, const QString &redisplaySource = {});
    // The state's current copy of a line, the line itself when the state no longer holds it.
    SalesDetail latestDetail(const SalesDetail &line) const;
    std::optional<Salesh> saleshOf(const std::optional<QString> &salesId) const;

    // --- pushes (the push handler calls these) ---
    // A place in the engine's turn over the order lists; the push handler holds it for a whole push.
    [[nodiscard]] KdsOrdersTurn ordersTurn();
    // Whether a change of the order lists holds the turn (across a wait: a push merged aside).
    bool ordersBusy() const;
    // Merges a PUSHSALESUPDATE into the state in its turn (at once when the turn is free) and recomputes the
    // boards; throws CashierDecodeError for a part the link could not read (the state keeps its lists when the
    // order lists did not read).
    void updateLocalData(const SalesUpdate &update);
    // The same, for a caller that holds the turn and keeps the push until it is merged: a push whose merge takes
    // asideMergeLines lines or more (the pushed lines, and the known ones when the merge must index them again) is
    // merged aside, the turn held meanwhile.
    // Gives the pushed ids for the push's log line when it read them aside.
    [[nodiscard]] merrow::Task<std::optional<Json>> mergePush(const SalesUpdate &update, const KdsOrdersTurn &turn);
    static inline qsizetype asideMergeLines = 3000;
    // Appends the item trace of pushed lines (as sent) in the background, on the database's own thread for it
    // (after the traces of earlier pushes).
    void tracePushItems(QList<KdsLine> lines);

    // --- announcements of new orders, added dishes, calls and urges ---
    void announceNewDetails(const QList<KdsLine> &batch, const QString &source, const QList<KdsLine> &known,
                            const KdsLineIndex &knownIndex);
    void announceIncomingDetails(const QList<KdsLine> &pushed, const QList<KdsLine> &current,
                                 const KdsLineIndex &index);
    void announceDishStatusChanges(const QList<KdsLine> &pushed, const QList<KdsLine> &current,
                                   const KdsLineIndex &index);
    void markSalesDataUnsynced();
    bool detailsSynced() const { return m_detailsSynced; }
    bool statusSynced() const { return m_statusSynced; }

    // --- customer boards ---
    [[nodiscard]] merrow::Task<void> getQueueData();
    [[nodiscard]] merrow::Task<void> getKqdSales();
    void syncKdmCurrentId(const QList<KdmMenuItem> &menus);

    // --- local printers and diagnostic logs ---
    [[nodiscard]] merrow::Task<void> loadLocalPrintersToMemory();
    KdsStoreCounts storeCounts() const;
    // One line's data for a sales load: the orders, dish lines and tables it added, removed and changed against
    // what the display held before it, by id, with the counts before and after.
    static Json loadChangesOf(const KdsStoreLists &before, const KdsStoreLists &after);
    // One line for a push: the ids it carried (read from the push unless given, as mergePush reads them aside)
    // and the store's counts before and after it.
    void logPushChanges(const SalesLists &pushed, const KdsStoreCounts &before, std::optional<Json> ids = std::nullopt);
    static Json pushedIdsOf(const SalesLists &pushed);

private:
    const KdsState &state() const;
    const KdsConfig &config() const;
    void runDetachedTask(merrow::Task<void> task);

    // Merges a push and writes it into the state, inside the turn's writes.
    void mergeInTurn(const SalesUpdate &update);
    // Writes a merged push into the state and recomputes the boards.
    void publishMerged(const SalesUpdate &update);
    void mergeReturnedLines(const QList<SalesDetail> &returned);
    // Runs a change of the order lists in its turn: at once when the turn is free.
    void inTurn(std::function<void()> change);
    merrow::ErrorSink errorSink() const;
    // What a sales load puts in the store, made before its turn writes it (off the UI thread for a large day): the
    // lists sorted and labelled with their orders' table, serial number and remark, the index of the lines known
    // before it for the announcement, and what it changed for the log.
    struct LoadedStore
    {
        KdsStoreLists lists;
        KdsLineIndex knownIndex; // with the load's dish lines only
        Json changes;
    };
    static LoadedStore prepareLoad(const SalesLoad &load, const KdsStoreLists &known);
    void assignSalesData(SalesLoad load, LoadedStore loaded);
    void assignData(const StoreData &data);
    void assignKqdData(const PickupLoad &data);
    void publishKqdLists();
    [[nodiscard]] merrow::Task<void> runTracePushItems(QList<KdsLine> lines, PushTraceContext context);

    Deps m;
    std::optional<KdsDatabaseServices> m_db; // from the second phase on
    KdsSalesMerge m_merge;
    bool m_detailsSynced = false;
    bool m_statusSynced = false;
    bool m_scopeLogged = false;
    merrow::AsideThread m_aside; // goes first: a merge running on it ends before the rest
};

} // namespace kds
