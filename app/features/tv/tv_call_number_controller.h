#pragma once

#include "core/app_export.h"
#include "core/router/screen_tools.h"
#include "core/theme/row_palette.h"
#include "core/ui/keyed_list_model.h"
#include "features/shared/drawer/app_drawer_controller.h"
#include "features/tv/tv_board_rules.h"
#include "records/queue_models.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QQmlEngine>
#include <QUrl>
#include <QVariantList>
#include <functional>
#include <memory>

namespace merrow {
class Clock;
class ClockTimer;
} // namespace merrow

namespace kds {

class KdsOrderLoads;
class KdsAudioService;
class KdsConfigNotifier;
class KqdStateNotifier;
class TvCallSettingsNotifier;

// One queue card of the board: the queue's heading and its waiting tickets, in the colours of its place.
struct TvQueueCardRow
{
    QString key;
    QString heading;
    QColor background;
    QColor ink;
    // [{number, details, status, called}]
    QVariantList tickets;
};

// The queue-calling board of a television: every take-a-number queue with its waiting tickets beside the
// numbers already called, and a popup plus the spoken call for each number the cashier calls. It reloads
// the queues and the waiting minutes every 30 s and scrolls an overflowing strip of queues every 10 s;
// every timer runs on the given clock and ends with the board.
class KDS_APP_EXPORT TvCallNumberController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the router")
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString settingsTooltip READ settingsTooltip CONSTANT)
    // The board's own fixed colours: a black title bar at 87 % with white text, the popup box's shadow.
    Q_PROPERTY(QColor barBackground READ barBackground CONSTANT)
    Q_PROPERTY(QColor barInk READ barInk CONSTANT)
    Q_PROPERTY(QColor popupShadow READ popupShadow CONSTANT)
    Q_PROPERTY(kds::AppDrawerController *drawer READ drawer CONSTANT)
    Q_PROPERTY(QUrl advertSource READ advertSource NOTIFY changed)
    Q_PROPERTY(bool hasAdvert READ hasAdvert NOTIFY changed)
    Q_PROPERTY(bool verticalLayout READ verticalLayout NOTIFY changed)
    Q_PROPERTY(bool showCalledList READ showCalledList NOTIFY changed)
    Q_PROPERTY(QColor calledBackground READ calledBackground NOTIFY changed)
    Q_PROPERTY(QColor calledInk READ calledInk NOTIFY changed)
    Q_PROPERTY(double calledFontSize READ calledFontSize NOTIFY changed)
    Q_PROPERTY(QString calledHeading READ calledHeading CONSTANT)
    Q_PROPERTY(QString calledEmptyText READ calledEmptyText NOTIFY changed)
    Q_PROPERTY(QStringList calledLines READ calledLines NOTIFY changed)
    Q_PROPERTY(bool queueEmpty READ queueEmpty NOTIFY changed)
    // The queue cards: what their size is computed from, told once per rebuild (not the view's own count,
    // which changes while the view lays out the cards of that size).
    Q_PROPERTY(int queueCount READ queueCount NOTIFY changed)
    Q_PROPERTY(QString queueEmptyText READ queueEmptyText NOTIFY changed)
    Q_PROPERTY(bool queueVertical READ queueVertical NOTIFY changed)
    Q_PROPERTY(bool fitScreen READ fitScreen NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel *queues READ queues CONSTANT)
    Q_PROPERTY(bool popupShown READ popupShown NOTIFY popupChanged)
    Q_PROPERTY(bool popupContentShown READ popupContentShown NOTIFY popupChanged)
    // 0 centred column, 1 centred row, 2 top banner, 3 full screen.
    Q_PROPERTY(int popupLayout READ popupLayout NOTIFY popupChanged)
    Q_PROPERTY(QString popupNumber READ popupNumber NOTIFY popupChanged)
    // [{text, highlight}]
    Q_PROPERTY(QVariantList popupFirstLine READ popupFirstLine NOTIFY popupChanged)
    Q_PROPERTY(QVariantList popupSecondLine READ popupSecondLine NOTIFY popupChanged)
    Q_PROPERTY(QColor popupNumberColor READ popupNumberColor NOTIFY changed)
    Q_PROPERTY(QColor popupTextColor READ popupTextColor NOTIFY changed)
    Q_PROPERTY(QColor popupBackground READ popupBackground NOTIFY changed)
    Q_PROPERTY(double popupNumberFontSize READ popupNumberFontSize NOTIFY changed)
    Q_PROPERTY(double popupTextFontSize READ popupTextFontSize NOTIFY changed)
    Q_PROPERTY(int popupMaxWidth READ popupMaxWidth NOTIFY changed)
    Q_PROPERTY(int popupMaxHeight READ popupMaxHeight NOTIFY changed)
    Q_PROPERTY(int popupMinWidth READ popupMinWidth NOTIFY changed)
    Q_PROPERTY(int popupMinHeight READ popupMinHeight NOTIFY changed)
    Q_PROPERTY(int popupInsetH READ popupInsetH NOTIFY changed)
    Q_PROPERTY(int popupInsetV READ popupInsetV NOTIFY changed)

public:
    static constexpr qint64 refreshMs = 30'000;
    static constexpr qint64 minutesMs = 30'000;
    static constexpr qint64 scrollMs = 10'000;
    static constexpr int scrollAnimationMs = 2000;
    static constexpr int cardGap = 8;

    struct Deps
    {
        ScreenTools tools;
        KdsConfigNotifier &config;
        TvCallSettingsNotifier &settings;
        KqdStateNotifier &kqd;
        KdsAudioService &audio;
        merrow::Clock &clock;
        KdsOrderLoads &loads; // its queue load fills the queue state
        AppDrawerController *drawer = nullptr; // the board owns it
        TvAssets assets = TvAssets::application();
    };

    explicit TvCallNumberController(Deps deps, QObject *parent = nullptr);
    ~TvCallNumberController() override;

    // Loads the queues once, then starts the reload, waiting-minute and scroll timers.
    void start();

    QString title() const;
    QString settingsTooltip() const;
    AppDrawerController *drawer() const { return m_drawer; }
    QColor barBackground() const { return RowPalette::tvBar(); }
    QColor barInk() const { return RowPalette::white(); }
    QColor popupShadow() const { return RowPalette::tvPopupShadow(); }
    QUrl advertSource() const { return m_advert.value_or(QUrl()); }
    bool hasAdvert() const { return m_advert.has_value(); }
    bool verticalLayout() const;
    bool showCalledList() const;
    QColor calledBackground() const;
    QColor calledInk() const;
    double calledFontSize() const;
    QString calledHeading() const;
    QString calledEmptyText() const;
    QStringList calledLines() const;
    bool queueEmpty() const { return m_cards.rows().isEmpty(); }
    int queueCount() const { return int(m_cards.rows().size()); }
    QString queueEmptyText() const;
    bool queueVertical() const;
    bool fitScreen() const;
    QAbstractItemModel *queues() { return &m_cards; }
    const QList<TvQueueCardRow> &cards() const { return m_cards.rows(); }

    bool popupShown() const { return m_popupShown; }
    bool popupContentShown() const { return m_contentShown; }
    int popupLayout() const;
    QString popupNumber() const { return m_popupNumber; }
    QVariantList popupFirstLine() const;
    QVariantList popupSecondLine() const;
    const QList<TvPopupPiece> &firstLinePieces() const { return m_firstLine; }
    const QList<TvPopupPiece> &secondLinePieces() const { return m_secondLine; }
    QColor popupNumberColor() const;
    QColor popupTextColor() const;
    QColor popupBackground() const;
    double popupNumberFontSize() const;
    double popupTextFontSize() const;
    int popupMaxWidth() const { return box().maxWidth; }
    int popupMaxHeight() const { return box().maxHeight; }
    int popupMinWidth() const { return box().minWidth; }
    int popupMinHeight() const { return box().minHeight; }
    int popupInsetH() const { return box().insetH; }
    int popupInsetV() const { return box().insetV; }

    // The size of one card of the scrolling strip along the queue area's direction, from the window's size.
    Q_INVOKABLE qreal queueCardExtent(qreal windowWidth, qreal windowHeight) const;
    // The size of one card in a strip of this length holding count cards: the size above when they all fit;
    // otherwise the size nearest below it (above it when that would go under the least card size) at which
    // the strip shows whole cards only, at rest and at the end of a scroll: a card cut at the strip's end
    // hides its heading and waiting times.
    Q_INVOKABLE qreal queueCardExtentIn(qreal stripLength, int count, qreal windowWidth, qreal windowHeight) const;
    // How far the strip of queues can scroll (content minus view); the view reports it.
    Q_INVOKABLE void setScrollRange(qreal range) { m_scrollRange = range; }
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void openDrawer();

    // The whole minutes a ticket has waited, as last computed; nothing when none is stored.
    std::optional<qint64> waitingMinutes(const QString &ticketKey) const;

Q_SIGNALS:
    void changed();
    void popupChanged();
    // The strip of queues should move to its end (or its start) over scrollAnimationMs.
    void scrollRequested(bool toEnd);

private:
    const TvCallSettings &settingsState() const { return m_settings; }
    TvPopupBox box() const { return tvPopupBox(m_settings.popupSize); }
    void onSettingsChanged();
    void onQueueStateChanged();
    void rebuild();
    void refreshNow();
    [[nodiscard]] merrow::Task<void> refresh();
    void updateWaitingMinutes();
    void autoScroll();
    void showCall(const QueueCall &call);
    void hidePopup();
    void onBlinkTick();

    ScreenTools m_tools;
    KdsConfigNotifier &m_config;
    TvCallSettingsNotifier &m_settingsHolder;
    KqdStateNotifier &m_kqd;
    KdsAudioService &m_audio;
    merrow::Clock &m_clock;
    KdsOrderLoads &m_loads;
    AppDrawerController *m_drawer = nullptr;
    TvAssets m_assets;

    // The settings as used: every number inside its limits.
    TvCallSettings m_settings;
    std::optional<QUrl> m_advert;
    std::optional<QString> m_advertSetting;
    bool m_advertRead = false;
    QHash<QString, qint64> m_minutes;
    KeyedListModel<TvQueueCardRow> m_cards;
    qint64 m_handledNonce = 0;
    bool m_started = false;

    std::unique_ptr<merrow::ClockTimer> m_refreshTimer;
    std::unique_ptr<merrow::ClockTimer> m_minutesTimer;
    std::unique_ptr<merrow::ClockTimer> m_scrollTimer;
    std::unique_ptr<merrow::ClockTimer> m_stayTimer;
    std::unique_ptr<merrow::ClockTimer> m_blinkTimer;
    qreal m_scrollRange = 0;
    bool m_scrollToEnd = true;

    bool m_popupShown = false;
    bool m_contentShown = true;
    int m_blinksLeft = 0;
    TvCallPopupEffect m_blinkEffect = TvCallPopupEffect::blinkThenStay;
    QString m_popupNumber;
    QList<TvPopupPiece> m_firstLine;
    QList<TvPopupPiece> m_secondLine;
};

} // namespace kds
