/*
 * Edits each dish's visibility and timeout under category tabs, and saves the list by way of the
 * cashier. m_rows holds all dishes with their unsaved edits, while m_model holds a copy of those
 * in the selected tab. An edit therefore finds its dish in m_rows through the row's key, and
 * filter() then rebuilds the copy. runSave takes a turn, sends the dishes to the cashier and, if
 * it accepts, lets runScopeSave store the visibility and hand over the timeouts. runBatch and
 * runSave can outlast the screen, so both check a QPointer after waiting.
 */
#include "features/scope/kds_sku_item_set_controller.h"

#include "core/log/log.h"
#include "core/utils/date_utils.h"
#include "engine/config/display_scope_sync.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/state/kds_state_notifier.h"
#include "link/cashier_commands.h"
#include "merrow/core/awaitables.h"
#include "merrow/core/exception_text.h"
#include "merrow/utils/clock.h"
#include "records/map_read.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

// Used both to take the turn and to save: runScopeSave checks the turn against the key it is
// given, so the two must be the same.
const QString kSkuScopeKey = u"DW_SKU_ISSHOW_MAP"_s;

// A typed minutes text the screen takes: a whole number of at least 1.
std::optional<qint64> typedMinutes(const QString &text)
{
    // " 20 " gives 20, while "0" and "-3" give nothing.
    const std::optional<qint64> minutes = lenient::parseInt(text.trimmed());
    if (!minutes || *minutes < 1)
        return std::nullopt;
    return minutes;
}

} // namespace

SkuBatchTimeoutController::SkuBatchTimeoutController(QString label, QObject *parent)
    : DialogContentController(parent)
    , m_label(std::move(label))
{ }

void SkuBatchTimeoutController::setText(const QString &text)
{
    // An unchanged text sends no signal, so a field that writes back what it was just given cannot
    // start a loop.
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged();
}

KdsSkuItemSetController::KdsSkuItemSetController(ScopeSession session, QObject *parent)
    : QObject(parent)
    , m_session(std::move(session))
    , m_model({keyedRole("key", &DishScopeRow::key), keyedRole("name", &DishScopeRow::itemName),
               keyedRole("minutes", &DishScopeRow::minutes), keyedRole("shown", &DishScopeRow::shown)},
              &DishScopeRow::key)
{
    m_save = newScreenAction(m_session.tools, this);
    connect(m_save, &ScreenAction::busyChanged, this, &KdsSkuItemSetController::savingChanged);
    const KdsState &state = m_session.state.state();
    // A row's key is its place in this list, and the edits turn it back into an index. So m_rows
    // must not be sorted, shortened or added to in the middle while the screen is open.
    m_rows = dishScopeRows(state.comSkuList, state.kdsDeviceItems, m_session.config.state().dwSkuIsshowMap);
    for (const Category &category : state.categoryList)
        m_tabs.append(
            {category.id.value_or(QString()), category.name ? *category.name : category.cateName.value_or(QString())});
    // Needs both m_rows and m_tabs filled; m_selected is still 0, so the screen opens on the first
    // tab.
    filter();
    // The lists are read once; only the palette follows the configuration.
    followChanges(this, &KdsSkuItemSetController::darkChanged, m_shownLook, m_session.config);
}

bool KdsSkuItemSetController::dark() const
{
    return m_session.config.state().bgBlack;
}

QString KdsSkuItemSetController::text(TextKey key) const
{
    return m_session.tools.texts.current().text(key);
}

QString KdsSkuItemSetController::title() const
{
    return text(tk::sku_title);
}

QString KdsSkuItemSetController::showAllText() const
{
    return text(tk::sku_show_all);
}

QString KdsSkuItemSetController::hideAllText() const
{
    return text(tk::sku_hide_all);
}

QString KdsSkuItemSetController::batchTimeText() const
{
    return text(tk::sku_batch_time);
}

QString KdsSkuItemSetController::saveText() const
{
    return text(tk::save);
}

QString KdsSkuItemSetController::emptyText() const
{
    return text(tk::sku_empty);
}

QString KdsSkuItemSetController::nameHeader() const
{
    return text(tk::sku_col_name);
}

QString KdsSkuItemSetController::timeoutHeader() const
{
    return text(tk::sku_col_timeout);
}

QString KdsSkuItemSetController::visibleHeader() const
{
    return text(tk::sku_col_visible);
}

QVariantList KdsSkuItemSetController::tabs() const
{
    QVariantList list;
    for (int i = 0; i < m_tabs.size(); ++i)
        list.append(QVariantMap{{u"name"_s, m_tabs.at(i).name}, {u"selected"_s, i == m_selected}});
    return list;
}

void KdsSkuItemSetController::filter()
{
    // With no categories at all there is no tab to point to, and the whole list is shown.
    const Tab *tab = m_selected >= 0 && m_selected < m_tabs.size() ? &m_tabs.at(m_selected) : nullptr;
    if (!tab || tab->id == kAllTargetsId) {
        m_model.setRows(m_rows);
        return;
    }
    // Ids compare as text: the cashier sends a category's id and a dish's cateId as numbers or texts.
    QList<DishScopeRow> rows;
    // The copies keep their keys and order, so a tab may hold the keys 2, 5 and 9. A dish whose
    // cateId matches no tab appears just in the unfiltered list, yet it is still part of what save
    // sends.
    for (const DishScopeRow &row : m_rows) {
        if (row.cateId == tab->id)
            rows.append(row);
    }
    m_model.setRows(std::move(rows));
}

void KdsSkuItemSetController::editTab(const std::function<void(DishScopeRow &)> &edit)
{
    // The loop walks the model's own rows and writes to m_rows. filter() replaces the model's
    // rows, so it has to wait until the loop is done.
    for (const DishScopeRow &shown : tabRows())
        edit(m_rows[shown.key.toInt()]);
    filter();
}

void KdsSkuItemSetController::selectTab(int index)
{
    if (index < 0 || index >= m_tabs.size() || index == m_selected)
        return;
    // Set before filter() and the signal, as both filter() and tabs() read m_selected.
    m_selected = index;
    filter();
    Q_EMIT tabsChanged();
}

void KdsSkuItemSetController::toggle(int row)
{
    if (row < 0 || row >= tabRows().size())
        return;
    // The row number counts within the tab: with the keys 2, 5 and 9 shown, row 1 is m_rows[5].
    DishScopeRow &target = m_rows[tabRows().at(row).key.toInt()];
    target.shown = !target.shown;
    filter();
}

void KdsSkuItemSetController::setAll(bool shown)
{
    editTab([shown](DishScopeRow &row) { row.shown = shown; });
}

bool KdsSkuItemSetController::typeMinutes(int row, const QString &text)
{
    const std::optional<qint64> minutes = typedMinutes(text);
    // A refusal leaves m_rows and the model alone, so an emptied or half-typed field keeps the
    // last accepted minutes.
    if (!minutes || row < 0 || row >= tabRows().size())
        return false;
    m_rows[tabRows().at(row).key.toInt()].minutes = *minutes;
    filter();
    return true;
}

void KdsSkuItemSetController::batchTimeout()
{
    merrow::runDetached(runBatch(), m_session.tools.errors);
}

merrow::Task<void> KdsSkuItemSetController::runBatch()
{
    QPointer<KdsSkuItemSetController> self(this);
    const KdsLocalizations &t = m_session.tools.texts.current();
    // Kept in a variable of this coroutine because its text is read after the dialog has closed.
    auto field = makeDialogController<SkuBatchTimeoutController>(t.text(tk::sku_timeout_label));
    DialogOptions options;
    options.kind = u"SkuBatchTimeoutDialog"_s;
    options.title = t.text(tk::sku_batch_timeout_title);
    options.component = qmlModuleSource(u"features/scope/SkuBatchTimeoutDialog.qml"_s);
    options.controller = field;
    // The order counts: the answer is compared with 1, the place of the confirm button counted
    // from 0.
    options.buttons = {DialogButton{t.text(tk::cancel), DialogButtonStyle::grey},
                       DialogButton{t.text(tk::confirm), DialogButtonStyle::filledOrange}};
    DialogService &dialogs = m_session.tools.dialogs;
    const std::optional<int> answer = co_await dialogs.open(std::move(options));
    // An empty answer also differs from 1, so a dialog that ends without a button changes nothing,
    // just like cancel.
    if (!self || answer != 1)
        co_return;
    // Not a number keeps the default; a number below one would make every dish overdue at once or never,
    // so it is refused instead of stored.
    const std::optional<qint64> typed = lenient::parseInt(field->text().trimmed());
    if (typed && *typed < 1) {
        dialogs.showNotice(Notice{t.format(tk::form_error_min, 1), NoticeTone::error});
        co_return;
    }
    // "30" gives 30 and "abc" gives 15; "0" has already been turned away above.
    const qint64 minutes = typed.value_or(defaultMinutes);
    // Changes the rows on the screen; the cashier and the local store get the minutes with the
    // next save.
    editTab([minutes](DishScopeRow &row) { row.minutes = minutes; });
}

KdsDevice KdsSkuItemSetController::deviceRecord() const
{
    const KdsConfig &config = m_session.config.state();
    const std::optional<Staff> &cashier = m_session.state.state().cashier;
    // Read once, so the created and the updated time of the record are equal.
    const QString now = DateUtils::formatDateTime(m_session.clock.now());
    KdsDevice device;
    device.deviceIP = config.deviceId;
    device.deviceName = config.deviceTypeTag + config.deviceId;
    device.deviceMac = config.deviceId;
    device.deviceUniqueCode = config.deviceId;
    device.deviceType = u"K"_s;
    device.createdTime = now;
    // Without a cashier in the state, both the creator and the last updater stay unset.
    device.createdBy = cashier ? cashier->id : std::nullopt;
    device.lastUpdateBy = device.createdBy;
    device.lastUpdateTime = now;
    return device;
}

void KdsSkuItemSetController::save()
{
    m_save->run([this] { return runSave(); });
}

merrow::Task<void> KdsSkuItemSetController::runSave()
{
    QPointer<KdsSkuItemSetController> self(this);
    // The screen may close while the cashier answers: what the save needs after that is kept here.
    ScopeSession session = m_session;
    // One copy feeds both the cashier's list and the local rows, so edits made while the reply is
    // awaited cannot make the two differ.
    const QList<DishScopeRow> rows = m_rows;
    QList<KdsItemSetting> items;
    QList<KdsDeviceItem> deviceItems;
    // Runs over all dishes, not just the current tab. The device item is made from the very
    // setting that is sent, so the timeouts handed to the display state match those the cashier
    // got.
    for (const DishScopeRow &row : rows) {
        items.append(row.setting());
        deviceItems.append(items.back().deviceItem());
    }
    // Kept apart from outcome because a refusal by the cashier has its own message, without a
    // failure kind.
    bool refused = false;
    ScopeSaveOutcome outcome;
    try {
        // The turn is taken before the cashier is asked, so an answer that comes after a newer save stores
        // nothing locally.
        const quint64 turn = session.scopes().takeTurn(kSkuScopeKey);
        KdsDevice device = deviceRecord();
        QList<KdsItemSetting> sentItems = items;
        // The session given to this screen must carry ws, which is null by default and is used
        // here without a check.
        const KdsWsMessage reply = co_await session.ws->kdsItemSet(std::move(device), std::move(sentItems));
        if (!reply.success) {
            refused = true;
            Log::warning(u"[显示范围] KDSITEMSET 失败，未保存: "_s + reply.msg.value_or(u"(null)"_s));
        } else {
            // Arguments live in variables: g++ 12 destroys some temporaries of a co_await expression twice.
            std::function<void(KdsStateNotifier &)> handOver = [deviceItems](KdsStateNotifier &state) {
                state.updateKdsDeviceItems(deviceItems);
            };
            QList<DisplayScope> scopeRows = scopeRowsOf(rows);
            QString key = kSkuScopeKey;
            // Passing the turn stops runScopeSave from taking a fresh one. If another save took a
            // turn under this key while the cashier was answering, this one ends as stale and
            // shows no notice.
            outcome = co_await runScopeSave(session, std::move(scopeRows), std::move(key), u"SKU_SET"_s, turn,
                                            std::move(handOver));
        }
    } catch (...) {
        // Catches what fails around the cashier call. Errors thrown while storing are caught
        // inside runScopeSave and arrive in outcome without an exception.
        outcome.error = merrow::exceptionText(std::current_exception());
        outcome.failure = merrow::writeFailureOf(std::current_exception());
        Log::warning(u"[显示范围] SKU_SET 保存失败: "_s + *outcome.error);
    }
    // Closing the screen does not cancel the save; it just drops the notice.
    if (!self)
        co_return;
    // Read now: the language may have changed while the cashier answered.
    const KdsLocalizations &t = session.tools.texts.current();
    if (refused)
        session.tools.dialogs.showNotice(Notice{t.text(tk::sku_save_failed), NoticeTone::error});
    else
        showScopeSaveOutcome(session.tools, outcome, t.text(tk::sku_save_success), tk::sku_save_failed_with_error);
}

} // namespace kds
