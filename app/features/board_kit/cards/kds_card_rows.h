#pragma once

#include "features/board_kit/cards/kds_card_visuals.h"
#include "records/sales_table.h"
#include "records/salesh.h"

#include <QList>
#include <QVariantMap>

namespace kds {

// What every card of one board build shares: the configuration, the texts, the board's stage and the
// moment of the build (levels and wait minutes are recomputed on every build).
struct KDS_APP_EXPORT KdsCardContext
{
    const KdsConfig &config;
    const KdsLocalizations &texts;
    bool makeMode = false; // the board's dual flow
    int stage = 0; // 0 queue, 1 making
    qint64 nowMs = 0;
    bool canResumeStand = false; // the board offers "back to queue" (dual flow, making tab)
};

// The key of a dish line's card or row: its id.
KDS_APP_EXPORT QString kdsLineKey(const SalesDetail &line);

// Level from a time with MAXTIME: 1 once more than MAXTIME minutes have passed. A MAXTIME of 0 means no
// fallback timeout (as the engine reads a per-dish timeout of 0); otherwise every card would turn overdue
// a minute after it arrived.
KDS_APP_EXPORT qint64 kdsFallbackLevel(const KdsConfig &config, const std::optional<QString> &time, qint64 nowMs);

// A dish card (one dish line on the by-dish view).
struct KDS_APP_EXPORT KdsDishCardView
{
    QString key;
    KdsCardFrame frame;
    std::optional<KdsTagView> deliveryTag;
    QList<KdsTagView> tags;
    QString title;
    QColor titleColor;
    double titleFontSize = 0;
    QString waitText;
    KdsTagView waitBadge;
    double waitFontSize = 0;
    QString itemName;
    double nameFontSize = 0;
    QColor nameColor;
    std::optional<KdsTagView> channel;
    QString qtyText;
    double qtyFontSize = 0;
    QString attrText; // "口味: …" or ""
    QString remarkText; // "备注: …" or ""
    QString addText; // "加料: …" or ""
    double extraFontSize = 0;
    QString timeText; // "" when there is none
    bool hasTime = false;
    QColor timeColor;
    QList<KdsButtonView> buttons; // crossout, crossoutStend, crossoutMake, retreat, resumeStand
    QString tapAction; // crossout, crossoutStend or crossoutMake
    bool operator==(const KdsDishCardView &) const = default;
};

KDS_APP_EXPORT qint64 kdsDishCardLevel(const KdsCardContext &ctx, const SalesDetail &line);
KDS_APP_EXPORT KdsDishCardView kdsDishCard(const KdsCardContext &ctx, const SalesDetail &line, const QString &title);

// A dish row inside an order or table card.
struct KDS_APP_EXPORT KdsDetailRowView
{
    QString key;
    QList<KdsTagView> tags;
    QString name;
    double nameFontSize = 0;
    QColor nameColor;
    bool struck = false;
    QString waitText; // "" when no badge
    KdsTagView waitBadge;
    double waitFontSize = 0;
    std::optional<KdsTagView> channel;
    QString timeText; // "" when no time is shown
    bool hasTime = false;
    QColor timeColor;
    QColor iconColor;
    double timeFontSize = 0;
    QList<KdsButtonView> buttons; // itemCall, itemCrossout, itemRetreat
    KdsTagView qty;
    double qtyFontSize = 0;
    QString remarkText;
    double remarkFontSize = 0;
    QVariantMap toVariant() const;
    bool operator==(const KdsDetailRowView &) const = default;
};

// An order card or a table card (full mode on the normal board, compact on the split board).
struct KDS_APP_EXPORT KdsGroupCardView
{
    QString key;
    bool isTable = false;
    bool selected = false;
    KdsCardFrame frame;
    std::optional<KdsTagView> typeTag; // takeaway or packed orders
    QString title;
    QColor titleColor;
    double titleFontSize = 0;
    QList<KdsTagView> tags;
    QString timeText;
    bool hasTime = false;
    QColor timeColor;
    double timeFontSize = 0;
    std::optional<KdsTagView> countBadge; // compact mode
    std::optional<KdsTagView> areaChip; // compact table cards with an area
    QList<KdsDetailRowView> rows; // full mode
    QString emptyText; // "暂无菜品" when full mode has no rows
    QList<KdsTagView> channels;
    KdsFooterView footer;
    bool operator==(const KdsGroupCardView &) const = default;
};

struct KDS_APP_EXPORT KdsGroupCardOptions
{
    bool selected = false;
    bool showDetails = true;
    bool hasItemActions = true; // the normal board gives the per-line actions, the split board none
};

KDS_APP_EXPORT qint64 kdsOrderCardLevel(const KdsCardContext &ctx, const Salesh &order, const QList<KdsLine> &lines);
KDS_APP_EXPORT qint64 kdsTableCardLevel(const KdsCardContext &ctx, const SalesTable &table);
// The order card's title by PRIORITY: table, meal number or serial number with its suffix.
KDS_APP_EXPORT QString kdsOrderDisplayTitle(const KdsConfig &config, const KdsLocalizations &texts,
                                            const Salesh &order);
KDS_APP_EXPORT KdsGroupCardView kdsOrderCard(const KdsCardContext &ctx, const Salesh &order,
                                             const QList<KdsLine> &lines, const KdsGroupCardOptions &options = {});
KDS_APP_EXPORT KdsGroupCardView kdsTableCard(const KdsCardContext &ctx, const SalesTable &table,
                                             const KdsGroupCardOptions &options = {});

} // namespace kds
