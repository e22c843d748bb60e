#pragma once

#include "core/app_export.h"
#include "core/l10n/screen_texts.h"
#include "engine/audio/voice_placeholder.h"
#include "merrow/core/awaitables.h"
#include "merrow/utils/json.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

namespace kds {

class DialogService;
class KdsAudioService;
class KdsConfigNotifier;
class KdsTexts;
struct KdsConfig;

// One template of the voice settings: its editor text (taken from the configuration once, when the panel is
// made), the placeholders it offers as chips, and its preview. Every edit writes the whole text at once.
class KDS_APP_EXPORT KdsVoiceTemplateBlock : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the voice settings panel")
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString hint READ hint CONSTANT)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    // [{label: "桌台 (${tableName})", tooltip, insertText: "${tableName}"}]
    Q_PROPERTY(QVariantList chips READ chips NOTIFY textsChanged)
    Q_PROPERTY(QString previewText READ previewText NOTIFY textsChanged)
    Q_PROPERTY(QString insertHint READ insertHint NOTIFY textsChanged)

public:
    // Stores the template's new text.
    using Write = std::function<void(const QString &text)>;

    KdsVoiceTemplateBlock(QString titleKey, QString hint, QString text, QList<VoicePlaceholder> placeholders,
                          KdsTexts &texts, Write write, std::function<void(const QString &text)> preview,
                          QObject *parent = nullptr);

    QString title() const;
    QString hint() const { return m_hint; }
    QString text() const { return m_text; }
    QVariantList chips() const;
    QString previewText() const;
    QString insertHint() const;
    const QList<VoicePlaceholder> &placeholders() const { return m_placeholders; }

    // The editor's text as typed.
    Q_INVOKABLE void setText(const QString &text);
    // The editor has had the focus (from then on its selection counts).
    Q_INVOKABLE void editorFocused() { m_hadFocus = true; }
    // Inserts the chip's placeholder over the selection (at the end when the editor never had the focus or
    // the selection is not valid) and stores the template; returns where the cursor goes.
    Q_INVOKABLE int insertChip(int chipIndex, int selectionStart, int selectionEnd);
    Q_INVOKABLE void preview();

Q_SIGNALS:
    void textChanged();
    void textsChanged();

private:
    QString m_titleKey;
    QString m_hint;
    QString m_text;
    QList<VoicePlaceholder> m_placeholders;
    KdsTexts &m_texts;
    Write m_write;
    std::function<void(const QString &)> m_preview;
    bool m_hadFocus = false;
};

// The panel's fixed labels in the current language.
class KDS_APP_EXPORT KdsVoicePanelTexts : public ScreenTexts
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the voice settings panel")
    Q_PROPERTY(QString voiceEnable MEMBER voiceEnable NOTIFY changed)
    Q_PROPERTY(QString voiceEnableSub MEMBER voiceEnableSub NOTIFY changed)
    Q_PROPERTY(QString callNumber MEMBER callNumber NOTIFY changed)
    Q_PROPERTY(QString voiceEnableUrge MEMBER voiceEnableUrge NOTIFY changed)
    Q_PROPERTY(QString voiceEnableCalled MEMBER voiceEnableCalled NOTIFY changed)
    Q_PROPERTY(QString voiceTemplateTimeout MEMBER voiceTemplateTimeout NOTIFY changed)
    Q_PROPERTY(QString timeoutAlertMode MEMBER timeoutAlertMode NOTIFY changed)
    Q_PROPERTY(QString timeoutModeAlarm MEMBER timeoutModeAlarm NOTIFY changed)
    Q_PROPERTY(QString timeoutModeVoice MEMBER timeoutModeVoice NOTIFY changed)
    Q_PROPERTY(QString soundCount MEMBER soundCount NOTIFY changed)
    Q_PROPERTY(QString preview MEMBER preview NOTIFY changed)
    Q_PROPERTY(QString engine MEMBER engine NOTIFY changed)
    Q_PROPERTY(QString engineNotReady MEMBER engineNotReady NOTIFY changed)
    Q_PROPERTY(QString speechSilent MEMBER speechSilent NOTIFY changed)
    Q_PROPERTY(QString speechDropped MEMBER speechDropped NOTIFY changed)

public:
    explicit KdsVoicePanelTexts(KdsTexts &texts, QObject *parent = nullptr)
        : ScreenTexts(texts, parent)
    {
        load();
    }

    QString voiceEnable;
    QString voiceEnableSub;
    QString callNumber;
    QString voiceEnableUrge;
    QString voiceEnableCalled;
    QString voiceTemplateTimeout;
    QString timeoutAlertMode;
    QString timeoutModeAlarm;
    QString timeoutModeVoice;
    QString soundCount;
    QString preview;
    QString engine;
    QString engineNotReady;
    QString speechSilent;
    QString speechDropped;

protected:
    void reload(const KdsLocalizations &t) override;
};

// The voice settings of the kitchen mode, a block of the settings screen: which events are spoken, the
// template of each with its placeholders and a preview, how a timeout is announced, speech rate, volume and
// voice. Every change is written at once to the device configuration; there is no save button.
class KDS_APP_EXPORT KdsVoicePanelController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings screen")
    Q_PROPERTY(kds::KdsVoicePanelTexts *labels READ labels CONSTANT)
    Q_PROPERTY(bool voiceEnabled READ voiceEnabled NOTIFY changed)
    Q_PROPERTY(bool callVoiceEnabled READ callVoiceEnabled NOTIFY changed)
    Q_PROPERTY(bool urgeEnabled READ urgeEnabled NOTIFY changed)
    Q_PROPERTY(bool calledEnabled READ calledEnabled NOTIFY changed)
    Q_PROPERTY(bool timeoutEnabled READ timeoutEnabled NOTIFY changed)
    Q_PROPERTY(bool timeoutVoiceMode READ timeoutVoiceMode NOTIFY changed)
    Q_PROPERTY(bool timeoutTemplateVisible READ timeoutTemplateVisible NOTIFY changed)
    Q_PROPERTY(int alarmCount READ alarmCount NOTIFY changed)
    Q_PROPERTY(bool canDecreaseAlarmCount READ canDecreaseAlarmCount NOTIFY changed)
    Q_PROPERTY(bool canIncreaseAlarmCount READ canIncreaseAlarmCount NOTIFY changed)
    Q_PROPERTY(QString rateTitle READ rateTitle NOTIFY changed)
    Q_PROPERTY(QString rateLabel READ rateLabel NOTIFY changed)
    Q_PROPERTY(double rateValue READ rateValue NOTIFY changed)
    Q_PROPERTY(QString volumeTitle READ volumeTitle NOTIFY changed)
    Q_PROPERTY(QString volumeLabel READ volumeLabel NOTIFY changed)
    Q_PROPERTY(double volumeValue READ volumeValue NOTIFY changed)
    // "System default" followed by every voice.
    Q_PROPERTY(QStringList engineItems READ engineItems NOTIFY changed)
    Q_PROPERTY(int engineIndex READ engineIndex NOTIFY changed)
    Q_PROPERTY(bool engineNotReady READ engineNotReady NOTIFY changed)
    // The speech server cannot open the audio output: announcements are silent.
    Q_PROPERTY(bool speechSilent READ speechSilent NOTIFY changed)
    // The speech service stopped answering: its own mark instead of "not ready", until a retry brings it back.
    Q_PROPERTY(bool speechDropped READ speechDropped NOTIFY changed)
    Q_PROPERTY(kds::KdsVoiceTemplateBlock *newOrderBlock READ newOrderBlock CONSTANT)
    Q_PROPERTY(kds::KdsVoiceTemplateBlock *addItemBlock READ addItemBlock CONSTANT)
    Q_PROPERTY(kds::KdsVoiceTemplateBlock *urgeBlock READ urgeBlock CONSTANT)
    Q_PROPERTY(kds::KdsVoiceTemplateBlock *calledBlock READ calledBlock CONSTANT)
    Q_PROPERTY(kds::KdsVoiceTemplateBlock *callBlock READ callBlock CONSTANT)
    Q_PROPERTY(kds::KdsVoiceTemplateBlock *timeoutBlock READ timeoutBlock CONSTANT)

public:
    // The rate slider's range and step, and the volume slider's.
    static constexpr double rateMin = 0.1;
    static constexpr double rateMax = 2.0;
    static constexpr double rateStep = 0.1;
    static constexpr double volumeStep = 0.05;

    KdsVoicePanelController(KdsConfigNotifier &config, KdsAudioService &audio, KdsTexts &texts, DialogService &dialogs,
                            merrow::ErrorSink onUncaught, QObject *parent = nullptr);

    KdsVoicePanelTexts *labels() const { return m_labels; }
    bool voiceEnabled() const;
    bool callVoiceEnabled() const;
    bool urgeEnabled() const;
    bool calledEnabled() const;
    bool timeoutEnabled() const;
    bool timeoutVoiceMode() const;
    bool timeoutTemplateVisible() const { return timeoutEnabled() && timeoutVoiceMode(); }
    int alarmCount() const;
    bool canDecreaseAlarmCount() const { return alarmCount() >= 2; }
    bool canIncreaseAlarmCount() const { return alarmCount() <= 4; }
    QString rateTitle() const;
    QString rateLabel() const;
    double rateValue() const;
    QString volumeTitle() const;
    QString volumeLabel() const;
    double volumeValue() const;
    QStringList engineItems() const;
    int engineIndex() const;
    bool engineNotReady() const;
    bool speechSilent() const;
    bool speechDropped() const;

    KdsVoiceTemplateBlock *newOrderBlock() const { return m_newOrder; }
    KdsVoiceTemplateBlock *addItemBlock() const { return m_addItem; }
    KdsVoiceTemplateBlock *urgeBlock() const { return m_urge; }
    KdsVoiceTemplateBlock *calledBlock() const { return m_called; }
    KdsVoiceTemplateBlock *callBlock() const { return m_call; }
    KdsVoiceTemplateBlock *timeoutBlock() const { return m_timeout; }

    Q_INVOKABLE void setVoiceEnabled(bool on);
    Q_INVOKABLE void setCallVoiceEnabled(bool on);
    Q_INVOKABLE void setUrgeEnabled(bool on);
    Q_INVOKABLE void setCalledEnabled(bool on);
    Q_INVOKABLE void setTimeoutEnabled(bool on);
    Q_INVOKABLE void setTimeoutVoiceMode(bool voice);
    Q_INVOKABLE void decreaseAlarmCount();
    Q_INVOKABLE void increaseAlarmCount();
    Q_INVOKABLE void previewAlarm();
    // The slider's value, stored rounded to two decimals.
    Q_INVOKABLE void setRate(double value);
    Q_INVOKABLE void setVolume(double value);
    // 0: the system's default voice (the setting is removed); n: the n-th voice.
    Q_INVOKABLE void chooseEngine(int index);

Q_SIGNALS:
    void changed();

private:
    // Edits the configuration and awaits its save; a failed save is shown.
    void write(std::function<void(KdsConfig &)> change);
    QString twoDecimals(double value) const;

    KdsConfigNotifier &m_config;
    KdsAudioService &m_audio;
    KdsTexts &m_texts;
    DialogService &m_dialogs;
    merrow::ErrorSink m_onUncaught;
    KdsVoicePanelTexts *m_labels;
    KdsVoiceTemplateBlock *m_newOrder;
    KdsVoiceTemplateBlock *m_addItem;
    KdsVoiceTemplateBlock *m_urge;
    KdsVoiceTemplateBlock *m_called;
    KdsVoiceTemplateBlock *m_call;
    KdsVoiceTemplateBlock *m_timeout;
};

} // namespace kds
