#pragma once

#include "core/app_export.h"
#include "engine/audio/voice_placeholder.h"
#include "engine/state/kds_engine_ports.h"
#include "records/kds_config.h"

#include "merrow/core/task.h"
#include <QObject>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace merrow {
class AlarmPlayer;
class Clock;
class ClockTimer;
class TtsBroadcastQueue;
class TtsEngine;
class TtsService;
} // namespace merrow

namespace kds {

class KdsConfigNotifier;
class KdsStateNotifier;
class TvCallSettingsNotifier;

// What a call announcement may carry besides its number; each is optional.
struct KdsCallRequest
{
    std::optional<QString> tableName;
    std::optional<QString> queueName;
    std::optional<QString> personNum;
    std::optional<SalesDetail> sample; // the dish line whose variables fill the template
    std::optional<QString> callTemplate; // instead of the configured one
};

// What the machine supplies to the voice service; tests give fakes.
struct KdsAudioPlatform
{
    // The speech engine: Qt TextToSpeech when none.
    std::function<std::unique_ptr<merrow::TtsEngine>()> ttsEngine;
    // The alarm player, made at the first alarm: Qt Multimedia over the application's assets when none.
    std::function<std::unique_ptr<merrow::AlarmPlayer>()> alarmPlayer;
    // The given engine runs on a thread of its own, as Qt TextToSpeech does (a test's engine that hangs).
    bool ttsOnOwnThread = false;
};

// The one voice and sound service of every mode. For each announcement it checks the configured switches,
// fills the configured template with the dish line's or the call's variables, applies the speech settings,
// hands the text to the speech queue and records it as the display state's current call; it repeats calls
// every 3 s and plays the alarm sound for timeouts. The kitchen mode uses the device configuration's voice
// settings, every other mode those of the queue-calling board. Every play and preview returns at once.
class KDS_APP_EXPORT KdsAudioService : public QObject, public KdsAnnouncements
{
    Q_OBJECT
public:
    using Platform = KdsAudioPlatform;

    static constexpr qint64 callRepeatMs = 3000;
    // A speech service that stopped answering is tried again after these, the wait doubling up to the cap.
    static constexpr qint64 speechRetryFirstMs = 15000;
    static constexpr qint64 speechRetryMaxMs = 300000;
    static constexpr qint64 alarmGapMs = 1200;
    static inline const QString alarmAsset = QStringLiteral("sounds/blow.mp3");
    // Where the assets are in the application's resources.
    static inline const QUrl assetBase = QUrl(QStringLiteral("qrc:/qt/qml/Kds/assets/"));

    KdsAudioService(KdsConfigNotifier &config, TvCallSettingsNotifier &tvSettings, KdsStateNotifier &state,
                    merrow::Clock &clock, Platform platform = {}, QObject *parent = nullptr);
    ~KdsAudioService() override;

    // The order engine's announcements.
    void playNewOrderDetail(const SalesDetail &line) override;
    void playAddItem(const SalesDetail &line) override;
    void playUrge(const SalesDetail &line, int urgeCount) override;
    void playCalledDish(const SalesDetail &line) override;
    void playTimeout(const QString &label, const SalesDetail &line, int count) override;
    QString buildCallText(const QString &number, const std::optional<SalesDetail> &sample,
                          const std::optional<QString> &tableName) override;
    void playCallNumber(const QString &number, const std::optional<QString> &tableName,
                        const std::optional<QString> &queueName, const std::optional<int> &personNum,
                        const std::optional<SalesDetail> &sample, const std::optional<QString> &callTemplate) override;

    // A call of the boards (queue-calling, pickup, top bar), whose person count is a text. The number
    // "new_order" is the new-order announcement of the first dish line held, not a call.
    void playCallNumber(const QString &number, KdsCallRequest request = {});
    // The top bar's replay of the current call.
    void replayCallContent(const QString &content, const std::optional<QString> &personNum,
                           const std::optional<QString> &queueName, const QString &number);

    // Previews of the settings screens: spoken at once (not queued), never recorded; silent while speech is
    // not ready, except the alarm.
    void previewKdsVoice(bool newOrder, std::optional<QString> voiceTemplate = std::nullopt, VoiceVariables vars = {});
    void previewTimeout(const QString &voiceTemplate);
    void previewUrge(const QString &voiceTemplate);
    void previewCalledDish(const QString &voiceTemplate);
    void previewTimeoutAlarm(int count);
    void previewCall(const QString &voiceTemplate);

    // The voices: choose one (nothing: the default choice) or read them again.
    [[nodiscard]] merrow::Task<void> selectEngine(std::optional<QString> engine);
    [[nodiscard]] merrow::Task<void> refreshEngineInfo();
    QStringList availableEngines() const;
    std::optional<QString> selectedEngine() const;
    bool isTtsReady() const;
    bool hasEngine() const;
    bool languageAvailable() const;
    // True once the deferred start of the speech service has ended, successfully or not.
    bool isInitFinished() const { return m_initFinished; }
    // The speech server started texts that never ended: it cannot open the audio output, so the
    // announcements are silent. Cleared once a text is heard to its end.
    bool isSpeechSilent() const { return m_speechSilent; }
    // The speech service stopped answering and was dropped: nothing is announced until a retry finds it
    // answering again. Cleared then.
    bool isSpeechDropped() const { return m_speechDropped; }

    // The call text of a number for speech or for the cashier PC (see the Part on call content).
    struct CallContentOptions
    {
        std::optional<QString> callTemplate;
        std::optional<QString> tableName;
        VoiceVariables vars;
        bool forSpeech = false;
    };
    QString buildCallContent(const QString &number, const KdsConfig &config, const std::optional<QString> &personNum,
                             const std::optional<QString> &queueName, const CallContentOptions &options) const;
    // The variables of a dish line (the first line held when none).
    VoiceVariables detailVars(const std::optional<SalesDetail> &line) const;

    merrow::TtsService &tts() { return *m_tts; }
    merrow::TtsBroadcastQueue &queue() { return *m_queue; }

Q_SIGNALS:
    void initFinished();
    // The voices, the choice or the readiness may have changed.
    void engineInfoChanged();
    // Speech was dropped (once per loss), and is back.
    void speechDropped();
    void speechRestored();

private:
    enum class DetailKind { newOrder, addItem, urge, calledDish };
    struct CallArgs
    {
        QString number;
        KdsCallRequest request;
    };

    void run(merrow::Task<void> task);
    merrow::Task<void> deferredInit();
    merrow::Task<void> announceDetail(DetailKind kind, std::optional<SalesDetail> line, int urgeCount);
    merrow::Task<void> announceTimeout(QString label, SalesDetail line, int count);
    merrow::Task<void> callBroadcast(CallArgs call);
    merrow::Task<void> speakCallOnce(CallArgs call);
    merrow::Task<void> replay(QString content, std::optional<QString> personNum, std::optional<QString> queueName,
                              QString number);
    merrow::Task<void> speakReplayOnce(QString content, std::optional<QString> personNum,
                                       std::optional<QString> queueName, QString number);
    merrow::Task<void> playAlarm(int count);
    merrow::Task<void> previewText(QString voiceTemplate, VoiceVariables vars, QString fallback);
    merrow::Task<void> previewCallTask(QString voiceTemplate);
    merrow::Task<void> previewKdsTask(bool newOrder, std::optional<QString> voiceTemplate, VoiceVariables vars);
    merrow::Task<void> applyKdsVoiceSettings(KdsConfig config);
    merrow::Task<void> applyVoiceConfigFor(KdsConfig config);
    merrow::Task<void> applyRate(double rate);
    merrow::Task<void> applyEngineChoice(QString engine);
    // Follows the engine's loss and return: tells it once and schedules the retries.
    void watchEngine();
    void scheduleSpeechRetry();
    merrow::Task<void> retrySpeech();
    void startRepeat(std::function<merrow::Task<void>()> once);
    void cancelRepeat();
    void record(const QString &content, const QString &queueNo, const std::optional<QString> &queueName = {},
                const std::optional<QString> &personNum = {});
    bool isKds(const KdsConfig &config) const;
    VoiceVariables callDetailVars(const std::optional<SalesDetail> &sample) const;
    VoiceVariables sampleVars() const;

    KdsConfigNotifier &m_config;
    TvCallSettingsNotifier &m_tvSettings;
    KdsStateNotifier &m_state;
    merrow::Clock &m_clock;
    Platform m_platform;
    std::unique_ptr<merrow::TtsService> m_tts;
    std::unique_ptr<merrow::TtsBroadcastQueue> m_queue;
    std::unique_ptr<merrow::AlarmPlayer> m_alarm;
    merrow::ClockTimer *m_repeatTimer = nullptr;
    int m_repeatsLeft = 0;
    // The engine choice last applied (the empty text: the default choice), and whether one was.
    QString m_lastEngine;
    bool m_engineApplied = false;
    bool m_initFinished = false;
    bool m_speechSilent = false;
    bool m_speechDropped = false;
    qint64 m_speechRetryMs = speechRetryFirstMs;
    merrow::ClockTimer *m_speechRetry = nullptr;
};

} // namespace kds
