#pragma once

#include "core/app_export.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>
#include <memory>

class QMediaPlayer;

namespace merrow {
class Clock;
class ClockTimer;
} // namespace merrow

namespace kds {

// One video of the menu board: opens a web address, plays it muted and looped into the view's video
// output, pauses and resumes, and ends failed when the address is empty, the player reports an error or
// nothing has started within the time limit. Released with the object.
class KDS_APP_EXPORT KdmVideoPlayback : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the menu board")
    Q_PROPERTY(QUrl source READ source CONSTANT)
    Q_PROPERTY(bool failed READ failed NOTIFY statusChanged)
    Q_PROPERTY(bool started READ started NOTIFY statusChanged)
    // The view's VideoOutput (or a QVideoSink): where the picture goes.
    Q_PROPERTY(QObject *output READ output WRITE setOutput NOTIFY outputChanged)

public:
    // source: an address that passed the web-address check, or empty.
    KdmVideoPlayback(QUrl source, merrow::Clock &clock, qint64 startLimitMs, QObject *parent = nullptr);
    ~KdmVideoPlayback() override;

    QUrl source() const { return m_source; }
    bool failed() const { return m_failed; }
    bool started() const { return m_started; }
    QObject *output() const { return m_output; }
    void setOutput(QObject *output);
    // Held while the board is paused (a view made while paused still starts playing).
    void setPaused(bool paused);
    bool isPlaying() const;

Q_SIGNALS:
    void statusChanged();
    void outputChanged();

private:
    void fail(const QString &why);
    void checkStarted();

    QUrl m_source;
    std::unique_ptr<QMediaPlayer> m_player;
    std::unique_ptr<merrow::ClockTimer> m_limit;
    QPointer<QObject> m_output;
    bool m_failed = false;
    bool m_started = false;
};

} // namespace kds
