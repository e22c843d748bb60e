/*
 * Speaks queued texts one after another over the speech service. speak appends and starts drain, a
 * detached coroutine of which one runs at a time; it takes texts from the front and passes them to
 * speakAndWait, which tries speakOnce up to twice. clear raises a generation number that makes a
 * running drain leave its loop after the current text. Coroutines hold a QPointer to the queue,
 * because it may be destroyed while they wait.
 */
#include "merrow/audio/tts_broadcast_queue.h"

#include "merrow/audio/tts_service.h"
#include "merrow/core/awaitables.h"
#include "merrow/log/log_service.h"
#include "merrow/utils/clock.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace merrow {

TtsBroadcastQueue::TtsBroadcastQueue(TtsService &tts, Clock &clock, LogFunction log, QObject *parent)
    : QObject(parent)
    , m_tts(tts)
    , m_clock(clock)
    , m_log(std::move(log))
{ }

TtsBroadcastQueue::~TtsBroadcastQueue() = default;

qint64 TtsBroadcastQueue::estimateMs(const QString &text)
{
    // 5 characters give 2000, raised to 3000; 20 give 8000; 60 give 24000, cut to 20000.
    return std::clamp(qint64(text.size()) * msPerCharacter, minCompletionWaitMs, maxCompletionWaitMs);
}

merrow::Task<void> TtsBroadcastQueue::speak(QString text, bool enqueue)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        co_return;
    if (!enqueue) {
        (void)co_await m_tts.speak(trimmed);
        co_return;
    }
    // The text being spoken has already left the list, so five can wait behind it; a sixth pushes
    // out the oldest.
    if (m_pending.size() >= capacity) {
        const QString dropped = m_pending.takeFirst();
        m_log(u"[TtsQueue] 队列已满，丢弃最旧一条"_s, Json{{"dropped", dropped}, {"capacity", capacity}});
    }
    m_pending.append(trimmed);
    m_log(u"[TtsQueue] 入队"_s, Json{{"text", trimmed}, {"pending", m_pending.size()}});
    startDrain();
}

void TtsBroadcastQueue::clear()
{
    if (m_pending.isEmpty())
        return;
    const int removed = int(m_pending.size());
    m_pending.clear();
    // Tells a running drain that its texts are gone, even if new ones are queued before it next
    // looks.
    ++m_generation;
    m_log(u"[TtsQueue] 已清空待播"_s, Json{{"count", removed}});
}

merrow::Task<void> TtsBroadcastQueue::stopAll()
{
    // Cleared before the stop, so that a drain woken by the engine's end event does not go on to
    // the next text.
    clear();
    QPointer self(this);
    co_await m_tts.stop();
    if (!self)
        co_return;
    m_log(u"[TtsQueue] 已停止全部播报"_s, std::nullopt);
}

void TtsBroadcastQueue::startDrain()
{
    runDetached(drain(), logErrors(u"[TtsQueue] 播报队列异常"_s));
}

merrow::Task<void> TtsBroadcastQueue::drain()
{
    if (m_draining)
        co_return;
    // Set before the first wait; a drain started meanwhile returns at once.
    m_draining = true;
    const int generation = m_generation;
    QPointer self(this);
    try {
        while (!m_pending.isEmpty() && m_generation == generation) {
            const QString text = m_pending.takeFirst();
            co_await speakAndWait(text);
            if (!self)
                co_return;
        }
    } catch (...) {
        if (!self)
            throw;
        // Reset before startDrain, or the new drain would see the flag and return.
        m_draining = false;
        if (!m_pending.isEmpty() && m_generation == generation)
            startDrain();
        throw;
    }
    m_draining = false;
    // Texts queued after a clear found this drain running and started none of their own: they are spoken
    // now instead of waiting for the next text.
    if (!m_pending.isEmpty())
        startDrain();
}

// Retries only when no start was confirmed. A silent engine thus holds the queue for 1500 + 300 +
// 1500 = 3300 ms, plus the time its speak calls take.
merrow::Task<void> TtsBroadcastQueue::speakAndWait(QString text)
{
    QPointer self(this);
    if (co_await speakOnce(text))
        co_return;
    if (!self)
        co_return;
    m_log(u"[TtsQueue] 未确认播出，稍后重试"_s, Json{{"text", text}, {"attempt", 1}});
    co_await m_clock.sleep(retryPauseMs);
    if (!self)
        co_return;
    if (co_await speakOnce(text))
        co_return;
    if (!self)
        co_return;
    m_log(u"[TtsQueue] 重试后仍未确认播出，跳过"_s, Json{{"text", text}, {"attempts", 2}});
}

merrow::Task<bool> TtsBroadcastQueue::speakOnce(QString text)
{
    // Listen before speaking: an engine may report the start while speak is still running.
    OneShot<bool> started;
    OneShot<bool> completed;
    const QMetaObject::Connection onStart =
        connect(&m_tts, &TtsService::speechStarted, this, [started]() mutable { started.complete(true); });
    const QMetaObject::Connection onComplete =
        connect(&m_tts, &TtsService::speechCompleted, this, [completed]() mutable { completed.complete(true); });
    QPointer self(this);
    const auto unsubscribe = [&] {
        // If the queue is gone, Qt has already removed both connections with their receiver.
        if (self) {
            disconnect(onStart);
            disconnect(onComplete);
        }
    };

    // Each step is its own statement: co_await inside && is not reliable with every compiler in use.
    bool ok = false;
    try {
        const bool accepted = co_await m_tts.speak(text);
        bool begun = false;
        if (accepted && self)
            begun = (co_await waitFor(started, m_clock, startWaitMs)).has_value();
        if (begun && self) {
            const qint64 fallbackMs = estimateMs(text);
            const bool ended = (co_await waitFor(completed, m_clock, fallbackMs)).has_value();
            if (!ended && self) {
                m_log(u"[TtsQueue] 未收到完成事件，按兜底时长继续"_s, Json{{"text", text}, {"fallbackMs", fallbackMs}});
                Q_EMIT completionMissing();
            } else if (ended && self) {
                Q_EMIT completionSeen();
            }
            // A confirmed start is enough, even without an end event: a retry could repeat a text
            // already heard.
            ok = true;
        }
    } catch (const std::exception &e) {
        if (self)
            m_log(u"[TtsQueue] 播报异常"_s, Json{{"text", text}, {"error", QString::fromUtf8(e.what())}});
        ok = false;
    }
    unsubscribe();
    co_return ok;
}

} // namespace merrow
