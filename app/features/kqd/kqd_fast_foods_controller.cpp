/*
 * Drives a pickup board from two sources, the configuration and the board state, whose changes
 * both end in rebuild(). That method picks the stages for the area's size, turns each stage's
 * orders into card rows and signals a change of columns. Taps and pushed calls meet in doCall(),
 * which marks the number, redraws, speaks it and starts the timer that ends the mark. The refresh
 * timer only requests a load; the cards change when the state signals.
 */
#include "features/kqd/kqd_fast_foods_controller.h"

#include "core/theme/app_theme.h"
#include "engine/boards/kqd_state_notifier.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/orders/kds_order_loads.h"
#include "engine/state/kds_engine_ports.h"
#include "engine/state/kds_engine_text.h"
#include "features/shared/drawer/app_drawer_controller.h"
#include "merrow/utils/clock.h"

#include <QHash>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

QColor pickupAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

QColor pickupStageColour(KqdFastFoodsController::Stage stage)
{
    switch (stage) {
    case KqdFastFoodsController::queuing:
        return AppTheme::blue();
    case KqdFastFoodsController::making:
        return AppTheme::teal();
    case KqdFastFoodsController::ready:
        break;
    }
    return AppTheme::green();
}

QString pickupStageIcon(KqdFastFoodsController::Stage stage)
{
    switch (stage) {
    case KqdFastFoodsController::queuing:
        return u"queue"_s;
    case KqdFastFoodsController::making:
        return u"restaurant"_s;
    case KqdFastFoodsController::ready:
        break;
    }
    return u"notifications"_s;
}

QString pickupTextOr(const QString &text, const QString &fallback)
{
    return text.isEmpty() ? fallback : text;
}

bool pickupBothStages(const KdsConfig &config)
{
    return config.isStand && config.isProduction;
}

// The whole part of a positive quantity with its unit; "" for none, 0 or less.
QString pickupWholeQuantity(double value, const QString &unit)
{
    // Written as a negation so that NaN is rejected too.
    if (!(value > 0))
        return QString();
    // Format 'f' with no decimals keeps large values free of exponents; 2.9 with the unit 份 gives
    // "2份".
    return QString::number(std::trunc(value), 'f', 0) + unit;
}

QList<Salesh> pickupStageList(const QList<QList<Salesh>> &lists, KqdFastFoodsController::Stage stage)
{
    // Lists are indexed by stage, and an absent one counts as no orders: with two lists, ready (2)
    // gets an empty list.
    return lists.size() > int(stage) ? lists.at(int(stage)) : QList<Salesh>();
}

} // namespace

// Starting from the current nonce keeps a call made before the board opened from being announced.
KqdFastFoodsController::KqdFastFoodsController(KdsConfigNotifier &config, KqdStateNotifier &kqd,
                                               KdsAnnouncements &voice, merrow::Clock &clock, KdsOrderLoads &loads,
                                               AppDrawerController *drawer, QObject *parent)
    : QObject(parent)
    , m_config(config)
    , m_kqd(kqd)
    , m_voice(voice)
    , m_clock(clock)
    , m_loads(loads)
    , m_drawer(drawer)
    , m_seenNonce(kqd.state().callEventNonce)
{
    if (m_drawer)
        m_drawer->setParent(this);
    const QList<KeyedRole<KqdCardRow>> roles{
        keyedRole("number", &KqdCardRow::number),
        keyedRole("table", &KqdCardRow::table),
        keyedRole<KqdCardRow>("showTable", [](const KqdCardRow &r) { return !r.table.isEmpty(); }),
        keyedRole("quantity", &KqdCardRow::quantity),
        keyedRole("highlighted", &KqdCardRow::highlighted),
    };
    // The models must exist before rebuild(), which fills all three, and they stay for the
    // controller's life, so the pointers given out by columns() remain valid that long.
    for (auto &model : m_cards)
        model = std::make_unique<KeyedListModel<KqdCardRow>>(roles, &KqdCardRow::key);

    connect(&m_config, &KdsConfigNotifier::changed, this, [this] {
        Q_EMIT changed();
        rebuild();
    });
    connect(&m_kqd, &KqdStateNotifier::changed, this, &KqdFastFoodsController::onStateChanged);

    // The first request comes at the first tick, not on opening.
    m_refreshTimer = m_clock.createTimer();
    connect(m_refreshTimer.get(), &merrow::ClockTimer::timeout, this, [this] {
        // A failed reload keeps the lists on screen; the failure is only logged.
        merrow::runDetached(m_loads.getKqdSales(), merrow::logErrors(QStringLiteral("[KQD] getKqdSales")));
    });
    m_refreshTimer->start(refreshMs);
    // The area is still 0 x 0 here, which counts as square, so the board starts with two columns
    // until setAreaSize() reports a landscape area.
    rebuild();
}

// Defined here because unique_ptr needs the complete ClockTimer to delete it, and the header only
// forward-declares that type.
KqdFastFoodsController::~KqdFastFoodsController() = default;

const KdsConfig &KqdFastFoodsController::configState() const
{
    return m_config.state();
}

qreal KqdFastFoodsController::baseFontSizeOf(const KdsConfig &config)
{
    return qreal(config.queueBaseFz >= 1 ? config.queueBaseFz : config.baseFz);
}

QList<KqdFastFoodsController::Stage> KqdFastFoodsController::stagesFor(const KdsConfig &config, qreal width,
                                                                       qreal height)
{
    // Without a positive setting the count is 3 when both flags are set, otherwise 2. The result
    // is two or three columns whatever the setting: with both flags on a 1920 x 1080 area, 4 gives
    // three and 1 gives two.
    qint64 count = config.queueColumnsNum > 0 ? config.queueColumnsNum : (pickupBothStages(config) ? 3 : 2);
    // A portrait (or square) area holds two columns at most.
    if (!(width > height) && count > 2)
        count = 2;
    if (pickupBothStages(config) && count >= 3)
        return {queuing, making, ready};
    return {queuing, ready};
}

QString KqdFastFoodsController::quantityTextOf(const Salesh &head, Stage stage, const KdsConfig &config)
{
    if (!pickupBothStages(config))
        return pickupWholeQuantity(head.outNum, u"份"_s);
    switch (stage) {
    case queuing:
        return pickupWholeQuantity(head.tmpQueueQty.value_or(0), u"单"_s);
    case making:
        return pickupWholeQuantity(head.tmpProductionQty.value_or(0), u"单"_s);
    case ready:
        break;
    }
    return pickupWholeQuantity(head.tmpCrossoutQty.value_or(0), u"单"_s);
}

QString KqdFastFoodsController::title() const
{
    return u"快餐出品"_s;
}

QString KqdFastFoodsController::footerText() const
{
    return pickupTextOr(configState().kdsQueueNotity, u"请留意您的点餐取餐号码"_s);
}

QString KqdFastFoodsController::emptyText() const
{
    return u"暂无数据"_s;
}

QColor KqdFastFoodsController::highlightBorder()
{
    return AppTheme::green();
}

QColor KqdFastFoodsController::highlightFill()
{
    return pickupAlpha(AppTheme::green(), 0.2);
}

QColor KqdFastFoodsController::cardFill()
{
    return pickupAlpha(AppTheme::white(), 0.05);
}

const QList<KqdCardRow> &KqdFastFoodsController::cardsOf(Stage stage) const
{
    return m_cards[int(stage)]->rows();
}

QVariantList KqdFastFoodsController::columns() const
{
    const KdsConfig &config = configState();
    QVariantList columns;
    for (const Stage stage : m_stages) {
        const QColor colour = pickupStageColour(stage);
        QString caption;
        switch (stage) {
        case queuing:
            caption = pickupTextOr(config.kdsQueueQueuing, u"排队"_s);
            break;
        case making:
            caption = pickupTextOr(config.kdsQueueMaking, u"制作"_s);
            break;
        case ready:
            caption = pickupTextOr(config.kdsQueueCalling, u"取餐"_s);
            break;
        }
        columns.append(QVariantMap{
            {u"stage"_s, int(stage)},
            {u"caption"_s, caption},
            {u"icon"_s, pickupStageIcon(stage)},
            {u"headerColor"_s, pickupAlpha(colour, 0.8)},
            {u"bodyColor"_s, pickupAlpha(colour, 0.05)},
            {u"borderColor"_s, pickupAlpha(colour, 0.3)},
            {u"quantityColor"_s, colour},
            {u"empty"_s, m_cards[int(stage)]->rowCount() == 0},
            {u"cards"_s, QVariant::fromValue<QObject *>(m_cards[int(stage)].get())},
        });
    }
    return columns;
}

void KqdFastFoodsController::setAreaSize(qreal width, qreal height)
{
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    rebuild();
}

void KqdFastFoodsController::rebuild()
{
    const KdsConfig &config = configState();
    // Taken before m_stages and the rows change, so that the comparison at the end notices a
    // difference in the stages shown or in their empty flags. Changes to the cards themselves go
    // through the column's model and need no columnsChanged().
    const QVariantList before = columns();
    m_stages = stagesFor(config, m_width, m_height);
    const QList<QList<Salesh>> &lists = m_kqd.state().kqdList;
    // A making stage without a column is filled as well, so its cards are current as soon as the
    // column appears.
    for (const Stage stage : {queuing, making, ready}) {
        QList<KqdCardRow> rows;
        QHash<QString, int> seen;
        for (const Salesh &head : pickupStageList(lists, stage)) {
            KqdCardRow row;
            row.number = head.salesNo.value_or(QString());
            // An order may be listed twice in one stage (a repeated head): its occurrence keeps keys apart.
            const QString id = head.id ? *head.id : u"#"_s + row.number;
            // The counter starts at 0 for a new id: id 77 listed twice gives "77/0" and "77/1",
            // and an order without an id but with number 12 gives "#12/0".
            row.key = id + u'/' + QString::number(seen[id]++);
            // Only a missing showTableName falls back to tableName; one that is present but empty
            // stays and hides the line.
            row.table = head.showTableName.value_or(head.tableName.value_or(QString()));
            row.quantity = quantityTextOf(head, stage, config);
            // Matching is by number, so a called card stays lit when its order moves to another
            // stage while the highlight runs.
            row.highlighted = m_highlighted && row.number == m_highlightedNo;
            rows.append(std::move(row));
        }
        m_cards[int(stage)]->setRows(std::move(rows));
    }
    if (columns() != before)
        Q_EMIT columnsChanged();
}

void KqdFastFoodsController::onStateChanged()
{
    rebuild();
    const KqdState &state = m_kqd.state();
    // Only a change of the call counter is a call; other changes of the state only redraw.
    if (state.callEventNonce == m_seenNonce)
        return;
    // Recorded before the checks below, so a counter change that brings no call is not looked at
    // again when a later state change keeps the same nonce.
    m_seenNonce = state.callEventNonce;
    if (state.callEventNonce <= m_lastCallNonce || !state.lastCall)
        return;
    m_lastCallNonce = state.callEventNonce;
    // A call without a number is used up silently, as its nonce is already stored.
    const QString number = state.lastCall->queueNo.value_or(QString());
    // A pushed call neither waits for nor clears the tap gate.
    if (!number.isEmpty())
        doCall(number);
}

void KqdFastFoodsController::tapCard(const QString &number)
{
    if (!m_callReady)
        return;
    // The gate closes before the call and reopens in endHighlight(). A pushed call in between
    // restarts the timer: with a tap at 0 s and a push at 3 s, taps work again at 8 s, not at 5 s.
    m_callReady = false;
    doCall(number);
}

void KqdFastFoodsController::doCall(const QString &number)
{
    m_highlighted = true;
    m_highlightedNo = number;
    rebuild();
    m_voice.playCallNumber(number, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    // Every call restarts the highlight's 5 s.
    m_highlightTimer = m_clock.createTimer();
    // Replacing the timer destroyed the old one, so an earlier call's timeout cannot cut this
    // highlight short.
    m_highlightTimer->setSingleShot(true);
    connect(m_highlightTimer.get(), &merrow::ClockTimer::timeout, this, &KqdFastFoodsController::endHighlight);
    m_highlightTimer->start(highlightMs);
}

void KqdFastFoodsController::endHighlight()
{
    // m_highlightedNo keeps its value; the flag alone decides whether it counts.
    m_highlighted = false;
    m_callReady = true;
    rebuild();
}

} // namespace kds
