#pragma once

#include "core/app_export.h"
#include "core/l10n/screen_texts.h"
#include "core/router/screen_tools.h"
#include "core/ui/keyed_list_model.h"
#include "engine/state/kds_print_type.h"
#include "features/board_kit/cards/kds_card_visuals.h"
#include "features/history/kds_history_rows.h"

#include "merrow/core/task.h"

#include <QAbstractItemModel>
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
class KdsOrderDisplay;
class KdsOrderLoads;
class KdsOrderWrites;
class KdsStateNotifier;
class KdsTicketPrinting;

// A served line as its card, its row in a table or order card, or its row in the side panel shows it.
struct KDS_APP_EXPORT KdsHistoryLineView
{
    QString id; // "" for a line without one (it cannot be ticked)
    QString name;
    QString qtyText; // "x" and the served quantity
    bool ticked = false;
    bool canTick = false;
    QString label; // the order label
    KdsWaitBadgeView wait;
    KdsTimeTextView time; // the line's update time
    // Its place in a full card's body ("0", "1", …): a card's rows are known by place, so that a page turn or a
    // filter rewrites the rows there are instead of removing them and making new ones.
    QString place;
    bool operator==(const KdsHistoryLineView &) const = default;
};

// One card of the grid: a line (normal mode by dish), a dish (split mode by dish), or a table or order,
// compact (split mode) or full with its served lines (normal mode).
struct KDS_APP_EXPORT KdsHistoryCardView
{
    QString key; // the grouping and the row's identity (a full card's place on the page)
    KdsHistoryLineView line; // a line card's line
    QString title; // a dish's name, a table's name or an order's number
    QString qtyText; // a dish's served quantity
    bool showQty = false;
    bool chosen = false;
    QString countText; // a table's or order's number of dishes
    KdsTimeTextView time; // a compact card's creation time
    QList<KdsHistoryLineView> lines; // a full card's served lines
    bool operator==(const KdsHistoryCardView &) const = default;
};

// The served-dish history's own texts.
class KDS_APP_EXPORT KdsHistoryTexts : public ScreenTexts
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the served-dish history")
    Q_PROPERTY(QString back MEMBER back NOTIFY changed)
    Q_PROPERTY(QString batch MEMBER batch NOTIFY changed)
    Q_PROPERTY(QString call MEMBER call NOTIFY changed)
    Q_PROPERTY(QString clear MEMBER clear NOTIFY changed)
    Q_PROPERTY(QString complete MEMBER complete NOTIFY changed)
    Q_PROPERTY(QString empty MEMBER empty NOTIFY changed)
    Q_PROPERTY(QString refresh MEMBER refresh NOTIFY changed)
    Q_PROPERTY(QString reprint MEMBER reprint NOTIFY changed)
    Q_PROPERTY(QString searchHint MEMBER searchHint NOTIFY changed)
    Q_PROPERTY(QString selectAll MEMBER selectAll NOTIFY changed)
    Q_PROPERTY(QString title MEMBER title NOTIFY changed)
    Q_PROPERTY(QString undo MEMBER undo NOTIFY changed)

public:
    explicit KdsHistoryTexts(KdsTexts &texts, QObject *parent = nullptr)
        : ScreenTexts(texts, parent)
    {
        load();
    }

    QString title;
    QString back;
    QString searchHint;
    QString clear;
    QString empty;
    QString selectAll;
    QString batch;
    QString reprint;
    QString call;
    QString complete;
    QString undo;
    QString refresh;

protected:
    void reload(const KdsLocalizations &t) override;
};

// The served-dish history: what the kitchen has sent out, by dish, table or order, filtered by a time range
// and a keyword and paged; a cook undoes a served dish (one or a ticked selection), reprints its tickets for
// chosen purposes, calls its number or closes its pickup. Rows are recomputed from the display state on every
// publish; the screen keeps only its page, range, keyword and selection. The cards are served as keyed list
// models, so that a page turn, a keystroke or a chip changes the rows in place and only the cards that differ
// are drawn again.
class KDS_APP_EXPORT KdsHistoryController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the router")
    // What changes only with the configuration and the language.
    Q_PROPERTY(kds::KdsHistoryTexts *texts READ texts CONSTANT)
    Q_PROPERTY(bool split READ split NOTIFY lookChanged)
    Q_PROPERTY(bool dark READ dark NOTIFY lookChanged)
    Q_PROPERTY(int nameFontSize READ nameFontSize NOTIFY lookChanged)
    Q_PROPERTY(int rowNameFontSize READ rowNameFontSize NOTIFY lookChanged)
    // [{label, mode}] and the index of the current grouping.
    Q_PROPERTY(QVariantList groupingTabs READ groupingTabs NOTIFY lookChanged)
    Q_PROPERTY(int groupingIndex READ groupingIndex NOTIFY changed)
    // [{label, selected}]; told apart, so that the chips are made again only when they differ.
    Q_PROPERTY(QVariantList rangeChips READ rangeChips NOTIFY chipsChanged)
    Q_PROPERTY(QString keyword READ keyword NOTIFY changed)
    Q_PROPERTY(int columns READ columns NOTIFY changed)
    // Rows of cells the grid area is divided into.
    Q_PROPERTY(int rows READ rows NOTIFY changed)
    // The cards of the current page, by key. Roles: a line card's lineId, name, lineQty, ticked, canTick,
    // label and wait; a dish card's title, qtyText, showQty and chosen; a compact card's title, countText,
    // chosen and time; a full card's title, countText, lineCount and lines (a model of line rows, one per card
    // for as long as it is on the page).
    Q_PROPERTY(QAbstractItemModel *cards READ cards CONSTANT)
    // The kind of every card of the grouping and mode: line, dish, compact or full.
    Q_PROPERTY(QString cardKind READ cardKind NOTIFY cardKindChanged)
    // The side panel in split mode: its header ("" when it has no lines) and its rows (line rows).
    Q_PROPERTY(QString sideHeader READ sideHeader NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel *sideLines READ sideLines CONSTANT)
    Q_PROPERTY(bool showBatchBar READ showBatchBar NOTIFY changed)
    Q_PROPERTY(bool batchEnabled READ batchEnabled NOTIFY changed)
    Q_PROPERTY(bool showPageBar READ showPageBar NOTIFY changed)
    Q_PROPERTY(QString pageText READ pageText NOTIFY changed)
    Q_PROPERTY(bool canPrevious READ canPrevious NOTIFY changed)
    Q_PROPERTY(bool canNext READ canNext NOTIFY changed)
    // The buttons a line shows: call with IS_OPEN_CALLBYITEM; complete in normal mode only.
    Q_PROPERTY(bool lineCall READ lineCall NOTIFY lookChanged)
    Q_PROPERTY(bool lineComplete READ lineComplete NOTIFY lookChanged)
    // The footer's call button of a full table or order card (IS_OPEN_CALLBYBATCH).
    Q_PROPERTY(bool cardCall READ cardCall NOTIFY lookChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)

public:
    struct Deps
    {
        ScreenTools tools;
        KdsConfigNotifier &config;
        KdsStateNotifier &state;
        KdsOrderDisplay &display;
        KdsOrderLoads &loads;
        KdsOrderWrites &writes;
        KdsTicketPrinting &printing;
        merrow::PreferencesStore &preferences;
        merrow::Clock &clock;
    };

    // The preferences key of the reprint purposes last chosen.
    static inline const char *const reprintTypesKey = "kds_reprint_types";

    explicit KdsHistoryController(Deps deps, QObject *parent = nullptr);
    ~KdsHistoryController() override;

    KdsHistoryTexts *texts() const { return m_texts; }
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
    QAbstractItemModel *cards() const { return m_cards.get(); }
    QString cardKind() const;
    QString sideHeader() const;
    QAbstractItemModel *sideLines() const { return m_sideLines.get(); }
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
    const QList<KdsHistoryCardView> &cardViews() const { return m_cards->rows(); }
    const QList<KdsHistoryLineView> &sideViews() const { return m_sideLines->rows(); }
    std::optional<int> range() const { return m_range; }
    int page() const { return m_page; }
    int pageCount() const;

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
    [[nodiscard]] merrow::Task<void> reloadHistory();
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

Q_SIGNALS:
    void changed();
    void lookChanged();
    void chipsChanged();
    void cardKindChanged();

private:
    const KdsConfig &config() const;
    const KdsState &state() const;
    DisplayItemMode grouping() const;
    void rebuild();
    // The rows through the time range and the keyword.
    QList<KdsHistoryRow> filterRows();
    void clampPage();
    // The cards of the current page and the side panel's rows, made once per change.
    void buildViews();
    // Emits changed, lookChanged and chipsChanged for the properties that differ from what they last told.
    void tellChanges();
    KdsHistoryCardView cardOf(const KdsHistoryRow &row, int slot) const;
    // withTime: only the side panel's rows show a line's time (reading it asks for the time zone).
    KdsHistoryLineView lineView(const KdsLine &line, bool withTime = false) const;
    std::optional<SalesDetail> lineById(const QString &id) const;
    std::optional<KdsHistoryRow> cardAt(int index) const;
    void runDetached(merrow::Task<void> task);
    void notice(const QString &text);
    [[nodiscard]] merrow::Task<void> runUndo(QList<SalesDetail> lines, bool batch);
    [[nodiscard]] merrow::Task<std::optional<QList<KdsPrintType>>> askReprintTypes();

    Deps m;
    KdsHistoryTexts *m_texts = new KdsHistoryTexts(m.tools.texts, this);
    std::optional<int> m_range = 15;
    QString m_keyword;
    int m_page = 0;
    bool m_busy = false;
    double m_gridWidth = 0;
    double m_gridHeight = 0;
    double m_cellRatio = 1;
    QString m_lastLayoutLine;
    KdsHistorySelection m_selection;
    // The rows of the grouping and, once a range needs them, their times: read from the state at the first
    // rebuild after a publish, and only filtered again by a keystroke, a chip or a change of the grid.
    struct ReadRows
    {
        DisplayItemMode grouping = DisplayItemMode::byDish;
        bool split = false;
        QList<KdsHistoryRow> rows;
        QList<std::optional<qint64>> times;
        bool timed = false;
    };
    std::optional<ReadRows> m_read;
    QList<KdsHistoryRow> m_filtered;
    // The stamps read by the range filter, kept across filters (a day holds a few thousand).
    KdsHistoryTimes m_times;
    QList<KdsLine> m_groupLines;
    // Declared before the card model that reads them: the line rows of each full card on the page.
    KeyedRowModels<KdsHistoryLineView> m_rowModels;
    std::unique_ptr<KeyedListModel<KdsHistoryCardView>> m_cards;
    std::unique_ptr<KeyedListModel<KdsHistoryLineView>> m_sideLines;
    QString m_shownKind;
    QVariantList m_shownValues;
    QVariantList m_shownLook;
    QVariantList m_shownChips;
};

} // namespace kds
