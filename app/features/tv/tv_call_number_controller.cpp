/*
 * Runs a queue-call board from queue state, call settings and application configuration, whose
 * changes lead to a rebuild of the cards. start() loads the queues and sets timers for reloading,
 * waiting minutes and scrolling. A rise in the call event count goes to showCall(), which has the
 * number spoken and opens the popup, then lets a stay or blink timer end it. Waiting minutes are
 * kept per ticket in m_minutes: updateWaitingMinutes() fills the map and then calls rebuild(),
 * which only reads it.
 */
#include "features/tv/tv_call_number_controller.h"

#include "core/log/log.h"
#include "core/router/route_paths.h"
#include "engine/audio/kds_audio_service.h"
#include "engine/boards/kqd_state_notifier.h"
#include "engine/boards/tv_call_settings_notifier.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/orders/kds_enrichment.h"
#include "engine/orders/kds_order_loads.h"
#include "features/shared/drawer/app_drawer_controller.h"
#include "merrow/log/console.h"
#include "merrow/utils/clock.h"
#include "records/queue_models.h"

#include <QPointer>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

QVariantList piecesForQml(const QList<TvPopupPiece> &pieces)
{
    // The map keys are the names by which the QML side reads each piece, so they must change
    // together with it.
    QVariantList list;
    for (const TvPopupPiece &p : pieces)
        list.append(QVariantMap{{u"text"_s, p.text}, {u"highlight"_s, p.highlight}});
    return list;
}

} // namespace

TvCallNumberController::TvCallNumberController(Deps deps, QObject *parent)
    : QObject(parent)
    , m_tools(deps.tools)
    , m_config(deps.config)
    , m_settingsHolder(deps.settings)
    , m_kqd(deps.kqd)
    , m_audio(deps.audio)
    , m_clock(deps.clock)
    , m_loads(deps.loads)
    , m_drawer(deps.drawer)
    , m_assets(std::move(deps.assets))
    , m_settings(tvCallSettingsForUse(deps.settings.state()))
    , m_cards({keyedRole("key", &TvQueueCardRow::key), keyedRole("heading", &TvQueueCardRow::heading),
               keyedRole("background", &TvQueueCardRow::background), keyedRole("ink", &TvQueueCardRow::ink),
               keyedRole("tickets", &TvQueueCardRow::tickets)},
              &TvQueueCardRow::key)
    // Calls made before the board opened are not shown.
    , m_handledNonce(deps.kqd.state().callEventNonce)
{
    if (m_drawer)
        m_drawer->setParent(this);
    // Settings need their own slot, because m_settings is a limited copy that must be renewed
    // before the rebuild; the other sources are read live.
    connect(&m_settingsHolder, &TvCallSettingsNotifier::changed, this, &TvCallNumberController::onSettingsChanged);
    connect(&m_kqd, &KqdStateNotifier::changed, this, &TvCallNumberController::onQueueStateChanged);
    connect(&m_config, &KdsConfigNotifier::changed, this, &TvCallNumberController::rebuild);
    connect(&m_tools.texts, &KdsTexts::localeChanged, this, &TvCallNumberController::rebuild);
    // Gives the board its first content from the state already held, without waiting for start()
    // or a signal.
    rebuild();
}

TvCallNumberController::~TvCallNumberController() = default;

void TvCallNumberController::start()
{
    // A second call would load again and replace the running timers.
    if (m_started)
        return;
    m_started = true;
    // The repeating timer first fires after a whole interval, so the first load is made by hand.
    refreshNow();
    const auto every = [this](std::unique_ptr<merrow::ClockTimer> &timer, qint64 ms,
                              void (TvCallNumberController::*tick)()) {
        timer = m_clock.createTimer();
        connect(timer.get(), &merrow::ClockTimer::timeout, this, tick);
        timer->start(ms);
    };
    every(m_refreshTimer, refreshMs, &TvCallNumberController::refreshNow);
    every(m_minutesTimer, minutesMs, &TvCallNumberController::updateWaitingMinutes);
    every(m_scrollTimer, scrollMs, &TvCallNumberController::autoScroll);
}

QString TvCallNumberController::title() const
{
    return m_tools.texts.current().text(tk::queued_calling);
}

QString TvCallNumberController::settingsTooltip() const
{
    return u"叫号设置"_s;
}

bool TvCallNumberController::verticalLayout() const
{
    return m_settings.layout == TvCallLayout::vertical;
}

bool TvCallNumberController::showCalledList() const
{
    return m_settings.showCalledList;
}

QColor TvCallNumberController::calledBackground() const
{
    return argbColor(m_settings.calledListBackgroundColor);
}

QColor TvCallNumberController::calledInk() const
{
    return argbColor(m_settings.calledListTextColor);
}

double TvCallNumberController::calledFontSize() const
{
    return m_settings.calledListFontSize;
}

QString TvCallNumberController::calledHeading() const
{
    return u"已叫号"_s;
}

QString TvCallNumberController::calledEmptyText() const
{
    return m_settings.calledEmptyText;
}

QStringList TvCallNumberController::calledLines() const
{
    QStringList lines;
    // Built from the live queue state on each read, so nothing has to be kept in step; a reader
    // learns of new numbers through changed().
    for (const CalledNumber &called : m_kqd.state().callNumberList)
        lines.append(tvCalledLine(called.number, called.personNum));
    return lines;
}

QString TvCallNumberController::queueEmptyText() const
{
    return m_settings.queueEmptyText;
}

bool TvCallNumberController::queueVertical() const
{
    return m_settings.queueAreaLayout == TvQueueAreaLayout::vertical;
}

bool TvCallNumberController::fitScreen() const
{
    return m_settings.queueOverflowMode == TvQueueOverflowMode::fitScreen;
}

int TvCallNumberController::popupLayout() const
{
    // The enumerator's number is handed out, so renumbering the enumerators changes what the
    // reader gets.
    return int(m_settings.popupLayout);
}

QVariantList TvCallNumberController::popupFirstLine() const
{
    return piecesForQml(m_firstLine);
}

QVariantList TvCallNumberController::popupSecondLine() const
{
    return piecesForQml(m_secondLine);
}

QColor TvCallNumberController::popupNumberColor() const
{
    return argbColor(m_settings.popupNumberColor);
}

QColor TvCallNumberController::popupTextColor() const
{
    return argbColor(m_settings.popupTextColor);
}

QColor TvCallNumberController::popupBackground() const
{
    return argbColor(m_settings.popupBackgroundColor);
}

double TvCallNumberController::popupNumberFontSize() const
{
    return m_settings.popupNumberFontSize;
}

double TvCallNumberController::popupTextFontSize() const
{
    return m_settings.popupTextFontSize;
}

qreal TvCallNumberController::queueCardExtent(qreal windowWidth, qreal windowHeight) const
{
    // A share of the window, held between a least and a greatest size: a height of 1080 gives
    // 259.2, while a width of 1920 gives 537.6, cut to 440 below.
    if (queueVertical())
        return qBound(160.0, 0.24 * windowHeight, 320.0);
    return qBound(240.0, 0.28 * windowWidth, 440.0);
}

qreal TvCallNumberController::queueCardExtentIn(qreal stripLength, int count, qreal windowWidth,
                                                qreal windowHeight) const
{
    constexpr qreal gap = 8;
    const qreal usual = queueCardExtent(windowWidth, windowHeight);
    // These must equal the lower bounds in queueCardExtent(); otherwise the usual size could be
    // below the least one.
    const qreal least = queueVertical() ? 160.0 : 240.0;
    // When all cards fit at the usual size, with gaps only between them, nothing is stretched or
    // shrunk.
    if (count <= 0 || count * usual + (count - 1) * gap <= stripLength)
        return usual;
    const auto extentFor = [&](int shown) { return (stripLength - (shown - 1) * gap) / shown; };
    // Rounding up takes one card more than fits, so that whole cards fill the strip. With a strip
    // of 1500, a usual size of 440 and 6 cards, 1508 / 448 rounds up to 4, and (1500 - 24) / 4
    // gives 369 each. The result cannot exceed count, because this point is reached only when
    // count cards overflow.
    int shown = int(std::ceil((stripLength + gap) / (usual + gap)));
    // Dropping a card widens the rest: on a strip of 480 two cards would get 236, under the least
    // 240, so one card takes all 480, even above its usual size.
    while (shown > 1 && extentFor(shown) < least)
        --shown;
    // A strip shorter than one card at its least size keeps the usual size and scrolls.
    return shown >= 1 && extentFor(shown) >= least ? extentFor(shown) : usual;
}

void TvCallNumberController::openSettings()
{
    m_tools.router.push(routes::kdsCallSettings);
}

void TvCallNumberController::openDrawer()
{
    if (m_drawer)
        m_drawer->openDrawer();
}

std::optional<qint64> TvCallNumberController::waitingMinutes(const QString &ticketKey) const
{
    // An empty result means no minutes were worked out for this ticket, which differs from a wait
    // of 0 minutes.
    const auto it = m_minutes.constFind(ticketKey);
    return it == m_minutes.cend() ? std::nullopt : std::optional<qint64>(*it);
}

void TvCallNumberController::onSettingsChanged()
{
    // Layout, colours and texts follow at once; effect, durations and template at the next call.
    m_settings = tvCallSettingsForUse(m_settingsHolder.state());
    rebuild();
}

void TvCallNumberController::onQueueStateChanged()
{
    const KqdState &state = m_kqd.state();
    Log::debug(u"[TV] ref.listen 回调触发"_s,
               Json{{"prev_callEventNonce", m_handledNonce},
                    {"next_callEventNonce", state.callEventNonce},
                    {"mounted", true}});
    // A reset brings the count back to 0: nothing to show, and later calls count from there.
    if (state.callEventNonce < m_handledNonce)
        m_handledNonce = state.callEventNonce;
    // Only the latest call is kept in the state, so a jump from 3 to 5 shows one popup, not two.
    // After a reset from 5 to 0, the next call counts as 1 and is shown.
    if (state.callEventNonce > m_handledNonce) {
        // Marked as handled before showCall(), so a state change arriving meanwhile does not show
        // the same call again.
        m_handledNonce = state.callEventNonce;
        // A missing last call becomes an empty one, which still goes through showCall() but has no
        // number to speak.
        const QueueCall call = state.lastCall.value_or(QueueCall());
        Log::info(u"[TV] callEventNonce 变化，调用 _showCall"_s, Json{{"call", call.logForm}});
        showCall(call);
    }
    rebuild();
}

void TvCallNumberController::rebuild()
{
    // Looked up (and a refused name logged) once per value of the setting, not on every rebuild.
    const std::optional<QString> &adSetting = m_config.state().tvAdImagList;
    // The flag forces the first lookup, which the comparison alone would skip if the setting
    // equals the initial stored value.
    if (!m_advertRead || adSetting != m_advertSetting) {
        m_advertRead = true;
        m_advertSetting = adSetting;
        m_advert = tvAdvertSource(adSetting, m_assets);
    }

    QList<TvQueueCardRow> rows;
    const bool hideWaiting = m_config.state().callnoTime;
    const KdsLocalizations &texts = m_tools.texts.current();
    const QString calledText = texts.text(tk::kds_called);
    const QString queueingText = texts.text(tk::kds_queueing);
    for (const QList<QueueOrder> &page : m_kqd.state().showQueueOrderList) {
        for (const QueueOrder &queue : page) {
            // rows.size() is the card's position across all pages, so the colours go on in turn
            // from one page to the next.
            const TvCardScheme scheme = tvCardScheme(rows.size());
            TvQueueCardRow row;
            // The position keeps keys distinct when ids repeat or are absent: the third card with
            // id "7" gets "7#2". A queue that moves to another position therefore gets a new key.
            row.key = queue.id.value_or(QString()) + u'#' + QString::number(rows.size());
            row.heading = queue.queueName.value_or(QString());
            if (!queue.queueDetailList.isEmpty())
                row.heading += u"("_s + QString::number(queue.queueDetailList.size()) + u"道)"_s;
            row.background = scheme.background;
            row.ink = scheme.text;
            for (const QueueDetail &ticket : queue.queueDetailList) {
                // A ticket without stored minutes counts as 0 and reads as under a minute until
                // updateWaitingMinutes() has seen it.
                const qint64 minutes = m_minutes.value(tvTicketKey(ticket.queueNo, ticket.createdTime), 0);
                row.tickets.append(QVariantMap{
                    {u"number"_s, ticket.queueNo.value_or(QString())},
                    {u"details"_s, tvTicketDetails(ticket.personNum.value_or(QString()), minutes, hideWaiting)},
                    {u"status"_s, ticket.isCalled() ? calledText : queueingText},
                    {u"called"_s, ticket.isCalled()}});
            }
            rows.append(std::move(row));
        }
    }
    // The rows go in before the signal, so whoever reacts to changed() finds the new cards.
    m_cards.setRows(std::move(rows));
    Q_EMIT changed();
}

void TvCallNumberController::refreshNow()
{
    merrow::runDetached(refresh(), m_tools.errors);
}

merrow::Task<void> TvCallNumberController::refresh()
{
    // The board may be destroyed while the load is awaited; the members are touched again only
    // after this pointer is checked.
    QPointer<TvCallNumberController> self(this);
    try {
        co_await m_loads.getQueueData();
    } catch (const std::exception &e) {
        // The board keeps what it shows; the next tick tries again.
        merrow::printConsoleLine(u"[TV] 加载排队数据失败: "_s + QString::fromUtf8(e.what()));
    }
    if (!self)
        co_return;
    // Reached after a failed load as well, so the waiting times of the tickets still shown keep
    // moving.
    self->updateWaitingMinutes();
}

void TvCallNumberController::updateWaitingMinutes()
{
    // One clock reading serves the whole pass, so tickets are measured against the same moment.
    const qint64 now = m_clock.nowMicros();
    for (const QList<QueueOrder> &page : m_kqd.state().showQueueOrderList)
        for (const QueueOrder &queue : page)
            for (const QueueDetail &ticket : queue.queueDetailList) {
                // A ticket with no creation time, or one that cannot be parsed, gets no entry;
                // rebuild() then falls back to 0.
                if (!ticket.createdTime)
                    continue;
                const std::optional<qint64> created = parseIsoDateTimeMs(*ticket.createdTime);
                if (!created)
                    continue;
                m_minutes.insert(tvTicketKey(ticket.queueNo, ticket.createdTime), minutesBetween(created, now));
            }
    rebuild();
}

void TvCallNumberController::autoScroll()
{
    // Skipped ticks leave the direction alone, so scrolling later resumes with the move that was
    // due.
    if (fitScreen() || m_scrollRange <= 1)
        return;
    // The end and the start are asked for in turn, one move per tick.
    Q_EMIT scrollRequested(m_scrollToEnd);
    m_scrollToEnd = !m_scrollToEnd;
}

void TvCallNumberController::showCall(const QueueCall &call)
{
    const TvCallSettings &s = m_settings;
    const QString number = call.queueNo.value_or(QString());
    // The tmp values step in only when the main field is absent; a present but empty name is used
    // as it is.
    const QString queueName = call.queueName.value_or(call.tmpQueueName.value_or(QString()));
    const QString personNum = call.personNum.value_or(call.tmpPersonNum.value_or(QString()));
    // Speech comes before the popup effect is looked at, so a call is still spoken when popups are
    // off. A call without a number stays silent but can still open the popup.
    if (!number.isEmpty()) {
        KdsCallRequest request;
        request.queueName = queueName;
        request.personNum = personNum;
        request.callTemplate = s.callTemplate;
        m_audio.playCallNumber(number, request);
    }
    // Timers of the previous call may still run, perhaps for another effect; left alone they would
    // hide or blink the new popup.
    if (m_stayTimer)
        m_stayTimer->stop();
    if (m_blinkTimer)
        m_blinkTimer->stop();
    // Also removes a popup left from an earlier call, when the effect has since been switched off.
    if (s.popupEffect == TvCallPopupEffect::none) {
        hidePopup();
        return;
    }
    const TvPopupLines lines = tvPopupLines(s.callTemplate, queueName, personNum);
    m_popupNumber = number;
    m_firstLine = tvPopupPieces(lines.first, queueName);
    m_secondLine = tvPopupPieces(lines.second, queueName);
    m_popupShown = true;
    // The previous blinking may have been cut off in its dark half, so the content is made visible
    // again.
    m_contentShown = true;
    Q_EMIT popupChanged();
    switch (s.popupEffect) {
    case TvCallPopupEffect::shortStay:
        // Created on first use and then reused, so the timeout is connected only once; start()
        // below begins a new stay.
        if (!m_stayTimer) {
            m_stayTimer = m_clock.createTimer();
            m_stayTimer->setSingleShot(true);
            connect(m_stayTimer.get(), &merrow::ClockTimer::timeout, this, &TvCallNumberController::hidePopup);
        }
        m_stayTimer->start(s.popupStaySeconds * 1000);
        break;
    case TvCallPopupEffect::blinkThenStay:
    case TvCallPopupEffect::blinkThenDisappear:
        if (!m_blinkTimer) {
            m_blinkTimer = m_clock.createTimer();
            connect(m_blinkTimer.get(), &merrow::ClockTimer::timeout, this, &TvCallNumberController::onBlinkTick);
        }
        // Remembered here because m_settings may be replaced while the blinking runs; its ending
        // stays the one chosen at the call.
        m_blinkEffect = s.popupEffect;
        // One blink is two switches, off and on: a count of 3 gives 6. The even number ends with
        // the content visible.
        m_blinksLeft = int(2 * s.popupBlinkCount);
        m_blinkTimer->start(s.popupBlinkDurationMs);
        break;
    // Staying until the next call needs no timer, and the none effect has already returned above.
    case TvCallPopupEffect::none:
    case TvCallPopupEffect::stayUntilNext:
        break;
    }
}

void TvCallNumberController::hidePopup()
{
    // A popup that is already hidden sends no signal.
    if (!m_popupShown)
        return;
    m_popupShown = false;
    Q_EMIT popupChanged();
}

void TvCallNumberController::onBlinkTick()
{
    // With 2 blinks of 500 ms the content switches at 500, 1000, 1500 and 2000 ms, and the tick at
    // 2500 ms falls through to the ending. The content is thus seen for one more interval before
    // it stays or goes.
    if (m_blinksLeft > 0) {
        m_contentShown = !m_contentShown;
        --m_blinksLeft;
        Q_EMIT popupChanged();
        return;
    }
    // This timer repeats, so it has to be stopped by hand before either ending.
    m_blinkTimer->stop();
    if (m_blinkEffect == TvCallPopupEffect::blinkThenDisappear) {
        hidePopup();
        return;
    }
    m_contentShown = true;
    Q_EMIT popupChanged();
}

} // namespace kds
