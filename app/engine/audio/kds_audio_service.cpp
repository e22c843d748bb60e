/*
 * Speaks kitchen announcements and customer calls, sounds the timeout alarm, and plays previews of
 * the voice settings. A public play call starts a detached coroutine that checks the switches,
 * fills a template with variables, applies the configured rate and voice, hands the text to the
 * broadcast queue and then records it in the KDS state. Calls and replays share one repeat timer
 * and one counter, so a new one replaces the repeats of the last. The service also watches the
 * speech engine and retries a lost one with growing delays. Coroutines can outlive the service, so
 * they check a QPointer after waiting before they touch members again.
 */
#include "engine/audio/kds_audio_service.h"

#include "core/log/log.h"
#include "engine/audio/kds_speech_label.h"
#include "engine/boards/tv_call_settings_notifier.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/state/kds_state_notifier.h"
#include "merrow/audio/alarm_player.h"
#include "merrow/audio/qt_tts_engine.h"
#include "merrow/audio/tts_broadcast_queue.h"
#include "merrow/audio/tts_service.h"
#include "merrow/core/awaitables.h"
#include "merrow/utils/clock.h"
#include "records/kds_voice_adaptive.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

// These three sentences stand in when the matching timeout, urge or called-dish template is blank,
// both in real announcements and in previews.
const QString timeoutSentence = u"注意，有菜品超时了，请尽快出品"_s;
const QString urgeSentence = u"注意，有菜品被催菜了，请尽快出品"_s;
const QString calledSentence = u"注意，有菜品已叫起，请出品"_s;
const QString sampleStaff = u"张三"_s;

Json optionalJson(const std::optional<QString> &text)
{
    // An absent value is logged as null, which keeps it distinct from a value that is present but
    // empty.
    return text ? Json(*text) : Json(nullptr);
}

QString blankTo(const QString &voiceTemplate, const QString &fallback)
{
    // A template of nothing but spaces counts as blank. Any other template is returned as it is,
    // with its outer spaces kept.
    return voiceTemplate.trimmed().isEmpty() ? fallback : voiceTemplate;
}

// "A12" → "A 1 2": a number read out character by character.
QString spaced(const QString &number)
{
    QStringList chars;
    for (const QChar c : number)
        chars.append(QString(c));
    return chars.join(u' ');
}

bool isChinese(const merrow::TtsService &tts)
{
    // Only the prefix is compared, so a regional tag such as zh-CN matches too.
    return tts.config().language.startsWith(u"zh"_s);
}

} // namespace

KdsAudioService::KdsAudioService(KdsConfigNotifier &config, TvCallSettingsNotifier &tvSettings, KdsStateNotifier &state,
                                 merrow::Clock &clock, Platform platform, QObject *parent)
    : QObject(parent)
    , m_config(config)
    , m_tvSettings(tvSettings)
    , m_state(state)
    , m_clock(clock)
    , m_platform(std::move(platform))
{
    // The platform's engine runs on a thread of its own: a speech server that hangs must not stop the boards.
    // A lost engine is tried again now and then through a fresh one (a restarted server is a new connection).
    std::function<std::unique_ptr<merrow::TtsEngine>()> makeEngine = m_platform.ttsEngine;
    if (!makeEngine)
        makeEngine = [] { return std::make_unique<merrow::QtTtsEngine>(); };
    // Stays empty when the platform supplies its own engine and does not ask for a thread; the
    // service then gets that engine without thread settings. The default Qt engine always gets
    // them.
    std::optional<merrow::TtsService::EngineThread> engineThread;
    if (!m_platform.ttsEngine || m_platform.ttsOnOwnThread) {
        engineThread = merrow::TtsService::EngineThread{&m_clock};
        // A copy of the factory goes along so that later engines can be built the same way as the
        // first one, which is made a few lines below.
        engineThread->makeEngine = makeEngine;
    }
    merrow::TtsConfig ttsConfig;
    ttsConfig.speechRate = KdsVoiceAdaptive::defaultRate();
    m_tts = std::make_unique<merrow::TtsService>(makeEngine(), merrow::createTtsDelegate(), ttsConfig, engineThread);
    // Before the engine's news is passed on: listeners read isSpeechDropped() then.
    connect(m_tts.get(), &merrow::TtsService::engineInfoChanged, this, &KdsAudioService::watchEngine);
    connect(m_tts.get(), &merrow::TtsService::speechStarted, this, [] { Log::info(u"[TTS] 开始播放"_s); });
    connect(m_tts.get(), &merrow::TtsService::speechCompleted, this, [] { Log::info(u"[TTS] 播放完成"_s); });
    connect(m_tts.get(), &merrow::TtsService::speechError, this, [](const QString &message) {
        Log::warning(u"[TTS] 播放错误"_s, Json{{"msg", message}});
    });
    connect(m_tts.get(), &merrow::TtsService::engineInfoChanged, this, &KdsAudioService::engineInfoChanged);
    m_queue = std::make_unique<merrow::TtsBroadcastQueue>(
        *m_tts, m_clock, [](const QString &message, std::optional<Json> data) { Log::info(message, data); });
    // A silent speech server says nothing itself: staff learn it once from the log and from the voice settings.
    connect(m_queue.get(), &merrow::TtsBroadcastQueue::completionMissing, this, [this] {
        // The flag makes this fire once per silent spell: further missing completions are ignored
        // until completionSeen clears it. The signal goes out after the flag is set, so listeners
        // that read the state see the new value.
        if (m_speechSilent)
            return;
        m_speechSilent = true;
        Log::error(u"[TTS] 语音播报无声：语音服务开始播放后未结束，音频输出可能无法打开"_s,
                   Json{{"selected", m_tts->selectedEngine() ? Json(*m_tts->selectedEngine()) : Json(nullptr)}});
        Q_EMIT engineInfoChanged();
    });
    connect(m_queue.get(), &merrow::TtsBroadcastQueue::completionSeen, this, [this] {
        if (!m_speechSilent)
            return;
        m_speechSilent = false;
        Log::info(u"[TTS] 语音播报恢复"_s);
        Q_EMIT engineInfoChanged();
    });
    // Speech starts one turn of the event loop later, so that making the service never waits for the engine.
    m_clock.singleShot(0, this, [this] { run(deferredInit()); });
}

KdsAudioService::~KdsAudioService()
{
    // The repeat timer goes first, so nothing can queue another call while the players are
    // disposed. The alarm player may never have been made, hence the null check.
    cancelRepeat();
    if (m_alarm)
        m_alarm->dispose();
    m_tts->dispose();
}

void KdsAudioService::watchEngine()
{
    // engineInfoChanged also arrives for other engine news, so only a change between lost and not
    // lost is acted on. Without this comparison each signal during an outage would restart the
    // retry delay and emit speechDropped again.
    const bool lost = m_tts->isEngineLost();
    if (lost == m_speechDropped)
        return;
    m_speechDropped = lost;
    if (lost) {
        // Every new loss starts again from the shortest delay, whatever delay the previous outage
        // had reached.
        m_speechRetryMs = speechRetryFirstMs;
        Log::error(u"[TTS] 语音服务无响应，已停止播报，将定时重试"_s, Json{{"retryMs", m_speechRetryMs}});
        scheduleSpeechRetry();
        Q_EMIT speechDropped();
        return;
    }
    // The engine can come back before the pending retry fires; stopping the timer prevents a
    // needless attempt.
    if (m_speechRetry)
        m_speechRetry->stop();
    Log::info(u"[TTS] 语音服务恢复响应，播报继续"_s);
    Q_EMIT speechRestored();
}

void KdsAudioService::scheduleSpeechRetry()
{
    // The timer is made on the first loss and reused afterwards. It is single-shot, because
    // retrySpeech() arms it again itself, and only after an attempt has failed.
    if (!m_speechRetry) {
        m_speechRetry = m_clock.createTimer(this).release();
        m_speechRetry->setSingleShot(true);
        connect(m_speechRetry, &merrow::ClockTimer::timeout, this, [this] { run(retrySpeech()); });
    }
    m_speechRetry->start(m_speechRetryMs);
}

merrow::Task<void> KdsAudioService::retrySpeech()
{
    // The QPointer turns null if the service is destroyed while the coroutine waits. It has to be
    // tested before any member is read, which is why it comes first in the condition below.
    QPointer self(this);
    const bool back = co_await m_tts->retryLostEngine();
    // No new retry is armed when the engine answered, or when watchEngine() has already noted the
    // recovery during the wait.
    if (!self || back || !m_speechDropped)
        co_return;
    // The delay doubles after each failure up to the cap: a first delay of d gives waits of d, 2d,
    // 4d and so on, never longer than speechRetryMaxMs.
    m_speechRetryMs = std::min(m_speechRetryMs * 2, speechRetryMaxMs);
    Log::info(u"[TTS] 语音服务仍无响应"_s, Json{{"retryMs", m_speechRetryMs}});
    scheduleSpeechRetry();
}

void KdsAudioService::run(merrow::Task<void> task)
{
    // Nobody awaits the task, so the public methods return before the speech is done and cannot
    // report a failure to their caller. An exception that escapes the task ends up in the log.
    merrow::runDetached(std::move(task), merrow::logErrors(u"[KdsAudio] 播报任务异常"_s));
}

merrow::Task<void> KdsAudioService::deferredInit()
{
    QPointer self(this);
    try {
        co_await m_tts->init();
    } catch (const std::exception &e) {
        if (self)
            Log::warning(u"[KdsAudio] TTS 延迟初始化失败"_s, Json{{"error", QString::fromUtf8(e.what())}});
    }
    if (!self)
        co_return;
    // Set even when init() threw. It means that the attempt is over, not that speech works;
    // isTtsReady() answers that.
    m_initFinished = true;
    Q_EMIT initFinished();
}

// --- variables -----------------------------------------------------------------------------------------

VoiceVariables KdsAudioService::detailVars(const std::optional<SalesDetail> &line) const
{
    const KdsState &state = m_state.state();
    // With no line given, the first dish in the current list is used. That is how the bare
    // new-order marker in playCallNumber() gets its variables. If the list is empty too, the dish
    // fields become empty strings.
    std::optional<SalesDetail> subject = line;
    if (!subject && !state.salesDetailList.isEmpty())
        subject = *state.salesDetailList.first();

    VoiceVariables vars;
    const auto text = [](const std::optional<QString> &v) { return v.value_or(QString()); };
    // The display value wins only when it is present and not empty. With showMealNo "" and mealNo
    // "18", the result is "18".
    const auto shownOr = [&text](const std::optional<QString> &shown, const std::optional<QString> &plain) {
        return shown && !shown->isEmpty() ? *shown : text(plain);
    };
    QString personNum;
    // The number of guests belongs to the order head, not to the dish, so it is looked up by
    // salesId. It stays empty when the dish has no order id, no head matches, or the head has no
    // count.
    if (subject && subject->salesId && !subject->salesId->isEmpty()) {
        for (const Shared<Salesh> &head : state.saleshList) {
            if (head->id == subject->salesId) {
                if (head->personNum)
                    personNum = QString::number(*head->personNum);
                break;
            }
        }
    }
    vars[u"tableName"_s] = subject ? shownOr(subject->showTableName, subject->tableName) : QString();
    vars[u"orderLabel"_s] = kdsOrderLabelForSpeech(subject, m_config.state().priority);
    vars[u"mealNo"_s] = subject ? shownOr(subject->showMealNo, subject->mealNo) : QString();
    vars[u"serial"_s] = subject ? shownOr(subject->showSerial, subject->printSerial) : QString();
    vars[u"channelName"_s] = subject ? spokenChannelLabel(subject->channel) : QString();
    vars[u"orderNo"_s] = subject ? text(subject->salesNo) : QString();
    vars[u"personNum"_s] = personNum;
    vars[u"deskArea"_s] = subject ? text(subject->areaName) : QString();
    vars[u"remark"_s] = subject ? text(subject->remark) : QString();
    vars[u"itemName"_s] = subject ? text(subject->itemName) : QString();
    vars[u"staffName"_s] = state.staff ? text(state.staff->staffName) : QString();
    return vars;
}

VoiceVariables KdsAudioService::callDetailVars(const std::optional<SalesDetail> &sample) const
{
    // Unlike detailVars(), this does not fall back to the first dish: a call without a sample must
    // not name the table of an unrelated order. Only the staff name is filled in then.
    if (sample)
        return detailVars(sample);
    const KdsState &state = m_state.state();
    return {{u"staffName"_s, state.staff ? state.staff->staffName.value_or(QString()) : QString()}};
}

VoiceVariables KdsAudioService::sampleVars() const
{
    // Made-up values for previews. Each preview adds the keys its own template needs on top of
    // these.
    return {
        {u"tableName"_s, u"A12"_s},        {u"itemName"_s, u"宫保鸡丁"_s}, {u"channelName"_s, u"闪购"_s},
        {u"orderNo"_s, u"202608180012"_s}, {u"personNum"_s, u"2"_s},       {u"deskArea"_s, u"大厅"_s},
        {u"remark"_s, u"少辣"_s},
    };
}

bool KdsAudioService::isKds(const KdsConfig &config) const
{
    return config.sysModelType == SysModelType::kds;
}

void KdsAudioService::record(const QString &content, const QString &queueNo, const std::optional<QString> &queueName,
                             const std::optional<QString> &personNum)
{
    // For kitchen announcements queueNo carries a marker for the kind of event instead of a real
    // number. playCallNumber() recognises the new-order marker when it comes back as a number.
    CallInfo info;
    info.content = content;
    info.queueNo = queueNo;
    info.queueName = queueName;
    info.personNum = personNum;
    info.isPlayToPC = m_config.state().playtopc;
    m_state.updateCallInfo(info);
}

// --- voice settings ------------------------------------------------------------------------------------

merrow::Task<void> KdsAudioService::applyEngineChoice(QString engine)
{
    // Set up once per choice: an empty choice (the default voice) stays applied; a named voice is chosen
    // again only when the engine lost it.
    const bool current =
        m_engineApplied && engine == m_lastEngine && (engine.isEmpty() || m_tts->selectedEngine() == engine);
    if (current)
        co_return;
    // Both members are set before the await, so that another announcement starting meanwhile
    // compares with the newest choice, not the previous one.
    m_lastEngine = engine;
    m_engineApplied = true;
    // Arguments are made before the await: some compilers mishandle temporaries inside co_await expressions.
    std::optional<QString> choice;
    if (!engine.isEmpty())
        choice = engine;
    co_await m_tts->selectEngine(choice);
}

merrow::Task<void> KdsAudioService::applyKdsVoiceSettings(KdsConfig config)
{
    // Nothing is applied or remembered while the engine is not ready; the next announcement tries
    // again, as this runs before each one.
    if (!m_tts->isReady())
        co_return;
    QPointer self(this);
    const double rate = config.effectiveKdsVoiceRate();
    // A negative volume means that none is set and gives full volume, while 0 is kept as a real
    // setting.
    const double volume = config.kdsVoiceVolume < 0 ? 1.0 : config.kdsVoiceVolume;
    const merrow::TtsConfig &current = m_tts->config();
    // The tolerance ignores rounding differences, so an unchanged setting does not reconfigure the
    // engine before each announcement. A rate of 0.5 against 0.5004 is left alone; 0.5 against
    // 0.502 is updated.
    if (std::abs(current.speechRate - rate) >= 0.001 || std::abs(current.volume - volume) >= 0.001) {
        const merrow::TtsConfig next = current.copyWith(rate, volume);
        co_await m_tts->updateConfig(next);
        if (!self)
            co_return;
    }
    // A missing or all-space name becomes empty, which applyEngineChoice() takes as the default
    // voice.
    const QString engine = config.kdsVoiceEngine.value_or(QString()).trimmed();
    co_await applyEngineChoice(engine);
}

merrow::Task<void> KdsAudioService::applyRate(double rate)
{
    if (!m_tts->isReady())
        co_return;
    // Zero and negative rates mean "not set" and are replaced by the default rate.
    if (rate <= 0)
        rate = KdsVoiceAdaptive::defaultRate();
    const merrow::TtsConfig &current = m_tts->config();
    if (std::abs(current.speechRate - rate) >= 0.001) {
        const merrow::TtsConfig next = current.copyWith(rate);
        co_await m_tts->updateConfig(next);
    }
}

merrow::Task<void> KdsAudioService::applyVoiceConfigFor(KdsConfig config)
{
    // Kitchen screens take rate, volume and voice from the KDS configuration. Other models take
    // only rate and voice, from the TV call settings.
    if (isKds(config)) {
        co_await applyKdsVoiceSettings(std::move(config));
        co_return;
    }
    QPointer self(this);
    // A copy, because ttsEngine is read after the await below and the settings may change in
    // between.
    const TvCallSettings tv = m_tvSettings.state();
    const double rate = tv.speechRate > 0 ? tv.speechRate : KdsVoiceAdaptive::defaultRate();
    co_await applyRate(rate);
    // Checked again after the wait, as the engine may have stopped being ready while the rate was
    // applied.
    if (!self || !m_tts->isReady())
        co_return;
    co_await applyEngineChoice(tv.ttsEngine);
}

// --- kitchen announcements -----------------------------------------------------------------------------

void KdsAudioService::playNewOrderDetail(const SalesDetail &line)
{
    // The last argument is the urge count, which announceDetail() uses only for urges; the other
    // kinds pass 0.
    run(announceDetail(DetailKind::newOrder, line, 0));
}

void KdsAudioService::playAddItem(const SalesDetail &line)
{
    run(announceDetail(DetailKind::addItem, line, 0));
}

void KdsAudioService::playUrge(const SalesDetail &line, int urgeCount)
{
    run(announceDetail(DetailKind::urge, line, urgeCount));
}

void KdsAudioService::playCalledDish(const SalesDetail &line)
{
    run(announceDetail(DetailKind::calledDish, line, 0));
}

merrow::Task<void> KdsAudioService::announceDetail(DetailKind kind, std::optional<SalesDetail> line, int urgeCount)
{
    // The configuration is copied once, so the switches, the template and the voice settings of
    // one announcement agree even if the user changes them during the waits.
    const KdsConfig config = m_config.state();
    // The general voice switch covers all four kinds; urges and called dishes also need their own
    // switch. A skipped announcement is not recorded either.
    if (!config.kdsVoiceEnabled || !m_tts->isReady())
        co_return;
    if (kind == DetailKind::urge && !config.kdsUrgeVoiceEnabled)
        co_return;
    if (kind == DetailKind::calledDish && !config.kdsCalledVoiceEnabled)
        co_return;

    QString voiceTemplate;
    QString marker;
    switch (kind) {
    case DetailKind::newOrder:
        voiceTemplate = config.kdsNewOrderTemplate;
        marker = CallInfo::markerNewOrder;
        break;
    case DetailKind::addItem:
        voiceTemplate = config.kdsAddItemTemplate;
        marker = CallInfo::markerNewItem;
        break;
    case DetailKind::urge:
        // Only urges and called dishes have a built-in sentence to fall back on. New-order and
        // added-item templates are used just as configured.
        voiceTemplate = blankTo(config.kdsUrgeTemplate, urgeSentence);
        marker = CallInfo::markerUrge;
        break;
    case DetailKind::calledDish:
        voiceTemplate = blankTo(config.kdsCalledTemplate, calledSentence);
        marker = CallInfo::markerCalledDish;
        break;
    }
    VoiceVariables vars = detailVars(line);
    if (kind == DetailKind::urge)
        vars[u"urgeCount"_s] = QString::number(urgeCount);
    // The text is built before the first wait, so it describes the dish and the time at the moment
    // of the event, not when its turn to be spoken comes.
    const QString text = replaceVoicePlaceholders(voiceTemplate, withCurrentTime(vars, m_clock.now()));

    QPointer self(this);
    co_await applyKdsVoiceSettings(config);
    if (!self)
        co_return;
    co_await m_queue->speak(text);
    if (!self)
        co_return;
    // Recorded after the queue returns, with the marker in place of a queue number so that readers
    // of the state can tell the kinds apart.
    record(text, marker);
}

void KdsAudioService::playTimeout(const QString &label, const SalesDetail &line, int count)
{
    run(announceTimeout(label, line, count));
}

merrow::Task<void> KdsAudioService::announceTimeout(QString label, SalesDetail line, int count)
{
    const KdsConfig config = m_config.state();
    const KdsTimeoutAlertMode mode = config.kdsTimeoutAlertMode;
    Log::info(u"[KDS-超时播报] 进入"_s,
              Json{{"table", label},
                   {"enabled", config.kdsTimeoutEnabled},
                   {"mode", toCode(mode)},
                   {"alarmCount", config.kdsTimeoutAlarmCount},
                   {"ttsReady", m_tts->isReady()},
                   {"sampleItemId", optionalJson(line.itemId)},
                   {"sampleItemName", optionalJson(line.itemName)},
                   {"timeoutCount", count}});
    // Timeouts have their own switch and do not look at kdsVoiceEnabled. The reasons for skipping
    // are logged here, so a silent timeout can be traced.
    if (!config.kdsTimeoutEnabled) {
        Log::warning(u"[KDS-超时播报] 跳过：超时播报开关未开启"_s);
        co_return;
    }
    if (label.isEmpty()) {
        Log::warning(u"[KDS-超时播报] 跳过：桌台名为空"_s);
        co_return;
    }
    QPointer self(this);
    // Only voice mode needs a ready speech engine; the alarm path below works without one.
    if (mode == KdsTimeoutAlertMode::voice) {
        if (!m_tts->isReady()) {
            Log::warning(u"[KDS-超时播报] 跳过：语音模式但 TTS 引擎未就绪"_s,
                         Json{{"hasEngine", m_tts->hasEngine()}, {"langAvailable", m_tts->languageAvailable()}});
            co_return;
        }
        VoiceVariables vars = detailVars(line);
        // Replaces the table name that detailVars() took from the sample dish, because the label
        // passed in is the one this alert is about.
        vars[u"tableName"_s] = label;
        vars[u"timeoutCount"_s] = QString::number(count);
        // The plural subject is added only for several dishes: a count of 3 gives "有3个商品", while a
        // count of 1 leaves the key out.
        if (count > 1)
            vars[u"timeoutSubject"_s] = u"有"_s + QString::number(count) + u"个商品"_s;
        const QString text = replaceVoicePlaceholders(blankTo(config.kdsTimeoutTemplate, timeoutSentence),
                                                      withCurrentTime(vars, m_clock.now()));
        co_await applyKdsVoiceSettings(config);
        if (!self)
            co_return;
        Log::info(u"[KDS-超时播报] 提交朗读"_s, Json{{"content", text}});
        co_await m_queue->speak(text);
        if (!self)
            co_return;
        record(text, CallInfo::markerTimeout);
        co_return;
    }
    Log::info(u"[KDS-超时播报] 走报警音"_s, Json{{"count", config.kdsTimeoutAlarmCount}, {"asset", alarmAsset}});
    // playAlarm() catches playback errors itself, so a failed sound still reaches the record()
    // call below.
    co_await playAlarm(int(config.kdsTimeoutAlarmCount));
    if (!self)
        co_return;
    record(label + u" 超时（报警音）"_s, CallInfo::markerTimeout);
}

merrow::Task<void> KdsAudioService::playAlarm(int count)
{
    QPointer self(this);
    // Repeats are cancelled and queued speech is stopped first; otherwise a call could talk over
    // the alarm, or its timer could start speech between two sounds.
    cancelRepeat();
    co_await m_queue->stopAll();
    if (!self)
        co_return;
    // The player is made on the first alarm and kept, so a device that only uses voice never
    // creates one.
    if (!m_alarm) {
        m_alarm = m_platform.alarmPlayer ? m_platform.alarmPlayer()
                                         : std::make_unique<merrow::QtAlarmPlayer>(m_clock, assetBase);
    }
    // The alarm sounds at least once and at most five times: 0 becomes 1, and 9 becomes 5.
    const int times = std::clamp(count, 1, 5);
    try {
        for (int i = 0; i < times; ++i) {
            m_alarm->stop();
            co_await m_alarm->play(alarmAsset);
            if (!self)
                co_return;
            // The pause falls between sounds only, so three sounds have two pauses and the
            // coroutine ends without waiting after the last one.
            if (i + 1 < times) {
                co_await m_clock.sleep(alarmGapMs);
                if (!self)
                    co_return;
            }
        }
    } catch (const std::exception &e) {
        if (self)
            Log::warning(u"[Alarm] 报警音播放失败"_s, Json{{"error", QString::fromUtf8(e.what())}});
    }
}

// --- calls ---------------------------------------------------------------------------------------------

QString KdsAudioService::buildCallContent(const QString &number, const KdsConfig &config,
                                          const std::optional<QString> &personNum,
                                          const std::optional<QString> &queueName,
                                          const CallContentOptions &options) const
{
    QString spoken;
    if (!number.isEmpty()) {
        // Spelling the number out needs three things: text meant for speech, the setting switched
        // on, and a Chinese voice. In any other case the characters are only separated by spaces.
        const bool spell = options.forSpeech && config.callNoSpell && isChinese(*m_tts);
        spoken = spell ? spellCallNoForSpeech(number) : spaced(number);
    }
    QString voiceTemplate;
    // A template passed with the request wins over the configured one. The KDS template applies on
    // kitchen screens only, so other models without a passed template use the fixed sentence at
    // the end.
    if (options.callTemplate && !options.callTemplate->isEmpty())
        voiceTemplate = *options.callTemplate;
    else if (isKds(config) && !config.kdsCallTemplate.trimmed().isEmpty())
        voiceTemplate = config.kdsCallTemplate;
    if (!voiceTemplate.isEmpty()) {
        // Explicit arguments are written over the dish variables, so a table name given by the
        // caller beats the one from the sample. queueNo comes last and always holds the prepared
        // number.
        VoiceVariables vars = options.vars;
        if (options.tableName)
            vars[u"tableName"_s] = *options.tableName;
        if (queueName)
            vars[u"queueName"_s] = *queueName;
        if (personNum)
            vars[u"personNum"_s] = *personNum;
        vars[u"queueNo"_s] = spoken;
        const QString filled = replaceVoicePlaceholders(voiceTemplate, withCurrentTime(vars, m_clock.now()));
        // A template can turn blank once its placeholders are filled; the fixed sentence is used
        // then, so a call is never empty.
        if (!filled.trimmed().isEmpty())
            return filled;
    }
    // For "A12" with spelling off this gives "请A 1 2号顾客取餐".
    return u"请"_s + spoken + u"号顾客取餐"_s;
}

QString KdsAudioService::buildCallText(const QString &number, const std::optional<SalesDetail> &sample,
                                       const std::optional<QString> &tableName)
{
    CallContentOptions options;
    options.tableName = tableName;
    options.vars = callDetailVars(sample);
    // Builds the text without speaking or recording it. Queue name and guest count are not passed
    // as arguments here, though a sample can still supply the guest count through its variables.
    return buildCallContent(number, m_config.state(), std::nullopt, std::nullopt, options);
}

void KdsAudioService::playCallNumber(const QString &number, const std::optional<QString> &tableName,
                                     const std::optional<QString> &queueName, const std::optional<int> &personNum,
                                     const std::optional<SalesDetail> &sample,
                                     const std::optional<QString> &callTemplate)
{
    KdsCallRequest request;
    request.tableName = tableName;
    request.queueName = queueName;
    if (personNum)
        request.personNum = QString::number(*personNum);
    request.sample = sample;
    request.callTemplate = callTemplate;
    playCallNumber(number, std::move(request));
}

void KdsAudioService::playCallNumber(const QString &number, KdsCallRequest request)
{
    // This marker is not a number to call. It is turned into a new-order announcement without a
    // line, which follows the kitchen switches instead of the call switches checked below.
    if (number == CallInfo::markerNewOrder) {
        run(announceDetail(DetailKind::newOrder, std::nullopt, 0));
        return;
    }
    const KdsConfig config = m_config.state();
    const TvCallSettings &tv = m_tvSettings.state();
    const bool kds = isKds(config);
    // The switch and the number of plays both come from the settings of the active model, so the
    // two must be chosen by the same test.
    const qint64 audioCount = kds ? config.audioCount : tv.audioCount;
    Log::info(u"[Call] 播报判定"_s,
              Json{{"sysModel", toCode(config.sysModelType)},
                   {"kdsCallVoiceEnabled", config.kdsCallVoiceEnabled},
                   {"enableVoice(tv)", tv.enableVoice},
                   {"isCall(server)", config.isCall},
                   {"ttsReady", m_tts->isReady()},
                   {"audioCount", audioCount},
                   {"queueNo", number},
                   {"tableName", optionalJson(request.tableName)},
                   {"queueName", optionalJson(request.queueName)},
                   {"personNum", optionalJson(request.personNum)},
                   {"template", optionalJson(request.callTemplate)}});
    const bool voiceOn = kds ? config.kdsCallVoiceEnabled : tv.enableVoice;
    if (!voiceOn) {
        Log::warning(u"[Call] 本机不播报：语音开关已关闭"_s,
                     Json{{"isKds", kds},
                          {"kdsCallVoiceEnabled", config.kdsCallVoiceEnabled},
                          {"enableVoice(tv)", tv.enableVoice},
                          {"queueNo", number}});
        return;
    }
    if (!m_tts->isReady()) {
        Log::warning(u"[Call] 本机不播报：TTS 引擎未就绪"_s,
                     Json{{"hasEngine", m_tts->hasEngine()},
                          {"langAvailable", m_tts->languageAvailable()},
                          {"queueNo", number}});
        return;
    }
    // The counter holds the total number of plays, the first one included. The old timer is
    // cancelled in the same step, before the new call runs, so it can neither repeat the previous
    // number nor count down the new total.
    m_repeatsLeft = int(audioCount);
    cancelRepeat();
    run(callBroadcast(CallArgs{number, std::move(request)}));
}

merrow::Task<void> KdsAudioService::callBroadcast(CallArgs call)
{
    QPointer self(this);
    // Voice settings are applied once, before the first play; the repeats go straight to
    // speakCallOnce().
    co_await applyVoiceConfigFor(m_config.state());
    if (!self)
        co_return;
    co_await speakCallOnce(call);
    if (!self)
        co_return;
    // With a count of 3, the first play is already done. The timer then ticks to 2 and speaks, to
    // 1 and speaks, and to 0 and stops: three plays in all. A count of 1 or less never starts the
    // timer.
    if (m_repeatsLeft > 1)
        startRepeat([this, call]() { return speakCallOnce(call); });
}

merrow::Task<void> KdsAudioService::speakCallOnce(CallArgs call)
{
    CallContentOptions options;
    options.callTemplate = call.request.callTemplate;
    options.tableName = call.request.tableName;
    // The content is put together afresh for each repeat, so a time placeholder and changed
    // settings are up to date every time.
    options.vars = callDetailVars(call.request.sample);
    options.forSpeech = true;
    const QString content =
        buildCallContent(call.number, m_config.state(), call.request.personNum, call.request.queueName, options);
    QPointer self(this);
    co_await m_queue->speak(content);
    if (!self)
        co_return;
    // Runs after every play, so each repeat updates the call information again.
    record(content, call.number, call.request.queueName, call.request.personNum);
}

void KdsAudioService::startRepeat(std::function<merrow::Task<void>()> once)
{
    // There is at most one repeat timer; starting a new one retires the old one first.
    cancelRepeat();
    m_repeatTimer = m_clock.createTimer().release();
    // After release() nothing else owns the timer. The parent makes sure it is deleted with the
    // service if cancelRepeat() never gets to it.
    m_repeatTimer->setParent(this);
    connect(m_repeatTimer, &merrow::ClockTimer::timeout, this, [this, once = std::move(once)] {
        // Counts down before speaking, because the first play took place before the timer started.
        --m_repeatsLeft;
        if (m_repeatsLeft > 0)
            run(once());
        else
            cancelRepeat();
    });
    m_repeatTimer->start(callRepeatMs);
}

void KdsAudioService::cancelRepeat()
{
    // A null pointer means that nothing repeats, so this may be called at any time and more than
    // once.
    if (!m_repeatTimer)
        return;
    // The timer may be the one emitting right now: never delete it in place.
    m_repeatTimer->stop();
    // Cuts the link to the service, so the timer cannot call back into it between now and its
    // deferred deletion.
    m_repeatTimer->disconnect(this);
    m_repeatTimer->deleteLater();
    m_repeatTimer = nullptr;
}

void KdsAudioService::replayCallContent(const QString &content, const std::optional<QString> &personNum,
                                        const std::optional<QString> &queueName, const QString &number)
{
    // Blank content returns before the repeats are touched, so a repeating call goes on
    // undisturbed.
    if (content.trimmed().isEmpty())
        return;
    const KdsConfig config = m_config.state();
    const TvCallSettings &tv = m_tvSettings.state();
    const bool kds = isKds(config);
    Log::info(u"[Call] 复播判定"_s,
              Json{{"sysModel", toCode(config.sysModelType)},
                   {"kdsCallVoiceEnabled", config.kdsCallVoiceEnabled},
                   {"enableVoice(tv)", tv.enableVoice},
                   {"ttsReady", m_tts->isReady()},
                   {"queueNo", number},
                   {"content", content}});
    if (!(kds ? config.kdsCallVoiceEnabled : tv.enableVoice)) {
        Log::warning(u"[Call] 复播不执行：语音开关已关闭"_s, Json{{"isKds", kds}, {"content", content}});
        return;
    }
    if (!m_tts->isReady()) {
        Log::warning(u"[Call] 复播不执行：TTS 引擎未就绪"_s,
                     Json{{"hasEngine", m_tts->hasEngine()}, {"content", content}});
        return;
    }
    // Same counting rule as in playCallNumber(): the total includes the first play, and replays
    // and calls displace each other.
    m_repeatsLeft = int(kds ? config.audioCount : tv.audioCount);
    cancelRepeat();
    run(replay(content, personNum, queueName, number));
}

merrow::Task<void> KdsAudioService::replay(QString content, std::optional<QString> personNum,
                                           std::optional<QString> queueName, QString number)
{
    QPointer self(this);
    co_await applyVoiceConfigFor(m_config.state());
    if (!self)
        co_return;
    co_await speakReplayOnce(content, personNum, queueName, number);
    if (!self)
        co_return;
    // The lambda copies the texts, because the timer goes on using them after this coroutine has
    // ended.
    if (m_repeatsLeft > 1)
        startRepeat([=, this]() { return speakReplayOnce(content, personNum, queueName, number); });
}

merrow::Task<void> KdsAudioService::speakReplayOnce(QString content, std::optional<QString> personNum,
                                                    std::optional<QString> queueName, QString number)
{
    // Only the spoken text is altered; record() below gets the original content, so replaying it
    // later does not spell an already spelled number.
    QString spoken = content;
    const QString trimmed = number.trimmed();
    // The number is replaced only where it stands unbroken in the text: "A12" is found in "请A12号",
    // but not in "请A 1 2号", which is spoken as it is.
    if (m_config.state().callNoSpell && isChinese(*m_tts) && !trimmed.isEmpty() && content.contains(trimmed))
        spoken.replace(trimmed, spellCallNoForSpeech(trimmed));
    QPointer self(this);
    co_await m_queue->speak(spoken);
    // Content without a number is spoken but not recorded, as there is no queue number to file it
    // under.
    if (!self || number.isEmpty())
        co_return;
    record(content, number, queueName, personNum);
}

// --- previews ------------------------------------------------------------------------------------------

void KdsAudioService::previewKdsVoice(bool newOrder, std::optional<QString> voiceTemplate, VoiceVariables vars)
{
    // Previews go through the real voice settings and queue but never call record(), so sample
    // data does not appear in the call information.
    run(previewKdsTask(newOrder, std::move(voiceTemplate), std::move(vars)));
}

merrow::Task<void> KdsAudioService::previewKdsTask(bool newOrder, std::optional<QString> voiceTemplate,
                                                   VoiceVariables vars)
{
    if (!m_tts->isReady())
        co_return;
    const KdsConfig config = m_config.state();
    QPointer self(this);
    co_await applyKdsVoiceSettings(config);
    if (!self)
        co_return;
    // A given template is used even when it is empty, so the preview matches what is in the
    // editor. The saved template serves only when none was passed.
    const QString chosen =
        voiceTemplate ? *voiceTemplate : (newOrder ? config.kdsNewOrderTemplate : config.kdsCallTemplate);
    VoiceVariables all = sampleVars();
    all.insert(VoiceVariables{{u"queueNo"_s, u"018"_s},
                              {u"queueName"_s, u"取餐"_s},
                              {u"orderLabel"_s, u"A12"_s},
                              {u"mealNo"_s, u"018"_s},
                              {u"serial"_s, u"001"_s},
                              {u"staffName"_s, sampleStaff}});
    // Inserted last, so the caller's values replace the samples with the same key.
    all.insert(vars);
    const QString text = replaceVoicePlaceholders(chosen, withCurrentTime(all, m_clock.now()));
    co_await m_queue->speak(text, false);
}

void KdsAudioService::previewTimeout(const QString &voiceTemplate)
{
    VoiceVariables vars = sampleVars();
    vars[u"timeoutCount"_s] = u"3"_s;
    // Worded as announceTimeout() words it for a count of 3, so the preview sounds like the real
    // alert.
    vars[u"timeoutSubject"_s] = u"有3个商品"_s;
    run(previewText(voiceTemplate, std::move(vars), timeoutSentence));
}

void KdsAudioService::previewUrge(const QString &voiceTemplate)
{
    VoiceVariables vars = sampleVars();
    vars[u"orderLabel"_s] = u"A12"_s;
    vars[u"urgeCount"_s] = u"2"_s;
    run(previewText(voiceTemplate, std::move(vars), urgeSentence));
}

void KdsAudioService::previewCalledDish(const QString &voiceTemplate)
{
    VoiceVariables vars = sampleVars();
    vars[u"orderLabel"_s] = u"A12"_s;
    run(previewText(voiceTemplate, std::move(vars), calledSentence));
}

merrow::Task<void> KdsAudioService::previewText(QString voiceTemplate, VoiceVariables vars, QString fallback)
{
    if (!m_tts->isReady())
        co_return;
    // A blank template previews the same built-in sentence that the real announcement would fall
    // back to.
    const QString text =
        replaceVoicePlaceholders(blankTo(voiceTemplate, fallback), withCurrentTime(vars, m_clock.now()));
    QPointer self(this);
    co_await applyKdsVoiceSettings(m_config.state());
    if (!self)
        co_return;
    co_await m_queue->speak(text, false);
}

void KdsAudioService::previewTimeoutAlarm(int count)
{
    // Uses the real alarm path, so previewing also stops queued speech and cancels the repeats of
    // a running call.
    run(playAlarm(count));
}

void KdsAudioService::previewCall(const QString &voiceTemplate)
{
    run(previewCallTask(voiceTemplate));
}

merrow::Task<void> KdsAudioService::previewCallTask(QString voiceTemplate)
{
    if (!m_tts->isReady())
        co_return;
    const KdsConfig config = m_config.state();
    CallContentOptions options;
    options.callTemplate = voiceTemplate;
    options.forSpeech = true;
    // Goes through the same builder as a real call, with spelling allowed. An empty template
    // therefore falls back to the configured KDS template or the fixed sentence, just as a real
    // call does.
    const QString content = buildCallContent(u"A001"_s, config, u"3"_s, u"测试队列"_s, options);
    QPointer self(this);
    // Chosen by model, unlike the other spoken previews, which apply the KDS voice settings: a
    // call on another model sounds with the TV settings.
    co_await applyVoiceConfigFor(config);
    if (!self)
        co_return;
    co_await m_queue->speak(content, false);
}

// --- voices --------------------------------------------------------------------------------------------

merrow::Task<void> KdsAudioService::selectEngine(std::optional<QString> engine)
{
    // Remembered as the applied choice, so the next announcement does not select the same voice
    // again. If the saved settings name another voice, the comparison in applyEngineChoice()
    // differs and that voice is chosen instead.
    m_lastEngine = engine.value_or(QString());
    m_engineApplied = true;
    co_await m_tts->selectEngine(std::move(engine));
}

merrow::Task<void> KdsAudioService::refreshEngineInfo()
{
    // Resets the remembered choice to the default voice before the refresh. A voice named in the
    // settings then differs from it and is selected again at the next announcement, while an empty
    // setting counts as already applied.
    m_lastEngine.clear();
    m_engineApplied = true;
    co_await m_tts->refresh();
}

QStringList KdsAudioService::availableEngines() const
{
    return m_tts->engines();
}

std::optional<QString> KdsAudioService::selectedEngine() const
{
    return m_tts->selectedEngine();
}

bool KdsAudioService::isTtsReady() const
{
    return m_tts->isReady();
}

bool KdsAudioService::hasEngine() const
{
    return m_tts->hasEngine();
}

bool KdsAudioService::languageAvailable() const
{
    return m_tts->languageAvailable();
}

} // namespace kds
