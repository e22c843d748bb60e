/*
 * Turns order data, configuration and the light or dark theme into values ready to draw on kitchen
 * cards: colours, short time texts, font sizes, tags and footer buttons. The functions keep no
 * state: the caller hands in the configuration, the texts and, where age matters, the current time
 * in milliseconds. Times go from ISO text through parseIsoDateTimeMs to a clock text or a minute
 * count, while a timeout level picks the colour. The view structs are filled first and become
 * variant maps afterwards, so the string keys written here are what a reader of those maps depends
 * on.
 */
#include "features/shared/cards/kds_card_visuals.h"

#include "engine/orders/kds_enrichment.h"
#include "core/l10n/kds_localizations.h"
#include "merrow/utils/format_quantity.h"

#include <QDateTime>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

const QColor kVisualWhite(0xFFFFFFFFu);

// Takes 0xAARRGGBB including the alpha byte; the QColor constructor from a QRgb would ignore that
// byte and give an opaque colour.
QColor visualArgb(quint32 value)
{
    return QColor::fromRgba(value);
}

} // namespace

// Scales the alpha the colour already has instead of replacing it: a colour at 0.5 with opacity
// 0.54 ends at about 0.27.
QColor kdsWithOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

// In the dark theme the text is translucent white, so it takes on some of the surface below it;
// the light theme uses a fixed opaque grey.
QColor KdsSurfacePalette::tertiaryText() const
{
    return dark ? kdsWithOpacity(kVisualWhite, 0.54) : visualArgb(0xFF757575);
}
QColor KdsSurfacePalette::secondaryText() const
{
    return dark ? kdsWithOpacity(kVisualWhite, 0.70) : visualArgb(0xFF616161);
}
QColor KdsSurfacePalette::mutedIcon() const
{
    return dark ? kdsWithOpacity(kVisualWhite, 0.54) : visualArgb(0xFF9E9E9E);
}
QColor KdsSurfacePalette::barBg() const
{
    return dark ? visualArgb(0xFF212121) : kVisualWhite;
}
QColor KdsSurfacePalette::chipBg() const
{
    return dark ? visualArgb(0xFF424242) : visualArgb(0xFFEEEEEE);
}
QColor KdsSurfacePalette::overdueRowBg() const
{
    return dark ? kdsWithOpacity(visualArgb(0xFFF44336), 0.22) : visualArgb(0xFFFFEBEE);
}

// Levels of zero or less are grey, 1 and 2 have their own configured colour, and 3 or higher all
// share the third.
QColor kdsTimeoutColor(const KdsConfig &config, qint64 level)
{
    if (level <= 0)
        return visualArgb(0xFF9E9E9E);
    const qint64 value = level == 1 ? config.timeoutColorL1 : level == 2 ? config.timeoutColorL2 : config.timeoutColorL3;
    // The cast keeps the low 32 bits as ARGB, so a configured value needs its alpha byte set: with
    // zero there the colour is fully transparent.
    return visualArgb(quint32(value));
}

// Below level 1 the card gets an opaque base; from level 1 on it gets a thin tint of the timeout
// colour, stronger in the dark theme (28%) than in the light one (8%).
QColor kdsTimeoutBgColor(const KdsConfig &config, qint64 level, bool dark)
{
    if (level < 1)
        return dark ? visualArgb(0xFF303030) : kVisualWhite;
    return kdsWithOpacity(kdsTimeoutColor(config, level), dark ? 0.28 : 0.08);
}

QString kdsHourMinute(const std::optional<QString> &text)
{
    if (!text)
        return {};
    const std::optional<qint64> ms = parseIsoDateTimeMs(*text);
    // A time with a zone designator is shown in the kitchen's own time, like every other time.
    return ms ? QDateTime::fromMSecsSinceEpoch(*ms).toString(u"HH:mm"_s) : QString();
}

// Shows parsable times as HH:mm and falls back to cutting the raw text when parsing fails, so an
// unusual format still shows something.
QString formatKdsTime(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return {};
    if (parseIsoDateTimeMs(*text))
        return kdsHourMinute(text);
    // Text under 11 characters has nothing at index 10 to cut from and is returned whole; longer
    // text gives at most the nine characters from index 10 to 18.
    if (text->size() < 11)
        return *text;
    return text->mid(10, std::min<qsizetype>(19, text->size()) - 10);
}

std::optional<qint64> kdsMinutesSince(const std::optional<QString> &text, qint64 nowMs)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    const std::optional<qint64> ms = parseIsoDateTimeMs(*text);
    if (!ms)
        return std::nullopt;
    // Whole minutes only, so 119,999 ms counts as 1. A time ahead of nowMs, as with clocks that
    // disagree, gives 0 and not a negative wait.
    return std::max<qint64>(0, (nowMs - *ms) / 60'000);
}

// A positive outMinutes on the line wins over the computed age; without it or a readable created
// time the wait is 0, which kdsWaitBadge treats as nothing to show.
qint64 kdsWaitMinutes(const SalesDetail &line, qint64 nowMs)
{
    if (line.outMinutes > 0)
        return line.outMinutes;
    return kdsMinutesSince(line.createdTime, nowMs).value_or(0);
}

KdsTimeTextView kdsTimeText(const KdsConfig &config, const std::optional<QString> &time, qint64 level)
{
    KdsTimeTextView v;
    v.text = formatKdsTime(time);
    v.visible = !config.noDetailTime && !v.text.isEmpty();
    const KdsSurfacePalette palette = KdsSurfacePalette::of(config);
    v.textColor = level >= 1 ? kdsTimeoutColor(config, level) : palette.tertiaryText();
    v.iconColor = level >= 1 ? kdsTimeoutColor(config, level) : palette.mutedIcon();
    return v;
}

QVariantMap KdsTimeTextView::toVariant() const
{
    return {{u"visible"_s, visible}, {u"text"_s, text}, {u"textColor"_s, textColor}, {u"iconColor"_s, iconColor}};
}

// The text is formatted only for a visible badge, but the colour is set either way. It follows the
// line's outTimeFlag, not the minutes shown.
KdsWaitBadgeView kdsWaitBadge(const KdsConfig &config, const KdsLocalizations &texts, const SalesDetail &line,
                              qint64 nowMs)
{
    KdsWaitBadgeView v;
    const qint64 minutes = kdsWaitMinutes(line, nowMs);
    v.visible = !config.noDetailTime && minutes > 0;
    if (v.visible)
        v.text = texts.format(tk::kds_wait_minutes, minutes);
    v.color = line.outTimeFlag >= 1 ? kdsTimeoutColor(config, line.outTimeFlag)
                                    : KdsSurfacePalette::of(config).secondaryText();
    return v;
}

QVariantMap KdsWaitBadgeView::toVariant() const
{
    return {{u"visible"_s, visible}, {u"text"_s, text}, {u"color"_s, color}};
}

// Base 30 gives 18; the clamp holds base 20 at 12 and base 40 at 24.
double kdsTimeFontSize(qint64 base)
{
    return double(std::clamp<qint64>(base - 12, 12, 24));
}
double kdsWaitBadgeFontSize(qint64 base)
{
    return kdsTimeFontSize(base) - 1;
}
// Smaller than kdsTimeFontSize for the same base: 30 gives 16, within 10 to 20. The badge variants
// take one off after the clamp, so they can reach 9 here and 11 there.
double kdsDetailTimeFontSize(qint64 base)
{
    return double(std::clamp<qint64>(base - 14, 10, 20));
}
double kdsWaitBadgeDetailFontSize(qint64 base)
{
    return kdsDetailTimeFontSize(base) - 1;
}

KdsLineQty KdsLineQty::of(const SalesDetail &line)
{
    // Returned pieces leave the total first. With 5 sold, 1 returned, 1 crossed out and a
    // productionNum of 2, open is 4, both flags are false and 1 remains. A fully returned line
    // with no other counts has both flags true.
    const double open = line.salesQty - line.returnQty;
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

// The raw count is passed on unchanged, while countText is empty for zero or less, so a chip can
// leave the number out.
QVariantMap kdsChipVariant(const QString &label, double count, bool selected)
{
    return {{u"label"_s, label},
            {u"countText"_s, count > 0 ? merrow::formatQuantity(count) : QString()},
            {u"count"_s, count},
            {u"selected"_s, selected}};
}

// An unknown or missing code gives no badge at all; a known channel without its own case still
// gets one, in the grey preset.
std::optional<KdsTagView> kdsChannelBadge(const std::optional<QString> &code)
{
    const std::optional<Channel> channel = channelFromCode(code);
    if (!channel)
        return std::nullopt;
    quint32 bg = 0xFF757575;
    switch (*channel) {
    case Channel::CS: bg = 0xFF9E9E9E; break;
    case Channel::WX:
    case Channel::XCX: bg = 0xFF07C160; break;
    case Channel::EL: bg = 0xFF0085FF; break;
    case Channel::MT: bg = 0xFFFFD100; break;
    case Channel::JD: bg = 0xFFE1251B; break;
    case Channel::MB: bg = 0xFFFF6A00; break;
    case Channel::ALI: bg = 0xFF1677FF; break;
    case Channel::SCAN: bg = 0xFF7B61FF; break;
    default: break;
    }
    // The yellow fill is too light for white text, so it alone gets near-black.
    const QColor text = *channel == Channel::MT ? QColor::fromRgbF(0, 0, 0, 0.87f) : kVisualWhite;
    return KdsTagView{channelInfo(*channel).badge, visualArgb(bg), text};
}

// Tags come in a fixed order: waiting, called, urged. timeoutUrge only darkens the red of the urge
// tag and adds no tag when urgeCount is zero.
QList<KdsTagView> kdsDishStatusTags(const KdsLocalizations &texts, bool waiting, bool called, qint64 urgeCount,
                                    bool timeoutUrge)
{
    QList<KdsTagView> tags;
    if (waiting)
        tags.append({texts.text(tk::kds_waiting_short), visualArgb(0xFFF57C00), kVisualWhite});
    if (called)
        tags.append({texts.text(tk::kds_called_short), visualArgb(0xFF43A047), kVisualWhite});
    if (urgeCount > 0)
        tags.append({texts.text(tk::kds_urge_short), visualArgb(timeoutUrge ? 0xFFC62828 : 0xFFE53935), kVisualWhite});
    return tags;
}

KdsFooterView kdsFooterActions(const KdsLocalizations &texts, const KdsFooterInput &in)
{
    KdsFooterView view;
    if (in.showOut && !in.allOut) {
        // Make or out changes only the label and colour. The action stays "primary" in both cases,
        // so its handler has to work out for itself which one is meant.
        const bool make = in.makeMode && in.stage != 1;
        view.buttons.append({u"primary"_s, texts.text(make ? tk::make_item : tk::out_item),
                             visualArgb(make ? 0xFF2196F3 : 0xFFFF8C00)});
    }
    // Retreat depends on anyRemaining and not on allOut, so it can still be offered after the
    // primary and cancel-table buttons are gone.
    if (in.showRetreat && in.anyRemaining)
        view.buttons.append({u"retreat"_s, texts.text(tk::retreat_short), visualArgb(0xFFE53935)});
    if (in.showCancelTable && !in.allOut)
        view.buttons.append({u"cancelTable"_s, texts.text(tk::cancel_table), visualArgb(0xFF757575)});
    view.pendingOut = qint64(in.pendingOut);
    view.pendingMake = qint64(in.pendingMake);
    return view;
}

} // namespace kds
