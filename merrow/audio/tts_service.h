#pragma once

#include "merrow/audio/tts_config.h"
#include "merrow/audio/tts_engine.h"

#include "merrow/core/task.h"
#include <QFuture>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace merrow {

class Clock;

// A voice text split into the voice's name and locale.
struct VoiceText
{
    QString name;
    QString locale;
    bool operator==(const VoiceText &) const = default;
};

// "zh-CN - Voice A - 2" → locale "zh-CN", name "Voice A - 2"; "zh-CN:Voice B" the same at ":"; any other
// text is a name without a locale.
VoiceText parseVoiceText(const QString &text);

// What a platform adds to the speech service: its own default voice, the voice to fall back on, and how
// a voice text becomes the engine's voice.
class TtsPlatformDelegate
{
public:
    virtual ~TtsPlatformDelegate() = default;
    // The platform's name in the service's log lines.
    virtual QString platform() const = 0;
    virtual std::optional<QString> defaultEngine(TtsEngine &engine) = 0;
    virtual std::optional<QString> fallbackDefaultEngine(const QStringList &engines) = 0;
    virtual void setEngine(TtsEngine &engine, const QString &engineText) = 0;
};

// The delegate of engines whose voices read "locale - name": no default voice of its own, the first voice
// as the fallback, and the voice set by name and locale.
class VoiceListDelegate final : public TtsPlatformDelegate
{
public:
    explicit VoiceListDelegate(QString platform)
        : m_platform(std::move(platform))
    { }
    QString platform() const override { return m_platform; }
    std::optional<QString> defaultEngine(TtsEngine &) override { return std::nullopt; }
    std::optional<QString> fallbackDefaultEngine(const QStringList &engines) override;
    void setEngine(TtsEngine &engine, const QString &engineText) override;

private:
    QString m_platform;
};

// The delegate of this platform ("windows" on Windows, "linux" elsewhere).
std::unique_ptr<TtsPlatformDelegate> createTtsDelegate();

// Owns the speech engine: lists its voices (called engines here), chooses one, holds the speech settings,
// says whether speech is possible at all (isReady) and speaks or stops one text. The engine's start and
// completion events are republished as speechStarted() and speechCompleted() once the first setup has
// run, until dispose(). Nothing here throws to its callers: failures are logged and, where there is one,
// give a false result.
class TtsService : public QObject
{
    Q_OBJECT
public:
    // The longest text handed to the engine.
    static constexpr int maxTextLength = 4000;

    // The engine on a thread of its own, each call waited for at most a limit of the clock's time: a platform
    // engine that never answers (a speech server that takes the connection, then says nothing) cannot stop
    // the caller's thread. It is dropped at its first call past the limit, with a log line, and speech stays
    // off. Without it the engine is called on the service's own thread.
    struct EngineThread
    {
        Clock *clock = nullptr;
        // Reading the voices takes a second or two on a healthy machine.
        qint64 setupLimitMs = 20000;
        qint64 callLimitMs = 5000;
        // A fresh engine for a lost one that is tried again (retryLostEngine): a speech server that was
        // restarted is reached through a new connection. Without it the lost engine itself is set up again.
        std::function<std::unique_ptr<TtsEngine>()> makeEngine = {};
    };

    TtsService(std::unique_ptr<TtsEngine> engine, std::unique_ptr<TtsPlatformDelegate> delegate, TtsConfig config,
               std::optional<EngineThread> engineThread = std::nullopt, QObject *parent = nullptr);
    ~TtsService() override;

    // The first setup with the default voice; the service is initialised when it succeeds.
    [[nodiscard]] merrow::Task<void> init();
    // The setup again for that voice (nothing: the default choice); the initialised flag is not touched.
    [[nodiscard]] merrow::Task<void> selectEngine(std::optional<QString> engine);
    // Reads the voices again and goes back to the default choice.
    [[nodiscard]] merrow::Task<void> refresh();
    // True when the engine accepted the text.
    [[nodiscard]] merrow::Task<bool> speak(QString text);
    [[nodiscard]] merrow::Task<void> stop();
    // Keeps the record and sends its rate, volume and the normal pitch to the engine.
    [[nodiscard]] merrow::Task<void> updateConfig(TtsConfig config);
    // Tries a lost engine again. Once the engine's thread has come back from the call that hung (a probe
    // queued behind it runs within the call limit), a fresh engine (EngineThread::makeEngine) takes its
    // place, is set up with the voice chosen before, and speech is back: true. False while the thread is
    // still stuck; the probe then stays queued for the next try, which waits for it rather than queue
    // another. True at once when nothing was lost.
    [[nodiscard]] merrow::Task<bool> retryLostEngine();
    // Stops the engine and ends the events; the service speaks no more.
    void dispose();

    QStringList engines() const { return m_engines; }
    bool hasEngine() const { return !m_engines.isEmpty(); }
    bool isInitialized() const { return m_initialized; }
    // Initialised, with voices, in a language the engine can speak, and the engine still answers.
    bool isReady() const { return m_initialized && hasEngine() && m_languageAvailable && !m_engineLost; }
    // The engine stopped answering within its limit and was dropped.
    bool isEngineLost() const { return m_engineLost; }
    const std::optional<QString> &selectedEngine() const { return m_selectedEngine; }
    const std::optional<QString> &defaultEngine() const { return m_defaultEngine; }
    bool languageAvailable() const { return m_languageAvailable; }
    const TtsConfig &config() const { return m_config; }
    QString platform() const { return m_delegate->platform(); }

Q_SIGNALS:
    void speechStarted();
    void speechCompleted();
    void speechError(const QString &message);
    // The voices, the choice or the readiness may have changed (after every setup).
    void engineInfoChanged();

private:
    // What one setup found, step by step: a step that threw leaves the later fields unset.
    struct Setup
    {
        std::optional<QStringList> engines;
        bool resolved = false;
        std::optional<QString> selectedEngine;
        std::optional<QString> defaultEngine;
        bool settingsSent = false;
        std::optional<bool> languageAvailable;
        bool languageUnanswerable = false;
        QString error;
    };
    static Setup runSetup(TtsEngine &engine, TtsPlatformDelegate &delegate, const TtsConfig &config,
                          const std::optional<QString> &requested);
    merrow::Task<void> setUp(std::optional<QString> requested);
    // Runs fn with the engine on the engine's thread and gives its result or rethrows its failure; a call
    // past the limit drops the engine and throws.
    template <typename R, typename Fn> merrow::Task<R> onEngine(QString operation, qint64 limitMs, Fn fn);
    // The same without the checks: nothing when the thread does not answer within the limit (a void call
    // answers true).
    template <typename R> using EngineAnswer = std::conditional_t<std::is_void_v<R>, bool, R>;
    template <typename R, typename Fn> merrow::Task<std::optional<EngineAnswer<R>>> callOnThread(qint64 limitMs, Fn fn);
    void replaceEngine(std::unique_ptr<TtsEngine> fresh);
    void dropEngine(const QString &operation, qint64 limitMs);
    qint64 callLimitMs() const { return m_engineThread ? m_engineThread->callLimitMs : 0; }

    std::unique_ptr<TtsEngine> m_engine;
    std::optional<EngineThread> m_engineThread;
    std::unique_ptr<QThread> m_thread;
    bool m_engineLost = false;
    // The probe of a lost engine queued on its thread, until a try finds it answered.
    std::optional<QFuture<void>> m_probe;
    std::unique_ptr<TtsPlatformDelegate> m_delegate;
    TtsConfig m_config;
    bool m_initialized = false;
    bool m_eventsConnected = false;
    bool m_disposed = false;
    QStringList m_engines;
    std::optional<QString> m_selectedEngine;
    std::optional<QString> m_defaultEngine;
    bool m_languageAvailable = false;
};

} // namespace merrow
