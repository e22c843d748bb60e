/*
 * Drives a page that takes sold dishes back: it lays out cards from the shared state, checks
 * permission and reason, and sends returns through the order writes. The page keeps only its own
 * choices, such as the reason and page number; lists, grouping and search text live in the state
 * notifier, whose publishes make the page read everything again. A tap goes from tapCard to
 * handleRetreat for one dish line, or to executeBatchRetreat for a table or order. These
 * coroutines can outlive the page, so they hold a QPointer and check it after a wait before using
 * members again.
 */
#include "features/retreat/kds_retreat_food_controller.h"

#include "core/l10n/kds_text_keys.h"
#include "core/log/log.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/orders/kds_line_texts.h"
#include "engine/orders/kds_order_display.h"
#include "engine/orders/kds_order_loads.h"
#include "engine/orders/kds_order_writes.h"
#include "engine/state/kds_state_notifier.h"
#include "features/board_kit/board/kds_board_visit.h"
#include "features/shared/notices/kds_failure_notifier.h"
#include "merrow/utils/format_quantity.h"

#include <QPointer>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

const QUrl kRetreatKeypad = qmlModuleSource(u"features/retreat/KdsRetreatKeypad.qml"_s);

// What a return takes back: sold − returned − served − in making (kdsRemaining's rule, never below 0).
double retreatRemaining(const SalesDetail &line)
{
    return std::max(0.0, returnableQty(line));
}

// Gives an empty list for a page number out of range, so callers can loop without a check of their
// own. The result is a reference into pages, or to the shared empty list, so the pages must stay
// alive while it is used.
template <typename T> const QList<T> &retreatPage(const Pages<T> &pages, int page)
{
    static const QList<T> none;
    return page >= 0 && page < pages.size() ? pages.at(page) : none;
}

} // namespace

// --- keypad ---

KdsRetreatKeypadController::KdsRetreatKeypadController(QString itemName, double maximum)
    : m_itemName(std::move(itemName))
    , m_maximum(std::max(0.0, maximum))
    , m_quantity(m_maximum)
{ }

QString KdsRetreatKeypadController::maximumText() const
{
    // Rounded down because the keys can only enter whole numbers: a maximum of 3.7 reads as 3.
    return u"可退: "_s + QString::number(qint64(std::floor(m_maximum)));
}

QString KdsRetreatKeypadController::quantityText() const
{
    return QString::number(qint64(std::floor(m_quantity)));
}

void KdsRetreatKeypadController::press(int digit)
{
    if (digit < 0 || digit > 9)
        return;
    // A digit is appended on the right, and one that would pass the maximum is dropped with the
    // quantity unchanged. With a maximum of 12, after a clear, 1 gives 1 and then 2 gives 12,
    // while 3 instead of 2 would give 13 and leave 1.
    const double candidate = std::floor(m_quantity) * 10 + digit;
    if (candidate > std::floor(m_maximum))
        return;
    m_quantity = candidate;
    Q_EMIT changed();
}

void KdsRetreatKeypadController::clear()
{
    m_quantity = 0;
    Q_EMIT changed();
}

void KdsRetreatKeypadController::ok()
{
    // After a clear the quantity is 0, so OK does nothing until a digit above 0 is typed. The 1
    // sent here is the answer handleRetreat compares with; any other result counts as cancelled.
    if (m_quantity > 0 && m_quantity <= m_maximum)
        Q_EMIT closeRequested(1);
}

// --- page ---

KdsRetreatFoodController::KdsRetreatFoodController(ScreenTools tools, KdsConfigNotifier &config,
                                                   KdsStateNotifier &state, KdsOrderDisplay &display,
                                                   KdsOrderLoads &loads, KdsOrderWrites &writes, QObject *parent)
    : QObject(parent)
    , m_tools(std::move(tools))
    , m_config(config)
    , m_state(state)
    , m_display(display)
    , m_loads(loads)
    , m_writes(writes)
{
    // The clamp has to come before the signal, because the getters that listeners then read use
    // m_page. If the lists shrink from 3 pages to 1 while m_page is 2, it becomes 0 first and the
    // cards of the remaining page are shown.
    onPublish(
        this,
        [this] {
            clampPage();
            Q_EMIT changed();
        },
        m_config, m_state, m_tools.texts);
}

const KdsConfig &KdsRetreatFoodController::config() const
{
    return m_config.state();
}

// Returns a reference to the notifier's current state, read anew on each call. Take a copy of what
// is needed before a co_await, since the state can be published again meanwhile.
const KdsState &KdsRetreatFoodController::state() const
{
    return m_state.state();
}

void KdsRetreatFoodTexts::reload(const KdsLocalizations &t)
{
    title = t.text(tk::retreat_food_management);
    searchHint = t.text(tk::search_placeholder);
    retreat = t.text(tk::retreat_short);
}

bool KdsRetreatFoodController::dark() const
{
    return config().bgBlack;
}

int KdsRetreatFoodController::dishFontSize() const
{
    return config().dishFontsize ? 20 : 16;
}

QVariantList KdsRetreatFoodController::reasons() const
{
    QVariantList out;
    // The choice is compared by the stored reason, not by its translated label, so it survives a
    // change of language.
    for (const QString &reason : kdsRetreatReasons())
        out.append(QVariantMap{{u"label"_s, kdsRetreatReasonLabel(m_tools.texts.current(), reason)},
                               {u"chosen"_s, reason == m_reason}});
    return out;
}

QVariantList KdsRetreatFoodController::groupingTabs() const
{
    const KdsLocalizations &t = m_tools.texts.current();
    return {QVariantMap{{u"label"_s, t.text(tk::kds_display_by_item)}, {u"mode"_s, int(DisplayItemMode::byDish)}},
            QVariantMap{{u"label"_s, t.text(tk::kds_display_by_table)}, {u"mode"_s, int(DisplayItemMode::byTable)}},
            QVariantMap{{u"label"_s, t.text(tk::kds_display_by_order)}, {u"mode"_s, int(DisplayItemMode::byOrder)}}};
}

int KdsRetreatFoodController::groupingIndex() const
{
    // The mode's number doubles as the tab position, so the order of groupingTabs and the numbers
    // of DisplayItemMode have to agree.
    return int(state().showItemMode);
}

QString KdsRetreatFoodController::searchText() const
{
    return state().searchText;
}

bool KdsRetreatFoodController::keyboardVisible() const
{
    return state().isKeyboardVisible;
}

QVariantList KdsRetreatFoodController::categoryTabs() const
{
    QVariantList out;
    if (state().showItemMode != DisplayItemMode::byDish)
        return out;
    const QList<KdsCategoryPages> &tabs = state().showPagingCateList;
    // The category list can become shorter after a choice; a stored index past its end shows the
    // first entry as selected.
    const int selected = m_category < tabs.size() ? m_category : 0;
    for (int i = 0; i < tabs.size(); ++i) {
        // The boards' own first entry carries no name of the store's: it reads as the board's "all" chip.
        const QString label = tabs.at(i).id == KdsCategoryPages::allId
            ? m_tools.texts.current().text(tk::kds_filter_all)
            : tabs.at(i).category.cateName.value_or(QString());
        out.append(QVariantMap{{u"label"_s, label}, {u"selected"_s, i == selected}});
    }
    return out;
}

int KdsRetreatFoodController::columns() const
{
    // Held to at least 1, so a configured 0 still leaves a column to lay cards in. The by-dish
    // grouping has its own pair of settings, while tables and orders share the other.
    return int(std::max<qint64>(
        1, state().showItemMode == DisplayItemMode::byDish ? config().orderCloumnsNum : config().columnNum));
}

int KdsRetreatFoodController::rows() const
{
    return int(
        std::max<qint64>(1, state().showItemMode == DisplayItemMode::byDish ? config().orderRowsNum : config().rowNum));
}

Pages<KdsLine> KdsRetreatFoodController::dishPages() const
{
    QList<KdsLine> lines;
    // Served pieces count as gone here, as returned ones do: 3 sold, 1 returned and 2 crossed out
    // leave 0, and the line gets no card.
    for (const KdsLine &line : state().salesDetailList)
        if (line->salesQty - line->returnQty - line->crossoutNum > 0)
            lines.append(line);
    // One page fills the by-dish grid: 4 columns and 2 rows give 8 cards, so 19 lines make pages
    // of 8, 8 and 3. The minimum of 1 also keeps the loop below advancing when a setting is 0.
    const int size = int(std::max<qint64>(1, config().orderCloumnsNum * config().orderRowsNum));
    Pages<KdsLine> pages;
    for (qsizetype i = 0; i < lines.size(); i += size)
        pages.append(lines.mid(i, size));
    return pages;
}

int KdsRetreatFoodController::pageCount() const
{
    // Table and order pages come ready-made from the state, while the by-dish pages are built from
    // the lines on each call.
    switch (state().showItemMode) {
    case DisplayItemMode::byOrder:
        return int(state().showSalesOrderList.size());
    case DisplayItemMode::byTable:
        return int(state().showSalesTableList.size());
    case DisplayItemMode::byDish:
        break;
    }
    return int(dishPages().size());
}

void KdsRetreatFoodController::clampPage()
{
    // With no pages the inner minimum is -1, and the outer maximum brings it back to 0, so m_page
    // is never negative.
    m_page = std::max(0, std::min(m_page, pageCount() - 1));
}

// Collects copies, not references, so a batch return can keep its lines while the state moves on.
QList<SalesDetail> KdsRetreatFoodController::linesOf(const std::optional<QString> &salesId) const
{
    QList<SalesDetail> out;
    for (const KdsLine &line : state().salesDetailList)
        if (line->salesId == salesId)
            out.append(*line);
    return out;
}

QVariantList KdsRetreatFoodController::cards() const
{
    const KdsLocalizations &t = m_tools.texts.current();
    QVariantList out;
    switch (state().showItemMode) {
    case DisplayItemMode::byOrder: {
        const QList<Salesh> &page = retreatPage(state().showSalesOrderList, m_page);
        for (int i = 0; i < page.size(); ++i) {
            const QList<SalesDetail> lines = linesOf(page.at(i).id);
            // The table name is looked up through the order's first line, so an order without
            // lines has an empty title. The index is the position within the page, which is what
            // tapCard expects back.
            out.append(QVariantMap{{u"kind"_s, u"order"_s},
                                   {u"index"_s, i},
                                   {u"title"_s, lines.isEmpty() ? QString() : m_display.getTableName(lines.first(), t)},
                                   {u"countText"_s, QString(QString::number(lines.size()) + u"个菜品"_s)},
                                   {u"remark"_s, page.at(i).remark.value_or(QString())}});
        }
        break;
    }
    case DisplayItemMode::byTable: {
        const QList<SalesTable> &page = retreatPage(state().showSalesTableList, m_page);
        for (int i = 0; i < page.size(); ++i)
            out.append(QVariantMap{
                {u"kind"_s, u"table"_s},
                {u"index"_s, i},
                {u"title"_s, page.at(i).showTableName},
                {u"countText"_s, QString(QString::number(linesOf(page.at(i).salesId).size()) + u"个菜品"_s)}});
        break;
    }
    case DisplayItemMode::byDish: {
        // The pages are kept in a local because page refers into them; passing dishPages()
        // straight to retreatPage would leave a dangling reference.
        const Pages<KdsLine> pages = dishPages();
        const QList<KdsLine> &page = retreatPage(pages, m_page);
        for (int i = 0; i < page.size(); ++i) {
            const SalesDetail &line = *page.at(i);
            out.append(QVariantMap{
                {u"kind"_s, u"dish"_s},
                {u"index"_s, i},
                {u"name"_s, line.itemName.value_or(QString())},
                {u"remainingText"_s,
                 QString(u"剩余: "_s + QString::number(qint64(std::floor(retreatRemaining(line)))))},
                {u"returnableText"_s,
                 QString(u"可退: "_s
                         + QString::number(qint64(std::floor(line.salesQty - line.returnQty - line.crossoutNum))))}});
        }
        break;
    }
    }
    return out;
}

QString KdsRetreatFoodController::emptyText() const
{
    switch (state().showItemMode) {
    case DisplayItemMode::byOrder:
        return u"暂无订单"_s;
    case DisplayItemMode::byTable:
        return u"暂无桌台"_s;
    case DisplayItemMode::byDish:
        break;
    }
    return u"暂无退菜数据"_s;
}

QString KdsRetreatFoodController::pageText() const
{
    // m_page counts from 0 and the text from 1, so m_page 1 of 3 pages reads "2 / 3". The page bar
    // is shown only from 2 pages on.
    return QString::number(m_page + 1) + u" / "_s + QString::number(pageCount());
}

void KdsRetreatFoodController::back()
{
    // When nothing lies beneath this page on the navigation stack, a pop has nowhere to lead, so
    // it goes to the home route instead.
    if (m_tools.router.canPop())
        m_tools.router.pop();
    else
        m_tools.router.go(u"/kds/home"_s);
}

void KdsRetreatFoodController::chooseReason(int index)
{
    if (index < 0 || index >= kdsRetreatReasons().size())
        return;
    // The index refers to the same list that reasons() walks. The choice is not cleared after a
    // return, so it also applies to the next one.
    m_reason = kdsRetreatReasons().at(index);
    Q_EMIT changed();
}

void KdsRetreatFoodController::chooseGrouping(int mode)
{
    if (mode < 0 || mode > int(DisplayItemMode::byOrder))
        return;
    // Reset before the write below, so the publish it causes already finds the first page.
    // Otherwise the new grouping could open on the page number left over from the old one.
    m_page = 0;
    m_category = 0;
    // The grouping is the boards' too: the page shows it on the publish of the write, as every screen that
    // shows it does (the engine's pages do not depend on it). The same grouping again only goes back to the
    // first page.
    if (DisplayItemMode(mode) == state().showItemMode) {
        Q_EMIT changed();
        return;
    }
    m_state.updateShowItemMode(DisplayItemMode(mode));
}

void KdsRetreatFoodController::chooseCategory(int index)
{
    m_category = index;
    m_page = 0;
    Q_EMIT changed();
}

void KdsRetreatFoodController::previousPage()
{
    if (canPrevious()) {
        --m_page;
        Q_EMIT changed();
    }
}

void KdsRetreatFoodController::nextPage()
{
    // With no pages at all canNext compares 0 with -1 and is false, so the page number stays at 0.
    if (canNext()) {
        ++m_page;
        Q_EMIT changed();
    }
}

void KdsRetreatFoodController::setGridSize(double width, double height)
{
    m_gridWidth = width;
    m_gridHeight = height;
    m_cellRatio =
        kdsBoardGridRatio(u"retreat"_s, width, height, columns(), rows(), config().debugMode, m_lastLayoutLine);
    Q_EMIT changed();
}

// The engine redisplays the lists with the text as it is written.
void KdsRetreatFoodController::editSearch(const QString &text)
{
    m_state.updateSearchText(text);
}

void KdsRetreatFoodController::submitSearch(const QString &text)
{
    m_state.updateBarcodeValue(text);
}

void KdsRetreatFoodController::toggleKeyboard()
{
    m_state.updateKeyboardVisible(!state().isKeyboardVisible);
}

void KdsRetreatFoodController::runDetached(merrow::Task<void> task)
{
    merrow::runDetached(std::move(task), m_tools.errors);
}

void KdsRetreatFoodController::refresh()
{
    // The lambda captures nothing and takes loads as a parameter: parameters live in the
    // coroutine's frame, whereas captures would vanish with the temporary lambda at the first
    // suspension.
    runDetached([](KdsOrderLoads &loads) -> merrow::Task<void> {
        const bool loaded = co_await loads.refreshSalesData();
        Q_UNUSED(loaded);
    }(m_loads));
}

void KdsRetreatFoodController::notice(const QString &text, NoticeTone tone, int ms)
{
    m_tools.dialogs.showNotice(Notice{.text = text, .tone = tone, .durationMs = ms});
}

// Tells the user itself why a return is refused, so callers just stop. Permission is checked
// before the reason, so a user without the right is not asked to choose one first.
bool KdsRetreatFoodController::permitted()
{
    if (!config().isRetreat) {
        Log::warning(u"[KDS] 退菜被拒绝：未开启退菜权限(IS_RETREAT=false)"_s);
        notice(m_tools.texts.current().text(tk::no_retreat_permission), NoticeTone::plain, 1000);
        return false;
    }
    if (m_reason.isEmpty()) {
        notice(m_tools.texts.current().text(tk::select_retreat_reason_first), NoticeTone::plain, 2000);
        return false;
    }
    return true;
}

void KdsRetreatFoodController::tapCard(int index)
{
    switch (state().showItemMode) {
    case DisplayItemMode::byOrder: {
        const QList<Salesh> &page = retreatPage(state().showSalesOrderList, m_page);
        // The index is checked before permitted(), so a tap outside the cards brings up no notice.
        if (index < 0 || index >= page.size() || !permitted())
            return;
        const Salesh &order = page.at(index);
        const QList<SalesDetail> lines = linesOf(order.id);
        // The label names the batch in its messages: the first line's table name, else the order's
        // serial number, else its sales number, else an empty text.
        QString label;
        if (!lines.isEmpty() && lines.first().showTableName)
            label = *lines.first().showTableName;
        else
            label = order.serialNum ? *order.serialNum : order.salesNo.value_or(QString());
        runDetached(executeBatchRetreat(lines, label));
        return;
    }
    case DisplayItemMode::byTable: {
        const QList<SalesTable> &page = retreatPage(state().showSalesTableList, m_page);
        if (index < 0 || index >= page.size() || !permitted())
            return;
        runDetached(executeBatchRetreat(linesOf(page.at(index).salesId), page.at(index).showTableName));
        return;
    }
    case DisplayItemMode::byDish: {
        const Pages<KdsLine> pages = dishPages();
        const QList<KdsLine> &page = retreatPage(pages, m_page);
        // The permission check is left to handleRetreat; making it here too would show the same
        // notice twice.
        if (index >= 0 && index < page.size())
            runDetached(handleRetreat(*page.at(index)));
        return;
    }
    }
}

merrow::Task<void> KdsRetreatFoodController::handleRetreat(SalesDetail line)
{
    if (!permitted())
        co_return;
    const double remaining = retreatRemaining(line);
    // The keypad opens only where there is a quantity to choose. With 3 remaining it asks; with 1
    // or 0.5, or for a line flagged Z, the whole remainder is returned without asking.
    if (remaining > 1 && line.measureFlag != u"Z"_s) {
        auto keypad = makeDialogController<KdsRetreatKeypadController>(line.itemName.value_or(QString()), remaining);
        DialogOptions options;
        options.kind = u"退菜数量弹窗"_s;
        options.title = m_tools.texts.current().text(tk::return_quantity_title);
        options.titleColor = QColor(0xE5, 0x39, 0x35);
        options.component = kRetreatKeypad;
        options.controller = keypad;
        QPointer<KdsRetreatFoodController> self(this);
        const std::optional<int> answer = co_await m_tools.dialogs.open(options);
        // The page may have been closed while the dialog was open, so self is tested before
        // anything else. A dialog closed without an answer gives an empty optional, which also
        // differs from 1.
        if (!self || answer != 1)
            co_return;
        co_await executeRetreat(std::move(line), keypad->quantity());
        co_return;
    }
    if (remaining <= 0) {
        notice(m_tools.texts.current().text(tk::retreat_nothing_available), NoticeTone::plain, 3000);
        co_return;
    }
    co_await executeRetreat(std::move(line), remaining);
}

merrow::Task<void> KdsRetreatFoodController::executeRetreat(SalesDetail line, double qty)
{
    QPointer<KdsRetreatFoodController> self(this);
    const KdsWsMessage reply = co_await m_writes.retreatFood(line, m_reason, qty);
    if (!self)
        co_return;
    // Texts are fetched after the wait, so the message is in the language in use when the reply
    // arrives.
    const KdsLocalizations &t = m_tools.texts.current();
    if (!reply.success) {
        KdsFailureNotifier::show(m_tools.dialogs, t, kdsActionLabel(u"退菜(退菜页)"_s, line, qty),
                                 t.text(tk::operation_failed), reply);
        co_return;
    }
    notice(t.format(tk::retreat_item_summary, line.itemName.value_or(QString()), merrow::formatQuantity(qty)),
           NoticeTone::error, 2000);
}

merrow::Task<void> KdsRetreatFoodController::executeBatchRetreat(QList<SalesDetail> lines, QString label)
{
    // Lines with nothing left are dropped first, so a table with some dishes already returned can
    // still have the rest taken back. If none is left, nothing is sent.
    QList<SalesDetail> kept;
    for (const SalesDetail &line : lines)
        if (retreatRemaining(line) > 0)
            kept.append(line);
    const KdsLocalizations &t = m_tools.texts.current();
    if (kept.isEmpty()) {
        Log::warning(u"[KDS-操作失败] 退菜被本地拦截(批量) - "_s + label,
                     Json{{"stage", "local"}, {"reason", "范围内无可退明细"}, {"明细总数", lines.size()}});
        notice(t.text(tk::retreat_nothing_available), NoticeTone::plain, 3000);
        co_return;
    }
    // Built before the wait from the number of lines kept, so a failure message names the size of
    // the request rather than how many lines went through.
    const QString operation = kdsActionLabel(u"退菜(批量)"_s, std::nullopt, double(kept.size()), label, u"条"_s);
    QPointer<KdsRetreatFoodController> self(this);
    const RetreatBatchResult result = co_await m_writes.retreatFoodBatch(kept, m_reason);
    if (!self)
        co_return;
    // Read again instead of reusing t, because the language may have changed during the wait.
    const KdsLocalizations &now = m_tools.texts.current();
    // A partly successful batch shows two messages: this one with the number of lines returned,
    // and the failure below.
    if (result.successCount > 0)
        notice(now.format(tk::retreat_item_summary, label, QString::number(result.successCount)), NoticeTone::error,
               2000);
    // Neither a reason nor a reply means that no line failed. If none succeeded either, the lines
    // were all skipped, and the first skip text explains why.
    if (!result.firstFailReason && !result.firstFailReply) {
        if (result.successCount == 0)
            KdsFailureNotifier::show(m_tools.dialogs, now, operation, now.text(tk::retreat_nothing_available),
                                     std::nullopt, std::nullopt, result.firstSkipText.value_or(u"无可退菜品"_s));
        co_return;
    }
    // The server's reply takes precedence; the plain reason is passed only when there is no reply,
    // so the cause is not given twice.
    KdsFailureNotifier::show(m_tools.dialogs, now, operation, now.text(tk::operation_failed), result.firstFailReply,
                             result.firstFailReply ? std::nullopt : result.firstFailReason);
}

} // namespace kds
