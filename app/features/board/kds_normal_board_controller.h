#pragma once

#include "core/app_export.h"
#include "core/router/screen_tools.h"
#include "core/ui/keyed_list_model.h"
#include "features/board_kit/board/board_session.h"
#include "features/board_kit/board/kds_board_actions.h"
#include "features/board_kit/board/kds_board_visit.h"
#include "features/board_kit/board/kds_busy_keys.h"
#include "features/board_kit/cards/kds_card_rows.h"
#include "features/board_kit/connection_guard/kds_connection_guard_controller.h"
#include "features/board_kit/debug_view/kds_board_inspect.h"
#include "features/board_kit/topbar/kds_top_bar_controller.h"
#include "features/shared/drawer/app_drawer_controller.h"
#include "merrow/utils/text_hash.h"

#include <QHash>
#include <QObject>
#include <QQmlEngine>
#include <QSet>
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
class KdsStateNotifier;

// The normal kitchen board: which view (by dish, table or order) and stage it shows, the cards of the
// page as keyed models, the paging, category and area bars, the stage tabs, and what each tap does. It
// reads the engine's pages from the display state and keeps only its own positions.
class KDS_APP_EXPORT KdsNormalBoardController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the router")
    Q_PROPERTY(int viewMode READ viewMode NOTIFY changed)
    Q_PROPERTY(bool isDualFlow READ isDualFlow NOTIFY changed)
    Q_PROPERTY(bool showStageTabs READ isDualFlow NOTIFY changed)
    Q_PROPERTY(int makeStatus READ makeStatus NOTIFY changed)
    Q_PROPERTY(QStringList stageLabels READ stageLabels NOTIFY changed)
    Q_PROPERTY(QStringList viewLabels READ viewLabels NOTIFY changed)
    // The two tab bars' entries: [{label}]
    Q_PROPERTY(QVariantList viewTabs READ viewTabs NOTIFY chipsChanged)
    Q_PROPERTY(QVariantList stageTabs READ stageTabs NOTIFY chipsChanged)
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel *dishCards READ dishCards CONSTANT)
    Q_PROPERTY(QAbstractItemModel *groupCards READ groupCards CONSTANT)
    Q_PROPERTY(bool showDishGrid READ showDishGrid NOTIFY changed)
    Q_PROPERTY(int columns READ columns NOTIFY changed)
    Q_PROPERTY(int rows READ rows NOTIFY changed)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(int pageIndex READ pageIndex NOTIFY changed)
    Q_PROPERTY(int totalPages READ totalPages NOTIFY changed)
    Q_PROPERTY(bool showPagination READ showPagination NOTIFY changed)
    Q_PROPERTY(QString pageText READ pageText NOTIFY changed)
    Q_PROPERTY(bool canPrev READ canPrev NOTIFY changed)
    Q_PROPERTY(bool canNext READ canNext NOTIFY changed)
    Q_PROPERTY(QColor barColor READ barColor NOTIFY changed)
    Q_PROPERTY(QString allOutText READ allOutText NOTIFY changed)
    // [{label, countText, selected}]
    Q_PROPERTY(QVariantList categoryChips READ categoryChips NOTIFY chipsChanged)
    Q_PROPERTY(QVariantList areaChips READ areaChips NOTIFY chipsChanged)
    // The filter row's own chip groups, shown with two stages (the top bar shows its own without):
    // [{label, countText, selected}]
    Q_PROPERTY(bool showTakeoutChips READ showTakeoutChips NOTIFY changed)
    Q_PROPERTY(QVariantList takeoutChips READ takeoutChips NOTIFY chipsChanged)
    Q_PROPERTY(bool showDishStatusChips READ showDishStatusChips NOTIFY changed)
    Q_PROPERTY(QVariantList dishStatusChips READ dishStatusChips NOTIFY chipsChanged)
    // The guard around the page (loading mask, blocking card while the link is down) and the side drawer
    // (nothing when the board was made without one).
    Q_PROPERTY(kds::KdsConnectionGuardController *guard READ guard CONSTANT)
    Q_PROPERTY(kds::AppDrawerController *drawer READ drawer CONSTANT)
    // The top bar over the board (made with it by the screen's factory).
    Q_PROPERTY(kds::KdsTopBarController *topBar READ topBar CONSTANT)

public:
    KdsNormalBoardController(BoardSession session, AppDrawerController *drawer = nullptr, QObject *parent = nullptr);
    ~KdsNormalBoardController() override;

    int viewMode() const;
    bool isDualFlow() const;
    int makeStatus() const { return m_makeStatus; }
    bool isMakeStage() const;
    QStringList stageLabels() const;
    QStringList viewLabels() const;
    QVariantList viewTabs() const;
    QVariantList stageTabs() const;
    bool dark() const;
    QAbstractItemModel *dishCards() const { return m_dishCards.get(); }
    QAbstractItemModel *groupCards() const { return m_groupCards.get(); }
    const KeyedListModel<KdsDishCardView> &dishCardModel() const { return *m_dishCards; }
    const KeyedListModel<KdsGroupCardView> &groupCardModel() const { return *m_groupCards; }
    bool showDishGrid() const { return viewMode() == int(DisplayItemMode::byDish); }
    int columns() const;
    int rows() const;
    bool isEmpty() const { return m_empty; }
    QString emptyText() const { return m_emptyText; }
    int pageIndex() const { return m_visit.page(); }
    int totalPages() const { return m_visit.pages(); }
    bool showPagination() const { return m_visit.showPagination(); }
    QString pageText() const { return m_visit.pageText(); }
    bool canPrev() const { return m_visit.canPrev(); }
    bool canNext() const { return m_visit.canNext(); }
    QColor barColor() const;
    QString allOutText() const;
    QVariantList categoryChips() const { return m_categoryChips; }
    QVariantList areaChips() const { return m_areaChips; }
    bool showTakeoutChips() const;
    QVariantList takeoutChips() const;
    bool showDishStatusChips() const;
    QVariantList dishStatusChips() const;
    KdsConnectionGuardController *guard() const { return m_guard; }
    AppDrawerController *drawer() const { return m_drawer; }
    int categoryIndex() const { return m_categoryIndex; }
    int areaIndex() const { return m_areaIndex; }
    KdsTopBarController *topBar() const { return m_topBar; }
    // Before the page is made; the board takes the bar.
    void setTopBar(KdsTopBarController *bar);

    // After the first frame: the 10 s refresh, then one load of the orders.
    Q_INVOKABLE void start();
    Q_INVOKABLE void prevPage();
    Q_INVOKABLE void nextPage();
    Q_INVOKABLE void selectCategory(int index);
    Q_INVOKABLE void selectArea(int index);
    Q_INVOKABLE void setViewMode(int mode);
    Q_INVOKABLE void setMakeStatus(int status);
    // A button or a tap of a dish card (crossout, crossoutStend, crossoutMake, retreat, resumeStand).
    Q_INVOKABLE void dishAction(const QString &key, const QString &action);
    // A footer button of an order or table card (primary, retreat, cancelTable).
    Q_INVOKABLE void cardAction(const QString &key, const QString &action);
    // A line button of an order or table card (itemCrossout, itemRetreat, itemCall).
    Q_INVOKABLE void lineAction(const QString &cardKey, const QString &lineKey, const QString &action);
    // The top bar's all-out: every line of the chosen category, by-dish view only.
    Q_INVOKABLE void allOut();
    // The filter row's chips: a sale type redisplays also when already chosen; a dish status resets the
    // positions, and tapping the chosen one does nothing.
    Q_INVOKABLE void selectTakeout(int index);
    Q_INVOKABLE void selectDishStatus(int index);
    // The top bar's drawer button.
    Q_INVOKABLE void openDrawer();
    // Long presses: in debug mode the inspector (inspectorRequested), else a dish card's detail dialog.
    Q_INVOKABLE void dishLongPress(const QString &key);
    Q_INVOKABLE void cardLongPress(const QString &key);
    Q_INVOKABLE void lineLongPress(const QString &cardKey, const QString &lineKey);
    // The tip of a footer pill ("out" or "make"): a notice with the pending quantity for 2 s.
    Q_INVOKABLE void showBadgeTip(const QString &kind, const QString &count);
    // The grid's size, for the cells' aspect ratio and the layout line of debug mode.
    Q_INVOKABLE void setGridSize(double width, double height);
    Q_PROPERTY(double cellAspect READ cellAspect NOTIFY changed)
    double cellAspect() const { return m_visit.cellAspect(); }
    // The dish cards, order or table cards and lines whose tapped action still waits for its dialog or its
    // answer: their buttons show it at once and a second tap on them does nothing until the answer or the
    // time limit.
    Q_PROPERTY(QStringList busyKeys READ busyKeys NOTIFY busyChanged)
    QStringList busyKeys() const;

    // The task behind each tap, for tests that await it.
    [[nodiscard]] merrow::Task<void> runDishAction(QString key, QString action);
    [[nodiscard]] merrow::Task<void> runCardAction(QString key, QString action);
    [[nodiscard]] merrow::Task<void> runLineAction(QString cardKey, QString lineKey, QString action);
    [[nodiscard]] merrow::Task<void> runAllOut();
    KdsBoardActions &actions() { return *m_actions; }

Q_SIGNALS:
    // Both told only when a value they notify differs (a push or refresh often changes none): QML reads
    // again what a signal notifies, and makes new script objects of the lists and texts.
    void changed();
    // The chip bars and tab entries, apart from the rest: a change of the page must not rebuild them.
    void chipsChanged();
    void busyChanged();
    // A long press in debug mode: the inspector opens on this record.
    void inspectorRequested(const kds::KdsInspectTarget &target);

private:
    void rebuild();
    void buildDish(const KdsCardContext &ctx);
    void buildOrders(const KdsCardContext &ctx);
    void buildTables(const KdsCardContext &ctx);
    void setGroupCards(QList<KdsGroupCardView> cards);
    QList<SalesDetail> categoryLines() const;
    std::optional<SalesDetail> lineOfCard(const QString &cardKey, const QString &lineKey) const;
    void openInspector(KdsInspectTarget target);
    void updateAspect();

    ScreenTools m_tools;
    KdsConfigNotifier &m_config;
    KdsStateNotifier &m_state;
    KdsOrderDisplay &m_display;
    KdsOrderLoads &m_loads;
    merrow::Clock &m_clock;
    KdsConnectionGuardController *m_guard = nullptr;
    AppDrawerController *m_drawer = nullptr;
    std::shared_ptr<KdsBoardActions> m_actions;
    KdsBusyKeys *m_busy = nullptr;
    BoardVisit m_visit;
    std::unique_ptr<KeyedListModel<KdsDishCardView>> m_dishCards;
    // Declared before the card model that reads them: the dish rows of each order or table card on the page.
    KeyedRowModels<KdsDetailRowView> m_rowModels;
    std::unique_ptr<KeyedListModel<KdsGroupCardView>> m_groupCards;

    int m_categoryIndex = 0;
    int m_areaIndex = 0;
    int m_makeStatus = 0;
    bool m_empty = true;
    QString m_emptyText;
    QVariantList m_categoryChips;
    QVariantList m_areaChips;
    // The values of changed() and chipsChanged() as last told: each is told only when one of them differs.
    QVariantList m_shownValues;
    QVariantList m_shownChips;
    KdsTopBarController *m_topBar = nullptr;

    // The records behind the cards of the page, by card key.
    merrow::TextHash<SalesDetail> m_dishLines;
    merrow::TextHash<std::pair<Salesh, QList<SalesDetail>>> m_orders;
    merrow::TextHash<SalesTable> m_tables;
};

} // namespace kds
