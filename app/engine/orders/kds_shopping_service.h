#pragma once

#include "core/app_export.h"
#include "engine/boards/kdm_state_notifier.h"
#include "engine/config/kds_display_scope.h"
#include "engine/orders/kds_board_pages.h"
#include "engine/orders/kds_enrichment.h"
#include "engine/orders/kds_line_writes.h"
#include "engine/orders/kds_sales_merge.h"
#include "engine/orders/kds_write_guard.h"
#include "engine/state/kds_engine_ports.h"
#include "engine/state/kds_state.h"
#include "link/cashier_messages.h"
#include "link/kds_ws_message.h"
#include "merrow/core/awaitables.h"

#include <QObject>
#include <functional>

namespace merrow {
class Clock;
}

namespace kds {

class DailyMaintenanceService;
class KdsConfigNotifier;
class KdsDatabase;
class KdsLocalizations;
class KdsStateNotifier;
class KdsWsService;
class KqdStateNotifier;
class KsmStateNotifier;
struct ItemTraceLog;

// What the engine uses of the open base database: the facade (item trace, local printers) and the
// once-a-day clean-up.
struct KdsDatabaseServices
{
    KdsDatabase &database;
    DailyMaintenanceService &maintenance;
};

// The result of returning several dishes at once.
struct KDS_APP_EXPORT RetreatBatchResult
{
    int successCount = 0;
    std::optional<QString> firstFailReason;
    std::optional<KdsWsMessage> firstFailReply;
    std::optional<QString> firstSkipText;
};

// Where a number call is announced: on this display or on the cashier PC (PLAYTOPC).
enum class KdsCallBroadcastTarget { local, cashierPc };

// One ticket of a print batch that did not print.
struct KDS_APP_EXPORT KdsPrintFailure
{
    QString printer;
    QString item;
    QString error;
    Json toMap() const { return Json{{"printer", printer}, {"item", item}, {"error", error}}; }
    bool operator==(const KdsPrintFailure &) const = default;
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

// How a redisplay was asked for: refresh republishes the raw lines first, source names the caller (it
// only changes the logging), withOutPaging also recomputes the history pages.
struct KdsShowDataOptions
{
    bool refresh = false;
    QString source = {};
    bool withOutPaging = false;
};

// The lines of a make or serve: items when given and not empty, else item; stand takes them into making.
struct KdsCrossoutArgs
{
    std::optional<SalesDetail> item = std::nullopt;
    QList<SalesDetail> items = {};
    bool stand = false;
};

// A number call: isOut marks the call of a served dish; sample is a dish line of the called order.
struct KdsCallArgs
{
    bool isOut = false;
    std::optional<SalesDetail> sample = std::nullopt;
    std::optional<QString> tableName = std::nullopt;
};

// The kitchen order engine, one for the process: it loads and merges the cashier's orders into the
// display state, decides what each board shows and in which pages (filters, enrichment, timeout levels,
// grouping by dish, table and order, split-board aggregates), raises the announcements, feeds the
// customer-facing boards and carries out every action a cook takes on a dish line, with the write guard,
// the reload after a refusal, local ticket printing and the item trace. Everything runs on the UI thread.
class KDS_APP_EXPORT KdsShoppingService : public QObject
{
    Q_OBJECT
public:
    struct Deps
    {
        KdsStateNotifier &state;
        KdsConfigNotifier &config;
        KdsWsService &ws;
        KdsAnnouncements &audio;
        KdsTicketPrinting &printing;
        KqdStateNotifier &kqd;
        KsmStateNotifier &ksm;
        KdmStateNotifier &kdm;
        merrow::Clock &clock;
        // Where errors of detached work go.
        merrow::ErrorSink errors = {};
    };

    explicit KdsShoppingService(Deps deps, QObject *parent = nullptr);
    ~KdsShoppingService() override;

    // The second phase, once the base database is open: from then on the item trace is written, the local
    // printers load (with their paper-width back-fill) and every applied sales load starts the daily
    // clean-up. Before it the trace and the clean-up are skipped and the local printers fail to load, as
    // their failures would be.
    void attachDatabase(KdsDatabaseServices services);

    // --- redisplay ---
    using ShowDataOptions = KdsShowDataOptions;
    // Recomputes every page of the kitchen boards from the display state and publishes them; in the dish
    // monitor mode the monitor's rows instead, in the other modes nothing.
    void getShowData(ShowDataOptions options = {});
    // The two history page lists from the last computation, published only when they changed.
    void refreshOutPagingData();
    void onSearch(QString text);

    // --- scope and filters ---
    const KdsDisplayScope &displayScope();
    HideMap parseJsonMap(const std::optional<QString> &text);
    // The recently added lines (within KDS_ADD_DISH_WINDOW minutes) for the added-dish filter.
    QSet<QString> computeAddDishIds();
    const KdsOverdueLines &timeoutDetails() const { return m_timeoutDetails; }
    int positiveLevelCount() const { return m_positiveLevels; }

    // --- loads ---
    [[nodiscard]] merrow::Task<bool> loadSalesData(bool isRefresh = false);
    // The guarded full reload: false at once while one runs.
    [[nodiscard]] merrow::Task<bool> refreshSalesData();
    // After login: the local printers into memory, then the store's master data; the dish monitor also
    // loads the sales, which are all it shows.
    [[nodiscard]] merrow::Task<void> loginLoadData();
    // Merges the dish lines a write's reply returned (returnedLinesOf) into the state (no recomputation).
    void updateLocalSalesDetail(const QList<SalesDetail> &returned);
    QString getTableName(const SalesDetail &line, const KdsLocalizations &texts) const;
    SalesDetail latestDetail(const SalesDetail &line) const;
    std::optional<Salesh> saleshOf(const std::optional<QString> &salesId) const;

    // --- pushes (the push handler calls these) ---
    // Merges a PUSHSALESUPDATE into the state and recomputes the boards; throws CashierDecodeError for a
    // part the link could not read (the state keeps its lists when the order lists did not read).
    void updateLocalData(const SalesUpdate &update);
    // Appends the item trace of pushed lines (as sent) in the background (serialised with earlier traces).
    void tracePushItems(QList<KdsLine> lines);

    // --- announcements ---
    void announceNewDetails(const QList<KdsLine> &batch, const QString &source, const QList<KdsLine> &known,
                            const KdsLineIndex &knownIndex);
    void announceIncomingDetails(const QList<KdsLine> &pushed, const QList<KdsLine> &current,
                                 const KdsLineIndex &index);
    void announceDishStatusChanges(const QList<KdsLine> &pushed, const QList<KdsLine> &current,
                                   const KdsLineIndex &index);
    void markSalesDataUnsynced();
    void announceTimeout();
    bool detailsSynced() const { return m_detailsSynced; }
    bool statusSynced() const { return m_statusSynced; }

    // --- customer boards ---
    [[nodiscard]] merrow::Task<void> getQueueData();
    [[nodiscard]] merrow::Task<void> getKqdSales();
    void getKsmList();
    void syncKdmCurrentId(const QList<KdmMenuItem> &menus);

    // --- local printers and diagnostic logs ---
    [[nodiscard]] merrow::Task<void> loadLocalPrintersToMemory();
    static std::optional<qint64> resolveLegacyPaperWidth(const Printer &printer, const KdsTemplateCatalog &templates);
    KdsStoreCounts storeCounts() const;
    // One line for a sales load: the orders, dish lines and tables it added, removed and changed against
    // what the display held before it, by id, with the counts before and after.
    void logLoadChanges(const KdsStoreLists &before);
    // One line for a push: the ids it carried and the store's counts before and after it.
    void logPushChanges(const SalesLists &pushed, const KdsStoreCounts &before);
    void logDeviceDisplayScope();

    // --- writes ---
    // A board's make or serve of one line: qty of it, or without qty all that the step takes. The engine
    // makes the copy of the line (kds_line_writes.h), stamps it with the cashier's clock and sends it with
    // the step's ticket title; print false leaves out the local tickets. An error comes back in the result.
    [[nodiscard]] merrow::Task<KdsWriteResult> writeLine(KdsWriteStep step, SalesDetail line,
                                                         std::optional<double> qty = std::nullopt, bool print = true);
    // A whole card, all out or the split board's ticked lines: the current copy of each line, those the step
    // finds pending, each whole, in one write with tickets. Nothing is sent when no line is pending.
    [[nodiscard]] merrow::Task<KdsWriteResult> writeCard(KdsWriteStep step, QList<SalesDetail> lines);
    using CrossoutArgs = KdsCrossoutArgs;
    // Takes lines, already in the form they are written, into making (stand) or serves them, with the ticket
    // title of that step; nothing when the filters or the guard dropped the write. Throws
    // std::invalid_argument without item and items.
    [[nodiscard]] merrow::Task<std::optional<KdsWsMessage>> crossoutItem(bool doPrint, CrossoutArgs args);
    [[nodiscard]] merrow::Task<std::optional<KdsWsMessage>> resumeCrossoutItems(QList<SalesDetail> lines,
                                                                                int optProcess);
    [[nodiscard]] merrow::Task<std::optional<KdsWsMessage>> resumeCrossoutItem(SalesDetail line, int optProcess);
    [[nodiscard]] merrow::Task<std::optional<KdsWsMessage>> resumeMakeToStand(SalesDetail line,
                                                                              std::optional<double> qty);
    [[nodiscard]] merrow::Task<KdsWsMessage> retreatFood(SalesDetail line, QString reason, double qty);
    [[nodiscard]] merrow::Task<RetreatBatchResult> retreatFoodBatch(QList<SalesDetail> lines, QString reason);
    [[nodiscard]] merrow::Task<KdsWsMessage> cancelTable(QString salesId);
    [[nodiscard]] merrow::Task<KdsWsMessage> completePickup(SalesDetail line);
    using CallArgs = KdsCallArgs;
    // Starts a number call and returns at once.
    void sendCallNum(QString number, CallArgs args = {});
    // A board's call of a line: its number (kdsCallNumberOf), the line as the sample. Without a number a line's
    // own call button (quiet) calls nothing; the others go on to the empty call, which is logged and dropped.
    void callLine(const SalesDetail &line, CallArgs args, bool quiet = false);
    [[nodiscard]] merrow::Task<void> sendCallToCashierPc(QString number, bool isOut, std::optional<SalesDetail> sample);

    int getPrintType(bool stand) const;
    std::optional<Json> getOutPrinter() const;
    // The enabled local printers, default ones first.
    QList<Printer> getAllLocalPrinters() const;
    static QList<Printer> filterPrintersByType(const QList<Printer> &printers, int printType);
    // The local tickets of a make or serve, started without waiting.
    void printAfterCrossoutBatch(QList<SalesDetail> lines, bool stand, QList<Printer> localPrinters = {});
    [[nodiscard]] merrow::Task<void> doPrintAfterCrossoutBatch(QList<SalesDetail> lines, bool stand,
                                                               QList<Printer> localPrinters);

    bool writeInFlight() const { return m_guard.inFlight(); }

    // The short notice of a failed print batch: "打印失败（title）：printer：error；…".
    static QString printFailedNoticeText(const QList<KdsPrintFailure> &failures, const QString &title);
    // The dialog's lead line: title + " 以下商品打印失败：".
    static QString printFailedDialogLead(const QString &title);
    // The notice of a call on the cashier PC: "呼叫:成功" or "呼叫:失败".
    static QString callResultText(bool success);

Q_SIGNALS:
    // Tickets of a batch failed and the failure hub allows its dialog: the board shows the notice
    // ("打印失败（title）：printer：error；…") and the dialog with its reprint entry.
    void printFailed(const QList<kds::KdsPrintFailure> &failures, const QString &title);
    // The result of a call on the cashier PC: "呼叫:成功" or "呼叫:失败".
    void callResult(bool success);

private:
    const KdsState &state() const;
    const KdsConfig &config() const;
    bool makeMode() const;
    QString nowText() const;
    void runDetachedTask(merrow::Task<void> task);

    void getShowDataByNormal(const QList<Shared<Salesh>> &orders, const QList<KdsLine> &lines,
                             const QList<Shared<SalesTable>> &tables, const QString &source, bool withOutPaging);
    void getShowDataBySplit(const QList<Shared<Salesh>> &orders, const QList<KdsLine> &lines,
                            const QList<Shared<SalesTable>> &tables, const QString &source);
    void publishOrderPages(const QList<Shared<Salesh>> &orders);
    void logShowSummary(const QString &source, int lineCount, int tableCount, bool split);

    void assignSalesData(SalesLoad load);
    void updateOrAddLocalData();
    void assignData(const StoreData &data);
    void assignKqdData(const PickupLoad &data);
    void publishKqdLists();
    [[nodiscard]] merrow::Task<void> reloadWithRetry();
    void logResponseData(const QString &action, const KdsWsMessage &reply, const QString &subject = QString());
    void logCrossoutAction(const SalesDetail &line, bool stand);
    QString cashierTime() const;
    [[nodiscard]] merrow::Task<KdsWriteResult> sendWrite(bool stand, QList<SalesDetail> copies, bool print);
    [[nodiscard]] merrow::Task<void>
    printToSinglePrinterWithQueue(QList<SalesDetail> lines, std::function<void(QString, QString, QString)> onFailure,
                                  int printType, Printer printer, QString title);
    [[nodiscard]] merrow::Task<void> migratePrinterPaperWidth(KdsDatabase &database, QList<Printer> &printers);
    [[nodiscard]] merrow::Task<void> runTracePushItems(QList<KdsLine> lines);

    // The item trace of this display's own writes and tickets.
    void traceItems(const QList<SalesDetail> &lines, const std::optional<QString> &displayMode, const QString &event,
                    std::optional<double> qty, std::optional<QString> stage);
    void traceCrossoutItems(const QList<SalesDetail> &lines, bool stand);
    void traceResumeItems(const QList<SalesDetail> &lines, int optProcess);
    void tracePrintItem(const SalesDetail &line, const QString &linkType, const QString &printerName, bool success,
                        const std::optional<QString> &error);
    ItemTraceLog traceRowOf(const SalesDetail &line, qint64 ms, const QString &text, const QString &event) const;
    void appendTrace(ItemTraceLog row);

    Deps m;
    std::optional<KdsDatabaseServices> m_db; // from the second phase on
    KdsScopeCache m_scope;
    KdsLineEnricher m_enricher;
    KdsSalesMerge m_merge;
    KdsWriteGuard m_guard;
    KdsOrderAggMap m_salesAggMap;
    KdsTablePagesMemo m_tablePagesMemo; // the last pages, so that a redisplay rebuilds only what changed
    KdsOrderPagesMemo m_orderPagesMemo;
    QHash<QString, QString> m_salesTableNameMap;
    QList<KdsLine> m_outDetailList;
    QList<KdsLine> m_makeDetailList;
    KdsOverdueLines m_timeoutDetails;
    int m_positiveLevels = 0;
    QSet<QString> m_announcedTimeoutIds;
    int m_lastTimeoutCount = -1;
    bool m_detailsSynced = false;
    bool m_statusSynced = false;
    bool m_scopeLogged = false;
    std::optional<merrow::OneShot<bool>> m_traceChain; // the push trace running last
};

} // namespace kds
