/*
 * Backs a screen of show/hide switches, for categories or for tables depending on the kind it is
 * built with. The constructor fills m_model from the order state's list and the stored hidden map,
 * and from then on the model holds the unsaved choice. toggle and setAll change a copy of the rows
 * and put it back, while save runs runSave through m_save, whose busy state is the saving
 * property. runSave turns the rows into stored rows, awaits runScopeSave and shows the outcome if
 * the screen still exists.
 */
#include "features/scope/kds_scope_switch_controller.h"

#include "engine/config/kds_config_notifier.h"
#include "engine/state/kds_state_notifier.h"
#include "merrow/core/awaitables.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

QString scopeSwitchTitle(const ScopeSwitchRow &row)
{
    // A row named "A1" in the area "B" reads "A1 (B)"; without an area name there are no brackets.
    return row.areaName.isEmpty() ? row.name : row.name + u" ("_s + row.areaName + u')';
}

} // namespace

KdsScopeSwitchController::KdsScopeSwitchController(Kind kind, ScopeSession session, QObject *parent)
    : QObject(parent)
    , m_kind(kind)
    , m_session(std::move(session))
    , m_model({keyedRole("id", &ScopeSwitchRow::id), keyedRole<ScopeSwitchRow>("title", &scopeSwitchTitle),
               keyedRole<ScopeSwitchRow>("subtitle",
                                         [](const ScopeSwitchRow &row) -> QString {
                                             return u"桌台编码: "_s + row.code + u"    区域编码: "_s + row.areaCode;
                                         }),
               keyedRole("shown", &ScopeSwitchRow::shown)},
              &ScopeSwitchRow::id)
{
    // save() and saving() use m_save without a check, so it has to be set here, before the screen
    // can call either.
    m_save = newScreenAction(m_session.tools, this);
    connect(m_save, &ScreenAction::busyChanged, this, &KdsScopeSwitchController::savingChanged);
    const KdsState &state = m_session.state.state();
    const KdsConfig &config = m_session.config.state();
    m_model.setRows(kind == Kind::category
                        ? categoryScopeRows(state.categoryList, config.dwCategoryIsshowMap, config.iscategoryshow)
                        : tableScopeRows(state.tableList, config.dwTableIsshowMap));
    // The rows are read once; only the palette follows the configuration.
    followChanges(this, &KdsScopeSwitchController::darkChanged, m_shownLook, m_session.config);
}

bool KdsScopeSwitchController::dark() const
{
    return m_session.config.state().bgBlack;
}

QString KdsScopeSwitchController::text(TextKey key) const
{
    return m_session.tools.texts.current().text(key);
}

QString KdsScopeSwitchController::title() const
{
    return text(m_kind == Kind::category ? tk::cat_title : tk::table_position);
}

QString KdsScopeSwitchController::quickActionsText() const
{
    return text(tk::cat_quick_actions);
}

QString KdsScopeSwitchController::showAllText() const
{
    return text(m_kind == Kind::category ? tk::cat_select_all : tk::sku_show_all);
}

QString KdsScopeSwitchController::hideAllText() const
{
    return text(m_kind == Kind::category ? tk::cat_deselect_all : tk::sku_hide_all);
}

QString KdsScopeSwitchController::saveText() const
{
    return text(tk::save);
}

QString KdsScopeSwitchController::emptyText() const
{
    return text(tk::no_table_data);
}

void KdsScopeSwitchController::toggle(int row)
{
    // The index comes from the view; one outside the list is dropped, as next[row] below needs a
    // valid place.
    if (row < 0 || row >= rows().size())
        return;
    // rows() is read-only, so a copy is changed and handed back whole through setRows.
    QList<ScopeSwitchRow> next = rows();
    next[row].shown = !next[row].shown;
    m_model.setRows(std::move(next));
}

void KdsScopeSwitchController::setAll(bool shown)
{
    QList<ScopeSwitchRow> next = rows();
    for (ScopeSwitchRow &row : next)
        row.shown = shown;
    m_model.setRows(std::move(next));
}

void KdsScopeSwitchController::save()
{
    m_save->run([this] { return runSave(); });
}

merrow::Task<void> KdsScopeSwitchController::runSave()
{
    // Turns null if the screen is destroyed while the save waits; it has to be made before the
    // co_await, while this still exists.
    QPointer<KdsScopeSwitchController> self(this);
    const bool categories = m_kind == Kind::category;
    // Arguments live in variables: g++ 12 destroys some temporaries of a co_await expression twice.
    QList<DisplayScope> scopeRows =
        scopeRowsOf(categories ? DisplayScopeType::category : DisplayScopeType::table, rows());
    // Besides naming the stored map, the key is what the save's turn is counted under, so a
    // category save is checked against category saves and a table save against table saves.
    QString key = categories ? u"DW_CATEGORY_ISSHOW_MAP"_s : u"DW_TABLE_ISSHOW_MAP"_s;
    QString tag = categories ? u"CATEGORY_SET"_s : u"TABLE_SET"_s;
    const ScopeSaveOutcome outcome =
        co_await runScopeSave(m_session, std::move(scopeRows), std::move(key), std::move(tag));
    // The rows are stored by now if the save went well; a closed screen just gets no notice. No
    // member may be touched before this check.
    if (!self)
        co_return;
    showScopeSaveOutcome(m_session.tools, outcome, text(categories ? tk::cat_save_success : tk::save_success),
                         tk::save_failed);
}

} // namespace kds
