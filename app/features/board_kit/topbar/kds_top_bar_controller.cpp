/*
 * Works out what the top bar shows at the moment of reading, from the engine's notifiers and the
 * four values the setters store. Two snapshots decide what is announced: m_shown for changed() and
 * m_shownLists for listsChanged(). A setter or a followed source may raise changed(), which in
 * turn has the lists compared; a publish of the pages has only the lists compared. Chips and tabs
 * are addressed by index, and the lists and the index lookups share the same order tables. Actions
 * go the other way, into the engine, the audio service, the router or a signal.
 */
#include "features/board_kit/topbar/kds_top_bar_controller.h"

#include "core/l10n/kds_localizations.h"
#include "core/router/route_paths.h"
#include "core/theme/app_theme.h"
#include "core/ui/signal_if_changed.h"
#include "engine/audio/kds_audio_service.h"
#include "engine/audio/kds_speech_label.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/config/kds_display_scope.h"
#include "engine/orders/kds_order_loads.h"
#include "engine/orders/kds_order_writes.h"
#include "engine/printing/print_failure_provider.h"
#include "engine/session/kds_connection_notifier.h"
#include "engine/state/kds_state_notifier.h"

using namespace Qt::StringLiterals;

namespace kds {

namespace {

// The position here is the chip index: takeoutChipsFor() builds the chips from this table and
// takeoutFilterAt() reads a tapped index back through it, so both follow when the order is edited.
constexpr TakeoutFilter topBarTakeoutOrder[] = {TakeoutFilter::all, TakeoutFilter::dineIn, TakeoutFilter::takeout,
                                                TakeoutFilter::packing};
// Read by dishStatusChipsFor() and dishStatusFilterAt() in the same way, so index 1 is overdue
// both on show and on tap.
constexpr DishStatusFilter topBarDishStatusOrder[] = {DishStatusFilter::all,     DishStatusFilter::overdue,
                                                      DishStatusFilter::waiting, DishStatusFilter::called,
                                                      DishStatusFilter::urged,   DishStatusFilter::addDish};
// The tabs show the views in this order whatever the enumeration's order.
constexpr DisplayItemMode topBarViewOrder[] = {DisplayItemMode::byDish, DisplayItemMode::byTable,
                                               DisplayItemMode::byOrder};

QString topBarActionName(KdsTopBarAction action)
{
    // There is no default case, so a compiler can point out a new action that has no name yet. The
    // names must match the strings triggerAction() compares with, since they travel through the
    // menu's entries and come back from there.
    switch (action) {
    case KdsTopBarAction::allOut:
        return u"allOut"_s;
    case KdsTopBarAction::callNumber:
        return u"callNumber"_s;
    case KdsTopBarAction::history:
        return u"history"_s;
    case KdsTopBarAction::refresh:
        return u"refresh"_s;
    }
    return {};
}

} // namespace

// The engine objects are held by reference, not owned, so they must outlive the controller.
KdsTopBarController::KdsTopBarController(ScreenTools tools, KdsConfigNotifier &config, KdsStateNotifier &state,
                                         KdsOrderLoads &loads, KdsOrderWrites &writes, KdsAudioService &audio,
                                         PrintFailHub &printFail, KdsConnectionNotifier &connection,
                                         KdsInputPanel *inputPanel, QObject *parent)
    : QObject(parent)
    , m_tools(tools)
    , m_config(config)
    , m_state(state)
    , m_loads(loads)
    , m_writes(writes)
    , m_audio(audio)
    , m_printFail(printFail)
    , m_connection(connection)
    , m_inputPanel(inputPanel ? inputPanel : new KdsInputPanel())
{
    // Takes ownership of a panel passed in as well as of the one made here: it is deleted with the
    // controller, so the caller must hand over a heap object and not delete it as well.
    m_inputPanel->setParent(this);
    // The bar follows the board's UI slice (search, keyboard, filters, view), the session (the current
    // call) and the pages, never the orders themselves. Of the pages it shows only the dish-status
    // counts, in a list: a push or refresh changes the rest of the bar in nothing.
    onPublish(
        this, [this] { publishLists(); }, KdsStateSlices{state, unsigned(KdsStateSlice::pages)});
    // Menu, tabs and chips also depend on the configuration, the texts and the values set by the
    // board, all of which are announced through changed(). This connection lets the lists follow
    // those too, not just the pages.
    connect(this, &KdsTopBarController::changed, this, &KdsTopBarController::publishLists);
    publishLists();
    followChanges(this, &KdsTopBarController::changed, m_shown,
                  KdsStateSlices{state, KdsStateSlice::boardUi | KdsStateSlice::session}, config, printFail, connection,
                  tools.texts);
}

void KdsTopBarController::publishLists()
{
    // Compares all the listsChanged properties together, so a difference in one list makes QML
    // read every one of them again.
    signalIfChanged(this, &KdsTopBarController::listsChanged, m_shownLists);
}

KdsTopBarController::~KdsTopBarController() = default;

bool KdsTopBarController::isWide(double barWidth)
{
    // The padding counts on both sides: a bar of 852 leaves 852 - 32 = 820 and is wide, one of 851
    // is not.
    return barWidth - 2 * padding >= wideInnerWidth;
}

double KdsTopBarController::searchWidthFor(double barWidth)
{
    if (isWide(barWidth))
        return 280;
    // A narrow bar gives the field what remains after the padding and 176 for the rest: at 600
    // that is 600 - 32 - 176 = 392. Below a bar width of 368 the floor of 160 takes over, so the
    // result never becomes tiny or negative.
    return std::max(160.0, barWidth - 2 * padding - 176);
}

QList<KdsTopBarAction> KdsTopBarController::overflowActionsFor(bool isCall, bool hasAllOut)
{
    // The order of the appends is the order of the menu. History and refresh are in it in every
    // case, so the menu is never empty.
    QList<KdsTopBarAction> out;
    if (isCall)
        out.append(KdsTopBarAction::callNumber);
    if (hasAllOut)
        out.append(KdsTopBarAction::allOut);
    out.append(KdsTopBarAction::history);
    out.append(KdsTopBarAction::refresh);
    return out;
}

// Each tab carries its stage, because its position alone does not tell it: with only isProduction
// set, the making tab stands at index 0 but has stage 1. With neither switch set the list is
// empty.
QVariantList KdsTopBarController::makeModeTabsFor(bool isStand, bool isProduction, const KdsLocalizations &texts)
{
    QVariantList out;
    if (isStand)
        out.append(QVariantMap{
            {u"label"_s, texts.text(tk::kds_queueing)}, {u"stage"_s, 0}, {u"fill"_s, AppTheme::stageQueue()}});
    if (isProduction)
        out.append(QVariantMap{
            {u"label"_s, texts.text(tk::status_preparing)}, {u"stage"_s, 1}, {u"fill"_s, AppTheme::stageMaking()}});
    return out;
}

bool KdsTopBarController::isScanToCall(const QString &setting)
{
    // The text is compared exactly, so "1.00" or " 1" does not count as switched on.
    return setting == u"1"_s || setting == u"1.0"_s;
}

void KdsTopBarController::setBarWidth(double width)
{
    // A layout may report the same width many times; returning here spares the comparison of all
    // the properties.
    if (width == m_barWidth)
        return;
    m_barWidth = width;
    signalIfChanged(this, &KdsTopBarController::changed, m_shown);
}

void KdsTopBarController::setDualFlow(bool on)
{
    if (on == m_dualFlow)
        return;
    m_dualFlow = on;
    signalIfChanged(this, &KdsTopBarController::changed, m_shown);
}

void KdsTopBarController::setMakeStatus(int status)
{
    if (status == m_makeStatus)
        return;
    m_makeStatus = status;
    signalIfChanged(this, &KdsTopBarController::changed, m_shown);
}

void KdsTopBarController::setHasAllOut(bool has)
{
    if (has == m_hasAllOut)
        return;
    m_hasAllOut = has;
    // The new value must be stored first, as the comparison reads the properties back. A change
    // here also reaches the overflow menu, through changed() and publishLists().
    signalIfChanged(this, &KdsTopBarController::changed, m_shown);
}

double KdsTopBarController::searchWidth() const
{
    return searchWidthFor(m_barWidth);
}

QString KdsTopBarController::searchText() const
{
    return m_state.state().searchText;
}

bool KdsTopBarController::keyboardVisible() const
{
    return m_state.state().isKeyboardVisible;
}

QString KdsTopBarController::searchPlaceholder() const
{
    return m_tools.texts.current().text(tk::search_placeholder);
}

QVariantList KdsTopBarController::viewTabs() const
{
    const KdsLocalizations &t = m_tools.texts.current();
    // These labels are paired with topBarViewOrder by position. A view added or moved there needs
    // the same change here, and the count of 3 in the loops below has to follow.
    const QString labels[] = {t.text(tk::kds_display_by_item), t.text(tk::kds_display_by_table),
                              t.text(tk::kds_display_by_order)};
    QVariantList out;
    for (int i = 0; i < 3; ++i)
        out.append(QVariantMap{{u"label"_s, labels[i]}, {u"mode"_s, int(topBarViewOrder[i])}});
    return out;
}

int KdsTopBarController::viewIndex() const
{
    const DisplayItemMode mode = m_state.state().showItemMode;
    for (int i = 0; i < 3; ++i) {
        if (topBarViewOrder[i] == mode)
            return i;
    }
    // The current mode has no tab, so none is selected.
    return -1;
}

int KdsTopBarController::viewModeAt(int index) const
{
    return index >= 0 && index < 3 ? int(topBarViewOrder[index]) : -1;
}

QVariantList KdsTopBarController::makeModeTabs() const
{
    const KdsConfig &c = m_config.state();
    return makeModeTabsFor(c.isStand, c.isProduction, m_tools.texts.current());
}

int KdsTopBarController::makeModeIndex() const
{
    // The tabs are built afresh from the current configuration, so the index fits the list that
    // makeModeTabs() returns under the same switches. The search goes by stage: with only the
    // making tab shown, a make status of 1 gives index 0.
    const QVariantList tabs = makeModeTabs();
    for (int i = 0; i < tabs.size(); ++i) {
        if (tabs.at(i).toMap().value(u"stage"_s).toInt() == m_makeStatus)
            return i;
    }
    // A stage whose tab is not shown: no tab is selected.
    return -1;
}

int KdsTopBarController::makeStatusAt(int index) const
{
    const QVariantList tabs = makeModeTabs();
    // The reverse of makeModeIndex(): with only the making tab shown, index 0 gives stage 1, while
    // index 1 or a negative one gives -1.
    return index >= 0 && index < tabs.size() ? tabs.at(index).toMap().value(u"stage"_s).toInt() : -1;
}

bool KdsTopBarController::connected() const
{
    return m_connection.state().connectionState == WsConnectionState::connected;
}

QString KdsTopBarController::connectionTooltip() const
{
    return m_tools.texts.current().text(connected() ? tk::connected : tk::disconnected);
}

bool KdsTopBarController::printFailVisible() const
{
    return m_printFail.state().hasFailure();
}

QString KdsTopBarController::printFailText() const
{
    return m_tools.texts.current().format(tk::print_fail_count, m_printFail.state().totalFailures());
}

bool KdsTopBarController::showCallButton() const
{
    return m_config.state().isCall;
}

bool KdsTopBarController::callActive() const
{
    const std::optional<CallInfo> &call = m_state.state().callInfo;
    // A missing call and a call without a number are both passed on as an empty optional, so
    // isRealCallNo() is the one place that decides. callNumber() applies the same test before it
    // plays anything.
    return isRealCallNo(call ? call->queueNo : std::nullopt);
}

QString KdsTopBarController::callText() const
{
    return m_tools.texts.current().text(tk::call_number);
}

QString KdsTopBarController::allOutIcon() const
{
    // Stage 0 is the queue; any other value gets the making icon, and allOutTooltip() splits the
    // stages in the same way.
    return m_makeStatus != 0 ? u"done_all"_s : u"fast_forward"_s;
}

QString KdsTopBarController::allOutTooltip() const
{
    return m_tools.texts.current().text(m_makeStatus != 0 ? tk::all_out_make : tk::all_out_queue);
}

QString KdsTopBarController::historyTooltip() const
{
    return m_tools.texts.current().text(tk::history);
}

QVariantList KdsTopBarController::overflowActions() const
{
    const KdsLocalizations &t = m_tools.texts.current();
    QVariantList out;
    // The entries keep the order of overflowActionsFor(). The action string is what
    // triggerAction() expects back, while the label is translated and must not be used to tell the
    // entries apart.
    for (KdsTopBarAction a : overflowActionsFor(m_config.state().isCall, m_hasAllOut)) {
        QString icon;
        QString label;
        switch (a) {
        case KdsTopBarAction::allOut:
            icon = u"check_circle_outline"_s;
            label = t.text(tk::all_out);
            break;
        case KdsTopBarAction::callNumber:
            icon = u"campaign"_s;
            label = t.text(tk::call_number);
            break;
        case KdsTopBarAction::history:
            icon = u"history"_s;
            label = t.text(tk::history);
            break;
        case KdsTopBarAction::refresh:
            icon = u"refresh"_s;
            label = t.text(tk::refresh);
            break;
        }
        out.append(QVariantMap{{u"action"_s, topBarActionName(a)}, {u"icon"_s, icon}, {u"label"_s, label}});
    }
    return out;
}

QString KdsTopBarController::moreTooltip() const
{
    return u"更多"_s;
}

bool KdsTopBarController::showTakeoutChips() const
{
    // In two-stage work this group stays hidden even when its switch is on; the dish-status group
    // follows the same rule.
    return !m_dualFlow && m_config.state().isSalesTypeFilter;
}

bool KdsTopBarController::showDishStatusChips() const
{
    return !m_dualFlow && m_config.state().isDishStatusFilter;
}

QVariantList KdsTopBarController::takeoutChipsFor(const KdsState &state, const KdsLocalizations &texts)
{
    QVariantList out;
    for (TakeoutFilter f : topBarTakeoutOrder)
        out.append(QVariantMap{{u"label"_s, labelOf(f, texts)},
                               {u"selected"_s, f == state.selectedTakeoutFilter},
                               {u"countText"_s, QString()}});
    return out;
}

QVariantList KdsTopBarController::dishStatusChipsFor(const KdsState &state, const KdsLocalizations &texts)
{
    QVariantList out;
    for (DishStatusFilter f : topBarDishStatusOrder) {
        // A filter absent from the counts is taken as 0. A count of 0 gives an empty text and a
        // count of 3 gives "3", so a chip shows no zero.
        const auto it = state.dishStatusCounts.find(f);
        const int count = it == state.dishStatusCounts.end() ? 0 : it->second;
        out.append(QVariantMap{{u"label"_s, labelOf(f, texts)},
                               {u"selected"_s, f == state.selectedDishStatusFilter},
                               {u"countText"_s, count > 0 ? QString::number(count) : QString()}});
    }
    return out;
}

std::optional<TakeoutFilter> KdsTopBarController::takeoutFilterAt(int index)
{
    // The negative test comes first and the size is cast to int, which keeps the whole comparison
    // signed. With four filters, the indexes 0 to 3 are accepted.
    if (index < 0 || index >= int(std::size(topBarTakeoutOrder)))
        return std::nullopt;
    return topBarTakeoutOrder[index];
}

std::optional<DishStatusFilter> KdsTopBarController::dishStatusFilterAt(int index)
{
    if (index < 0 || index >= int(std::size(topBarDishStatusOrder)))
        return std::nullopt;
    return topBarDishStatusOrder[index];
}

QVariantList KdsTopBarController::takeoutChips() const
{
    return takeoutChipsFor(m_state.state(), m_tools.texts.current());
}

QVariantList KdsTopBarController::dishStatusChips() const
{
    return dishStatusChipsFor(m_state.state(), m_tools.texts.current());
}

// The engine redisplays the boards with what is written here, in the publish of the write.
void KdsTopBarController::searchChanged(const QString &text)
{
    m_state.updateSearchText(text);
}

void KdsTopBarController::searchSubmitted(const QString &text)
{
    // A code scanned to call is called at once and filters nothing (the call clears the search text).
    if (isScanToCall(m_config.state().isOpenItemScanBarcode))
        m_writes.sendCallNum(text);
    else
        m_state.updateBarcodeValue(text);
}

void KdsTopBarController::toggleKeyboard()
{
    // Flips only the flag in the display state; the input panel is not called from here.
    m_state.updateKeyboardVisible(!m_state.state().isKeyboardVisible);
}

void KdsTopBarController::callNumber()
{
    const KdsConfig &c = m_config.state();
    if (!c.isCall)
        return;
    // A copy, not a reference into the state, so the values used below are the ones tested here
    // even if the state changes meanwhile.
    const std::optional<CallInfo> call = m_state.state().callInfo;
    if (!call || !isRealCallNo(call->queueNo))
        return;
    const QString number = *call->queueNo;
    if (c.playtopc) {
        // The cashier PC announces it; nothing is spoken here.
        merrow::runDetached(m_writes.sendCallToCashierPc(number, false, std::nullopt), m_tools.errors);
        return;
    }
    // Content made only of blanks counts as none, so "  " falls through to the call built from the
    // number. Passing this test also proves that content holds a value, which the dereference
    // below relies on.
    if (!call->content.value_or(QString()).trimmed().isEmpty()) {
        m_audio.replayCallContent(*call->content, call->personNum, call->queueName, number);
        return;
    }
    // With no stored wording, the call is made up again from the number, the queue name and the
    // person count.
    KdsCallRequest request;
    request.queueName = call->queueName;
    request.personNum = call->personNum;
    m_audio.playCallNumber(number, std::move(request));
}

void KdsTopBarController::triggerAction(const QString &action)
{
    // A name that matches none of the branches is ignored. All out is tested against m_hasAllOut
    // again, so a request by name cannot raise the signal on a board without that action.
    if (action == u"allOut"_s) {
        if (m_hasAllOut)
            Q_EMIT allOutRequested();
    } else if (action == u"callNumber"_s) {
        callNumber();
    } else if (action == u"history"_s) {
        openHistory();
    } else if (action == u"refresh"_s) {
        refresh();
    }
}

void KdsTopBarController::openHistory()
{
    m_tools.router.push(routes::kdsHistoryOut);
}

merrow::Task<void> KdsTopBarController::runRefresh()
{
    // Skipped by the engine while another refresh runs.
    co_await m_loads.refreshSalesData();
}

void KdsTopBarController::refresh()
{
    // Nobody waits for this task, so a failure is reported through the error sink; runRefresh()
    // exists apart so that a caller can await the same work.
    merrow::runDetached(runRefresh(), m_tools.errors);
}

void KdsTopBarController::openPrintJobs()
{
    m_tools.router.push(routes::kdsPrintJobList);
}

void KdsTopBarController::reprintAll()
{
    m_printFail.requestReprintAll();
}

void KdsTopBarController::selectTakeoutFilter(int index)
{
    const std::optional<TakeoutFilter> filter = takeoutFilterAt(index);
    if (!filter)
        return;
    m_state.setSelectedTakeoutFilter(*filter);
}

bool KdsTopBarController::selectDishStatusFilter(int index)
{
    // An index outside the chips returns false just like the current chip, so false means that
    // nothing was written.
    const std::optional<DishStatusFilter> found = dishStatusFilterAt(index);
    if (!found)
        return false;
    const DishStatusFilter filter = *found;
    if (filter == m_state.state().selectedDishStatusFilter)
        return false;
    m_state.setSelectedDishStatusFilter(filter);
    return true;
}

} // namespace kds
