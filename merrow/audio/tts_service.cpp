/*
 * Runs a speech engine for the application, either directly or on a thread of its own so that a
 * hanging platform call cannot block the caller. Operations go through onEngine, which queues them
 * with callOnThread and awaits the answer for a limited time. When the limit passes, dropEngine
 * marks the engine lost and further operations fail at once until retryLostEngine finds the thread
 * answering again. setUp has runSetup work on the engine and then applies its result to the
 * service's own fields. The engine's events are passed on as the service's signals until dispose.
 */
#include "merrow/audio/tts_service.h"

#include "merrow/core/awaitables.h"
#include "merrow/core/thread_handover.h"
#include "merrow/log/log_service.h"

#include <QDeadlineTimer>
#include <QFutureWatcher>
#include <QPointer>
#include <QPromise>

using namespace Qt::StringLiterals;

namespace merrow {

namespace {

Json optionalText(const std::optional<QString> &text)
{
    // Null in the log tells "no value" from an empty text.
    return text ? Json(*text) : Json(nullptr);
}

// Splits at every separator: the first piece is the locale, the rest (joined again) the name.
std::optional<VoiceText> splitVoiceText(const QString &text, const QString &separator)
{
    if (!text.contains(separator))
        return std::nullopt;
    // "en-GB - Anna - Natural" gives locale "en-GB" and name "Anna - Natural".
    QStringList pieces = text.split(separator);
    const QString locale = pieces.takeFirst().trimmed();
    return VoiceText{pieces.join(separator).trimmed(), locale};
}

} // namespace

// Tries " - " before ":". A text with neither is a bare name, and its empty locale lets
// QtTtsEngine::setVoice accept the name under any locale.
VoiceText parseVoiceText(const QString &text)
{
    if (auto voice = splitVoiceText(text, u" - "_s))
        return *voice;
    if (auto voice = splitVoiceText(text, u":"_s))
        return *voice;
    return VoiceText{text, QString()};
}

std::optional<QString> VoiceListDelegate::fallbackDefaultEngine(const QStringList &engines)
{
    if (engines.isEmpty())
        return std::nullopt;
    // QtTtsEngine lists its voices best first, so this is the best one for the language.
    return engines.first();
}

void VoiceListDelegate::setEngine(TtsEngine &engine, const QString &engineText)
{
    const VoiceText voice = parseVoiceText(engineText);
    engine.setVoice(voice.name, voice.locale);
}

std::unique_ptr<TtsPlatformDelegate> createTtsDelegate()
{
#ifdef Q_OS_WIN
    return std::make_unique<VoiceListDelegate>(u"windows"_s);
#else
    return std::make_unique<VoiceListDelegate>(u"linux"_s);
#endif
}

TtsService::TtsService(std::unique_ptr<TtsEngine> engine, std::unique_ptr<TtsPlatformDelegate> delegate,
                       TtsConfig config, std::optional<EngineThread> engineThread, QObject *parent)
    : QObject(parent)
    , m_engine(std::move(engine))
    , m_engineThread(engineThread)
    , m_delegate(std::move(delegate))
    , m_config(std::move(config))
{
    if (m_engineThread) {
        // The time limits of callOnThread and retryLostEngine run on this clock.
        Q_ASSERT(m_engineThread->clock);
        m_thread = std::make_unique<QThread>();
        m_thread->setObjectName(u"tts-engine"_s);
        // Moved before the first call, so whatever the engine creates on demand belongs to the new
        // thread. The engine must have no parent, since Qt does not move an object that has one.
        m_engine->moveToThread(m_thread.get());
        m_thread->start();
    }
}

TtsService::~TtsService()
{
    // Without a thread the engine is simply deleted with its owning pointer.
    if (!m_thread)
        return;
    // Taken out of the owning pointer, which would delete the engine on this thread.
    TtsEngine *engine = m_engine.release();
    QThread *thread = m_thread.get();
    // Deleted on its own thread as that thread ends, after the calls it had; then all that thread did is handed over
    // to this one, which waits for its end.
    connect(thread, &QThread::finished, thread, handed([engine, thread] {
                // QThread emits finished from the ending thread and the direct connection runs
                // this there. The QThread object itself belongs to the creating thread, so an
                // automatic connection would queue the deletion to the wrong one.
                delete engine;
                handOver(thread);
            }),
            Qt::DirectConnection);
    m_thread->quit();
    // A lost engine gets a moment only: its thread may be stuck inside it for good, and then neither can be
    // ended safely and both are left to the process's end, with the platform's voice choice, which a setup
    // still running on that thread goes on to use once the speech server answers.
    if (!m_thread->wait(QDeadlineTimer(m_engineLost ? 200 : callLimitMs()))) {
        // Destroying a QThread that still runs aborts the program, so ownership of the thread is
        // given up below.
        LogService::instance().warning(u"[TtsService] 语音引擎未能结束"_s);
        (void)m_thread.release();
        (void)m_delegate.release();
        return;
    }
    takeOver(thread);
}

void TtsService::dropEngine(const QString &operation, qint64 limitMs)
{
    if (m_engineLost)
        return;
    // From here onEngine refuses further calls; only retryLostEngine lowers the flag.
    m_engineLost = true;
    LogService::instance().warning(u"[TtsService] 语音引擎无响应，已停用"_s,
                                   Json{{"platform", platform()}, {"operation", operation}, {"limitMs", limitMs}});
    Q_EMIT engineInfoChanged();
}

// Runs fn on the engine and returns its result or throws. Without an engine thread fn runs right
// here and limitMs has no effect. With one, an exception from fn reaches the caller and the engine
// stays in use, while a missed limit makes it count as lost.
template <typename R, typename Fn> merrow::Task<R> TtsService::onEngine(QString operation, qint64 limitMs, Fn fn)
{
    // Refused before queueing: otherwise calls would pile up behind the hung one, each waiting out
    // its full limit.
    if (m_engineLost)
        throw std::runtime_error("the speech engine stopped answering");
    if (!m_thread) {
        if constexpr (std::is_void_v<R>) {
            fn(*m_engine);
            co_return;
        } else {
            co_return fn(*m_engine);
        }
    }
    QPointer self(this);
    std::optional<EngineAnswer<R>> answer = co_await callOnThread<R>(limitMs, fn);
    // The service may have been destroyed during the wait, so no member is touched before this
    // test.
    if (!self)
        throw std::runtime_error("the speech service ended");
    if (!answer) {
        dropEngine(operation, limitMs);
        throw std::runtime_error("the speech engine stopped answering");
    }
    if constexpr (!std::is_void_v<R>)
        co_return std::move(*answer);
}

// Queues fn on the engine's thread and awaits its answer. An empty result means the limit passed;
// an exception thrown by fn is rethrown here. fn may still run after the limit, so it must own
// what it uses or point to things that outlive the call.
template <typename R, typename Fn>
merrow::Task<std::optional<TtsService::EngineAnswer<R>>> TtsService::callOnThread(qint64 limitMs, Fn fn)
{
    using Stored = EngineAnswer<R>;
    struct Answer
    {
        // After the call one of the two is set; a void call stores true as its value.
        std::optional<Stored> value;
        std::exception_ptr error;
    };
    // The engine's thread hands the answer over through a future: a watcher on this thread receives it,
    // also after this service is gone.
    auto promise = std::make_shared<QPromise<Answer>>();
    promise->start();
    OneShot<Answer> shot;
    auto *watcher = new QFutureWatcher<Answer>(this);
    connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, shot]() mutable {
        takeOver(watcher);
        // A queued call that is discarded unrun destroys the promise, which finishes the future
        // without a result. Reading one would then be invalid, so the shot stays open and the time
        // limit ends the wait.
        if (watcher->future().resultCount() > 0)
            shot.complete(watcher->future().result());
        watcher->deleteLater();
    });
    // Set after connecting, so that a finish cannot slip by unnoticed.
    watcher->setFuture(promise->future());
    TtsEngine *engine = m_engine.get();
    QMetaObject::invokeMethod(engine, handed([promise, engine, fn, edge = static_cast<const void *>(watcher)]() {
                                  Answer answer;
                                  // An exception must not escape into the thread's event loop; it
                                  // travels back as part of the answer.
                                  try {
                                      if constexpr (std::is_void_v<R>) {
                                          fn(*engine);
                                          answer.value = true;
                                      } else {
                                          answer.value = fn(*engine);
                                      }
                                  } catch (...) {
                                      answer.error = std::current_exception();
                                  }
                                  promise->addResult(std::move(answer));
                                  // The answer is stored by the future's own code: handed over before the watcher is
                                  // told.
                                  handOver(edge);
                                  promise->finish();
                              }),
                              Qt::QueuedConnection);

    QPointer self(this);
    std::optional<Answer> answer = co_await waitFor(shot, *m_engineThread->clock, limitMs);
    if (!self)
        throw std::runtime_error("the speech service ended");
    if (!answer)
        co_return std::nullopt;
    if (answer->error)
        std::rethrow_exception(answer->error);
    co_return std::move(answer->value);
}

// Swaps in a new engine on the existing thread. It may be called only once that thread answers
// again, because both the old engine's deletion and the new one's calls run there.
void TtsService::replaceEngine(std::unique_ptr<TtsEngine> fresh)
{
    TtsEngine *old = m_engine.release();
    // Late events of the old engine must not be taken for those of the new one.
    disconnect(old, nullptr, this, nullptr);
    // On its own thread, which is free again.
    QMetaObject::invokeMethod(old, handed([old] { old->deleteLater(); }), Qt::QueuedConnection);
    m_engine = std::move(fresh);
    m_engine->moveToThread(m_thread.get());
    // Lets the next setUp connect the new engine's events.
    m_eventsConnected = false;
}

// Returns true when the engine answers again, even if its setup then failed with an error; false
// when it is still stuck, is lost again during setup, or the service was disposed.
merrow::Task<bool> TtsService::retryLostEngine()
{
    if (!m_engineLost)
        co_return true;
    if (!m_thread || m_disposed)
        co_return false;
    QPointer self(this);
    // The probe: a call queued on the engine's thread, which runs once the thread is back from the call that
    // hung. One at a time: a later try waits for the one already queued.
    if (!m_probe) {
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        m_probe = promise->future();
        QMetaObject::invokeMethod(m_engine.get(), handed([promise] { promise->finish(); }), Qt::QueuedConnection);
    }
    // A probe from an earlier try may have finished meanwhile; then there is nothing to wait for.
    if (!m_probe->isFinished()) {
        OneShot<bool> shot;
        auto *watcher = new QFutureWatcher<void>(this);
        connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, shot]() mutable {
            shot.complete(true);
            watcher->deleteLater();
        });
        watcher->setFuture(*m_probe);
        const std::optional<bool> answered = co_await waitFor(shot, *m_engineThread->clock, callLimitMs());
        // After a timeout m_probe is kept, so the next try waits for the same queued call.
        if (!self || !answered || m_disposed)
            co_return false;
    }
    // Used up: a later loss needs a probe of its own.
    m_probe.reset();
    if (m_engineThread->makeEngine)
        replaceEngine(m_engineThread->makeEngine());
    // Lowered before setUp, whose call onEngine would otherwise refuse.
    m_engineLost = false;
    try {
        // Asks for the voice selected before the loss; if it is no longer listed, runSetup falls
        // back to a default.
        co_await setUp(m_selectedEngine);
    } catch (const std::exception &e) {
        // A setup that ran into its limit has set the flag again and been logged by dropEngine.
        if (self && !m_engineLost)
            LogService::instance().warning(u"[TtsService] 语音引擎恢复后设置失败"_s,
                                           Json{{"platform", platform()}, {"error", QString::fromUtf8(e.what())}});
    }
    if (!self || m_engineLost)
        co_return false;
    m_initialized = true;
    LogService::instance().info(u"[TtsService] 语音引擎恢复响应"_s,
                                Json{{"platform", platform()}, {"ready", isReady()}});
    Q_EMIT engineInfoChanged();
    co_return true;
}

// Runs on the engine's thread when there is one, and so uses its arguments only, not the service's
// fields. The result is filled step by step: if a later step throws, setUp still learns which
// steps succeeded.
TtsService::Setup TtsService::runSetup(TtsEngine &engine, TtsPlatformDelegate &delegate, const TtsConfig &config,
                                       const std::optional<QString> &requested)
{
    Setup setup;
    try {
        // The language first: the voices listed, and the first of them chosen by default, are those of the
        // language the display speaks.
        engine.setLanguage(config.language);
        QStringList engines;
        for (const QString &voice : engine.voices()) {
            if (!voice.isEmpty())
                engines.append(voice);
        }
        setup.engines = engines;

        // The requested voice counts only if listed, then the delegate's default, then its
        // fallback. With "B" requested, voices "A" and "C" and no default from the delegate, "A"
        // is chosen by VoiceListDelegate's fallback.
        std::optional<QString> resolved = requested && engines.contains(*requested) ? requested : std::nullopt;
        if (!resolved)
            resolved = delegate.defaultEngine(engine);
        if (!resolved)
            resolved = delegate.fallbackDefaultEngine(engines);
        // A default that is not in the list is still reported as the default, but not selected.
        if (resolved && engines.contains(*resolved)) {
            delegate.setEngine(engine, *resolved);
            setup.selectedEngine = resolved;
        }
        setup.defaultEngine = resolved;
        // Reached only if choosing the voice did not throw; otherwise the service keeps its
        // earlier selection.
        setup.resolved = true;

        engine.setSpeechRate(config.speechRate);
        engine.setVolume(config.volume);
        engine.setPitch(1.0);
        setup.settingsSent = true;

        // A platform that cannot answer the question does not fail the setup: the language is
        // taken as available, and setUp logs that it was assumed.
        try {
            setup.languageAvailable = engine.isLanguageAvailable(config.language);
        } catch (const std::exception &) {
            setup.languageAvailable = true;
            setup.languageUnanswerable = true;
        }
    } catch (const std::exception &e) {
        setup.error = QString::fromUtf8(e.what());
        // An empty error text stands for success, so an exception without a message gets one.
        if (setup.error.isEmpty())
            setup.error = u"speech engine setup failed"_s;
    }
    return setup;
}

merrow::Task<void> TtsService::setUp(std::optional<QString> requested)
{
    // The pointer and the copies are taken here, so the call reads no service fields from the
    // other thread and can outlast this coroutine.
    TtsPlatformDelegate *delegate = m_delegate.get();
    const TtsConfig config = m_config;
    // The calls are named before the co_await: GCC 12 destroys a lambda temporary of a co_await expression
    // twice, which freed the captured strings under the caller.
    const auto call = [delegate, config, requested](TtsEngine &engine) {
        return runSetup(engine, *delegate, config, requested);
    };
    // If the service ends during the wait, onEngine throws, so the lines below run only while it
    // exists.
    const Setup setup = co_await onEngine<Setup>(u"setup"_s, m_engineThread ? m_engineThread->setupLimitMs : 0, call);

    // What the setup achieved is adopted before its error is thrown, so a partly failed setup
    // still updates the voice list.
    if (setup.engines)
        m_engines = *setup.engines;
    if (setup.resolved) {
        m_selectedEngine = setup.selectedEngine;
        m_defaultEngine = setup.defaultEngine;
    }
    // Connected once per engine: setUp runs again for each selection, and a second connection
    // would send each event twice.
    if (setup.settingsSent && !m_eventsConnected) {
        m_eventsConnected = true;
        connect(m_engine.get(), &TtsEngine::errorOccurred, this, [this](const QString &message) {
            if (!m_disposed)
                Q_EMIT speechError(message);
        });
        connect(m_engine.get(), &TtsEngine::started, this, [this] {
            if (!m_disposed)
                Q_EMIT speechStarted();
        });
        connect(m_engine.get(), &TtsEngine::completed, this, [this] {
            if (!m_disposed)
                Q_EMIT speechCompleted();
        });
    }
    // Thrown only now, after the results and event connections above are in place.
    if (!setup.error.isEmpty())
        throw std::runtime_error(setup.error.toStdString());

    m_languageAvailable = setup.languageAvailable.value_or(false);
    if (setup.languageUnanswerable)
        LogService::instance().info(u"[TtsService] 语言可用性查询不支持，假设语言可用"_s,
                                    Json{{"platform", platform()}, {"language", m_config.language}});

    LogService::instance().info(u"[TtsService] 设置完成"_s,
                                Json{{"platform", platform()},
                                     {"engineCount", m_engines.size()},
                                     {"selected", optionalText(m_selectedEngine)},
                                     {"default", optionalText(m_defaultEngine)},
                                     {"langAvailable", m_languageAvailable}});
}

merrow::Task<void> TtsService::init()
{
    QPointer self(this);
    QString error;
    try {
        co_await setUp(std::nullopt);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    // The exception caught above may be the one that reports the service's end.
    if (!self)
        co_return;
    m_initialized = error.isEmpty();
    if (!error.isEmpty())
        LogService::instance().warning(u"[TtsService] 初始化失败（平台可能不支持 TTS）"_s,
                                       Json{{"platform", platform()}, {"platformSupported", true}, {"error", error}});
    Q_EMIT engineInfoChanged();
}

// Runs the whole setup again with the requested voice; without one the default is resolved anew. A
// failure is logged, not thrown, and the change is announced either way, as part of the setup may
// have taken effect.
merrow::Task<void> TtsService::selectEngine(std::optional<QString> engine)
{
    QPointer self(this);
    try {
        co_await setUp(engine);
    } catch (const std::exception &e) {
        if (self)
            LogService::instance().warning(
                u"[TtsService] 切换引擎失败"_s,
                Json{{"engine", optionalText(engine)}, {"error", QString::fromUtf8(e.what())}});
    }
    if (self)
        Q_EMIT engineInfoChanged();
}

merrow::Task<void> TtsService::refresh()
{
    co_await selectEngine(std::nullopt);
}

// True means the engine accepted the text, not that it was heard; speechStarted tells that. A
// service that is not ready, an empty text or an engine error gives false.
merrow::Task<bool> TtsService::speak(QString text)
{
    if (!isReady() || text.isEmpty())
        co_return false;
    if (text.size() > maxTextLength)
        text.truncate(maxTextLength);
    QPointer self(this);
    try {
        // The text is captured by copy, since the call may run after this coroutine has given up
        // waiting.
        const auto call = [text](TtsEngine &engine) { engine.speak(text); };
        co_await onEngine<void>(u"speak"_s, callLimitMs(), call);
    } catch (const std::exception &e) {
        if (self)
            LogService::instance().warning(u"[TtsService] 播报失败"_s,
                                           Json{{"text", text}, {"error", QString::fromUtf8(e.what())}});
        co_return false;
    }
    co_return true;
}

merrow::Task<void> TtsService::stop()
{
    try {
        // No QPointer is needed, because nothing of the service is used after the wait. With a
        // lost engine onEngine throws at once, so stop returns without waiting.
        const auto call = [](TtsEngine &engine) { engine.stop(); };
        co_await onEngine<void>(u"stop"_s, callLimitMs(), call);
    } catch (const std::exception &) {
        // A stop that fails leaves nothing to undo.
    }
}

merrow::Task<void> TtsService::updateConfig(TtsConfig config)
{
    // Kept even if sending fails, so the next setUp sends it again. A changed language also waits
    // for that setUp: the call below sends rate, volume and pitch only.
    m_config = std::move(config);
    const TtsConfig sent = m_config;
    QPointer self(this);
    try {
        const auto call = [sent](TtsEngine &engine) {
            engine.setSpeechRate(sent.speechRate);
            engine.setVolume(sent.volume);
            engine.setPitch(1.0);
        };
        co_await onEngine<void>(u"updateConfig"_s, callLimitMs(), call);
    } catch (const std::exception &e) {
        if (self)
            LogService::instance().warning(u"[TtsService] 更新配置失败"_s,
                                           Json{{"error", QString::fromUtf8(e.what())}});
    }
}

void TtsService::dispose()
{
    if (m_disposed)
        return;
    // Set before the stop, so the completed event it may cause is no longer passed on.
    m_disposed = true;
    // A stop queued behind a hung call would not be reached; the destructor deals with the lost
    // engine.
    if (m_engineLost)
        return;
    TtsEngine *engine = m_engine.get();
    // Without waiting: on its own thread the stop runs when the engine gets to it.
    const auto stopEngine = [engine] {
        // Caught here because the queued call has no caller left to receive an exception.
        try {
            engine->stop();
        } catch (const std::exception &) { }
    };
    if (m_thread)
        QMetaObject::invokeMethod(engine, handed(stopEngine), Qt::QueuedConnection);
    else
        stopEngine();
}

} // namespace merrow
