#pragma once

#include "core/app_export.h"
#include "core/router/screen_tools.h"
#include "engine/state/kds_state.h"
#include "features/board_kit/topbar/kds_input_panel.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>

namespace kds {

class KdsAudioService;
class KdsConfigNotifier;
class KdsConnectionNotifier;
class KdsOrderLoads;
class KdsOrderWrites;
class KdsStateNotifier;
class PrintFailHub;

// The actions of the narrow bar's overflow menu, in menu order.
enum class KdsTopBarAction { allOut, callNumber, history, refresh };

// The strip across the top of both kitchen boards: the drawer button, the search and scan field, the view
// tabs, the connection light, the print-failure badge, the call, all-out, history and refresh buttons (or
// their overflow menu when narrow) and the filter row's sale-type and dish-status chips. It keeps no state
// of its own: everything it shows is read from the configuration, the display state, the print-failure hub
// and the connection, and every tap goes to the order engine, the voice service, the router or back to the
// board (the drawer, the view change and all out are the board's). The board tells it its stage, whether it
// works in two stages and whether it has an all-out action; the bar's QML tells it its width.
class KDS_APP_EXPORT KdsTopBarController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made with its board")
    // Given by the board and by the bar's own layout.
    Q_PROPERTY(double barWidth READ barWidth WRITE setBarWidth NOTIFY changed)
    Q_PROPERTY(bool isDualFlow READ isDualFlow WRITE setDualFlow NOTIFY changed)
    Q_PROPERTY(int makeStatus READ makeStatus WRITE setMakeStatus NOTIFY changed)
    Q_PROPERTY(bool hasAllOut READ hasAllOut WRITE setHasAllOut NOTIFY changed)
    // Layout.
    Q_PROPERTY(bool wide READ wide NOTIFY changed)
    Q_PROPERTY(double searchWidth READ searchWidth NOTIFY changed)
    // The search field.
    Q_PROPERTY(QString searchText READ searchText NOTIFY changed)
    Q_PROPERTY(bool keyboardVisible READ keyboardVisible NOTIFY changed)
    Q_PROPERTY(QString searchPlaceholder READ searchPlaceholder NOTIFY changed)
    Q_PROPERTY(kds::KdsInputPanel *inputPanel READ inputPanel CONSTANT)
    // The view tabs [{label, mode}] in the order dish, table, order, and the current one's index.
    Q_PROPERTY(QVariantList viewTabs READ viewTabs NOTIFY listsChanged)
    Q_PROPERTY(int viewIndex READ viewIndex NOTIFY changed)
    // The stage tabs of the two-stage boards [{label, stage, fill}] (for the boards' own part of the row).
    Q_PROPERTY(QVariantList makeModeTabs READ makeModeTabs NOTIFY listsChanged)
    Q_PROPERTY(int makeModeIndex READ makeModeIndex NOTIFY changed)
    // The connection light.
    Q_PROPERTY(bool connected READ connected NOTIFY changed)
    Q_PROPERTY(QString connectionTooltip READ connectionTooltip NOTIFY changed)
    // The print-failure badge.
    Q_PROPERTY(bool printFailVisible READ printFailVisible NOTIFY changed)
    Q_PROPERTY(QString printFailText READ printFailText NOTIFY changed)
    // The wide button group.
    Q_PROPERTY(bool showCallButton READ showCallButton NOTIFY changed)
    Q_PROPERTY(bool callActive READ callActive NOTIFY changed)
    Q_PROPERTY(QString callText READ callText NOTIFY changed)
    Q_PROPERTY(QString allOutIcon READ allOutIcon NOTIFY changed)
    Q_PROPERTY(QString allOutTooltip READ allOutTooltip NOTIFY changed)
    Q_PROPERTY(QString historyTooltip READ historyTooltip NOTIFY changed)
    // The narrow bar's overflow menu [{action, icon, label}] and its tooltip.
    Q_PROPERTY(QVariantList overflowActions READ overflowActions NOTIFY listsChanged)
    Q_PROPERTY(QString moreTooltip READ moreTooltip CONSTANT)
    // The filter row's chip groups: [{label, selected}] and [{label, selected, countText}].
    Q_PROPERTY(bool showTakeoutChips READ showTakeoutChips NOTIFY changed)
    Q_PROPERTY(bool showDishStatusChips READ showDishStatusChips NOTIFY changed)
    Q_PROPERTY(QVariantList takeoutChips READ takeoutChips NOTIFY listsChanged)
    Q_PROPERTY(QVariantList dishStatusChips READ dishStatusChips NOTIFY listsChanged)

public:
    // At this inner width (the bar less its padding of 16 on each side) or more the bar is wide.
    static constexpr double wideInnerWidth = 820;
    static constexpr double padding = 16;

    // inputPanel: the on-screen keyboard (the system's when none); the controller takes it.
    KdsTopBarController(ScreenTools tools, KdsConfigNotifier &config, KdsStateNotifier &state, KdsOrderLoads &loads,
                        KdsOrderWrites &writes, KdsAudioService &audio, PrintFailHub &printFail,
                        KdsConnectionNotifier &connection, KdsInputPanel *inputPanel = nullptr,
                        QObject *parent = nullptr);
    ~KdsTopBarController() override;

    // The layout rules, by the bar's whole width.
    static bool isWide(double barWidth);
    static double searchWidthFor(double barWidth);
    // The overflow menu's actions for the call switch and whether the board has an all-out action.
    static QList<KdsTopBarAction> overflowActionsFor(bool isCall, bool hasAllOut);
    // The stage tabs of two-stage work [{label, stage, fill}]: queue when isStand, making when isProduction.
    static QVariantList makeModeTabsFor(bool isStand, bool isProduction, const KdsLocalizations &texts);
    // Scan to call: "1" or "1.0".
    static bool isScanToCall(const QString &setting);
    // The sale-type and dish-status chip groups [{label, selected, countText}] in tab order, and the filter
    // of a chip index (none beyond them): the split board's own groups of two-stage work look the same.
    static QVariantList takeoutChipsFor(const KdsState &state, const KdsLocalizations &texts);
    static QVariantList dishStatusChipsFor(const KdsState &state, const KdsLocalizations &texts);
    static std::optional<TakeoutFilter> takeoutFilterAt(int index);
    static std::optional<DishStatusFilter> dishStatusFilterAt(int index);

    double barWidth() const { return m_barWidth; }
    void setBarWidth(double width);
    bool isDualFlow() const { return m_dualFlow; }
    void setDualFlow(bool on);
    int makeStatus() const { return m_makeStatus; }
    void setMakeStatus(int status);
    bool hasAllOut() const { return m_hasAllOut; }
    void setHasAllOut(bool has);

    bool wide() const { return isWide(m_barWidth); }
    double searchWidth() const;
    QString searchText() const;
    bool keyboardVisible() const;
    QString searchPlaceholder() const;
    KdsInputPanel *inputPanel() const { return m_inputPanel; }
    QVariantList viewTabs() const;
    int viewIndex() const;
    QVariantList makeModeTabs() const;
    int makeModeIndex() const;
    bool connected() const;
    QString connectionTooltip() const;
    bool printFailVisible() const;
    QString printFailText() const;
    bool showCallButton() const;
    bool callActive() const;
    QString callText() const;
    QString allOutIcon() const;
    QString allOutTooltip() const;
    QString historyTooltip() const;
    QVariantList overflowActions() const;
    QString moreTooltip() const;
    bool showTakeoutChips() const;
    bool showDishStatusChips() const;
    QVariantList takeoutChips() const;
    QVariantList dishStatusChips() const;

    // The search field: every change of the text, Enter (a scanner sends it after the code), the keyboard
    // button.
    Q_INVOKABLE void searchChanged(const QString &text);
    Q_INVOKABLE void searchSubmitted(const QString &text);
    Q_INVOKABLE void toggleKeyboard();
    // The view of the tab at index (the board's own view change does the rest).
    Q_INVOKABLE int viewModeAt(int index) const;
    // The stage of the stage tab at index.
    Q_INVOKABLE int makeStatusAt(int index) const;
    // The call button and the menu's call item: replays the current call, here or on the cashier PC.
    Q_INVOKABLE void callNumber();
    // A button of the wide group or an item of the overflow menu: "allOut", "callNumber", "history",
    // "refresh". All out is the board's: it is reported through allOutRequested().
    Q_INVOKABLE void triggerAction(const QString &action);
    Q_INVOKABLE void openHistory();
    Q_INVOKABLE void refresh();
    // The print-failure badge: a tap opens the print jobs, a long press reprints every failed job.
    Q_INVOKABLE void openPrintJobs();
    Q_INVOKABLE void reprintAll();
    // A tap on a chip. The sale-type chip redisplays even when it is the current one; the current
    // dish-status chip does nothing (false), another one redisplays (true).
    Q_INVOKABLE void selectTakeoutFilter(int index);
    Q_INVOKABLE bool selectDishStatusFilter(int index);

    // The refresh behind the refresh button, for tests that await it.
    [[nodiscard]] merrow::Task<void> runRefresh();

Q_SIGNALS:
    void changed();
    // The lists (tabs, menu, chips), apart from changed() and only when they differ: QML makes new script
    // objects of such lists on every read, and the bar changes on every push and refresh.
    void listsChanged();
    void allOutRequested();

private:
    void publishLists();

    ScreenTools m_tools;
    KdsConfigNotifier &m_config;
    KdsStateNotifier &m_state;
    KdsOrderLoads &m_loads;
    KdsOrderWrites &m_writes;
    KdsAudioService &m_audio;
    PrintFailHub &m_printFail;
    KdsConnectionNotifier &m_connection;
    KdsInputPanel *m_inputPanel = nullptr;
    double m_barWidth = 0;
    bool m_dualFlow = false;
    int m_makeStatus = 0;
    bool m_hasAllOut = false;
    QVariantList m_shownLists; // every list of listsChanged, as last told
    QVariantList m_shown; // what changed() last told (followChanges)
};

} // namespace kds
