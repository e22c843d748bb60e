/*
 * Plays a sound through a media player and turns its signals into one awaited result. play settles
 * a shared one-shot from the player's state, its error signal or a clock timer, then returns or
 * throws. dispose deletes the player, and the null pointer it leaves makes stop do nothing and
 * play throw.
 */
#include "merrow/audio/alarm_player.h"

#include "merrow/core/awaitables.h"
#include "merrow/utils/clock.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QPointer>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace merrow {

QtAlarmPlayer::QtAlarmPlayer(Clock &clock, QUrl assetBase, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_assetBase(std::move(assetBase))
    , m_player(new QMediaPlayer(this))
    , m_output(new QAudioOutput(this))
{
    m_player->setAudioOutput(m_output);
}

QtAlarmPlayer::~QtAlarmPlayer() = default;

void QtAlarmPlayer::stop()
{
    if (m_player)
        m_player->stop();
}

merrow::Task<void> QtAlarmPlayer::play(QString asset)
{
    if (!m_player)
        throw std::runtime_error("alarm player disposed");
    QPointer self(this);
    // Settled by whichever comes first: playing, an error, or the time limit.
    OneShot<QString> outcome; // empty text: playing
    // Lives in the coroutine's frame, so both player connections end with this play and cannot
    // reach a later one.
    QObject guard;
    connect(m_player, &QMediaPlayer::playbackStateChanged, &guard,
            [outcome](QMediaPlayer::PlaybackState state) mutable {
                if (state == QMediaPlayer::PlayingState)
                    outcome.complete(QString());
            });
    connect(m_player, &QMediaPlayer::errorOccurred, &guard,
            [outcome](QMediaPlayer::Error, const QString &message) mutable { outcome.complete(message); });
    ClockTimer *limit = m_clock.createTimer().release();
    limit->setSingleShot(true);
    connect(limit, &ClockTimer::timeout, limit, [outcome]() mutable { outcome.complete(u"播放未开始"_s); });
    limit->start(startLimitMs);

    m_player->setSource(m_assetBase.resolved(QUrl(asset)));
    m_player->play();
    if (m_player->playbackState() == QMediaPlayer::PlayingState)
        outcome.complete(QString());
    const QString error = co_await outcome;
    limit->stop();
    // Deleted later because the timer's own timeout may be what resumed this coroutine.
    limit->deleteLater();
    if (!self)
        throw std::runtime_error("alarm player disposed");
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
}

void QtAlarmPlayer::dispose()
{
    // A second call finds null and returns. If a play is still waiting when the player is deleted,
    // its limit timer ends the wait after at most 3000 ms.
    if (!m_player)
        return;
    m_player->stop();
    delete m_player;
    m_player = nullptr;
}

} // namespace merrow
