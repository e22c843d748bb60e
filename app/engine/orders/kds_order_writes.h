#pragma once

#include "core/app_export.h"
#include "engine/orders/kds_line_writes.h"
#include "engine/orders/kds_write_guard.h"
#include "engine/state/kds_engine_ports.h"
#include "engine/state/kds_state.h"
#include "link/kds_ws_message.h"
#include "merrow/core/awaitables.h"

#include <QObject>
#include <functional>

namespace merrow {
class Clock;
}

namespace kds {

class KdsConfigNotifier;
class KdsOrderDisplay;
class KdsOrderLoads;
class KdsStateNotifier;
class KdsWsService;
struct ItemTraceLog;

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

// The order engine's writes: every action a cook takes on a dish line (make, serve, undo, return, clear a
// table, pickup, calls), with the write guard, the merge of the reply and the redisplay after it, the reload
// after a refusal, the local tickets printed after a write and the item trace. Everything runs on the UI
// thread.
class KDS_APP_EXPORT KdsOrderWrites : public QObject
{
    Q_OBJECT
public:
    struct Deps
    {
        KdsStateNotifier &state;
        KdsConfigNotifier &config;
        KdsWsService &ws;
        KdsOrderLoads &loads;
        KdsOrderDisplay &display;
        KdsAnnouncements &audio;
        KdsTicketPrinting &printing;
        merrow::Clock &clock;
        // Where errors of detached work go.
        merrow::ErrorSink errors = {};
    };

    explicit KdsOrderWrites(Deps deps, QObject *parent = nullptr);
    ~KdsOrderWrites() override;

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
    // Undoes the serve of lines: all of each line comes back (into making in make mode), stamped with the
    // cashier's clock; nothing when the filters or the guard dropped it.
    [[nodiscard]] merrow::Task<std::optional<KdsWsMessage>> undoServe(QList<SalesDetail> lines);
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
    void runDetachedTask(merrow::Task<void> task);
    // The dish lines an accepted write returned, merged into the state, then the boards redisplayed.
    void showReturnedLines(const KdsWsMessage &reply, const QString &source);

    [[nodiscard]] merrow::Task<void> reloadWithRetry();
    void logResponseData(const QString &action, const KdsWsMessage &reply, const QString &subject = QString());
    void logCrossoutAction(const SalesDetail &line, bool stand);
    QString cashierTime() const;
    [[nodiscard]] merrow::Task<KdsWriteResult> sendWrite(bool stand, QList<SalesDetail> copies, bool print);
    [[nodiscard]] merrow::Task<void>
    printToSinglePrinterWithQueue(QList<SalesDetail> lines, std::function<void(QString, QString, QString)> onFailure,
                                  int printType, Printer printer, QString title);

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
    KdsWriteGuard m_guard;
};

} // namespace kds
