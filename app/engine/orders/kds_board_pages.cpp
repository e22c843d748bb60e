/*
 * Turns the flat list of dish lines, with the tables, orders and categories around them, into the
 * paged cards and sums that a kitchen board shows. One pass over the lines groups their quantities
 * by category and by order; the table, order and area functions then look up those order
 * aggregates to fill their cards, so the line pass has to run first. The table, order and history
 * functions also take a memo, which holds the last input and result so that unchanged pages or an
 * existing sort order can be reused. The same memo must be passed again for that reuse, and it is
 * rewritten at the end of a computation because the reuse reads it until then.
 */
#include "engine/orders/kds_board_pages.h"
#include "engine/state/kds_engine_text.h"

#include "engine/orders/kds_enrichment.h"
#include "merrow/core/aside_thread.h"

#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

// The parts are joined without escaping, so different parts can give one key: id "1" with spuId
// "2_3" and id "1_2" with spuId "3" both start "1_2_3_". Lines with equal keys count as one line
// when lists are merged.
QString mergeKey(const SalesDetail &line)
{
    return engineText(line.id) + u'_' + engineText(line.spuId) + u'_' + engineText(line.itemName);
}

// An absent text reads as "", as in the key.
QStringView boardTextView(const std::optional<QString> &text)
{
    // The view borrows the text of the optional, so the record it came from must outlive it.
    return text ? QStringView(*text) : QStringView();
}

// Whether two lines have the same merge key, without building the keys: equal parts give equal keys, and
// keys of different lengths differ; only the rest (parts that shift across a "_") builds them.
bool sameMergeKey(const SalesDetail &a, const SalesDetail &b)
{
    const QStringView ids[] = {boardTextView(a.id), boardTextView(b.id)};
    const QStringView spus[] = {boardTextView(a.spuId), boardTextView(b.spuId)};
    const QStringView names[] = {boardTextView(a.itemName), boardTextView(b.itemName)};
    if (ids[0] == ids[1] && spus[0] == spus[1] && names[0] == names[1])
        return true;
    // Both keys hold the same two separators, so comparing the summed lengths of the parts
    // compares the lengths of the keys.
    if (ids[0].size() + spus[0].size() + names[0].size() != ids[1].size() + spus[1].size() + names[1].size())
        return false;
    return mergeKey(a) == mergeKey(b);
}

// Up to this many lines a pairwise check beats hashing built keys (an order's card holds a handful).
constexpr qsizetype kPairwiseMergeLimit = 32;

// Starts from 0, so an empty list or one with only negative flags gives 0, which the table cards
// read as "no level to show".
qint64 highestLevel(const QList<KdsLine> &lines)
{
    qint64 level = 0;
    for (const KdsLine &line : lines)
        level = std::max(level, line->outTimeFlag);
    return level;
}

// The card of a table or an order with the lines it lists, its served lines and the sums of its order.
template <typename Card> void fillSums(Card &card, const KdsOrderAgg &agg)
{
    // The sums come from the aggregate and replace whatever the copied record carried. The caller
    // sets salesDetailList itself, since the lists of cards differ in which lines they show.
    card.outNum = agg.waitingSum;
    card.crossoutNum = agg.servedSum;
    card.productionNum = agg.makingSum;
    card.tmpCrossoutNum = 0;
    card.outSalesDetailList = agg.served;
}

// In make mode an order leaves the queue once nothing waits: waiting 0 and making 2 is hidden
// there, but still queued in the other mode.
bool showsInQueue(const KdsOrderAgg &agg, bool makeMode)
{
    return makeMode ? agg.waitingSum > 0 : (agg.waitingSum > 0 || agg.makingSum > 0);
}

QString commaJoined(const QStringList &items)
{
    return items.join(u", "_s);
}

} // namespace

// Each factor falls back by itself: rows 0, columns 4 and fallbacks 2 and 5 give 2 * 4 = 8. The
// product can still be 0 when a fallback is, which pagesOfSlots raises to 1.
qsizetype pageSize(qint64 rows, qint64 columns, qint64 fallbackRows, qint64 fallbackColumns)
{
    return qsizetype((rows > 0 ? rows : fallbackRows) * (columns > 0 ? columns : fallbackColumns));
}

// Joins two lists, the first one's lines leading, and keeps the first line of each merge key. When
// either list is empty the other comes back as it is, without a check for repeated keys inside it.
QList<KdsLine> mergeDetails(const QList<KdsLine> &first, const QList<KdsLine> &second)
{
    if (first.isEmpty())
        return second;
    if (second.isEmpty())
        return first;
    QList<KdsLine> merged;
    merged.reserve(first.size() + second.size());
    // Both branches keep the same lines in the same order; the limit on the combined size only
    // picks the cheaper way to find repeats.
    if (first.size() + second.size() <= kPairwiseMergeLimit) {
        for (const QList<KdsLine> *list : {&first, &second})
            for (const KdsLine &line : *list) {
                // The test for the same record comes first because it settles the common case, a
                // line both waiting and in making, without comparing texts.
                const bool seen = std::any_of(merged.cbegin(), merged.cend(), [&line](const KdsLine &kept) {
                    return kept.sameAs(line) || sameMergeKey(*kept, *line);
                });
                if (!seen)
                    merged.append(line);
            }
        return merged;
    }
    merrow::TextSet seen;
    for (const QList<KdsLine> *list : {&first, &second})
        for (const KdsLine &line : *list) {
            const QString key = mergeKey(*line);
            if (seen.contains(key))
                continue;
            seen.insert(key);
            merged.append(line);
        }
    return merged;
}

// Builds the board's category entries: the one for all lines first, then the visible categories in
// their given order. Their pages and sums are left for computeNormalBoard to fill.
QList<KdsCategoryPages> showCategories(const QList<Category> &categoryList, const HideMap &hidden)
{
    QList<KdsCategoryPages> entries;
    entries.reserve(categoryList.size() + 1);
    KdsCategoryPages all;
    all.category.id = KdsCategoryPages::allId;
    all.category.name = u"全部"_s;
    all.id = KdsCategoryPages::allId;
    all.hasLines = true; // "全部" always carries its pages
    entries.append(std::move(all));
    for (const Category &entry : categoryList) {
        const QString id = entry.id.value_or(QString());
        // The entry for all lines is already in the list, so a category that carries its id would
        // show twice.
        if (id == KdsCategoryPages::allId)
            continue;
        // Only the value "1" hides a category; one that the map doesn't name stays visible.
        if (hidden.value(id) == u"1"_s)
            continue;
        KdsCategoryPages category;
        category.category = entry;
        category.id = id;
        entries.append(std::move(category));
    }
    return entries;
}

// Groups the lines in one pass by category, by order and over everything, then hands the results
// to the category entries. The three quantities of a line are tested separately, so a line with
// outNum 2, productionNum 1 and crossoutNum 1 is listed as waiting, as making and as served, each
// time with its own quantity.
KdsNormalBoard computeNormalBoard(const QList<KdsLine> &lines, QList<KdsCategoryPages> categories, qsizetype pageSize,
                                  bool makeMode)
{
    struct CategoryAgg
    {
        Pages<KdsLine> waiting;
        Pages<KdsLine> making;
        double waitingSum = 0;
        double makingSum = 0;
    };
    KdsNormalBoard board;
    merrow::TextHash<CategoryAgg> byCategory;
    Pages<KdsLine> allWaiting;
    Pages<KdsLine> allMaking;
    double allWaitingSum = 0;
    double allMakingSum = 0;
    merrow::TextSet logged;
    KdsOrderAgg *order = nullptr;
    QString orderOf;
    for (const KdsLine &line : lines) {
        merrow::AsideThread::checkpoint();
        const std::optional<QString> &categoryId = line->effectiveCateId();
        // A key of its own, not one made for each lookup from a text.
        const merrow::KeyText categoryKey = engineText(categoryId);
        auto c = byCategory.find(categoryKey);
        const bool firstOfKey = c == byCategory.end();
        if (firstOfKey) {
            // The insertion may move other entries, but c is looked up anew for each line and
            // nothing else is inserted before its last use. The keys are recorded in the order in
            // which they first appear.
            c = byCategory.insert(categoryKey, CategoryAgg());
            board.aggregateKeys.append(categoryKey);
        }
        // The log names a missing id "null": apart from "", and the same as an id "null".
        if (firstOfKey || categoryKey.text().isEmpty()) {
            // A missing id and an empty one share the key "", so being first of the key can't tell
            // them apart. That is why lines with an empty key get here each time and the set of
            // logged texts decides.
            const QString text = categoryId ? *categoryId : u"null"_s;
            if (!logged.contains(text)) {
                logged.insert(text);
                board.lineCategories.append(text);
            }
        }
        // The lines of an order come one after another: its aggregate is looked up once for the run (and again
        // after a new order's, whose insertion may move the others).
        const QString &orderKey = engineTextRef(line->salesId);
        // Lines of one order that don't follow each other still add up correctly: the lookup finds
        // the entry made earlier, at the cost of one more search.
        if (!order || orderKey != orderOf) {
            order = &board.orders[orderKey];
            orderOf = orderKey;
        }
        if (line->outNum > 0) {
            // The line goes into the pages of its category and of all lines separately, because
            // the same line falls on different pages in the two.
            pagePush(c->waiting, line, pageSize);
            pagePush(allWaiting, line, pageSize);
            c->waitingSum += line->outNum;
            allWaitingSum += line->outNum;
            order->waiting.append(line);
            order->waitingSum += line->outNum;
        }
        if (line->productionNum > 0) {
            pagePush(c->making, line, pageSize);
            pagePush(allMaking, line, pageSize);
            c->makingSum += line->productionNum;
            allMakingSum += line->productionNum;
            order->making.append(line);
            order->makingSum += line->productionNum;
        }
        if (line->crossoutNum > 0) {
            board.served.append(line);
            order->served.append(line);
            order->servedSum += line->crossoutNum;
        }
        // Outside make mode board.making stays empty; the lines in making are then found only in
        // the pages and the order aggregates.
        if (makeMode && line->productionNum > 0)
            board.making.append(line);
    }
    for (KdsCategoryPages &entry : categories) {
        if (entry.id == KdsCategoryPages::allId) {
            entry.hasLines = true;
            entry.spuList = allWaiting;
            entry.spuMakeList = allMaking;
            entry.outNum = allWaitingSum;
            entry.productionNum = allMakingSum;
        } else if (const auto c = byCategory.constFind(entry.id); c != byCategory.cend()) {
            // An aggregate exists as soon as a category has a line, even one whose quantities are
            // all 0, so hasLines can be true with empty pages. An entry without lines keeps the
            // values it was passed in with.
            entry.hasLines = true;
            entry.spuList = c->waiting;
            entry.spuMakeList = c->making;
            entry.outNum = c->waitingSum;
            entry.productionNum = c->makingSum;
        }
    }
    board.categories = std::move(categories);
    return board;
}

// Only lines with a waiting quantity get a new record. The others are passed on as the same
// record, so later comparisons by record still find them unchanged.
QList<KdsLine> inProductionMode(const QList<KdsLine> &lines, const QString &nowText)
{
    QList<KdsLine> out;
    out.reserve(lines.size());
    for (const KdsLine &line : lines)
        out.append(line->outNum > 0 ? KdsLine(applyProductionMode(*line, nowText)) : line);
    return out;
}

namespace {

// One card of a list: the record it shows, its place in the input and whether its inputs other than the
// record are those of the last computation.
template <typename Record> struct CardSlot
{
    // The address stands for the record's identity and is compared with the addresses of the last
    // computation.
    const Record *key;
    // The index in the input list, which the card builder needs to find the record and its
    // aggregate; it differs from the slot's place once an input is left out of the list.
    qsizetype source;
    bool unchanged;
};

// Cuts the cards of one list into pages like pagePush; a page whose cards all show unchanged records in
// the same places as in the last result is that result's page itself.
template <typename Card, typename Record, typename Make>
Pages<Card> pagesOfSlots(const QList<CardSlot<Record>> &slots, qsizetype pageSize, const Pages<Card> *previous,
                         const QList<const Record *> *previousKeys, Make &&make)
{
    // Keeps the divisions below from dividing by 0 when the page size is 0 or negative.
    const qsizetype size = std::max<qsizetype>(pageSize, 1);
    Pages<Card> pages;
    // Rounds up: 7 slots at size 3 need (7 + 2) / 3 = 3 pages.
    pages.reserve((slots.size() + size - 1) / size);
    for (qsizetype start = 0; start < slots.size(); start += size) {
        const qsizetype end = std::min(start + size, slots.size());
        const qsizetype index = start / size;
        // The old page must hold as many cards as the new one, so a last page that grows from 2 to
        // 3 cards is rebuilt. The check on previousKeys keeps the index below in range; callers
        // pass it as null only together with previous.
        bool keep = previous && index < previous->size() && (*previous)[index].size() == end - start
            && previousKeys->size() >= end;
        // Place i means the same page and position in both results only because callers offer a
        // previous result of the same page size. At size 3 with seven cards, a change to the fifth
        // rebuilds the second page alone, while a card inserted in front shifts the rest and
        // rebuilds every page.
        for (qsizetype i = start; keep && i < end; ++i)
            keep = slots[i].unchanged && (*previousKeys)[i] == slots[i].key;
        if (keep) {
            // Appending the old list shares its data, so the cards are neither built nor copied.
            pages.append((*previous)[index]);
            continue;
        }
        QList<Card> page;
        page.reserve(end - start);
        for (qsizetype i = start; i < end; ++i)
            page.append(make(slots[i].source));
        pages.append(std::move(page));
    }
    return pages;
}

// Keeps a result and what it was made of for the next computation.
template <typename Record, typename Result>
void rememberPages(KdsPagesMemo<Record, Result> &memo, const QList<Shared<Record>> &records, const KdsOrderAggMap &aggs,
                   qsizetype pageSize, bool makeMode, const Result &pages, const QList<CardSlot<Record>> (&slots)[3])
{
    // The memo holds the shared records as well as their addresses. This keeps the records alive,
    // so a new record can't turn up at an old address and pass for the old one.
    memo.valid = true;
    memo.records = records;
    memo.aggs = aggs;
    memo.pageSize = pageSize;
    memo.makeMode = makeMode;
    memo.pages = pages;
    // The index follows the order of the slots: 0 waiting, 1 making, 2 served. The callers read
    // the keys back by the same numbers.
    for (int list = 0; list < 3; ++list) {
        memo.keys[list].clear();
        memo.keys[list].reserve(slots[list].size());
        for (const CardSlot<Record> &slot : slots[list])
            memo.keys[list].append(slot.key);
    }
}

// Null means that the order has no lines. The pointer leads into the map, so the map must not
// change while it is in use.
const KdsOrderAgg *aggAt(const KdsOrderAggMap &aggs, const QString &key)
{
    const auto it = aggs.constFind(key);
    return it != aggs.cend() ? &*it : nullptr;
}

// The aggregate an order's cards show: its origin's when it names one that has lines, else its own.
const KdsOrderAgg *orderAggOf(const KdsOrderAggMap &aggs, const Salesh &order, const QString &key)
{
    if (const KdsOrderAgg *agg = aggAt(aggs, key))
        return agg;
    return aggAt(aggs, engineText(order.id));
}

// A missing name stays apart from an empty one, so the change from one to the other counts as a
// change and only a missing name falls back to the order's own.
std::optional<QString> tableNameAt(const merrow::TextHash<QString> &names, const QString &key)
{
    const auto it = names.constFind(key);
    return it != names.cend() ? std::optional<QString>(*it) : std::nullopt;
}

// Compares record by record in order, not by content: equal lines in new records, or the same
// lines in another order, count as different. That costs a rebuilt page but never keeps an
// outdated one.
bool sameLines(const QList<KdsLine> &a, const QList<KdsLine> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!a[i].sameAs(b[i]))
            return false;
    return true;
}

} // namespace

// Two missing aggregates are the same, one missing is not. The sums are compared before the lists
// because they are cheap and settle most real changes.
bool sameOrderAgg(const KdsOrderAgg *a, const KdsOrderAgg *b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    return a->waitingSum == b->waitingSum && a->servedSum == b->servedSum && a->makingSum == b->makingSum
        && sameLines(a->waiting, b->waiting) && sameLines(a->making, b->making) && sameLines(a->served, b->served);
}

KdsTablePages computeTablePages(const QList<Shared<SalesTable>> &tables, const KdsOrderAggMap &orders,
                                qsizetype pageSize, bool makeMode)
{
    // This memo lives for one call, so no page is reused and every card is built.
    KdsTablePagesMemo memo;
    return computeTablePages(tables, orders, pageSize, makeMode, memo);
}

KdsTablePages computeTablePages(const QList<Shared<SalesTable>> &tables, const KdsOrderAggMap &orders,
                                qsizetype pageSize, bool makeMode, KdsTablePagesMemo &memo)
{
    // Another page size moves the cards to other pages and another mode changes their lines and
    // the queue, so either one rules out the whole previous result.
    const bool usable = memo.valid && memo.pageSize == pageSize && memo.makeMode == makeMode;
    KdsTablePages pages;
    // Runs parallel to the tables and points into the orders map; an entry stays null for a table
    // whose order has no lines, and such a table gets no slot.
    std::vector<const KdsOrderAgg *> aggOf(size_t(tables.size()), nullptr);
    QList<CardSlot<SalesTable>> slots[3]; // waiting, making, served
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const SalesTable &table = *tables[i];
        const QString salesId = engineText(table.salesId);
        // Stored before the aggregate is looked up, so that a table without lines still gives its
        // name to the order cards.
        pages.tableNames.insert(salesId, table.showTableName);
        const KdsOrderAgg *agg = aggAt(orders, salesId);
        if (!agg)
            continue;
        aggOf[size_t(i)] = agg;
        // Compares the aggregate under the same id in the last input with the new one. Whether the
        // table record itself changed is tested later, by address, in pagesOfSlots.
        const CardSlot<SalesTable> slot{&table, i, usable && sameOrderAgg(aggAt(memo.aggs, salesId), agg)};
        // The three tests are independent: a table with waiting, making and served quantities gets
        // a card in each list.
        if (showsInQueue(*agg, makeMode))
            slots[0].append(slot);
        if (agg->makingSum > 0)
            slots[1].append(slot);
        if (agg->servedSum > 0)
            slots[2].append(slot);
    }
    // The served card; the queue card adds the highest level of its lines, the making card lists only
    // the lines in making.
    auto base = [&](qsizetype i) {
        const KdsOrderAgg &agg = *aggOf[size_t(i)];
        SalesTable card = *tables[i];
        // In make mode the lines in making have a list of their own, so the queue shows the
        // waiting ones only. Otherwise both are shown, and a line that is partly waiting and
        // partly in making appears once.
        card.salesDetailList = makeMode ? agg.waiting : mergeDetails(agg.waiting, agg.making);
        fillSums(card, agg);
        return card;
    };
    auto flagged = [](SalesTable card) {
        // A level of 0 leaves the flag the table record came with.
        if (const qint64 level = highestLevel(card.salesDetailList); level > 0)
            card.outTimeFlag = level;
        return card;
    };
    // Null tells pagesOfSlots to build every page.
    auto previous = [&](const Pages<SalesTable> &p) { return usable ? &p : nullptr; };
    auto previousKeys = [&](int list) { return usable ? &memo.keys[list] : nullptr; };
    pages.waiting = pagesOfSlots<SalesTable>(slots[0], pageSize, previous(memo.pages.waiting), previousKeys(0),
                                             [&](qsizetype i) { return flagged(base(i)); });
    pages.making =
        pagesOfSlots<SalesTable>(slots[1], pageSize, previous(memo.pages.making), previousKeys(1), [&](qsizetype i) {
            SalesTable card = *tables[i];
            card.salesDetailList = aggOf[size_t(i)]->making;
            fillSums(card, *aggOf[size_t(i)]);
            return flagged(std::move(card));
        });
    // Uses base without flagged, so a served card keeps the table record's own outTimeFlag.
    pages.served = pagesOfSlots<SalesTable>(slots[2], pageSize, previous(memo.pages.served), previousKeys(2), base);

    // Has to follow the three lists: they read their previous pages and keys from the memo that
    // this overwrites.
    rememberPages(memo, tables, orders, pageSize, makeMode, pages, slots);
    return pages;
}

KdsOrderPages computeOrderPages(const QList<Shared<Salesh>> &orders, const KdsOrderAggMap &aggs,
                                const merrow::TextHash<QString> &tableNames, qsizetype pageSize, bool makeMode)
{
    KdsOrderPagesMemo memo;
    return computeOrderPages(orders, aggs, tableNames, pageSize, makeMode, memo);
}

// Works like the table version, with two differences: an order can show the lines of the order it
// came from, and its card depends on a table name as well, so both enter the test for unchanged
// cards.
KdsOrderPages computeOrderPages(const QList<Shared<Salesh>> &orders, const KdsOrderAggMap &aggs,
                                const merrow::TextHash<QString> &tableNames, qsizetype pageSize, bool makeMode,
                                KdsOrderPagesMemo &memo)
{
    const bool usable = memo.valid && memo.pageSize == pageSize && memo.makeMode == makeMode;
    std::vector<const KdsOrderAgg *> aggOf(size_t(orders.size()), nullptr);
    QStringList keyOf(orders.size());
    QList<CardSlot<Salesh>> slots[3]; // waiting, making, served
    for (qsizetype i = 0; i < orders.size(); ++i) {
        const Salesh &order = *orders[i];
        // An empty origin names no order: it would pick up the lines that have no order at all.
        const bool hasOrigin = order.originSalesId && !order.originSalesId->isEmpty();
        // For an order "B" with origin "A" the key is "A": its lines are looked up under "A" first
        // and under "B" only when "A" has none.
        const QString key = hasOrigin ? *order.originSalesId : engineText(order.id);
        const KdsOrderAgg *agg = orderAggOf(aggs, order, key);
        if (!agg)
            continue;
        aggOf[size_t(i)] = agg;
        // Stays the origin's id even when the aggregate was found under the order's own id, so the
        // card's table name is still looked up by the origin.
        keyOf[i] = key;
        // A card shows its record, its aggregate's lines and the label of its key.
        const bool unchanged = usable && sameOrderAgg(orderAggOf(memo.aggs, order, key), agg)
            && tableNameAt(memo.tableNames, key) == tableNameAt(tableNames, key);
        const CardSlot<Salesh> slot{&order, i, unchanged};
        if (showsInQueue(*agg, makeMode))
            slots[0].append(slot);
        if (agg->makingSum > 0)
            slots[1].append(slot);
        if (agg->servedSum > 0)
            slots[2].append(slot);
    }
    auto base = [&](qsizetype i) {
        const KdsOrderAgg &agg = *aggOf[size_t(i)];
        const Salesh &order = *orders[i];
        Salesh card = order;
        const std::optional<QString> name = tableNameAt(tableNames, keyOf[i]);
        // The name of the table that holds the key wins over the order's own, which serves only
        // when no table has that key.
        card.showTableName = name ? name : order.showTableName;
        card.salesDetailList = makeMode ? agg.waiting : mergeDetails(agg.waiting, agg.making);
        // The card carries waiting and making lines separately too, whatever the mode put into
        // salesDetailList.
        card.queueSalesDetailList = agg.waiting;
        card.makeSalesDetailList = agg.making;
        fillSums(card, agg);
        return card;
    };
    auto previous = [&](const Pages<Salesh> &p) { return usable ? &p : nullptr; };
    auto previousKeys = [&](int list) { return usable ? &memo.keys[list] : nullptr; };
    KdsOrderPages pages;
    pages.waiting = pagesOfSlots<Salesh>(slots[0], pageSize, previous(memo.pages.waiting), previousKeys(0), base);
    pages.making =
        pagesOfSlots<Salesh>(slots[1], pageSize, previous(memo.pages.making), previousKeys(1), [&](qsizetype i) {
            Salesh card = base(i);
            // Replaces the list base has filled, so that the making card shows only lines in
            // making; its sums stay those of the whole order.
            card.salesDetailList = aggOf[size_t(i)]->making;
            return card;
        });
    pages.served = pagesOfSlots<Salesh>(slots[2], pageSize, previous(memo.pages.served), previousKeys(2), base);

    rememberPages(memo, orders, aggs, pageSize, makeMode, pages, slots);
    // rememberPages serves tables too and knows no names, so they are stored here; without them
    // the next call would compare labels with outdated ones.
    memo.tableNames = tableNames;
    return pages;
}

namespace {

using HistoryLine = KdsHistoryPagesMemo::Sorted;

// The key is a view of the record's own text rather than a copy, so the entry carries the line
// along with it.
HistoryLine historyLine(const KdsLine &line)
{
    return {line, boardTextView(line->lastUpdateTime)};
}

// Newest first; the stable sort keeps lines of the same time in the order they came.
void sortHistory(std::vector<HistoryLine> &lines)
{
    // Times are compared as text, so newest first holds only for a format in which a later time is
    // also the greater text. A line without a time has an empty key and comes last.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const HistoryLine &a, const HistoryLine &b) { return a.key > b.key; });
}

Pages<KdsLine> pagesOfHistory(const std::vector<HistoryLine> &sorted, qsizetype pageSize)
{
    Pages<KdsLine> pages;
    for (const HistoryLine &line : sorted)
        pagePush(pages, line.line, pageSize);
    return pages;
}

// The sorted lines of the memo brought to the new lines when these are the old ones less some and plus a few, the
// ones kept in the order they had: the lines gone are taken out and the new ones put in where a stable sort of
// the new lines would place them. False (the memo's sorted lines left half way) when that does not hold.
bool updateSorted(std::vector<HistoryLine> &sorted, const QList<KdsLine> &lines)
{
    QHash<const SalesDetail *, qsizetype> at; // each new line's place in the new lines
    at.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // With one record in two places there would be no single position to order it by, so the
        // caller has to sort everything.
        if (at.contains(lines[i].get()))
            return false; // a record listed twice
        at.insert(lines[i].get(), i);
    }
    QSet<const SalesDetail *> before;
    before.reserve(qsizetype(sorted.size()));
    for (const HistoryLine &line : sorted)
        before.insert(line.line.get());
    std::erase_if(sorted, [&at](const HistoryLine &line) { return !at.contains(line.line.get()); });
    // After the removal the sorted lines are those kept, so the difference is the number of new
    // ones. With 1000 lines, 100 new ones are inserted singly (800 is not above 1000), while 200
    // make it give up (1600 is).
    const qsizetype added = lines.size() - qsizetype(sorted.size());
    // Many new lines sort faster all together than one by one.
    if (added > 64 && added * 8 > lines.size())
        return false;
    // Lines of the same time keep the order of the new lines: the kept ones must not have moved among them.
    auto goesBefore = [&at](const HistoryLine &a, const HistoryLine &b) {
        // Newer time first, then the place in the new list. Places are unique, so two different
        // records never tie.
        return a.key != b.key ? a.key > b.key : at.value(a.line.get()) < at.value(b.line.get());
    };
    // The insertions below search by halves and need the kept lines in exactly this order. A
    // record that the old lines held twice fails here too, since it doesn't go before itself.
    for (size_t i = 1; i < sorted.size(); ++i)
        if (!goesBefore(sorted[i - 1], sorted[i]))
            return false;
    for (const KdsLine &line : lines)
        if (!before.contains(line.get())) {
            const HistoryLine entry = historyLine(line);
            // The search runs over the lines inserted so far as well, so new lines of equal time
            // also end up in the order of the new list.
            sorted.insert(std::upper_bound(sorted.begin(), sorted.end(), entry, goesBefore), entry);
        }
    return true;
}

} // namespace

Pages<KdsLine> historyPages(QList<KdsLine> lines, qsizetype pageSize)
{
    std::vector<HistoryLine> sorted;
    sorted.reserve(size_t(lines.size()));
    for (const KdsLine &line : lines)
        sorted.push_back(historyLine(line));
    sortHistory(sorted);
    return pagesOfHistory(sorted, pageSize);
}

// Picks the cheapest way to bring the memo up to date: return the old pages, insert appended
// lines, patch the sorted list, or sort anew. The result is a reference into the memo, so the next
// call with the same memo can change it.
const Pages<KdsLine> &historyPages(const QList<KdsLine> &lines, qsizetype pageSize, KdsHistoryPagesMemo &memo)
{
    // The lines are the display's immutable records: the same records are the same history.
    const qsizetype kept = memo.lines.size();
    // A negative page size marks a memo without a result. The size test comes before std::equal,
    // which would otherwise read past the end of a shorter new list.
    const bool appended = memo.pageSize >= 0 && lines.size() >= kept
        && std::equal(memo.lines.cbegin(), memo.lines.cend(), lines.cbegin(),
                      [](const KdsLine &x, const KdsLine &y) { return x.sameAs(y); });
    if (appended && pageSize == memo.pageSize && lines.size() == kept)
        return memo.pages;
    const qsizetype added = lines.size() - kept;
    // The same limit as in updateSorted. When only the page size changed, nothing was added: the
    // loop does nothing and the sorted lines are just cut anew.
    if (appended && !(added > 64 && added * 8 > lines.size())) {
        // A push's served lines come after the known ones: each goes in after every line of its time or newer,
        // where a stable sort of the whole list puts it, without an index of the kept ones.
        for (qsizetype i = kept; i < lines.size(); ++i) {
            const HistoryLine entry = historyLine(lines[i]);
            memo.sorted.insert(
                std::upper_bound(memo.sorted.begin(), memo.sorted.end(), entry,
                                 [](const HistoryLine &a, const HistoryLine &b) { return a.key > b.key; }),
                entry);
        }
    } else if (memo.pageSize < 0 || !updateSorted(memo.sorted, lines)) {
        // A failed updateSorted may already have removed or rejected part of the list, so it is
        // cleared and refilled from the input.
        memo.sorted.clear();
        memo.sorted.reserve(size_t(lines.size()));
        for (const KdsLine &line : lines)
            memo.sorted.push_back(historyLine(line));
        sortHistory(memo.sorted);
    }
    // The pages are cut again from the start, since one inserted line moves every later line by a
    // place.
    memo.pages = pagesOfHistory(memo.sorted, pageSize);
    memo.lines = lines;
    memo.pageSize = pageSize;
    return memo.pages;
}

Shared<KdsSplitDish> splitDishOf(const KdsSplitDish &dish)
{
    return Shared<KdsSplitDish>(dish);
}

// Sums the lines by category, dish and order in one pass, then files the finished dishes under
// their categories and under the entry for all. Dishes keep the order in which their first lines
// came.
KdsSplitBoard computeSplitBoard(const QList<KdsLine> &lines, const QList<KdsCategoryPages> &categoryEntries)
{
    struct CategoryAgg
    {
        double waitingSum = 0;
        double makingSum = 0;
        double servedSum = 0;
        QList<Shared<KdsSplitDish>> waiting;
        QList<Shared<KdsSplitDish>> making;
        QList<Shared<KdsSplitDish>> served;
    };
    KdsSplitBoard board;
    merrow::TextHash<CategoryAgg> byCategory;
    // Holds positions in dishes rather than pointers, because the list may move its elements as it
    // grows.
    merrow::TextHash<qsizetype> dishIndex;
    QList<KdsSplitDish> dishes;
    for (const KdsLine &line : lines) {
        merrow::AsideThread::checkpoint();
        const merrow::KeyText categoryKey = engineText(line->effectiveCateId());
        CategoryAgg &category = byCategory[categoryKey];
        const QString spuKey = engineText(line->spuId);
        auto d = dishIndex.constFind(spuKey);
        if (d == dishIndex.cend()) {
            KdsSplitDish dish;
            dish.spuId = line->spuId;
            // The first line of a dish settles its category and name; later lines with the same
            // spuId only add quantities and lines to it, while the category sums follow each
            // line's own category.
            dish.cateId = categoryKey;
            dish.itemName = engineText(line->itemName);
            dish.spuCode = line->spuCode;
            d = dishIndex.insert(spuKey, dishes.size());
            dishes.append(std::move(dish));
        }
        // Taken after a possible append, which could have moved the dishes; the reference holds
        // for this line only.
        KdsSplitDish &dish = dishes[*d];
        KdsOrderAgg &order = board.orders[engineText(line->salesId)];
        if (line->outNum > 0) {
            category.waitingSum += line->outNum;
            dish.outNum += line->outNum;
            order.waitingSum += line->outNum;
            dish.salesDetailList.append(line);
            order.waiting.append(line);
            // Counted only within the waiting quantity. One such line is enough to mark the whole
            // dish, while waitingDishNum tells how much of it is concerned: lines of 2 with "Y"
            // and 3 without give outNum 5 and waitingDishNum 2.
            if (line->isWaitingDish == u"Y"_s) {
                dish.waitingDishNum += line->outNum;
                dish.isWaitingDish = u"Y"_s;
            }
            if (line->isCalledDish == u"1"_s)
                dish.callDishNum += line->outNum;
        }
        if (line->productionNum > 0) {
            category.makingSum += line->productionNum;
            dish.productionNum += line->productionNum;
            order.makingSum += line->productionNum;
            dish.salesMakeList.append(line);
            order.making.append(line);
        }
        if (line->crossoutNum > 0) {
            category.servedSum += line->crossoutNum;
            dish.crossoutNum += line->crossoutNum;
            order.servedSum += line->crossoutNum;
            dish.outSalesDetailList.append(line);
            order.served.append(line);
            board.served.append(line);
        }
    }
    CategoryAgg all;
    for (const KdsSplitDish &dish : dishes) {
        // Copied only now that every line has been added, since the category and the entry for all
        // share this one finished record.
        const Shared<KdsSplitDish> shared = splitDishOf(dish);
        CategoryAgg &category = byCategory[dish.cateId];
        for (CategoryAgg *agg : {&category, &all}) {
            if (dish.outNum > 0)
                agg->waiting.append(shared);
            if (dish.productionNum > 0)
                agg->making.append(shared);
            if (dish.crossoutNum > 0)
                agg->served.append(shared);
        }
        // Only the sums for all are added here; the categories already got theirs line by line,
        // and adding again would double them.
        all.waitingSum += dish.outNum;
        all.makingSum += dish.productionNum;
        all.servedSum += dish.crossoutNum;
    }
    board.categories.reserve(categoryEntries.size());
    for (const KdsCategoryPages &entry : categoryEntries) {
        KdsSplitCategory category;
        category.category = entry.category;
        category.id = entry.id;
        const CategoryAgg *agg = nullptr;
        if (entry.id == KdsCategoryPages::allId)
            agg = &all;
        else if (const auto it = byCategory.constFind(entry.id); it != byCategory.cend())
            agg = &*it;
        // A category without lines still gets its entry, with no dishes; the entry for all counts
        // as having dishes even when there are no lines.
        if (agg) {
            category.hasDishes = true;
            category.spuList = agg->waiting;
            category.spuMakeList = agg->making;
            category.spuOutList = agg->served;
            category.outNum = agg->waitingSum;
            category.productionNum = agg->makingSum;
            category.crossoutNum = agg->servedSum;
        }
        board.categories.append(std::move(category));
    }
    return board;
}

// Sorts the tables into store areas and builds queue, making and served cards for each. A table
// whose order has no lines of its own may show those of a linked order, and its served card can
// fall back on the table record itself.
KdsSplitAreas computeSplitAreas(const QList<Shared<SalesTable>> &tables, const QList<Shared<Salesh>> &allOrders,
                                const KdsOrderAggMap &aggs, const QList<StoreArea> &areaList, bool makeMode)
{
    struct AreaAgg
    {
        QList<SalesTable> tableList;
        QList<SalesTable> makeList;
        QList<SalesTable> outTableList;
        double outNum = 0;
        double crossoutNum = 0;
        double productionNum = 0;
    };
    KdsSplitAreas result;
    // An order leads to its origin, and an origin to the first order that names it.
    merrow::TextHash<QString> originOf;
    merrow::TextHash<QString> namedBy;
    for (const Shared<Salesh> &order : allOrders) {
        // An order without an id or an origin links nothing; an empty origin would tie unrelated
        // orders together.
        if (!order->id || !order->originSalesId || order->originSalesId->isEmpty())
            continue;
        originOf.insert(*order->id, *order->originSalesId);
        if (!namedBy.contains(*order->originSalesId))
            namedBy.insert(*order->originSalesId, *order->id);
    }
    merrow::TextHash<AreaAgg> byArea;
    AreaAgg all;
    for (const Shared<SalesTable> &table : tables) {
        const QString salesId = engineText(table->salesId);
        result.tableNames.insert(salesId, table->showTableName);
        const KdsOrderAgg *agg = nullptr;
        bool own = false;
        if (const auto it = aggs.constFind(salesId); it != aggs.cend()) {
            agg = &*it;
            own = true;
        } else {
            // Tries the origin first, then the first order that names this one as its origin, and
            // stops at the first with lines. A table on order "B" with origin "A" shows the lines
            // of "A" when "B" has none.
            for (const merrow::TextHash<QString> *link : {&originOf, &namedBy}) {
                if (const auto other = link->constFind(salesId); other != link->cend())
                    if (const auto it = aggs.constFind(*other); it != aggs.cend()) {
                        agg = &*it;
                        break;
                    }
            }
        }
        // A table without an area counts only under all. The pointer stays good for this table, as
        // nothing more is inserted into byArea until the next one.
        AreaAgg *area = table->areaId ? &byArea[*table->areaId] : nullptr;
        QList<AreaAgg *> targets{&all};
        if (area)
            targets.prepend(area);
        // Lines borrowed from a linked order are shown on the card but not added to the area's
        // sums.
        if (own)
            for (AreaAgg *a : targets) {
                a->outNum += agg->waitingSum;
                a->productionNum += agg->makingSum;
                a->crossoutNum += agg->servedSum;
            }
        if (agg && showsInQueue(*agg, makeMode)) {
            SalesTable card = *table;
            card.salesDetailList = makeMode ? agg->waiting : mergeDetails(agg->waiting, agg->making);
            fillSums(card, *agg);
            for (AreaAgg *a : targets)
                a->tableList.append(card);
        }
        // Without any aggregate the served lines and their count come from the table record, so a
        // table can have a served card while it has neither of the other two.
        const QList<KdsLine> servedLines = agg ? agg->served : table->outSalesDetailList;
        const double servedSum = agg ? agg->servedSum : table->crossoutNum;
        if (servedSum > 0 || !servedLines.isEmpty()) {
            SalesTable card = *table;
            // A served card lists its lines in outSalesDetailList only, so the list copied with
            // the table record is emptied.
            card.salesDetailList.clear();
            if (agg)
                fillSums(card, *agg);
            else
                card.tmpCrossoutNum = 0;
            card.outSalesDetailList = servedLines;
            for (AreaAgg *a : targets)
                a->outTableList.append(card);
        }
        if (agg && agg->makingSum > 0) {
            SalesTable card = *table;
            card.salesDetailList = agg->making;
            fillSums(card, *agg);
            for (AreaAgg *a : targets)
                a->makeList.append(card);
        }
    }
    for (const StoreArea &area : areaList) {
        const AreaAgg *agg = nullptr;
        // An area without an id stands for all tables. An area that no table names is left out of
        // the result, which otherwise follows the order of areaList.
        if (!area.id)
            agg = &all;
        else if (const auto it = byArea.constFind(*area.id); it != byArea.cend())
            agg = &*it;
        if (!agg)
            continue;
        // The values are matched by position: crossoutNum comes before productionNum here, and
        // both are doubles, so a swap would compile unnoticed.
        result.areas.append(KdsSplitArea{area, agg->tableList, agg->makeList, agg->outTableList, agg->outNum,
                                         agg->crossoutNum, agg->productionNum, 0});
    }
    return result;
}

// "a" and "b" give "[a, b]" and an empty list gives "[]". Items are not escaped, so one that
// contains ", " reads like two.
QString listText(const QStringList &items)
{
    return u'[' + commaJoined(items) + u']';
}

QString setText(const QStringList &items)
{
    return u'{' + commaJoined(items) + u'}';
}

QString keysText(const QStringList &items)
{
    return u'(' + commaJoined(items) + u')';
}

} // namespace kds
