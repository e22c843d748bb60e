/*
 * Builds the view data of dish, order and table cards from sales records, the configuration and
 * the card context. A timeout level is worked out first, because it decides the frame's colours;
 * texts, tags and buttons follow from the line quantities and the make mode. Order and table cards
 * set their own key, frame and title, then share one filler for the header, the detail rows and
 * the footer. Nothing is kept between calls, so a card reflects just the arguments of its call.
 */
#include "features/board_kit/cards/kds_card_rows.h"

#include "core/l10n/kds_localizations.h"
#include "engine/orders/kds_line_texts.h"
#include "merrow/utils/format_quantity.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

const QColor kGreen = RowPalette::green();
const QColor kBlue = RowPalette::blue();
const QColor kRed = RowPalette::red();
const QColor kGrey300 = RowPalette::grey300();
const QColor kTitleOrange = RowPalette::orange700();
const QColor kCardWhite = RowPalette::white();

double cardClampFz(qint64 value, qint64 lo, qint64 hi)
{
    return double(std::clamp(value, lo, hi));
}

// An absent value equals no text, so a negated check passes for a missing field.
bool cardFieldIs(const std::optional<QString> &value, QStringView text)
{
    return value && *value == text;
}

QString cardQtyText(double qty)
{
    return u"x"_s + merrow::formatQuantity(qty);
}

// The lines' own status, gathered for a card header.
struct CardStatusSummary
{
    bool waiting = false;
    bool called = false;
    qint64 urge = 0;
    bool any() const { return waiting || called || urge >= 1; }
};

// One waiting or called line marks the whole card. The urge count is the highest of the lines, not
// their sum: 1, 3 and 0 give 3.
CardStatusSummary cardStatusOf(const QList<KdsLine> &lines)
{
    CardStatusSummary s;
    for (const KdsLine &l : lines) {
        s.waiting = s.waiting || cardFieldIs(l->isWaitingDish, u"Y");
        s.called = s.called || cardFieldIs(l->isCalledDish, u"1");
        s.urge = std::max(s.urge, l->urgeCount.value_or(0));
    }
    return s;
}

// Builds one dish row inside an order or table card. The caller decides on remarks and buttons
// through the two flags; the configuration can still hide either.
KdsDetailRowView cardDetailRow(const KdsCardContext &ctx, const SalesDetail &line, bool withRemark, bool withActions)
{
    const KdsConfig &c = ctx.config;
    const RowPalette palette{c.bgBlack};
    const KdsLineQty q = KdsLineQty::of(line);
    const qint64 level = line.outTimeFlag;
    KdsDetailRowView row;
    row.key = kdsLineKey(line);
    const bool waiting = cardFieldIs(line.isWaitingDish, u"Y");
    const bool called = cardFieldIs(line.isCalledDish, u"1");
    row.tags = kdsDishStatusTags(ctx.texts, waiting, called, line.urgeCount.value_or(0), level == 1);
    row.name = line.itemName.value_or(QString());
    // A configured name size is used less 2, so 20 gives 18. Otherwise it derives from the base
    // size within 10 to 26: a base of 30 gives 18, and 40 gives 26 rather than 28.
    row.nameFontSize = c.itemNameFz >= 1 ? double(c.itemNameFz - 2) : cardClampFz(c.baseFz - 12, 10, 26);
    row.struck = q.fullyOut;
    // Served wins over made: a line that is both turns grey, not blue.
    row.nameColor = q.fullyOut ? RowPalette::grey500() : q.fullyMaking ? kBlue : palette.bodyText();

    // The line's own minutes come first; below 1 they are counted from its creation time. When
    // that yields nothing either, the value is 0 and the row gets no wait text or badge.
    qint64 minutes = line.outMinutes;
    if (minutes < 1)
        minutes = kdsMinutesSince(line.createdTime, ctx.nowMs).value_or(0);
    if (minutes >= 1) {
        row.waitText = ctx.texts.format(tk::wait_minutes, minutes);
        row.waitBadge = level >= 1
            ? KdsTagView{row.waitText, kdsTimeoutBgColor(c, level, c.bgBlack), kdsTimeoutColor(c, level)}
            : KdsTagView{row.waitText, palette.waitChipBg(), palette.secondaryText()};
    }
    row.waitFontSize = kdsWaitBadgeDetailFontSize(c.baseFz);
    row.channel = kdsChannelBadge(line.channel);
    // An empty creation time counts as missing here, so hasTime stays false.
    if (!c.noDetailTime && line.createdTime && !line.createdTime->isEmpty()) {
        row.hasTime = true;
        row.timeText = kdsHourMinute(line.createdTime);
    }
    row.timeColor = level >= 1 ? kdsTimeoutColor(c, level) : palette.tertiaryText();
    row.iconColor = level >= 1 ? kdsTimeoutColor(c, level) : palette.mutedIcon();
    row.timeFontSize = kdsDetailTimeFontSize(c.baseFz);

    if (withActions) {
        if (c.isOpenCallbyitem)
            row.buttons.append({u"itemCall"_s, ctx.texts.text(tk::call_number), kBlue});
        if (c.isOut) {
            // Both branches use the action itemCrossout, so the action name alone does not tell
            // making from serving; only the label and colour differ. The button goes away once its
            // own step is complete for the line.
            if (ctx.makeMode && ctx.stage == 0) {
                if (!q.fullyMaking)
                    row.buttons.append({u"itemCrossout"_s, ctx.texts.text(tk::make_item), kBlue});
            } else if (!q.fullyOut) {
                row.buttons.append({u"itemCrossout"_s, ctx.texts.text(tk::out_item), kGreen});
            }
        }
        // Returning needs something still remaining, and it is closed to lines with status "1" or
        // related type "G". A line lacking either field passes that check.
        if (c.isRetreat && !cardFieldIs(line.status, u"1") && !cardFieldIs(line.relatedType, u"G") && q.remaining > 0)
            row.buttons.append({u"itemRetreat"_s, ctx.texts.text(tk::retreat_short), kRed});
    }

    // The number is the sold quantity in all three cases; the progress shows only in the colours,
    // with served checked before made.
    row.qty = q.fullyOut ? KdsTagView{cardQtyText(line.salesQty), RowPalette::green100(), RowPalette::green800()}
        : q.fullyMaking  ? KdsTagView{cardQtyText(line.salesQty), RowPalette::blue100(), RowPalette::blue800()}
                         : KdsTagView{cardQtyText(line.salesQty), RowPalette::orange100(), RowPalette::orange800()};
    row.qtyFontSize = double(c.effectiveQtyFz());
    if (withRemark && !c.noRemark && line.remark && !line.remark->isEmpty())
        row.remarkText = ctx.texts.format(tk::remark_prefix, *line.remark);
    row.remarkFontSize = cardClampFz(c.baseFz - 16, 8, 18);
    return row;
}

// Selection overrides the timeout and served colours. The level is stored before that early
// return, because the filler later reads it from the frame for the status tags.
KdsCardFrame cardGroupFrame(const KdsConfig &c, qint64 level, bool selected, bool doneBorder)
{
    KdsCardFrame f;
    f.level = level;
    if (selected) {
        f.border = RowPalette::orange();
        f.borderWidth = 2;
        f.background = RowPalette{c.bgBlack}.selectedBg();
        return f;
    }
    // A timeout beats the done border: a finished group at level 1 gets the timeout colour and
    // width 2, and at level 0 a green border of width 1.
    f.border = level > 0 ? kdsTimeoutColor(c, level) : doneBorder ? kGreen : kGrey300;
    f.borderWidth = level > 0 ? 2 : 1;
    f.background = kdsTimeoutBgColor(c, level, c.bgBlack);
    return f;
}

qint64 cardMaxLineLevel(const QList<KdsLine> &lines)
{
    // Starting from 0 means an empty list gives 0 and a negative flag cannot lower the result.
    qint64 level = 0;
    for (const KdsLine &l : lines)
        level = std::max(level, l->outTimeFlag);
    return level;
}

// What order and table cards share: header time, count badge, rows and footer.
void cardFillGroup(KdsGroupCardView &v, const KdsCardContext &ctx, const QList<KdsLine> &lines,
                   const std::optional<QString> &createdTime, double outNum, double productionNum,
                   const KdsGroupCardOptions &options, bool withRemark)
{
    // Reads v.frame.level and v.isTable, so the caller must set both before this call.
    const KdsConfig &c = ctx.config;
    v.selected = options.selected;
    v.titleColor = kTitleOrange;
    v.titleFontSize = c.itemNameFz >= 1 ? double(c.itemNameFz) : cardClampFz(c.baseFz - 10, 12, 32);
    const CardStatusSummary s = cardStatusOf(lines);
    if (s.any())
        v.tags = kdsDishStatusTags(ctx.texts, s.waiting, s.called, s.urge, v.frame.level == 1);
    // A time that is present but empty still sets hasTime here, unlike in the detail rows.
    v.hasTime = !c.noDetailTime && createdTime.has_value();
    v.timeText = v.hasTime ? kdsHourMinute(createdTime) : QString();
    v.timeColor = RowPalette{c.bgBlack}.tertiaryText();
    v.timeFontSize = kdsTimeFontSize(c.baseFz);
    // A collapsed card ends here with at most a count badge: no rows, no empty text and no footer.
    // The badge counts what is to be made in make mode and what is to be served otherwise, and is
    // left out at 0.
    if (!options.showDetails) {
        const double count = ctx.makeMode ? productionNum : outNum;
        if (count > 0)
            v.countBadge = KdsTagView{merrow::formatQuantity(count), kRed, kCardWhite};
        return;
    }
    // Without lines these stay true and false, and the footer receives them like that.
    bool allOut = true;
    bool anyRemaining = false;
    for (const KdsLine &l : lines) {
        const KdsLineQty q = KdsLineQty::of(*l);
        allOut = allOut && q.fullyOut;
        anyRemaining = anyRemaining || q.remaining > 0;
        v.rows.append(cardDetailRow(ctx, *l, withRemark, options.hasItemActions));
    }
    if (lines.isEmpty())
        v.emptyText = ctx.texts.text(tk::no_items);
    // The pending amounts are the totals handed in by the caller, not sums over the rows.
    // Cancelling a table is offered to table cards alone, and only when configured.
    KdsFooterInput in;
    in.makeMode = ctx.makeMode;
    in.stage = ctx.stage;
    in.showOut = c.isOut;
    in.showRetreat = c.isRetreat;
    in.showCancelTable = v.isTable && c.isCancelTable;
    in.allOut = allOut;
    in.anyRemaining = anyRemaining;
    in.pendingOut = outNum;
    in.pendingMake = productionNum;
    v.footer = kdsFooterActions(ctx.texts, in);
}

} // namespace

QString kdsLineKey(const SalesDetail &line)
{
    // A line without an id is known by its sales id and dish name, so two such lines of the same
    // dish in one sale share a key.
    return line.id.value_or(line.salesId.value_or(QString()) + u'/' + line.itemName.value_or(QString()));
}

// Gives a level from elapsed time for records that carry none. The limit itself is still in time:
// with maxtime 15, 15 minutes give 0 and 16 give 1. A missing time or a maxtime of 0 or less gives
// 0.
qint64 kdsFallbackLevel(const KdsConfig &config, const std::optional<QString> &time, qint64 nowMs)
{
    if (config.maxtime <= 0)
        return 0;
    const std::optional<qint64> minutes = kdsMinutesSince(time, nowMs);
    return minutes && *minutes > config.maxtime ? 1 : 0;
}

// An absent channel becomes an empty map, so the key is there in either case.
QVariantMap KdsDetailRowView::toVariant() const
{
    return {{u"key"_s, key},
            {u"tags"_s, kdsVariantList(tags)},
            {u"name"_s, name},
            {u"nameFontSize"_s, nameFontSize},
            {u"nameColor"_s, nameColor},
            {u"struck"_s, struck},
            {u"waitText"_s, waitText},
            {u"waitBadge"_s, waitBadge.toVariant()},
            {u"waitFontSize"_s, waitFontSize},
            {u"channel"_s, channel ? channel->toVariant() : QVariantMap()},
            {u"hasTime"_s, hasTime},
            {u"timeText"_s, timeText},
            {u"timeColor"_s, timeColor},
            {u"iconColor"_s, iconColor},
            {u"timeFontSize"_s, timeFontSize},
            {u"buttons"_s, kdsVariantList(buttons)},
            {u"qty"_s, qty.toVariant()},
            {u"qtyFontSize"_s, qtyFontSize},
            {u"remarkText"_s, remarkText},
            {u"remarkFontSize"_s, remarkFontSize}};
}

// A fully served dish has level 0 whatever its flag says. Otherwise a flag above 0 wins, and the
// fallback counts from the last update, where order and table cards count from creation.
qint64 kdsDishCardLevel(const KdsCardContext &ctx, const SalesDetail &line)
{
    const KdsLineQty q = KdsLineQty::of(line);
    if (q.fullyOut)
        return 0;
    if (line.outTimeFlag > 0)
        return line.outTimeFlag;
    return kdsFallbackLevel(ctx.config, line.lastUpdateTime, ctx.nowMs);
}

KdsDishCardView kdsDishCard(const KdsCardContext &ctx, const SalesDetail &line, const QString &title)
{
    const KdsConfig &c = ctx.config;
    const RowPalette palette{c.bgBlack};
    const KdsLineQty q = KdsLineQty::of(line);
    KdsDishCardView v;
    v.key = kdsLineKey(line);
    const qint64 level = kdsDishCardLevel(ctx, line);
    v.frame.level = level;
    // The order of the checks is the priority: timeout, then served, then made, then plain grey.
    v.frame.border = level > 0 ? kdsTimeoutColor(c, level) : q.fullyOut ? kGreen : q.fullyMaking ? kBlue : kGrey300;
    v.frame.borderWidth = level > 0 ? 2 : 1;
    // On a black background the served state shows in the border alone; on a light one it also
    // tints the card green.
    if (c.bgBlack)
        v.frame.background = level > 0 ? withOpacity(kdsTimeoutColor(c, level), 0.4) : RowPalette::grey850();
    else
        v.frame.background = level > 0 ? kdsTimeoutBgColor(c, level) : q.fullyOut ? RowPalette::green50() : kCardWhite;

    if (cardFieldIs(line.orderType, u"C"))
        v.deliveryTag = KdsTagView{ctx.texts.text(tk::delivery), RowPalette::deepOrange(), kCardWhite};
    const bool waiting = cardFieldIs(line.isWaitingDish, u"Y");
    const bool called = cardFieldIs(line.isCalledDish, u"1");
    // The tag and the wait badge below follow the line's own flag, not level. A dish late only by
    // the fallback therefore gets a timeout frame but no timeout colours on its badge.
    v.tags = kdsDishStatusTags(ctx.texts, waiting, called, line.urgeCount.value_or(0), line.outTimeFlag == 1);
    v.title = title;
    v.titleColor = kTitleOrange;
    v.titleFontSize = cardClampFz(c.baseFz - 10, 12, 32);
    // Shown even at 0 minutes, and without the detail row's count from the creation time.
    v.waitText = ctx.texts.format(tk::kds_wait_minutes, line.outMinutes);
    v.waitBadge = line.outTimeFlag >= 1
        ? KdsTagView{v.waitText, withOpacity(kdsTimeoutColor(c, line.outTimeFlag), 0.15),
                     kdsTimeoutColor(c, line.outTimeFlag)}
        : KdsTagView{v.waitText, withOpacity(RowPalette::grey500(), 0.15), palette.secondaryText()};
    v.waitFontSize = kdsWaitBadgeFontSize(c.baseFz);

    v.itemName = line.itemName.value_or(QString());
    // A configured size is used as it is. Without one, dishFontsize adds 4 to the base and raises
    // the limits: a base of 42 gives 44 with it and 40 without.
    v.nameFontSize = c.itemNameFz >= 1 ? double(c.itemNameFz)
        : c.dishFontsize               ? cardClampFz(c.baseFz + 4, 14, 44)
                                       : cardClampFz(c.baseFz, 12, 40);
    v.nameColor = palette.bodyText();
    v.channel = kdsChannelBadge(line.channel);
    v.qtyText = cardQtyText(line.salesQty);
    v.qtyFontSize = double(c.effectiveQtyFz() + 4);
    // Fixed prefixes: the same in every language.
    const QString attr = KdsAttrUtils::formatText(line.itemAttr);
    if (!attr.isEmpty())
        v.attrText = u"口味: "_s + attr;
    if (!c.noRemark && line.remark && !line.remark->isEmpty())
        v.remarkText = u"备注: "_s + *line.remark;
    if (line.tmpAddText && !line.tmpAddText->isEmpty())
        v.addText = u"加料: "_s + *line.tmpAddText;
    v.extraFontSize = cardClampFz(c.baseFz - 12, 10, 24);
    v.hasTime = line.createdTime.has_value();
    v.timeText = kdsHourMinute(line.createdTime);
    v.timeColor = palette.tertiaryText();

    const QString out = ctx.texts.text(tk::out_item);
    // Outside make mode the tap always means crossout. With isOut set, the serve button comes
    // first and stays even when nothing remains; without it, the button follows the return button
    // and needs a remaining quantity.
    if (!ctx.makeMode) {
        v.tapAction = u"crossout"_s;
        if (c.isOut)
            v.buttons.append({u"crossout"_s, out, kGreen});
        if (c.isRetreat && q.remaining > 0)
            v.buttons.append({u"retreat"_s, ctx.texts.text(tk::retreat_short), kRed});
        if (!c.isOut && q.remaining > 0)
            v.buttons.append({u"crossout"_s, out, kGreen});
    } else if (ctx.stage == 0) {
        v.tapAction = u"crossoutStend"_s;
        v.buttons.append({u"crossoutStend"_s, ctx.texts.text(tk::make_item), kBlue});
    } else {
        v.tapAction = u"crossoutMake"_s;
        // Later stages serve the dish; going back is offered only when the context allows it, and
        // stands before the serve button.
        if (ctx.canResumeStand)
            v.buttons.append({u"resumeStand"_s, ctx.texts.text(tk::kds_resume_stand_short), RowPalette::blueGrey()});
        v.buttons.append({u"crossoutMake"_s, out, kGreen});
    }
    return v;
}

// The highest flag among the lines decides, served lines included. Only when no flag is above 0
// does the order's creation time count.
qint64 kdsOrderCardLevel(const KdsCardContext &ctx, const Salesh &order, const QList<KdsLine> &lines)
{
    const qint64 level = cardMaxLineLevel(lines);
    return level > 0 ? level : kdsFallbackLevel(ctx.config, order.createdTime, ctx.nowMs);
}

qint64 kdsTableCardLevel(const KdsCardContext &ctx, const SalesTable &table)
{
    const qint64 level = cardMaxLineLevel(table.salesDetailList);
    return level > 0 ? level : kdsFallbackLevel(ctx.config, table.createdTime, ctx.nowMs);
}

QString kdsOrderDisplayTitle(const KdsConfig &config, const KdsLocalizations &texts, const Salesh &order)
{
    // A showTableName that is present wins even when empty; tableName is not tried then, and the
    // title moves on to the next candidate.
    const QString table = order.showTableName ? *order.showTableName : order.tableName.value_or(QString());
    const QString meal = order.mealNo.value_or(QString());
    const QString serial = order.serialNum.value_or(QString());
    struct Candidate
    {
        // Refers to the local strings above, so a candidate must not outlive this function.
        const QString &value;
        MessageKey<1> suffix;
    };
    const Candidate t{table, tk::title_suffix_table}, m{meal, tk::title_suffix_meal},
        s{serial, tk::title_suffix_serial};
    // Picks which number leads; the other two remain as fallbacks. With the meal number first, an
    // empty meal number and table "A3", the title is made from "A3" and the table suffix. When all
    // three are empty the title is empty.
    const std::array<Candidate, 3> order3 = config.priority == PriorityMode::mealNo ? std::array{m, t, s}
        : config.priority == PriorityMode::serial                                   ? std::array{s, t, m}
                                                                                    : std::array{t, m, s};
    for (const Candidate &cand : order3) {
        if (!cand.value.isEmpty())
            return texts.format(cand.suffix, cand.value);
    }
    return {};
}

KdsGroupCardView kdsOrderCard(const KdsCardContext &ctx, const Salesh &order, const QList<KdsLine> &lines,
                              const KdsGroupCardOptions &options)
{
    KdsGroupCardView v;
    v.key = order.id.value_or(order.salesNo.value_or(QString()));
    bool allOut = true;
    // Needed before the frame is made, since the done border depends on it; the shared filler
    // computes its own for the footer.
    for (const KdsLine &l : lines)
        allOut = allOut && KdsLineQty::of(*l).fullyOut;
    v.frame = cardGroupFrame(ctx.config, kdsOrderCardLevel(ctx, order, lines), options.selected, allOut);
    const QColor tagText = RowPalette::red700(), tagBg = RowPalette::red100();
    // Order types other than "W" and "T" leave the card without a type tag.
    if (cardFieldIs(order.orderType, u"W"))
        v.typeTag = KdsTagView{ctx.texts.text(tk::tag_takeaway), tagBg, tagText};
    else if (cardFieldIs(order.orderType, u"T"))
        v.typeTag = KdsTagView{ctx.texts.text(tk::tag_packed), tagBg, tagText};
    v.title = kdsOrderDisplayTitle(ctx.config, ctx.texts, order);
    if (const std::optional<KdsTagView> channel = kdsChannelBadge(order.channel))
        v.channels.append(*channel);
    cardFillGroup(v, ctx, lines, order.createdTime, order.outNum, order.productionNum, options, true);
    return v;
}

KdsGroupCardView kdsTableCard(const KdsCardContext &ctx, const SalesTable &table, const KdsGroupCardOptions &options)
{
    KdsGroupCardView v;
    // Set before the filler runs, which checks it for the cancel action in the footer.
    v.isTable = true;
    // The sales id comes before the table's own id, and the shown name is the last resort.
    v.key = table.salesId.value_or(table.id.value_or(table.showTableName));
    const QList<KdsLine> &lines = table.salesDetailList;
    bool allOut = !lines.isEmpty();
    QStringList seen;
    for (const KdsLine &l : lines) {
        allOut = allOut && KdsLineQty::of(*l).fullyOut;
        // Channels are compared by their raw text: lines from "a", "b" and "a" give two badges at
        // most, in the order of first appearance. One without a badge is remembered too and not
        // looked up again.
        if (l->channel && !l->channel->isEmpty() && !seen.contains(*l->channel)) {
            seen.append(*l->channel);
            if (const std::optional<KdsTagView> channel = kdsChannelBadge(l->channel))
                v.channels.append(*channel);
        }
    }
    // A table without lines keeps the grey border: nothing on it was served.
    v.frame = cardGroupFrame(ctx.config, kdsTableCardLevel(ctx, table), options.selected, allOut);
    v.title = table.showTableName;
    // The area appears on the collapsed card only.
    if (!options.showDetails && table.areaName && !table.areaName->isEmpty())
        v.areaChip = KdsTagView{*table.areaName, RowPalette::blue100(), RowPalette::blue700()};
    // The last argument leaves the remarks out of a table's rows, while an order's rows may show
    // them.
    cardFillGroup(v, ctx, lines, table.createdTime, table.outNum, table.productionNum, options, false);
    return v;
}

} // namespace kds
