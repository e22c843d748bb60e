/*
 * Runs the sold-out screen as two lists side by side: a paged grid of goods to pick from, and a
 * working list that is edited locally and exchanged with the cashier. Taps and edits change the
 * lists directly and announce it with changed(), on which QML reads chips, tiles and entries
 * again. Commands to the cashier are coroutines: they check the input, send a copy, wait, and
 * touch the working list only after a good reply. The goods must be loaded before pages are built
 * from them, and replies from the cashier are matched against those same goods.
 */
#include "features/soldout/kds_sold_out_controller.h"

#include "core/l10n/kds_text_keys.h"
#include "core/log/log.h"
#include "core/ui/dialog_service.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/state/kds_state_notifier.h"
#include "features/shared/notices/kds_failure_notifier.h"
#include "link/cashier_commands.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace kds {

// The dark flag is read once here, which fits its CONSTANT property: a later change of the
// configuration does not recolour an open screen. The goods pages come last because they are cut
// from m_goods.
KdsSoldOutController::KdsSoldOutController(ScreenTools tools, KdsConfigNotifier &config, KdsStateNotifier &state,
                                           CashierCommands &cashier, QObject *parent)
    : QObject(parent)
    , m_tools(std::move(tools))
    , m_cashier(cashier)
    , m_dark(config.state().bgBlack)
{
    // A snapshot of the master data: later pushes do not reach an open list.
    m_goods = soldoutGoodsOf(state.state().comSkuList);
    // These pages hold real categories only; chips() puts the chip for all goods in front of
    // whichever page is shown.
    m_chipPages = soldoutPages(soldoutCategoriesOf(state.state().categoryList), kSoldoutChipsPerPage);
    // The device configuration keeps no next-day restore value: the box starts off and tells the cashier.
    m_recover = false;
    buildGoodsPages(std::nullopt);
}

// Texts looked up by key follow the language of t, while the literals stay the same whatever t is.
void KdsSoldOutTexts::reload(const KdsLocalizations &t)
{
    title = t.text(tk::commodity_stock);
    all = u"全部"_s;
    noGoods = u"暂无商品"_s;
    soldOut = u"已沽清"_s;
    searchHint = t.text(tk::search_barcode_hint);
    enter = t.text(tk::enter_stock_mode);
    refresh = t.text(tk::refresh);
    nameHeader = u"品名"_s;
    quantityHeader = u"当前使用"_s;
    noEntries = u"暂无沽清商品"_s;
    recover = t.text(tk::recover_next_day);
    clear = t.text(tk::clear);
    save = t.text(tk::save);
    hint = u"进入沽清:当日排班不可跨店使用。隔日恢复后(积分值)重新汇总当前店沽清记录。"_s;
}

// The chosen category is kept by id and not by position, so it stays chosen while the user pages
// through the chips. On a chip page that does not contain it, no chip is shown as selected.
QVariantList KdsSoldOutController::chips() const
{
    QVariantList out{QVariantMap{{u"label"_s, u"全部"_s}, {u"selected"_s, !m_chosenCategory}}};
    if (m_chipPage < m_chipPages.size())
        for (const SoldoutCategory &c : m_chipPages.at(m_chipPage))
            out.append(QVariantMap{{u"label"_s, c.cateName}, {u"selected"_s, m_chosenCategory == c.id}});
    return out;
}

QVariantList KdsSoldOutController::tiles() const
{
    QVariantList out;
    // With no goods there are no pages at all, and page 0 is already out of range.
    if (m_goodsPage >= m_goodsPages.size())
        return out;
    // Collecting the ids first spares a walk through the working list for each tile.
    QSet<QString> listed;
    for (const SoldoutItem &entry : m_working)
        listed.insert(entry.spuId);
    const QList<SoldoutItem> &page = m_goodsPages.at(m_goodsPage);
    // The index counts within the current page, which is what addGoods expects back.
    for (int i = 0; i < page.size(); ++i)
        out.append(QVariantMap{{u"index"_s, i},
                               {u"name"_s, page.at(i).itemName},
                               {u"cateName"_s, page.at(i).cateName},
                               {u"soldOut"_s, page.at(i).soldoutStatus == 2},
                               {u"listed"_s, listed.contains(page.at(i).spuId)}});
    return out;
}

QString KdsSoldOutController::goodsPageText() const
{
    // Without goods the counter reads 1/1 beside the empty text rather than 1/0.
    return QString::number(m_goodsPage + 1) + u'/' + QString::number(std::max<qsizetype>(1, m_goodsPages.size()));
}

// The index is the position in m_working that editQuantity and deleteEntry take. For an invalid
// entry the quantity is the last accepted number, not the refused text.
QVariantList KdsSoldOutController::entries() const
{
    QVariantList out;
    for (int i = 0; i < m_working.size(); ++i)
        out.append(QVariantMap{{u"index"_s, i},
                               {u"name"_s, m_working.at(i).itemName},
                               {u"quantity"_s, QString::number(m_working.at(i).currentNum)},
                               {u"invalid"_s, m_invalid.contains(m_working.at(i).spuId)}});
    return out;
}

void KdsSoldOutController::back()
{
    m_tools.router.pop();
}

// Sets the page back to the first one, since the new selection may have fewer pages than the old.
// It does not emit changed(); callers do so once their own state is complete.
void KdsSoldOutController::buildGoodsPages(const std::optional<QString> &cateId)
{
    m_goodsPages = soldoutPages(soldoutGoodsIn(m_goods, cateId), kSoldoutGoodsPerPage);
    m_goodsPage = 0;
}

void KdsSoldOutController::chooseChip(int index)
{
    if (index == 0) {
        m_chosenCategory.reset();
    } else {
        // Chip 0 is not part of the page, so chip 3 means position 2 of the current chip page. A
        // chip beyond the end of that page is ignored.
        if (m_chipPage >= m_chipPages.size() || index - 1 >= m_chipPages.at(m_chipPage).size())
            return;
        m_chosenCategory = m_chipPages.at(m_chipPage).at(index - 1).id;
    }
    buildGoodsPages(m_chosenCategory);
    Q_EMIT changed();
}

void KdsSoldOutController::previousChips()
{
    // Tests the same condition the page buttons are bound to, so a tap that arrives late cannot
    // move the page below 0.
    if (canPreviousChips()) {
        --m_chipPage;
        Q_EMIT changed();
    }
}

void KdsSoldOutController::nextChips()
{
    if (canNextChips()) {
        ++m_chipPage;
        Q_EMIT changed();
    }
}

void KdsSoldOutController::previousGoods()
{
    if (canPreviousGoods()) {
        --m_goodsPage;
        Q_EMIT changed();
    }
}

void KdsSoldOutController::nextGoods()
{
    if (canNextGoods()) {
        ++m_goodsPage;
        Q_EMIT changed();
    }
}

void KdsSoldOutController::addGoods(int tile)
{
    if (m_goodsPage >= m_goodsPages.size() || tile < 0 || tile >= m_goodsPages.at(m_goodsPage).size())
        return;
    // Goods already in the working list gain one in quantity and do not get a second row.
    soldoutAdd(m_working, m_goodsPages.at(m_goodsPage).at(tile));
    Q_EMIT changed();
}

void KdsSoldOutController::editQuantity(int entry, const QString &text)
{
    if (entry < 0 || entry >= m_working.size())
        return;
    SoldoutItem &item = m_working[entry];
    // A quantity that is no whole number is refused at save, never sent as 0.
    const std::optional<qint64> number = soldoutWholeNumber(text);
    // The upper bound protects the narrowing to int below: 3000000000 fits a qint64 but exceeds
    // 2147483647, so it marks the entry invalid and leaves its old number in place.
    if (number && *number >= 0 && *number <= std::numeric_limits<int>::max()) {
        item.currentNum = int(*number);
        m_invalid.remove(item.spuId);
    } else {
        m_invalid.insert(item.spuId);
    }
}

void KdsSoldOutController::setSearchText(const QString &text)
{
    m_search = text;
}

void KdsSoldOutController::notice(const QString &text)
{
    m_tools.dialogs.showNotice(Notice{.text = text});
}

void KdsSoldOutController::loadFromCashier()
{
    m_load->run([this] { return getSelectOut(); });
}

void KdsSoldOutController::save()
{
    m_save->run([this] { return saveGoods(); });
}

void KdsSoldOutController::clearAll()
{
    m_clear->run([this] { return allDelete(); });
}

void KdsSoldOutController::deleteEntry(int entry)
{
    // The index is captured at the tap and checked in oneDelete, when the coroutine runs.
    m_delete->run([this, entry] { return oneDelete(entry); });
}

void KdsSoldOutController::submitSearch()
{
    merrow::runDetached(searchData(), m_tools.errors);
}

void KdsSoldOutController::toggleRecover()
{
    merrow::runDetached(recoverToggled(), m_tools.errors);
}

merrow::Task<void> KdsSoldOutController::getSelectOut()
{
    // The screen may be closed while the cashier is answering. The guard turns null then, and
    // members may be used after the wait only once it has been checked.
    QPointer<KdsSoldOutController> self(this);
    const CashierReply<SoldoutRows> reply = co_await m_cashier.loadSoldOut();
    // A refusal, or a reply without a list, leaves the working list as it is.
    if (!self || !reply.body || !reply.body->items)
        co_return;
    // Replaces the whole working list, local edits included. The invalid marks go too, because
    // they belong to the entries being replaced.
    m_working = soldoutFromCashier(*reply.body->items, m_goods);
    m_invalid.clear();
    Q_EMIT changed();
}

merrow::Task<void> KdsSoldOutController::saveGoods()
{
    // This reference serves only the checks before the wait; afterwards the texts are fetched
    // again, as the language may have changed meanwhile.
    const KdsLocalizations &t = m_tools.texts.current();
    if (m_working.isEmpty()) {
        notice(t.text(tk::add_goods_first));
        co_return;
    }
    if (!m_invalid.isEmpty()) {
        notice(t.text(tk::enter_valid_quantity));
        co_return;
    }
    QPointer<KdsSoldOutController> self(this);
    // The cashier gets a copy, so m_working stays intact during the wait and a refusal leaves it
    // ready for another try.
    QList<SoldoutItem> entries = m_working;
    const KdsWsMessage reply = co_await m_cashier.saveSoldOut(std::move(entries));
    if (!self)
        co_return;
    if (!reply.success) {
        KdsFailureNotifier::show(m_tools.dialogs, m_tools.texts.current(), u"保存沽清"_s,
                                 m_tools.texts.current().text(tk::operation_failed), reply);
        co_return;
    }
    m_working.clear();
    m_invalid.clear();
    notice(m_tools.texts.current().text(tk::save_success));
    Q_EMIT changed();
}

// Sends the complete working list for deletion and empties it only when the cashier agrees. An
// empty list ends quietly, without the notice that saveGoods gives.
merrow::Task<void> KdsSoldOutController::allDelete()
{
    if (m_working.isEmpty())
        co_return;
    QPointer<KdsSoldOutController> self(this);
    QList<SoldoutItem> entries = m_working;
    const KdsWsMessage reply = co_await m_cashier.deleteSoldOut(std::move(entries));
    if (!self)
        co_return;
    if (!reply.success) {
        KdsFailureNotifier::show(m_tools.dialogs, m_tools.texts.current(), u"清空沽清"_s,
                                 m_tools.texts.current().text(tk::operation_failed), reply);
        co_return;
    }
    m_working.clear();
    m_invalid.clear();
    notice(m_tools.texts.current().text(tk::cleared));
    Q_EMIT changed();
}

merrow::Task<void> KdsSoldOutController::oneDelete(int entry)
{
    if (entry < 0 || entry >= m_working.size())
        co_return;
    // The entry is copied because its index may point at another row after the wait, for instance
    // when the list was reloaded. The removal below therefore goes by spuId.
    const SoldoutItem item = m_working.at(entry);
    QPointer<KdsSoldOutController> self(this);
    QList<SoldoutItem> one;
    one.append(item);
    const KdsWsMessage reply = co_await m_cashier.deleteSoldOut(std::move(one));
    if (!self)
        co_return;
    if (!reply.success) {
        KdsFailureNotifier::show(m_tools.dialogs, m_tools.texts.current(), u"删除沽清"_s,
                                 m_tools.texts.current().text(tk::operation_failed), reply);
        co_return;
    }
    m_working.removeIf([&](const SoldoutItem &e) { return e.spuId == item.spuId; });
    m_invalid.remove(item.spuId);
    notice(m_tools.texts.current().text(tk::delete_success));
    Q_EMIT changed();
}

merrow::Task<void> KdsSoldOutController::searchData()
{
    const QString key = m_search.trimmed();
    // A blank search brings back the full local goods without asking the cashier.
    if (key.isEmpty()) {
        buildGoodsPages(std::nullopt);
        Q_EMIT changed();
        co_return;
    }
    QPointer<KdsSoldOutController> self(this);
    const CashierReply<SoldoutRows> reply = co_await m_cashier.searchSoldOut(key);
    if (!self || !reply.body || !reply.body->items)
        co_return;
    // The rows found become the tiles as they came, without being matched to m_goods; choosing a
    // chip later replaces them with local goods.
    m_goodsPages = soldoutPages(*reply.body->items, kSoldoutGoodsPerPage);
    m_goodsPage = 0;
    Q_EMIT changed();
}

merrow::Task<void> KdsSoldOutController::recoverToggled()
{
    // The box flips before the cashier answers, and the value sent is remembered in on to judge
    // the reply.
    m_recover = !m_recover;
    Q_EMIT changed();
    const bool on = m_recover;
    QPointer<KdsSoldOutController> self(this);
    const KdsWsMessage reply = co_await m_cashier.saveSoldOutRecovery(on);
    if (!self || reply.success)
        co_return;
    // The cashier kept its value: the box shows it again and the cook is told.
    if (m_recover == on) {
        // Undone only while the box still shows the value that was refused. If the user turned it
        // on and then off again during the wait, a refusal of the first command finds it off and
        // leaves it alone.
        m_recover = !on;
        Q_EMIT changed();
    }
    KdsFailureNotifier::show(m_tools.dialogs, m_tools.texts.current(), u"隔日恢复"_s,
                             m_tools.texts.current().text(tk::operation_failed), reply);
}

} // namespace kds
