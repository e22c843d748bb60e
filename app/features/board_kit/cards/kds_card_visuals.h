#pragma once

#include "core/app_export.h"
#include "core/theme/row_palette.h"
#include "records/kds_config.h"
#include "records/kds_models.h"
#include "records/sales_detail.h"

#include <QColor>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace kds {

class KdsLocalizations;

// The colour of a timeout level: grey below 1, then the three configured ARGB colours (4 and above as 3).
KDS_APP_EXPORT QColor kdsTimeoutColor(const KdsConfig &config, qint64 level);
// The background of an overdue card or badge.
KDS_APP_EXPORT QColor kdsTimeoutBgColor(const KdsConfig &config, qint64 level, bool dark = false);

// "HH:mm" of a stored date-time, in local time also when the text carries a zone; an unparseable text
// shorter than 11 characters unchanged, a longer one its characters 10 to 18.
KDS_APP_EXPORT QString formatKdsTime(const std::optional<QString> &text);
// "HH:mm" of a parseable date-time, "" otherwise (the cards' own clock texts).
KDS_APP_EXPORT QString kdsHourMinute(const std::optional<QString> &text);
// Whole minutes from a stored date-time to now (0 for none, unparseable or the future); nothing when
// the text does not parse.
KDS_APP_EXPORT std::optional<qint64> kdsMinutesSince(const std::optional<QString> &text, qint64 nowMs);
// Minutes a line has waited: the engine's outMinutes when above 0, else from its creation time.
KDS_APP_EXPORT qint64 kdsWaitMinutes(const SalesDetail &line, qint64 nowMs);

// The clock time of a stored date-time with its alarm-clock icon, tinted by the timeout level. Hidden when
// NO_DETAIL_TIME is on or the time gives no text.
struct KDS_APP_EXPORT KdsTimeTextView
{
    bool visible = false;
    QString text;
    QColor textColor;
    QColor iconColor;
    QVariantMap toVariant() const;
    bool operator==(const KdsTimeTextView &) const = default;
};
KDS_APP_EXPORT KdsTimeTextView kdsTimeText(const KdsConfig &config, const std::optional<QString> &time, qint64 level);

// How long a dish line has waited ("等5分"), coloured by its timeout level, with no background. Hidden
// when NO_DETAIL_TIME is on or the line has not waited a minute.
struct KDS_APP_EXPORT KdsWaitBadgeView
{
    bool visible = false;
    QString text;
    QColor color;
    QVariantMap toVariant() const;
    bool operator==(const KdsWaitBadgeView &) const = default;
};
KDS_APP_EXPORT KdsWaitBadgeView kdsWaitBadge(const KdsConfig &config, const KdsLocalizations &texts,
                                             const SalesDetail &line, qint64 nowMs);

KDS_APP_EXPORT double kdsTimeFontSize(qint64 base);
KDS_APP_EXPORT double kdsWaitBadgeFontSize(qint64 base);
KDS_APP_EXPORT double kdsDetailTimeFontSize(qint64 base);
KDS_APP_EXPORT double kdsWaitBadgeDetailFontSize(qint64 base);

// The quantity rules of a dish line.
struct KDS_APP_EXPORT KdsLineQty
{
    bool fullyOut = false; // crossoutNum >= salesQty - returnQty
    bool fullyMaking = false; // productionNum >= salesQty - returnQty - crossoutNum
    double remaining = 0; // salesQty - returnQty - crossoutNum - productionNum
    static KdsLineQty of(const SalesDetail &line);
};

// A small coloured box with a text: status tags, channel badges, pills, chips.
struct KDS_APP_EXPORT KdsTagView
{
    QString text;
    QColor color;
    QColor textColor;
    QVariantMap toVariant() const;
    bool operator==(const KdsTagView &) const = default;
};

// A button of a card: what it says, its colour and the action it reports back to the board.
struct KDS_APP_EXPORT KdsButtonView
{
    QString action;
    QString label;
    QColor color;
    QVariantMap toVariant() const;
    bool operator==(const KdsButtonView &) const = default;
};

// The channel badge of a code; nothing for an empty or unknown code.
KDS_APP_EXPORT std::optional<KdsTagView> kdsChannelBadge(const std::optional<QString> &code);
// Up to three status tags: waiting, called, urged (dark red when the timeout level is exactly 1).
KDS_APP_EXPORT QList<KdsTagView> kdsDishStatusTags(const KdsLocalizations &texts, bool waiting, bool called,
                                                   qint64 urgeCount, bool timeoutUrge);

// What the footer of the order and table cards shows.
struct KDS_APP_EXPORT KdsFooterInput
{
    bool makeMode = false;
    int stage = 0;
    bool showOut = false;
    bool showRetreat = false;
    bool showCancelTable = false;
    bool allOut = false;
    bool anyRemaining = false;
    double pendingOut = 0;
    double pendingMake = 0;
};

struct KDS_APP_EXPORT KdsFooterView
{
    QList<KdsButtonView> buttons; // "primary", "retreat", "cancelTable"
    qint64 pendingOut = 0; // shown when above 0
    qint64 pendingMake = 0;
    bool operator==(const KdsFooterView &) const = default;
};
KDS_APP_EXPORT KdsFooterView kdsFooterActions(const KdsLocalizations &texts, const KdsFooterInput &in);

// The card frame: level, border and background.
struct KDS_APP_EXPORT KdsCardFrame
{
    qint64 level = 0;
    QColor border;
    int borderWidth = 1;
    QColor background;
    bool operator==(const KdsCardFrame &) const = default;
};

QVariantList kdsVariantList(const QList<KdsTagView> &tags);
QVariantList kdsVariantList(const QList<KdsButtonView> &buttons);
// A chip of the boards' category, area and channel bars: {label, countText, count, selected}; the count
// is shown only above 0.
KDS_APP_EXPORT QVariantMap kdsChipVariant(const QString &label, double count, bool selected);

} // namespace kds
