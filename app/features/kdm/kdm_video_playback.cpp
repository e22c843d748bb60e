/*
 * Runs one looping video through a QMediaPlayer and boils the player's many states down to two
 * flags, started and failed. Player signals lead to checkStarted or fail, and a one-shot timer
 * fails a video that has not started within its limit. Failure is final, and a video that has
 * started can still fail later.
 */
#include "features/kdm/kdm_video_playback.h"

#include "core/log/log.h"
#include "merrow/utils/clock.h"

#include <QMediaPlayer>

using namespace Qt::StringLiterals;

namespace kds {

KdmVideoPlayback::KdmVideoPlayback(QUrl source, merrow::Clock &clock, qint64 startLimitMs, QObject *parent)
    : QObject(parent)
    , m_source(std::move(source))
{
    // No player or timer is made for an empty address, which is why the other methods check
    // m_player. The flag is set before anyone can connect, so no signal is needed.
    if (m_source.isEmpty()) {
        m_failed = true;
        return;
    }
    // No audio output: the board's videos are silent.
    m_player = std::make_unique<QMediaPlayer>();
    m_player->setLoops(QMediaPlayer::Infinite);
    connect(m_player.get(), &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString &text) { fail(text); });
    connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::InvalidMedia)
            fail(u"invalid media"_s);
        else
            checkStarted();
    });
    // Loading and playing are reported by separate signals, so both lead to the same check,
    // whichever comes last.
    connect(m_player.get(), &QMediaPlayer::playbackStateChanged, this, &KdmVideoPlayback::checkStarted);
    m_limit = clock.createTimer();
    m_limit->setSingleShot(true);
    connect(m_limit.get(), &merrow::ClockTimer::timeout, this, [this] {
        if (!m_started)
            fail(u"not started in time"_s);
    });
    m_limit->start(startLimitMs);
    // Started on the next turn of the event loop, once the view has handed over its output: changing the
    // output of a running player races with the player's streaming thread.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The video may already have failed while this call was queued.
            if (m_failed)
                return;
            m_player->setSource(m_source);
            m_player->play();
        },
        Qt::QueuedConnection);
}

KdmVideoPlayback::~KdmVideoPlayback()
{
    if (m_player) {
        // Stopped first, so that the output is not taken from a running player.
        m_player->stop();
        m_player->setVideoOutput(nullptr);
    }
}

void KdmVideoPlayback::setOutput(QObject *output)
{
    if (output == m_output)
        return;
    m_output = output;
    if (m_player)
        m_player->setVideoOutput(output);
    Q_EMIT outputChanged();
}

void KdmVideoPlayback::setPaused(bool paused)
{
    if (!m_player || m_failed)
        return;
    if (paused)
        m_player->pause();
    else
        m_player->play();
}

bool KdmVideoPlayback::isPlaying() const
{
    return m_player && m_player->playbackState() == QMediaPlayer::PlayingState;
}

// Started means loaded and not stopped, so a video paused while loading counts too. It is reported
// once, and the time limit ends with it.
void KdmVideoPlayback::checkStarted()
{
    if (m_started || m_failed || !m_player)
        return;
    const QMediaPlayer::MediaStatus status = m_player->mediaStatus();
    const bool loaded = status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferingMedia
        || status == QMediaPlayer::BufferedMedia;
    if (!loaded || m_player->playbackState() == QMediaPlayer::StoppedState)
        return;
    m_started = true;
    m_limit->stop();
    Q_EMIT statusChanged();
}

void KdmVideoPlayback::fail(const QString &why)
{
    if (m_failed)
        return;
    // Set before the player is stopped: signals raised by the stop may lead back here, and then
    // return at once. The first reason is the one logged.
    m_failed = true;
    if (m_limit)
        m_limit->stop();
    if (m_player)
        m_player->stop();
    // Only the host of the address is logged.
    Log::warning(u"[KDM] 视频无法播放"_s, Json{{"host", m_source.host()}, {"reason", why}});
    Q_EMIT statusChanged();
}

} // namespace kds
