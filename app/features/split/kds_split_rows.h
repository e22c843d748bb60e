#pragma once

#include "features/board_kit/cards/kds_card_rows.h"
#include "features/split/kds_split_reducer.h"

#include <QColor>
#include <QVariantMap>

namespace kds {

// The row data of the split board's dish tiles and panel line cards: every colour, text and flag the QML
// binds, computed here so that tests read the rules without a window.

struct KDS_APP_EXPORT KdsSplitDishTileView
{
    QString key;
    QColor background;
    QColor border;
    int borderWidth = 1;
    QList<KdsTagView> tags; // the status marks, when shown
    double markFontSize = 0;
    QString qtyText; // the badge, "" when none
    double qtyFontSize = 0;
    QColor qtyColor; // blue in the making view, orange otherwise
    QString waitingText; // the small waiting text of the large-number variant
    bool delivery = false; // every line from a delivery channel
    QString giftPrefix; // "赠" when a line is a gift
    QString name;
    QColor nameColor;
    double nameFontSize = 0;
    QString bigQtyText; // the large-number variant's quantity, "" when none
    double bigQtyFontSize = 0;
    bool operator==(const KdsSplitDishTileView &) const = default;
};

struct KDS_APP_EXPORT KdsSplitTileInput
{
    const KdsConfig &config;
    const KdsLocalizations &texts;
    bool making = false;
    bool selected = false;
};
KDS_APP_EXPORT qint64 kdsSplitDishLevel(const KdsSplitDish &dish, bool making);
KDS_APP_EXPORT KdsSplitDishTileView kdsSplitDishTile(const KdsSplitTileInput &in, const KdsSplitDish &dish,
                                                     const QString &key);

struct KDS_APP_EXPORT KdsSplitLineView
{
    QString key; // the line's id
    bool ticked = false;
    bool overdue = false; // timeout level exactly 1
    QColor background;
    QColor border;
    int borderWidth = 1;
    double fontSize = 0; // the effective detail size
    QString clockText;
    QString waitText;
    QColor waitColor;
    QString tableLabel;
    QString qtyText;
    QColor qtyColor;
    QList<KdsTagView> tags;
    double markFontSize = 0;
    QString marks; // "[赠][料][退]"
    QColor marksColor;
    QString name;
    QString specsText;
    QString packText;
    std::optional<KdsTagView> channel;
    QString addText;
    QString attrText;
    QString remarkText;
    QString fieldText;
    double maxValue = 0;
    bool allowDecimal = false;
    bool showAction = false;
    QString actionLabel;
    QColor actionColor;
    QString greenTip;
    bool operator==(const KdsSplitLineView &) const = default;
};

struct KDS_APP_EXPORT KdsSplitLineInput
{
    const KdsConfig &config;
    const KdsLocalizations &texts;
    KdsSplitStage stage;
    qint64 nowMs = 0;
};
// "HH:mm:ss" of a "yyyy-MM-dd HH:mm:ss" text, "" for a shorter one.
KDS_APP_EXPORT QString kdsSplitClockTime(const std::optional<QString> &text);
KDS_APP_EXPORT KdsSplitLineView kdsSplitLine(const KdsSplitLineInput &in, const SalesDetail &line, bool ticked,
                                             const QString &tableLabel, const QString &fieldText);

} // namespace kds
