#pragma once

#include "merrow/audio/alarm_player.h"
#include "merrow/audio/tts_engine.h"

#include <QList>
#include <QSemaphore>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <optional>

namespace merrow {
class Clock;
}

namespace kdstest {

// A speech engine run by a script on the (manual) clock: after each accepted text it reports the start
// after startAfterMs and the completion completeAfterMs after that, or never when the delay is nothing.
// It records every call, so tests can check what the service sent.
class FakeTtsEngine final : public merrow::TtsEngine
{
    Q_OBJECT
public:
    struct Script
    {
        std::optional<qint64> startAfterMs = 0;
        std::optional<qint64> completeAfterMs = 1000;
        bool refuse = false; // speak throws
        bool startInsideSpeak = false; // the start is reported before speak returns
    };
    enum class Language { available, unavailable, unanswerable };

    explicit FakeTtsEngine(merrow::Clock &clock, QObject *parent = nullptr);

    // The script.
    QStringList voiceList = {QStringLiteral("zh-CN - Voice A"), QStringLiteral("zh-CN - Voice B")};
    bool failVoices = false;
    bool failSettings = false; // rate, volume and pitch throw
    Language language = Language::available;
    Script script; // for every text without a script of its own
    QList<Script> nextScripts; // used in turn by the next texts

    // What happened.
    struct Spoken
    {
        QString text;
        qint64 atMs; // monotonic
    };
    QList<Spoken> spoken;
    QStringList calls; // "setVoice name|locale", "setLanguage zh-CN", "setRate 0.5", ...
    QString voiceName;
    QString voiceLocale;
    double rate = -1;
    double volume = -1;
    double pitch = -1;
    int stopCount = 0;
    int voicesCount = 0;

    QStringList spokenTexts() const;

    QStringList voices() override;
    void setVoice(const QString &name, const QString &locale) override;
    void setLanguage(const QString &language) override;
    void setSpeechRate(double rate) override;
    void setVolume(double volume) override;
    void setPitch(double pitch) override;
    bool isLanguageAvailable(const QString &language) override;
    void speak(const QString &text) override;
    void stop() override;

private:
    merrow::Clock &m_clock;
};

// An engine whose speak may hang until released, as a speech server does that takes the connection and then
// says nothing (or one that hangs while its voices are read); it runs on the thread the service gives it, notes
// the thread each text came on and counts what it spoke.
class HangingTtsEngine final : public merrow::TtsEngine
{
public:
    std::atomic<bool> hang = false;
    std::atomic<bool> hangInVoices = false;
    std::atomic<bool> inSpeak = false;
    std::atomic<bool> inVoices = false;
    std::atomic<QThread *> speakThread = nullptr;
    std::atomic<int> spokenCount = 0;
    QSemaphore release;

    QStringList voices() override
    {
        inVoices = true;
        if (hangInVoices)
            release.acquire();
        return {QStringLiteral("zh-CN - Voice A")};
    }
    void setVoice(const QString &, const QString &) override { }
    void setLanguage(const QString &) override { }
    void setSpeechRate(double) override { }
    void setVolume(double) override { }
    void setPitch(double) override { }
    bool isLanguageAvailable(const QString &) override { return true; }
    void speak(const QString &) override
    {
        speakThread = QThread::currentThread();
        inSpeak = true;
        if (hang)
            release.acquire();
        ++spokenCount;
        Q_EMIT started();
        Q_EMIT completed();
    }
    void stop() override { }
};

// An alarm player that records when each play started; a play may fail or take virtual time to start.
class FakeAlarmPlayer final : public merrow::AlarmPlayer
{
public:
    explicit FakeAlarmPlayer(merrow::Clock &clock)
        : m_clock(clock)
    { }

    bool fail = false;
    qint64 startDelayMs = 0;
    QList<qint64> playedAtMs; // monotonic
    QStringList assets;
    int stopCount = 0;
    bool disposed = false;

    void stop() override { ++stopCount; }
    merrow::Task<void> play(QString asset) override;
    void dispose() override { disposed = true; }

private:
    merrow::Clock &m_clock;
};

} // namespace kdstest
