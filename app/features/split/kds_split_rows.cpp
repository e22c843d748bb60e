/*
 * Turns one dish, or one line of an order, into a flat view struct that QML can bind without rules
 * of its own. Both builders are pure: they read the config, the localized texts and the flags in
 * their input struct, and keep nothing between calls. Quantities and field limits come from the
 * reducer, so a tile and a panel card follow the same making or non-making choice. Text left empty
 * means the element has nothing to show.
 */
#include "features/split/kds_split_rows.h"

#include "core/l10n/kds_localizations.h"
#include "engine/orders/kds_line_writes.h"
#include "engine/state/kds_attr_utils.h"
#include "merrow/utils/format_quantity.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

// Clamps in whole numbers and widens afterwards: with bounds 12 and 40, 8 gives 12 and 44 gives
// 40.
double splitClampFz(qint64 value, qint64 lo, qint64 hi)
{
    return double(std::clamp(value, lo, hi));
}

// A missing channel becomes empty text and matches none of the codes, so such a line counts as
// non-delivery.
bool splitIsDelivery(const std::optional<QString> &channel)
{
    const QString c = channel.value_or(QString());
    return c == u"EL"_s || c == u"e"_s || c == u"MT"_s;
}

} // namespace

// Takes the highest outTimeFlag of the list for the current view, or of the other list when that
// one is empty. Counting starts at 0, so a dish without lines is level 0.
qint64 kdsSplitDishLevel(const KdsSplitDish &dish, bool making)
{
    const QList<KdsLine> *lines = making ? &dish.salesMakeList : &dish.salesDetailList;
    if (lines->isEmpty())
        lines = making ? &dish.salesDetailList : &dish.salesMakeList;
    qint64 level = 0;
    for (const KdsLine &l : *lines)
        level = std::max(level, l->outTimeFlag);
    return level;
}

KdsSplitDishTileView kdsSplitDishTile(const KdsSplitTileInput &in, const KdsSplitDish &dish, const QString &key)
{
    const KdsConfig &c = in.config;
    const bool dark = c.bgBlack;
    const RowPalette palette{dark};
    KdsSplitDishTileView v;
    v.key = key;
    const qint64 level = kdsSplitDishLevel(dish, in.making);
    qint64 urge = 0;
    // Starts false for a dish without lines; otherwise the loop below would never run and the tile
    // would be marked as delivery.
    bool allDelivery = !dish.salesDetailList.isEmpty();
    bool gift = false;
    for (const KdsLine &l : dish.salesDetailList) {
        urge = std::max(urge, l->urgeCount.value_or(0));
        allDelivery = allDelivery && splitIsDelivery(l->channel);
        gift = gift || l->campaignType.value_or(QString()) == u"2"_s;
    }
    if (in.selected) {
        v.background = level > 0 ? palette.selectedOverdueBg() : palette.selectedBg();
        v.border = RowPalette::orange();
        v.borderWidth = 2;
    } else {
        v.background = kdsTimeoutBgColor(c, level, dark);
        v.border = kdsTimeoutColor(c, level);
        v.borderWidth = 1;
    }
    const double qty = kdsSplitQty(dish, in.making);
    const bool waiting = dish.isWaitingDish.value_or(QString()) == u"Y"_s || dish.waitingDishNum > 0;
    const bool called = dish.callDishNum > 0;
    // dishFontsize picks the large-number variant, which drops the tags and the badge and uses
    // waitingText and bigQtyText instead.
    if (!c.dishFontsize && (waiting || called || urge >= 1)) {
        v.tags = kdsDishStatusTags(in.texts, waiting, called, urge, level == 1);
        v.markFontSize = double(c.effectiveMarkFz());
    }
    v.qtyColor = in.making ? RowPalette::blue() : RowPalette::orange();
    if (qty > 0 && !c.dishFontsize) {
        v.qtyText = merrow::formatQuantity(qty);
        v.qtyFontSize = double(c.effectiveQtyFz());
    }
    // Needs a count above 0: a dish flagged "Y" with a count of 0 gets no text in this variant.
    if (c.dishFontsize && dish.waitingDishNum > 0)
        v.waitingText = in.texts.format(tk::kds_waiting_count, merrow::formatQuantity(dish.waitingDishNum));
    v.delivery = allDelivery;
    v.giftPrefix = gift ? in.texts.text(tk::kds_gift_short) : QString();
    v.name = dish.itemName;
    v.nameColor = palette.bodyText();
    // A configured size below 1 means derive it from the base size: base 20 gives 14, base 50
    // gives 44 and is cut to 40.
    v.nameFontSize = c.itemNameFz >= 1 ? double(c.itemNameFz) : splitClampFz(c.baseFz - 6, 12, 40);
    if (c.dishFontsize && qty > 0) {
        v.bigQtyText = merrow::formatQuantity(qty);
        v.bigQtyFontSize = splitClampFz(c.baseFz + 10, 20, 60);
    }
    return v;
}

QString kdsSplitClockTime(const std::optional<QString> &text)
{
    // The full pattern has 19 characters and its time starts at position 11; anything after the
    // seconds is dropped.
    if (!text || text->size() < 19)
        return QString();
    return text->mid(11, 8);
}

KdsSplitLineView kdsSplitLine(const KdsSplitLineInput &in, const SalesDetail &line, bool ticked,
                              const QString &tableLabel, const QString &fieldText)
{
    const KdsConfig &c = in.config;
    const KdsLocalizations &t = in.texts;
    const RowPalette palette{c.bgBlack};
    const bool making = in.stage.making();
    KdsSplitLineView v;
    v.key = line.id.value_or(QString());
    v.ticked = ticked;
    // Exactly 1 here, but waitColor below tests for 1 or more: level 2 shows a red waiting time on
    // a row without the overdue background.
    v.overdue = line.outTimeFlag == 1;
    // Overdue wins the background while the tick wins the border, so a line that is both still
    // shows both states.
    v.background = v.overdue ? palette.overdueRowBg() : ticked ? palette.selectedBg() : palette.lineBg();
    v.border = ticked ? RowPalette::orange() : v.overdue ? RowPalette::red() : RowPalette::grey300();
    v.borderWidth = ticked ? 2 : 1;
    v.fontSize = double(c.effectiveDetailFz());
    v.clockText = kdsSplitClockTime(line.createdTime);
    const qint64 minutes = kdsWaitMinutes(line, in.nowMs);
    if (minutes >= 1)
        v.waitText = t.format(tk::kds_wait_minutes, minutes);
    v.waitColor = line.outTimeFlag >= 1 ? RowPalette::red() : RowPalette::grey700();
    v.tableLabel = tableLabel;
    v.qtyText = u"x"_s + merrow::formatQuantity(kdsSplitQty(line, making));
    v.qtyColor = making ? RowPalette::blue() : RowPalette::orange();
    const bool waiting = line.isWaitingDish.value_or(QString()) == u"Y"_s;
    const bool called = line.isCalledDish.value_or(QString()) == u"1"_s;
    const qint64 urge = line.urgeCount.value_or(0);
    if (waiting || called || urge >= 1)
        v.tags = kdsDishStatusTags(t, waiting, called, urge, v.overdue);
    v.markFontSize = double(c.effectiveMarkFz());
    // The marks are appended, so the order of these three checks is the order on screen.
    if (line.campaignType.value_or(QString()) == u"2"_s)
        v.marks += t.text(tk::kds_mark_gift);
    if (line.itemCode.value_or(QString()) == u"999999999"_s)
        v.marks += t.text(tk::kds_mark_addon);
    if (line.relatedType.value_or(QString()) == u"G"_s)
        v.marks += t.text(tk::kds_mark_returned);
    v.marksColor = v.overdue ? RowPalette::red() : RowPalette::orange700();
    v.name = line.itemName.value_or(QString());
    if (line.specs1 && !line.specs1->isEmpty())
        v.specsText = u"("_s + *line.specs1 + u")"_s;
    if (line.isNeedMealBox.value_or(QString()) == u"2"_s && line.packNum)
        v.packText = t.format(tk::kds_pack_box, *line.packNum);
    v.channel = kdsChannelBadge(line.channel);
    if (line.tmpAddText && !line.tmpAddText->isEmpty())
        v.addText = t.format(tk::kds_addon_prefix, *line.tmpAddText);
    v.attrText = KdsAttrUtils::formatText(line.itemAttr);
    if (line.remark && !line.remark->isEmpty())
        v.remarkText = t.format(tk::kds_remark_prefix, *line.remark);
    v.fieldText = fieldText;
    v.maxValue = kdsSplitMaxInput(line, making);
    v.allowDecimal = line.measureFlag.value_or(QString()) == u"Z"_s;
    v.showAction = c.isOut;
    // True only on the queue tab of two-stage work; the making tab and single-stage work both
    // label the button as going out.
    const bool toMaking = in.stage.queueToMaking();
    v.actionLabel = t.text(toMaking ? tk::kds_action_make : tk::kds_action_out);
    v.actionColor = toMaking ? RowPalette::blue() : RowPalette::red();
    v.greenTip = t.text(toMaking ? tk::kds_action_out : tk::kds_make_to_out);
    return v;
}

} // namespace kds
