#pragma once

#include "core/app_export.h"
#include "core/router/screen_tools.h"
#include "core/theme/row_palette.h"
#include "core/ui/keyed_list_model.h"
#include "features/board_kit/board/board_session.h"
#include "features/board_kit/board/kds_board_actions.h"
#include "features/board_kit/board/kds_board_visit.h"
#include "features/board_kit/board/kds_busy_keys.h"
#include "features/board_kit/connection_guard/kds_connection_guard_controller.h"
#include "features/board_kit/debug_view/kds_board_inspect.h"
#include "features/board_kit/topbar/kds_top_bar_controller.h"
#include "features/shared/drawer/app_drawer_controller.h"
#include "features/split/kds_split_reducer.h"
#include "features/split/kds_split_rows.h"

#include <QHash>
#include <QObject>
#include <QQmlEngine>
#include <functional>
#include <memory>

namespace merrow {
class Clock;
}

namespace kds {

class KdsConfigNotifier;
class KdsConnectionNotifier;
class KdsOrderDisplay;
class KdsOrderLoads;
class KdsOrderWrites;
class KdsStateNotifier;

// The split board's surfaces and inks: row colours of the theme's palette, light or dark as BG_BLACK asks.
class KDS_APP_EXPORT KdsSplitColours : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the split board")
    Q_PROPERTY(QColor actionRow READ actionRow NOTIFY changed)
    Q_PROPERTY(QColor addText READ addText NOTIFY changed)
    Q_PROPERTY(QColor clear READ clear NOTIFY changed)
    Q_PROPERTY(QColor fieldFill READ fieldFill NOTIFY changed)
    Q_PROPERTY(QColor fieldOutline READ fieldOutline NOTIFY changed)
    Q_PROPERTY(QColor header READ header NOTIFY changed)
    Q_PROPERTY(QColor muted READ muted NOTIFY changed)
    Q_PROPERTY(QColor page READ page NOTIFY changed)
    Q_PROPERTY(QColor panel READ panel NOTIFY changed)
    Q_PROPERTY(QColor tabOutline READ tabOutline NOTIFY changed)
    Q_PROPERTY(QColor text READ text NOTIFY changed)
    Q_PROPERTY(QColor tickOff READ tickOff NOTIFY changed)
    Q_PROPERTY(QColor tickOn READ tickOn NOTIFY changed)
    Q_PROPERTY(QColor waitChip READ waitChip NOTIFY changed)

public:
    using QObject::QObject;

    void setDark(bool dark)
    {
        if (dark == m_palette.dark)
            return;
        m_palette.dark = dark;
        Q_EMIT changed();
    }

    QColor panel() const { return m_palette.barBg(); }
    QColor header() const { return RowPalette::orange700(); }
    QColor actionRow() const { return m_palette.actionRowBg(); }
    QColor fieldFill() const { return m_palette.chipBg(); }
    QColor fieldOutline() const { return m_palette.fieldOutline(); }
    QColor text() const { return m_palette.bodyText(); }
    QColor muted() const { return m_palette.tertiaryText(); }
    QColor tickOn() const { return RowPalette::orange(); }
    QColor tickOff() const { return RowPalette::grey500(); }
    QColor waitChip() const { return m_palette.waitChipBg(); }
    QColor addText() const { return m_palette.dark ? RowPalette::whiteMuted() : RowPalette::lightBlue(); }
    QColor page() const { return m_palette.pageBg(); }
    QColor tabOutline() const { return RowPalette::grey400(); }
    QColor clear() const { return QColor(Qt::transparent); }

Q_SIGNALS:
    void changed();

private:
    RowPalette m_palette;
};

// The split kitchen board: a paged grid of small tiles (dishes, tables or orders) and, beside it, the
// panel of the selected tile's lines where the cook ticks lines, types quantities and sends them. It keeps
// the selection (kds_split_reducer.h), checks it again after every change of the display state, and hands
// every write to the order engine.
class KDS_APP_EXPORT KdsSplitBoardController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the router")
    // The top bar shared with the normal board; none in tests that build the board alone.
    Q_PROPERTY(kds::KdsTopBarController *topBar READ topBar CONSTANT)
    // The guard around the page (loading mask, blocking card while the link is down) and the side drawer
    // that the top bar's menu button opens; the same pieces as the normal board's.
    Q_PROPERTY(kds::KdsConnectionGuardController *guard READ guard CONSTANT)
    Q_PROPERTY(kds::AppDrawerController *drawer READ drawer CONSTANT)
    Q_PROPERTY(int viewMode READ viewMode NOTIFY changed)
    Q_PROPERTY(bool isDualFlow READ isTwoStage NOTIFY changed)
    Q_PROPERTY(int makeStatus READ makeStatus NOTIFY changed)
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(bool makingView READ makingView NOTIFY changed)
    Q_PROPERTY(QColor barColor READ barColor NOTIFY changed)
    // Grid
    Q_PROPERTY(QAbstractItemModel *dishTiles READ dishTiles CONSTANT)
    Q_PROPERTY(QAbstractItemModel *groupTiles READ groupTiles CONSTANT)
    Q_PROPERTY(bool showDishGrid READ showDishGrid NOTIFY changed)
    Q_PROPERTY(int columns READ columns NOTIFY changed)
    Q_PROPERTY(int rows READ rows NOTIFY changed)
    Q_PROPERTY(double cellAspect READ cellAspect NOTIFY changed)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(int pageIndex READ pageIndex NOTIFY changed)
    Q_PROPERTY(int totalPages READ totalPages NOTIFY changed)
    Q_PROPERTY(bool showPagination READ showPagination NOTIFY changed)
    Q_PROPERTY(QString pageText READ pageText NOTIFY changed)
    Q_PROPERTY(bool canPrev READ canPrev NOTIFY changed)
    Q_PROPERTY(bool canNext READ canNext NOTIFY changed)
    // Chips: [{label, countText, selected}]
    Q_PROPERTY(QVariantList categoryChips READ categoryChips NOTIFY changed)
    Q_PROPERTY(QVariantList areaChips READ areaChips NOTIFY changed)
    Q_PROPERTY(QVariantList channelChips READ channelChips NOTIFY changed)
    // The page's own sale-type and dish-status groups of two-stage work (drawn like the top bar's).
    Q_PROPERTY(QVariantList takeoutChips READ takeoutChips NOTIFY changed)
    Q_PROPERTY(QVariantList dishStatusChips READ dishStatusChips NOTIFY changed)
    // Panel
    Q_PROPERTY(double panelWidth READ panelWidth NOTIFY changed)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY changed)
    Q_PROPERTY(QString panelHint READ panelHint NOTIFY changed)
    Q_PROPERTY(QString panelIcon READ panelIcon NOTIFY changed)
    Q_PROPERTY(QString panelTitle READ panelTitle NOTIFY changed)
    Q_PROPERTY(QString pendingText READ pendingText NOTIFY changed)
    // [{action, label, filled}]: filled buttons are red with white text, the others white.
    Q_PROPERTY(QVariantList headerButtons READ headerButtons NOTIFY changed)
    // [{label, countText, selected}]
    Q_PROPERTY(QVariantList attrTabs READ attrTabs NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel *panelLines READ panelLines CONSTANT)
    Q_PROPERTY(bool noDetails READ noDetails NOTIFY changed)
    Q_PROPERTY(QString noDetailsText READ noDetailsText NOTIFY changed)
    // [{action, label, enabled}]
    Q_PROPERTY(QVariantList panelActions READ panelActions NOTIFY changed)
    Q_PROPERTY(QString moreText READ moreText NOTIFY changed)
    // The panel's surfaces and inks by BG_BLACK.
    Q_PROPERTY(kds::KdsSplitColours *colors READ colors CONSTANT)
    // The tiles, panel lines and panel buttons ("header:<action>", "panel:batch") whose tapped action still
    // waits for its dialog or its answer: dimmed at once, and a second tap sends nothing until the answer or
    // the time limit.
    Q_PROPERTY(QStringList busyKeys READ busyKeys NOTIFY busyChanged)
    // Long presses open the debug view only in debug mode; otherwise the panel's name rows take none.
    Q_PROPERTY(bool debugMode READ debugMode NOTIFY changed)

public:
    KdsSplitBoardController(BoardSession session, AppDrawerController *drawer = nullptr, QObject *parent = nullptr);
    ~KdsSplitBoardController() override;

    KdsTopBarController *topBar() const { return m_topBar; }
    KdsConnectionGuardController *guard() const { return m_guard; }
    AppDrawerController *drawer() const { return m_drawer; }
    // The top bar's drawer button.
    Q_INVOKABLE void openDrawer();
    // The board takes the bar.
    void setTopBar(KdsTopBarController *bar);
    int viewMode() const;
    DisplayItemMode mode() const;
    bool isTwoStage() const;
    int makeStatus() const { return m_sel.makeStatus; }
    KdsSplitStage stage() const;
    bool makingView() const { return stage().making(); }
    bool dark() const;
    QColor barColor() const;
    QAbstractItemModel *dishTiles() const { return m_dishTiles.get(); }
    QAbstractItemModel *groupTiles() const { return m_groupTiles.get(); }
    const KeyedListModel<KdsSplitDishTileView> &dishTileModel() const { return *m_dishTiles; }
    const KeyedListModel<KdsGroupCardView> &groupTileModel() const { return *m_groupTiles; }
    const KeyedListModel<KdsSplitLineView> &lineModel() const { return *m_lines; }
    bool showDishGrid() const { return mode() == DisplayItemMode::byDish; }
    int columns() const;
    int rows() const;
    double cellAspect() const { return m_visit.cellAspect(); }
    bool isEmpty() const { return m_empty; }
    QString emptyText() const { return m_emptyText; }
    int pageIndex() const { return m_visit.page(); }
    int totalPages() const { return m_visit.pages(); }
    bool showPagination() const { return m_visit.showPagination(); }
    QString pageText() const { return m_visit.pageText(); }
    bool canPrev() const { return m_visit.canPrev(); }
    bool canNext() const { return m_visit.canNext(); }
    QVariantList categoryChips() const { return m_categoryChips; }
    QVariantList areaChips() const { return m_areaChips; }
    QVariantList channelChips() const { return m_channelChips; }
    QVariantList takeoutChips() const { return m_takeoutChips; }
    QVariantList dishStatusChips() const { return m_dishStatusChips; }
    double panelWidth() const { return kdsSplitPanelWidth(m_screenWidth); }
    bool hasSelection() const;
    QString panelHint() const;
    QString panelIcon() const;
    QString panelTitle() const;
    QString pendingText() const;
    QVariantList headerButtons() const;
    QVariantList attrTabs() const;
    QAbstractItemModel *panelLines() const { return m_lines.get(); }
    bool noDetails() const { return m_lines->rowCount() == 0; }
    QString noDetailsText() const;
    QVariantList panelActions() const;
    QString moreText() const;
    KdsSplitColours *colors() const { return m_colours; }
    QStringList busyKeys() const { return m_busy->keys(); }
    bool debugMode() const;
    const KdsSplitSelection &selection() const { return m_sel; }
    QList<SalesDetail> panelLineRecords() const;
    // The panel's line of that id, none when the panel does not list it.
    std::optional<SalesDetail> panelLine(const QString &key) const;
    QList<SalesDetail> tickedLines() const;

    Q_INVOKABLE void start();
    Q_INVOKABLE void setViewMode(int mode);
    Q_INVOKABLE void setMakeStatus(int status);
    Q_INVOKABLE void selectCategory(int index);
    Q_INVOKABLE void selectArea(int index);
    Q_INVOKABLE void selectChannel(int index);
    Q_INVOKABLE void selectTakeout(int index);
    Q_INVOKABLE void selectDishStatus(int index);
    Q_INVOKABLE void prevPage();
    Q_INVOKABLE void nextPage();
    // A tile of the grid (dish, table or order card) by its key.
    Q_INVOKABLE void tapTile(const QString &key);
    Q_INVOKABLE void doubleTapTile(const QString &key);
    Q_INVOKABLE void selectAttrTab(int index);
    Q_INVOKABLE void toggleTick(const QString &lineKey);
    // Every edit of a line's quantity field.
    Q_INVOKABLE void setTyped(const QString &lineKey, const QString &text);
    // The line's action button and its green icon.
    Q_INVOKABLE void lineAction(const QString &lineKey);
    Q_INVOKABLE void lineMore(const QString &lineKey);
    // cancelTable, call
    Q_INVOKABLE void headerAction(const QString &action);
    // toggleAll, selectAll, deselectAll, callAll, batch
    Q_INVOKABLE void panelAction(const QString &action);
    Q_INVOKABLE void setGridSize(double width, double height);
    Q_INVOKABLE void setScreenWidth(double width);
    // Long presses in debug mode (inspectorRequested): an order or table tile, a panel line's name row.
    // Dish tiles take none.
    Q_INVOKABLE void tileLongPress(const QString &key);
    Q_INVOKABLE void lineLongPress(const QString &lineKey);

    // The tasks behind the taps, for tests that await them.
    [[nodiscard]] merrow::Task<void> runLineAction(QString lineKey);
    [[nodiscard]] merrow::Task<void> runDoubleTap(QString key);
    [[nodiscard]] merrow::Task<void> runMore(QString lineKey);
    [[nodiscard]] merrow::Task<void> runHeaderAction(QString action);
    [[nodiscard]] merrow::Task<void> runBatch();
    void selectAll(bool on);
    void toggleSelectAll();
    void callAll();

Q_SIGNALS:
    void changed();
    void busyChanged();
    // A long press in debug mode: the inspector opens on this record.
    void inspectorRequested(const kds::KdsInspectTarget &target);

private:
    // Every change of the display state: the check of the selection, then the views.
    void onStateChanged();
    void recheck();
    void rebuild();
    void buildGrid(const KdsCardContext &ctx);
    void buildChips();
    void buildPanel();
    void updateAspect();
    void clearQtyInput(const QString &id);

    [[nodiscard]] merrow::Task<void> guarded(merrow::Task<void> action, SalesDetail line);
    [[nodiscard]] merrow::Task<void> crossoutDetail(SalesDetail line);
    [[nodiscard]] merrow::Task<void> crossoutWithQty(SalesDetail line, double qty);
    // The more menu's writes without a ticket: the whole line, by the step chosen.
    [[nodiscard]] merrow::Task<void> noPrintWrite(SalesDetail line, KdsWriteStep step);
    [[nodiscard]] merrow::Task<void> resumeToStand(SalesDetail line);
    [[nodiscard]] merrow::Task<void> retreatLine(SalesDetail line);
    void showFailure(const QString &operation, const std::optional<KdsWsMessage> &reply,
                     const std::optional<QString> &error = std::nullopt);

    ScreenTools m_tools;
    KdsSplitColours *m_colours = new KdsSplitColours(this);
    KdsConfigNotifier &m_config;
    KdsStateNotifier &m_state;
    KdsOrderDisplay &m_display;
    KdsOrderLoads &m_loads;
    KdsOrderWrites &m_writes;
    merrow::Clock &m_clock;
    KdsTopBarController *m_topBar = nullptr;
    std::shared_ptr<KdsBoardActions> m_actions;
    KdsBusyKeys *m_busy = nullptr;
    std::unique_ptr<KeyedListModel<KdsSplitDishTileView>> m_dishTiles;
    std::unique_ptr<KeyedListModel<KdsGroupCardView>> m_groupTiles;
    std::unique_ptr<KeyedListModel<KdsSplitLineView>> m_lines;
    KdsConnectionGuardController *m_guard = nullptr;
    AppDrawerController *m_drawer = nullptr;
    // Its page follows the selection's after every rebuild (the selection's resets start it again at 0).
    BoardVisit m_visit;

    KdsSplitSelection m_sel;
    bool m_empty = true;
    QString m_emptyText;
    QVariantList m_categoryChips;
    QVariantList m_areaChips;
    QVariantList m_channelChips;
    QStringList m_channelCodes; // the channel chips' codes after "全部"
    QVariantList m_takeoutChips;
    QVariantList m_dishStatusChips;
    double m_screenWidth = 0;

    // The records behind the tiles of the page, by tile key.
    QHash<QString, KdsSplitDish> m_dishes;
    QHash<QString, SalesTable> m_tables;
    QHash<QString, std::pair<Salesh, QList<SalesDetail>>> m_orders;
    QVariantList m_shownValues; // what changed() last told: a push that changes nothing shown tells QML nothing
};

} // namespace kds
