/*
 * Turns dish lines, settings and stored times into the small view values the cards draw: tags,
 * buttons, badges, clock texts, font sizes and colours. The functions keep no state, and the
 * current moment comes in as nowMs, so a caller that passes one value to a whole build gets
 * matching minutes everywhere. Times flow from text to milliseconds to minutes, and levels flow
 * through kdsTimeoutColor, which the backgrounds, clock texts and wait badges share. The toVariant
 * methods and kdsVariantList repack the finished values as maps and lists without deciding
 * anything further.
 */
#include "features/board_kit/cards/kds_card_visuals.h"

#include "core/l10n/kds_localizations.h"
#include "engine/orders/kds_enrichment.h"
#include "merrow/utils/format_quantity.h"

#include <QDateTime>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace kds {

QColor kdsTimeoutColor(const KdsConfig &config, qint64 level)
{
    if (level <= 0)
        return RowPalette::grey500();
    const qint64 value = level == 1 ? config.timeoutColorL1
        : level == 2                ? config.timeoutColorL2
                                    : config.timeoutColorL3;
    return argbColor(value);
}

QColor kdsTimeoutBgColor(const KdsConfig &config, qint64 level, bool dark)
{
    // Below level 1 the card keeps its normal background. From level 1 the timeout colour is only
    // laid on as a tint, stronger on the dark theme.
    if (level < 1)
        return RowPalette{dark}.cardBg();
    return withOpacity(kdsTimeoutColor(config, level), dark ? 0.28 : 0.08);
}

QString kdsHourMinute(const std::optional<QString> &text)
{
    if (!text)
        return {};
    const std::optional<qint64> ms = parseIsoDateTimeMs(*text);
    // A time with a zone designator is shown in the kitchen's own time, like every other time.
    return ms ? QDateTime::fromMSecsSinceEpoch(*ms).toString(u"HH:mm"_s) : QString();
}

QString formatKdsTime(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return {};
    // Parsing has to come first: a full date-time is longer than 11 characters, so the cut further
    // down would otherwise take it too.
    if (parseIsoDateTimeMs(*text))
        return kdsHourMinute(text);
    if (text->size() < 11)
        return *text;
    // Positions count from 0, so a text of 16 characters gives its last 6, and one of 25 gives 9,
    // positions 10 to 18. The length check above makes sure there is at least one character to
    // take.
    return text->mid(10, std::min<qsizetype>(19, text->size()) - 10);
}

std::optional<qint64> kdsMinutesSince(const std::optional<QString> &text, qint64 nowMs)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    const std::optional<qint64> ms = parseIsoDateTimeMs(*text);
    if (!ms)
        return std::nullopt;
    // The division drops the started minute: 119 000 ms counts as 1. A time later than nowMs would
    // come out negative and is raised to 0.
    return std::max<qint64>(0, (nowMs - *ms) / 60'000);
}

qint64 kdsWaitMinutes(const SalesDetail &line, qint64 nowMs)
{
    // An outMinutes of 0 counts as not set and falls through to the creation time. A missing or
    // unparseable creation time then gives 0, which keeps the badge of kdsWaitBadge hidden.
    if (line.outMinutes > 0)
        return line.outMinutes;
    return kdsMinutesSince(line.createdTime, nowMs).value_or(0);
}

KdsTimeTextView kdsTimeText(const KdsConfig &config, const std::optional<QString> &time, qint64 level)
{
    KdsTimeTextView v;
    v.text = formatKdsTime(time);
    // The text stays filled when NO_DETAIL_TIME hides it, so a reader must check visible and not
    // just whether the text is empty. kdsWaitBadge differs: it leaves its text empty when hidden.
    v.visible = !config.noDetailTime && !v.text.isEmpty();
    const RowPalette palette{config.bgBlack};
    // Below level 1 the palette's own text and icon colours are used, not the grey that
    // kdsTimeoutColor would return.
    v.textColor = level >= 1 ? kdsTimeoutColor(config, level) : palette.tertiaryText();
    v.iconColor = level >= 1 ? kdsTimeoutColor(config, level) : palette.mutedIcon();
    return v;
}

QVariantMap KdsTimeTextView::toVariant() const
{
    return {{u"visible"_s, visible}, {u"text"_s, text}, {u"textColor"_s, textColor}, {u"iconColor"_s, iconColor}};
}

KdsWaitBadgeView kdsWaitBadge(const KdsConfig &config, const KdsLocalizations &texts, const SalesDetail &line,
                              qint64 nowMs)
{
    KdsWaitBadgeView v;
    const qint64 minutes = kdsWaitMinutes(line, nowMs);
    v.visible = !config.noDetailTime && minutes > 0;
    if (v.visible)
        v.text = texts.format(tk::kds_wait_minutes, minutes);
    // The colour follows the line's outTimeFlag, not the minutes shown: a line with 30 minutes and
    // a flag of 0 keeps the secondary text colour.
    v.color =
        line.outTimeFlag >= 1 ? kdsTimeoutColor(config, line.outTimeFlag) : RowPalette{config.bgBlack}.secondaryText();
    return v;
}

QVariantMap KdsWaitBadgeView::toVariant() const
{
    return {{u"visible"_s, visible}, {u"text"_s, text}, {u"color"_s, color}};
}

double kdsTimeFontSize(qint64 base)
{
    // A base of 30 gives 18, a base of 20 is held at 12 and a base of 40 at 24. The wait badge
    // beside it is one smaller, so it runs from 11 to 23.
    return double(std::clamp<qint64>(base - 12, 12, 24));
}
double kdsWaitBadgeFontSize(qint64 base)
{
    return kdsTimeFontSize(base) - 1;
}
double kdsDetailTimeFontSize(qint64 base)
{
    // Rows inside a card use a smaller scale: a base of 30 gives 16, within 10 to 20.
    return double(std::clamp<qint64>(base - 14, 10, 20));
}
double kdsWaitBadgeDetailFontSize(qint64 base)
{
    return kdsDetailTimeFontSize(base) - 1;
}

KdsLineQty KdsLineQty::of(const SalesDetail &line)
{
    // Returned dishes no longer count as open. With 5 sold, 1 returned, 2 out and 2 in production,
    // open is 4: the line is not fully out, but it is fully making (2 >= 4 - 2) and 0 remain. A
    // line returned in full has open 0 and so counts as fully out with nothing crossed out. The
    // remainder is not clamped at 0.
    const double open = line.salesQty - line.returnQty;
    // The values are matched to the fields by position, so they must keep the order in which
    // KdsLineQty declares them.
    return {line.crossoutNum >= open, line.productionNum >= open - line.crossoutNum,
            open - line.crossoutNum - line.productionNum};
}

QVariantMap KdsTagView::toVariant() const
{
    return {{u"text"_s, text}, {u"color"_s, color}, {u"textColor"_s, textColor}};
}

QVariantMap KdsButtonView::toVariant() const
{
    return {{u"action"_s, action}, {u"label"_s, label}, {u"color"_s, color}};
}

QVariantList kdsVariantList(const QList<KdsTagView> &tags)
{
    QVariantList out;
    for (const KdsTagView &t : tags)
        out.append(t.toVariant());
    return out;
}

QVariantList kdsVariantList(const QList<KdsButtonView> &buttons)
{
    QVariantList out;
    for (const KdsButtonView &b : buttons)
        out.append(b.toVariant());
    return out;
}

QVariantMap kdsChipVariant(const QString &label, double count, bool selected)
{
    return {{u"label"_s, label},
            {u"countText"_s, count > 0 ? merrow::formatQuantity(count) : QString()},
            {u"count"_s, count},
            {u"selected"_s, selected}};
}

std::optional<KdsTagView> kdsChannelBadge(const std::optional<QString> &code)
{
    const std::optional<Channel> channel = channelFromCode(code);
    if (!channel)
        return std::nullopt;
    // This grey stays for known channels that have no case of their own below.
    QColor bg = RowPalette::grey600();
    switch (*channel) {
    case Channel::CS:
        bg = RowPalette::grey500();
        break;
    case Channel::WX:
    case Channel::XCX:
        bg = RowPalette::channelWx();
        break;
    case Channel::EL:
        bg = RowPalette::channelEl();
        break;
    case Channel::MT:
        bg = RowPalette::channelMt();
        break;
    case Channel::JD:
        bg = RowPalette::channelJd();
        break;
    case Channel::MB:
        bg = RowPalette::channelMb();
        break;
    case Channel::ALI:
        bg = RowPalette::channelAli();
        break;
    case Channel::SCAN:
        bg = RowPalette::channelScan();
        break;
    default:
        break;
    }
    const QColor text = *channel == Channel::MT ? RowPalette::blackText() : RowPalette::white();
    return KdsTagView{channelInfo(*channel).badge, bg, text};
}

QList<KdsTagView> kdsDishStatusTags(const KdsLocalizations &texts, bool waiting, bool called, qint64 urgeCount,
                                    bool timeoutUrge)
{
    QList<KdsTagView> tags;
    if (waiting)
        tags.append({texts.text(tk::kds_waiting_short), RowPalette::orange700(), RowPalette::white()});
    if (called)
        tags.append({texts.text(tk::kds_called_short), RowPalette::green600(), RowPalette::white()});
    // The timeout flag only picks the shade; without an urge count above 0 it adds no tag.
    if (urgeCount > 0)
        tags.append({texts.text(tk::kds_urge_short), timeoutUrge ? RowPalette::red800() : RowPalette::red600(),
                     RowPalette::white()});
    return tags;
}

KdsFooterView kdsFooterActions(const KdsLocalizations &texts, const KdsFooterInput &in)
{
    KdsFooterView view;
    if (in.showOut && !in.allOut) {
        // In the dual flow the queue stage sends a dish to making; the making stage, like the
        // single flow, sends it out. The action is "primary" both times, so whoever handles it
        // must know the stage to tell the two apart.
        const bool make = in.makeMode && in.stage != 1;
        view.buttons.append({u"primary"_s, texts.text(make ? tk::make_item : tk::out_item),
                             make ? RowPalette::blue() : RowPalette::darkOrange()});
    }
    // Retreat depends on what remains, while the other two buttons go away once everything is out.
    if (in.showRetreat && in.anyRemaining)
        view.buttons.append({u"retreat"_s, texts.text(tk::retreat_short), RowPalette::red600()});
    if (in.showCancelTable && !in.allOut)
        view.buttons.append({u"cancelTable"_s, texts.text(tk::cancel_table), RowPalette::grey600()});
    view.pendingOut = qint64(in.pendingOut);
    view.pendingMake = qint64(in.pendingMake);
    return view;
}

} // namespace kds
