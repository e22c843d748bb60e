#pragma once

#include "core/app_export.h"
#include "core/ui/keyed_list_model.h"
#include "features/shared/drawer/app_drawer_controller.h"
#include "records/kds_config.h"
#include "records/salesh.h"

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>
#include <functional>
#include <memory>

namespace merrow {
class Clock;
class ClockTimer;
} // namespace merrow

namespace kds {

class KdsOrderLoads;
class KdsAnnouncements;
class KdsConfigNotifier;
class KqdStateNotifier;

// One order card of a pickup column, as the column draws it.
struct KqdCardRow
{
    QString key;
    QString number; // the order number shown and called ("" when none)
    QString table; // "" hides the second line
    QString quantity; // "" draws nothing
    bool highlighted = false;
    bool operator==(const KqdCardRow &) const = default;
};

// The pickup board of a fast-food counter: the orders in two or three columns by stage (queuing, making,
// ready), reloaded every 5 s, and a number called by voice when staff tap its card or the cashier PC pushes
// a call. A called card stays green for 5 s; taps wait for that time to pass, pushed calls never wait.
class KDS_APP_EXPORT KqdFastFoodsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the router")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString footerText READ footerText NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
    Q_PROPERTY(qreal baseFontSize READ baseFontSize NOTIFY changed)
    // [{stage, caption, icon, headerColor, bodyColor, borderColor, quantityColor, cardBorder, empty, cards}]
    // for the columns shown, left to right.
    Q_PROPERTY(QVariantList columns READ columns NOTIFY columnsChanged)
    Q_PROPERTY(QColor highlightBorder READ highlightBorder CONSTANT)
    Q_PROPERTY(QColor highlightFill READ highlightFill CONSTANT)
    Q_PROPERTY(QColor cardFill READ cardFill CONSTANT)
    Q_PROPERTY(kds::AppDrawerController *drawer READ drawer CONSTANT)

public:
    enum Stage { queuing = 0, making = 1, ready = 2 };
    Q_ENUM(Stage)

    static constexpr qint64 refreshMs = 5000;
    static constexpr qint64 highlightMs = 5000;

    // engine: its pickup load runs every refreshMs, not waited for; voice: the announcement service;
    // drawer: the side drawer's controller (taken over, may be none).
    KqdFastFoodsController(KdsConfigNotifier &config, KqdStateNotifier &kqd, KdsAnnouncements &voice,
                           merrow::Clock &clock, KdsOrderLoads &loads, AppDrawerController *drawer,
                           QObject *parent = nullptr);
    ~KqdFastFoodsController() override;

    // The board's rules, from the configuration alone.
    static qreal baseFontSizeOf(const KdsConfig &config);
    // The stages shown for an area of this size, left to right.
    static QList<Stage> stagesFor(const KdsConfig &config, qreal width, qreal height);
    // "2单" (both stages in use: the card's stage quantity), "3份" (otherwise: its outNum), or "".
    static QString quantityTextOf(const Salesh &head, Stage stage, const KdsConfig &config);

    QString title() const;
    QString footerText() const;
    QString emptyText() const;
    qreal baseFontSize() const { return baseFontSizeOf(configState()); }
    QVariantList columns() const;
    static QColor highlightBorder();
    static QColor highlightFill();
    static QColor cardFill();
    AppDrawerController *drawer() const { return m_drawer; }

    bool highlighted() const { return m_highlighted; }
    QString highlightedNo() const { return m_highlightedNo; }
    bool callReady() const { return m_callReady; }
    QList<Stage> shownStages() const { return m_stages; }
    // The cards of a stage's column.
    const QList<KqdCardRow> &cardsOf(Stage stage) const;

    // The size of the columns area, from the page.
    Q_INVOKABLE void setAreaSize(qreal width, qreal height);
    // A tap on a card: calls its number unless a call's highlight still runs.
    Q_INVOKABLE void tapCard(const QString &number);

Q_SIGNALS:
    void changed();
    void columnsChanged();

private:
    const KdsConfig &configState() const;
    void rebuild();
    void onStateChanged();
    void doCall(const QString &number);
    void endHighlight();

    KdsConfigNotifier &m_config;
    KqdStateNotifier &m_kqd;
    KdsAnnouncements &m_voice;
    merrow::Clock &m_clock;
    KdsOrderLoads &m_loads;
    AppDrawerController *m_drawer = nullptr;
    std::unique_ptr<merrow::ClockTimer> m_refreshTimer;
    std::unique_ptr<merrow::ClockTimer> m_highlightTimer;
    // One card model per stage, whether its column is shown or not.
    std::unique_ptr<KeyedListModel<KqdCardRow>> m_cards[3];
    QList<Stage> m_stages;
    qreal m_width = 0;
    qreal m_height = 0;
    bool m_highlighted = false;
    QString m_highlightedNo;
    bool m_callReady = true;
    qint64 m_lastCallNonce = -1;
    // The nonce last seen, so that only a change of the nonce counts as a call.
    qint64 m_seenNonce = 0;
};

} // namespace kds
