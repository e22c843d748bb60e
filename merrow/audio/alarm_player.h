#pragma once

#include "merrow/core/task.h"
#include <QObject>
#include <QUrl>

class QAudioOutput;
class QMediaPlayer;

namespace merrow {

class Clock;

// Plays a short sound asset (the timeout alarm).
class AlarmPlayer
{
public:
    virtual ~AlarmPlayer() = default;
    virtual void stop() = 0;
    // Starts the asset (a path below the assets folder, such as "sounds/blow.mp3") and completes once it is
    // playing; throws std::exception when it cannot play.
    [[nodiscard]] virtual merrow::Task<void> play(QString asset) = 0;
    virtual void dispose() = 0;
};

// The alarm through Qt Multimedia. Assets are resolved against a base address (a resource folder).
class QtAlarmPlayer final : public QObject, public AlarmPlayer
{
    Q_OBJECT
public:
    // The longest wait for playing to start before the play counts as failed.
    static constexpr qint64 startLimitMs = 3000;

    QtAlarmPlayer(Clock &clock, QUrl assetBase, QObject *parent = nullptr);
    ~QtAlarmPlayer() override;

    void stop() override;
    [[nodiscard]] merrow::Task<void> play(QString asset) override;
    void dispose() override;

private:
    Clock &m_clock;
    QUrl m_assetBase;
    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_output = nullptr;
};

} // namespace merrow
