#pragma once

#include "merrow/utils/json.h"

#include "merrow/core/task.h"
#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>

namespace merrow {

class Clock;
class TtsService;

// A bounded first-in first-out queue over the speech service: one text at a time, each waited for until the
// engine has reported its start and its end, with one retry and fixed time limits, so that a burst of
// announcements follows one another and a silent or stuck engine delays the rest by a bounded time only.
class TtsBroadcastQueue : public QObject
{
    Q_OBJECT
public:
    // Where the queue's lines go (message, optional data).
    using LogFunction = std::function<void(const QString &, std::optional<Json>)>;

    static constexpr int capacity = 5;
    static constexpr qint64 msPerCharacter = 400;
    static constexpr qint64 minCompletionWaitMs = 3000;
    static constexpr qint64 maxCompletionWaitMs = 20000;
    static constexpr qint64 startWaitMs = 1500;
    static constexpr qint64 retryPauseMs = 300;

    TtsBroadcastQueue(TtsService &tts, Clock &clock, LogFunction log, QObject *parent = nullptr);
    ~TtsBroadcastQueue() override;

    // Queues the trimmed text and returns (enqueue), or speaks it at once and returns once the engine
    // accepted or refused it, leaving the queue alone. A blank text is ignored.
    [[nodiscard]] merrow::Task<void> speak(QString text, bool enqueue = true);
    // Drops every pending text; the text being spoken ends on its own.
    void clear();
    // clear, then stops the engine.
    [[nodiscard]] merrow::Task<void> stopAll();

    QStringList pending() const { return m_pending; }
    bool isDraining() const { return m_draining; }
    int generation() const { return m_generation; }

    // How long a text may take to finish once started: 400 ms a character, within 3 s..20 s.
    static qint64 estimateMs(const QString &text);

Q_SIGNALS:
    // A text was started but its end never came within its time: what a speech server reports when it
    // cannot open the audio output, so nothing was heard.
    void completionMissing();
    // A text was heard to its end.
    void completionSeen();

private:
    void startDrain();
    merrow::Task<void> drain();
    merrow::Task<void> speakAndWait(QString text);
    merrow::Task<bool> speakOnce(QString text);

    TtsService &m_tts;
    Clock &m_clock;
    LogFunction m_log;
    QStringList m_pending;
    bool m_draining = false;
    int m_generation = 0;
};

} // namespace merrow
