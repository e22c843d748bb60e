#pragma once

#include "core/app_export.h"
#include "core/router/screen_tools.h"
#include "engine/printing/kds_print_type.h"
#include "features/history/kds_history_rows.h"

#include "merrow/core/task.h"
#include <QHash>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

namespace merrow {
class Clock;
class PreferencesStore;
} // namespace merrow

namespace kds {

class KdsConfigNotifier;
class KdsShoppingService;
class KdsStateNotifier;
class KdsTicketPrinting;

// The served-dish history: what the kitchen has sent out, by dish, table or order, filtered by a time range
// and a keyword and paged; a cook undoes a served dish (one or a ticked selection), reprints its tickets for
// chosen purposes, calls its number or closes its pickup. Rows are recomputed from the display state on every
// publish; the screen keeps only its page, range, keyword and selection.
class KDS_APP_EXPORT KdsHistoryController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the router")
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
    Q_PROPERTY(bool split READ split NOTIFY changed)
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(int nameFontSize READ nameFontSize NOTIFY changed)
    Q_PROPERTY(int rowNameFontSize READ rowNameFontSize NOTIFY changed)
    // [{label, mode}] and the index of the current grouping.
    Q_PROPERTY(QVariantList groupingTabs READ groupingTabs NOTIFY changed)
    Q_PROPERTY(int groupingIndex READ groupingIndex NOTIFY changed)
    // [{label, selected}]
    Q_PROPERTY(QVariantList rangeChips READ rangeChips NOTIFY changed)
    Q_PROPERTY(QString keyword READ keyword NOTIFY changed)
    Q_PROPERTY(int columns READ columns NOTIFY changed)
    // Rows of cells the grid area is divided into.
    Q_PROPERTY(int rows READ rows NOTIFY changed)
    // The cards of the current page; each a map with "kind": line, dish, compactTable, compactOrder, fullTable,
    // fullOrder (see cardOf in the .cpp for the keys of each).
    Q_PROPERTY(QVariantList cards READ cards NOTIFY cardsChanged)
    // The kind of every card of the grouping and mode: line, dish, compact or full.
    Q_PROPERTY(QString cardKind READ cardKind NOTIFY cardsChanged)
    // The side panel in split mode: its header ("" when it has no lines) and its rows.
    Q_PROPERTY(QString sideHeader READ sideHeader NOTIFY changed)
    Q_PROPERTY(QVariantList sideLines READ sideLines NOTIFY cardsChanged)
    Q_PROPERTY(bool showBatchBar READ showBatchBar NOTIFY changed)
    Q_PROPERTY(bool batchEnabled READ batchEnabled NOTIFY changed)
    Q_PROPERTY(bool showPageBar READ showPageBar NOTIFY changed)
    Q_PROPERTY(QString pageText READ pageText NOTIFY changed)
    Q_PROPERTY(bool canPrevious READ canPrevious NOTIFY changed)
    Q_PROPERTY(bool canNext READ canNext NOTIFY changed)
    // The buttons a line shows: call with IS_OPEN_CALLBYITEM; complete in normal mode only.
    Q_PROPERTY(bool lineCall READ lineCall NOTIFY changed)
    Q_PROPERTY(bool lineComplete READ lineComplete NOTIFY changed)
    // The footer's call button of a full table or order card (IS_OPEN_CALLBYBATCH).
    Q_PROPERTY(bool cardCall READ cardCall NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)

public:
    struct Deps
    {
        ScreenTools tools;
        KdsConfigNotifier &config;
        KdsStateNotifier &state;
        KdsShoppingService &shopping;
        KdsTicketPrinting &printing;
        merrow::PreferencesStore &preferences;
        merrow::Clock &clock;
    };

    // The preferences key of the reprint purposes last chosen.
    static inline const char *const reprintTypesKey = "kds_reprint_types";

    explicit KdsHistoryController(Deps deps, QObject *parent = nullptr);
    ~KdsHistoryController() override;

    QVariantMap texts() const;
    bool split() const;
    bool dark() const;
    int nameFontSize() const;
    int rowNameFontSize() const;
    QVariantList groupingTabs() const;
    int groupingIndex() const;
    QVariantList rangeChips() const;
    QString keyword() const { return m_keyword; }
    int columns() const;
    int rows() const;
    double cellRatio() const { return m_cellRatio; }
    QVariantList cards() const { return m_cards; }
    QString cardKind() const;
    QString sideHeader() const;
    QVariantList sideLines() const { return m_sideLines; }
    bool showBatchBar() const { return !m_groupLines.isEmpty(); }
    bool batchEnabled() const;
    bool showPageBar() const { return pageCount() > 1; }
    QString pageText() const;
    bool canPrevious() const { return m_page > 0; }
    bool canNext() const { return m_page < pageCount() - 1; }
    bool lineCall() const;
    bool lineComplete() const;
    bool cardCall() const;
    bool busy() const { return m_busy; }
    bool refreshing() const;

    // What a rebuild computed, for tests.
    const QList<KdsHistoryRow> &filteredRows() const { return m_filtered; }
    const QList<KdsLine> &groupLines() const { return m_groupLines; }
    const KdsHistorySelection &selection() const { return m_selection; }
    std::optional<int> range() const { return m_range; }
    int page() const { return m_page; }
    int pageCount() const;

    Q_INVOKABLE void start();
    Q_INVOKABLE void back();
    Q_INVOKABLE void chooseGrouping(int mode);
    Q_INVOKABLE void chooseRange(int index);
    Q_INVOKABLE void setKeyword(const QString &text);
    Q_INVOKABLE void clearKeyword();
    Q_INVOKABLE void previousPage();
    Q_INVOKABLE void nextPage();
    // The grid area's measured size, for the shape of its cells.
    Q_INVOKABLE void setGridSize(double width, double height);
    Q_INVOKABLE void toggleLine(const QString &id);
    Q_INVOKABLE void toggleSelectAll();
    // A card of the current page tapped (split mode: chooses it).
    Q_INVOKABLE void chooseCard(int index);
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void undoLine(const QString &id);
    Q_INVOKABLE void batchUndo();
    Q_INVOKABLE void reprintLine(const QString &id);
    Q_INVOKABLE void callLine(const QString &id);
    Q_INVOKABLE void callCard(int index);
    Q_INVOKABLE void completeLine(const QString &id);
    Q_INVOKABLE void completeCard(int index);

    // The actions, awaitable for tests.
    [[nodiscard]] merrow::Task<void> reloadHistory(QString word);
    [[nodiscard]] merrow::Task<void> undo(SalesDetail line);
    [[nodiscard]] merrow::Task<void> undoBatch(QList<SalesDetail> lines);
    [[nodiscard]] merrow::Task<void> reprint(SalesDetail line);
    [[nodiscard]] merrow::Task<void> complete(SalesDetail line);
    // The purposes the reprint dialog starts with: the remembered ones, else label (DY_CPD_L) and production
    // (DY_CPD).
    QList<KdsPrintType> startingReprintTypes() const;
    // The remembered purposes; none when nothing (or an empty text) is stored.
    std::optional<QList<KdsPrintType>> loadReprintTypes() const;
    void saveReprintTypes(const QList<KdsPrintType> &types);

    // The stamp of an undo: the device clock plus the cashier's offset, "yyyy-MM-ddTHH:mm:ss.zzz" with three
    // more digits for microseconds that are not zero.
    static QString undoStamp(qint64 cashierMicros);
    // The copy an undo sends of a served line: all of it back; with the stand flag out of making too.
    static SalesDetail undoCopy(SalesDetail line, bool stand, const QString &stamp);

Q_SIGNALS:
    void changed();
    // The cards, their kind or the side panel's rows changed: told apart, so that the grid makes its cards
    // again only when they differ.
    void cardsChanged();

private:
    const KdsConfig &config() const;
    const KdsState &state() const;
    DisplayItemMode grouping() const;
    void rebuild();
    void clampPage();
    // The cards of the current page and the side panel's rows, made once per change.
    void buildViews();
    QVariantMap cardOf(const KdsHistoryRow &row, int index) const;
    QVariantMap lineView(const KdsLine &line) const;
    std::optional<SalesDetail> lineById(const QString &id) const;
    std::optional<KdsHistoryRow> cardAt(int index) const;
    bool standFlag() const;
    void runDetached(merrow::Task<void> task);
    void notice(const QString &text);
    [[nodiscard]] merrow::Task<void> runUndo(QList<SalesDetail> lines, bool batch);
    [[nodiscard]] merrow::Task<std::optional<QList<KdsPrintType>>> askReprintTypes();

    Deps m;
    std::optional<int> m_range = 15;
    QString m_keyword;
    int m_page = 0;
    bool m_busy = false;
    double m_gridWidth = 0;
    double m_gridHeight = 0;
    double m_cellRatio = 1;
    QString m_lastLayoutLine;
    KdsHistorySelection m_selection;
    QList<KdsHistoryRow> m_filtered;
    QList<KdsLine> m_groupLines;
    QVariantList m_cards;
    QString m_shownKind;
    QVariantList m_sideLines;
    const void *m_lastCategoryPages = nullptr; // the category pages whose served pages were last refreshed
};

} // namespace kds
