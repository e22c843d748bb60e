/*
 * Backs the voice settings page: getters read the configuration and the audio service afresh, and
 * setters send a small change through write, which saves it in a detached task. Template blocks
 * keep their own editor text and pass each edit to the same write through a callback. Changes of
 * the configuration, the language or the speech engine all come back as the one changed signal,
 * upon which the page reads the values again. The blocks' texts are not part of that path: they
 * are read from the configuration only in the constructor.
 */
#include "features/settings/voice/kds_voice_panel_controller.h"

#include "core/l10n/kds_texts.h"
#include "engine/audio/kds_audio_service.h"
#include "engine/config/kds_config_notifier.h"
#include "features/shared/notices/config_save_notice.h"
#include "records/kds_voice_adaptive.h"

#include <QVariantMap>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

using P = VoicePlaceholder;

QList<VoicePlaceholder> everyPlaceholder()
{
    QList<VoicePlaceholder> all;
    for (const VoicePlaceholderInfo &p : allVoicePlaceholders())
        all.append(p.value);
    return all;
}

double roundedToHundredths(double value)
{
    // Removes the binary noise of slider steps: 0.1 + 0.2 gives 0.30000000000000004, which becomes
    // 30 and then 0.3.
    return std::round(value * 100.0) / 100.0;
}

} // namespace

// --- template block ------------------------------------------------------------------------------------

KdsVoiceTemplateBlock::KdsVoiceTemplateBlock(QString titleKey, QString hint, QString text,
                                             QList<VoicePlaceholder> placeholders, KdsTexts &texts, Write write,
                                             std::function<void(const QString &)> preview, QObject *parent)
    : QObject(parent)
    , m_titleKey(std::move(titleKey))
    , m_hint(std::move(hint))
    , m_text(std::move(text))
    , m_placeholders(std::move(placeholders))
    , m_texts(texts)
    , m_write(std::move(write))
    , m_preview(std::move(preview))
{
    // Title, chips and button texts are looked up at each read, so a language change needs only
    // this signal and no reload.
    connect(&m_texts, &KdsTexts::localeChanged, this, &KdsVoiceTemplateBlock::textsChanged);
}

QString KdsVoiceTemplateBlock::title() const
{
    return m_texts.current().text(m_titleKey);
}

QVariantList KdsVoiceTemplateBlock::chips() const
{
    QVariantList chips;
    // The order of the chips is that of m_placeholders, which insertChip relies on when it takes a
    // chip's index.
    for (const VoicePlaceholder p : m_placeholders) {
        const VoicePlaceholderInfo &i = info(p);
        const QString inserted = placeholderText(p);
        QVariantMap chip;
        chip.insert(u"label"_s, QString(i.label + u" ("_s + inserted + u')'));
        chip.insert(u"tooltip"_s, m_texts.current().format(tk::voice_insert_tooltip, inserted, i.example));
        chip.insert(u"insertText"_s, inserted);
        chips.append(chip);
    }
    return chips;
}

QString KdsVoiceTemplateBlock::previewText() const
{
    return m_texts.current().text(tk::voice_preview);
}

QString KdsVoiceTemplateBlock::insertHint() const
{
    return m_texts.current().text(tk::voice_insert_hint);
}

void KdsVoiceTemplateBlock::setText(const QString &text)
{
    // An unchanged text stops here, so an editor that hands back the text it was just given causes
    // no further signal or save.
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged();
    m_write(m_text);
}

int KdsVoiceTemplateBlock::insertChip(int chipIndex, int selectionStart, int selectionEnd)
{
    // An unknown chip changes and stores nothing; the cursor goes to the end of the text.
    if (chipIndex < 0 || chipIndex >= m_placeholders.size())
        return int(m_text.size());
    const QString inserted = placeholderText(m_placeholders.at(chipIndex));
    const int size = int(m_text.size());
    int from = selectionStart;
    int to = selectionEnd;
    // One bad end discards the whole selection: both ends move to the end of the text, so the
    // placeholder is appended and nothing typed is replaced.
    if (!m_hadFocus || from < 0 || to < 0 || from > size || to > size) {
        from = size;
        to = size;
    }
    // A selection given backwards is put in order, as left and mid would otherwise repeat the
    // selected part. With "abcdef", a selection from 4 to 2 and ${tableName}, the range becomes 2
    // to 4, the text "ab${tableName}ef" and the returned cursor 2 + 12 = 14.
    if (from > to)
        std::swap(from, to);
    m_text = m_text.left(from) + inserted + m_text.mid(to);
    Q_EMIT textChanged();
    m_write(m_text);
    return from + int(inserted.size());
}

void KdsVoiceTemplateBlock::preview()
{
    // A block may be made without a preview; calling an empty std::function would throw.
    if (m_preview)
        m_preview(m_text);
}

// --- labels ---

void KdsVoicePanelTexts::reload(const KdsLocalizations &t)
{
    // Each label member is filled here by hand, so a new one needs its line here as well as its
    // property, or it stays empty.
    voiceEnable = t.text(tk::voice_enable);
    voiceEnableSub = t.text(tk::voice_enable_sub);
    callNumber = t.text(tk::call_number);
    voiceEnableUrge = t.text(tk::voice_enable_urge);
    voiceEnableCalled = t.text(tk::voice_enable_called);
    voiceTemplateTimeout = t.text(tk::voice_template_timeout);
    timeoutAlertMode = t.text(tk::voice_timeout_alert_mode);
    timeoutModeAlarm = t.text(tk::voice_timeout_mode_alarm);
    timeoutModeVoice = t.text(tk::voice_timeout_mode_voice);
    soundCount = t.text(tk::settings_sound_count);
    preview = t.text(tk::voice_preview);
    engine = t.text(tk::voice_engine);
    engineNotReady = t.text(tk::engine_not_ready);
    speechSilent = t.text(tk::speech_silent);
    speechDropped = t.text(tk::speech_dropped);
}

// --- panel ---------------------------------------------------------------------------------------------

KdsVoicePanelController::KdsVoicePanelController(KdsConfigNotifier &config, KdsAudioService &audio, KdsTexts &texts,
                                                 DialogService &dialogs, merrow::ErrorSink onUncaught, QObject *parent)
    : QObject(parent)
    , m_config(config)
    , m_audio(audio)
    , m_texts(texts)
    , m_dialogs(dialogs)
    , m_onUncaught(std::move(onUncaught))
    , m_labels(new KdsVoicePanelTexts(texts, this))
{
    const KdsConfig &c = m_config.state();
    // Makes one block for the setting that the member pointer names, so the six templates share
    // one way of writing. The panel is the block's parent, which keeps the captured this valid for
    // as long as the block lives.
    const auto block = [&](QString KdsConfig::*setting, const QString &titleKey, const QString &hint,
                           const QString &text, QList<VoicePlaceholder> chips,
                           std::function<void(const QString &)> preview) {
        // The member pointer is captured by value because the callback is used long after the
        // constructor has returned; the inner change likewise holds its own copy of the text.
        const auto writeText = [this, setting](const QString &typed) {
            write([setting, typed](KdsConfig &c) { c.*setting = typed; });
        };
        return new KdsVoiceTemplateBlock(titleKey, hint, text, std::move(chips), m_texts, writeText, std::move(preview),
                                         this);
    };

    // This preview ignores the editor's text and passes only a flag; the call template below does
    // the same with the opposite flag.
    m_newOrder = block(&KdsConfig::kdsNewOrderTemplate, u"voice_template_new_order"_s,
                       u"例如：${tableName} 来单了，${channelName} 来单了"_s, c.kdsNewOrderTemplate, everyPlaceholder(),
                       [this](const QString &) { m_audio.previewKdsVoice(true); });
    m_addItem =
        block(&KdsConfig::kdsAddItemTemplate, u"voice_template_add_item"_s, u"例如：${tableName} 加菜了，${itemName}"_s,
              c.kdsAddItemTemplate, everyPlaceholder(), [this](const QString &) {
                  // Plays the template held in the configuration, not the text handed in, with a
                  // sample dish standing for itemName.
                  m_audio.previewKdsVoice(false, m_config.state().kdsAddItemTemplate, {{u"itemName"_s, u"宫保鸡丁"_s}});
              });
    // From here some blocks list their chips by hand, offering what suits their event. The preview
    // gets the editor's text as it is, also when it is empty.
    m_urge = block(&KdsConfig::kdsUrgeTemplate, u"voice_template_urge"_s,
                   u"留空则播默认报警语；例如：${orderLabel} 的 ${itemName} 催菜了"_s, c.kdsUrgeTemplate,
                   {P::orderLabel, P::tableName, P::mealNo, P::serial, P::itemName, P::urgeCount, P::channelName,
                    P::orderNo, P::personNum, P::deskArea, P::remark, P::time, P::staffName},
                   [this](const QString &text) { m_audio.previewUrge(text); });
    // The same chips as for the urge template, without urgeCount.
    m_called = block(&KdsConfig::kdsCalledTemplate, u"voice_template_called"_s,
                     u"留空则播默认报警语；例如：${orderLabel} 的 ${itemName} 已叫起"_s, c.kdsCalledTemplate,
                     {P::orderLabel, P::tableName, P::mealNo, P::serial, P::itemName, P::channelName, P::orderNo,
                      P::personNum, P::deskArea, P::remark, P::time, P::staffName},
                     [this](const QString &text) { m_audio.previewCalledDish(text); });
    m_call =
        block(&KdsConfig::kdsCallTemplate, u"voice_template_call"_s,
              u"例如：${tableName} 请取餐，${queueNo} 号请就餐；也可用 ${itemName}、${staffName}"_s, c.kdsCallTemplate,
              {P::callTarget, P::queueNo, P::queueName, P::orderLabel, P::tableName, P::mealNo, P::serial, P::itemName,
               P::staffName, P::channelName, P::orderNo, P::personNum, P::deskArea, P::remark, P::time},
              [this](const QString &) { m_audio.previewKdsVoice(false); });
    // Made even while the timeout template is hidden, since the page reads the blocks as constant
    // properties; timeoutTemplateVisible decides whether it shows.
    m_timeout = block(&KdsConfig::kdsTimeoutTemplate, u"voice_template_timeout"_s,
                      u"留空则播报默认报警语；例如：${timeoutSubject}超时了，请尽快出品"_s, c.kdsTimeoutTemplate,
                      {P::orderLabel, P::tableName, P::mealNo, P::serial, P::itemName, P::channelName, P::orderNo,
                       P::personNum, P::deskArea, P::remark, P::time, P::staffName, P::timeoutCount, P::timeoutSubject},
                      [this](const QString &text) { m_audio.previewTimeout(text); });

    // All three sources feed one signal because some values mix them: engineItems, for example,
    // joins a translated entry with the audio service's voices.
    connect(&m_config, &KdsConfigNotifier::changed, this, &KdsVoicePanelController::changed);
    connect(&m_texts, &KdsTexts::localeChanged, this, &KdsVoicePanelController::changed);
    connect(&m_audio, &KdsAudioService::engineInfoChanged, this, &KdsVoicePanelController::changed);
}

void KdsVoicePanelController::write(std::function<void(KdsConfig &)> change)
{
    // The change is handed over as a function that touches its own field only, so a setter never
    // carries a stale copy of the other settings. The caller does not wait for the save; errors
    // that escape the task go to m_onUncaught.
    merrow::runDetached(awaitConfigSave(m_config.edit(std::move(change)), m_dialogs, m_texts, tk::config_save_failed),
                        m_onUncaught);
}

QString KdsVoicePanelController::twoDecimals(double value) const
{
    // QString::number ignores the locale, so 1.5 reads "1.50" in every language.
    return QString::number(value, 'f', 2);
}

bool KdsVoicePanelController::voiceEnabled() const
{
    return m_config.state().kdsVoiceEnabled;
}
bool KdsVoicePanelController::callVoiceEnabled() const
{
    return m_config.state().kdsCallVoiceEnabled;
}
bool KdsVoicePanelController::urgeEnabled() const
{
    return m_config.state().kdsUrgeVoiceEnabled;
}
bool KdsVoicePanelController::calledEnabled() const
{
    return m_config.state().kdsCalledVoiceEnabled;
}
bool KdsVoicePanelController::timeoutEnabled() const
{
    return m_config.state().kdsTimeoutEnabled;
}
bool KdsVoicePanelController::timeoutVoiceMode() const
{
    return m_config.state().kdsTimeoutAlertMode == KdsTimeoutAlertMode::voice;
}
int KdsVoicePanelController::alarmCount() const
{
    return int(m_config.state().kdsTimeoutAlarmCount);
}

QString KdsVoicePanelController::rateLabel() const
{
    return twoDecimals(m_config.state().effectiveKdsVoiceRate());
}
QString KdsVoicePanelController::rateTitle() const
{
    return m_texts.current().format(tk::voice_rate, rateLabel());
}
double KdsVoicePanelController::rateValue() const
{
    // Only the slider's position is clamped, not the label: a rate of 2.5 reads "2.50" while the
    // slider stands at 2.0.
    return std::clamp(m_config.state().effectiveKdsVoiceRate(), rateMin, rateMax);
}

QString KdsVoicePanelController::volumeLabel() const
{
    const double volume = m_config.state().kdsVoiceVolume;
    // A negative volume means that none has been set, and the label says so instead of showing a
    // number.
    return volume < 0 ? m_texts.current().text(tk::voice_follow_system) : twoDecimals(volume);
}
QString KdsVoicePanelController::volumeTitle() const
{
    return m_texts.current().format(tk::voice_volume, volumeLabel());
}
double KdsVoicePanelController::volumeValue() const
{
    const double volume = m_config.state().kdsVoiceVolume;
    // Following the system has no place on the slider, so it is drawn at the full 1.0. Moving it
    // stores a value from 0 to 1, which ends the following.
    return volume < 0 ? 1.0 : std::clamp(volume, 0.0, 1.0);
}

QStringList KdsVoicePanelController::engineItems() const
{
    // The default entry comes first and shifts the voices by one; engineIndex and chooseEngine
    // count on this.
    return QStringList{m_texts.current().text(tk::voice_system_default)} + m_audio.availableEngines();
}
int KdsVoicePanelController::engineIndex() const
{
    const std::optional<QString> &engine = m_config.state().kdsVoiceEngine;
    if (!engine)
        return 0;
    // The voice at position 2 of the list is entry 3. A stored voice that the service does not
    // list now is shown as the default entry, while the setting itself stays untouched.
    const qsizetype at = m_audio.availableEngines().indexOf(*engine);
    return at < 0 ? 0 : int(at) + 1;
}
bool KdsVoicePanelController::engineNotReady() const
{
    // Excludes a dropped service, so this mark and speechDropped are never shown together.
    return !m_audio.isTtsReady() && !m_audio.isSpeechDropped();
}

bool KdsVoicePanelController::speechDropped() const
{
    return m_audio.isSpeechDropped();
}

bool KdsVoicePanelController::speechSilent() const
{
    return m_audio.isSpeechSilent();
}

void KdsVoicePanelController::setVoiceEnabled(bool on)
{
    // Like the other switches, this sets no state of its own: the getter gives the new value once
    // the configuration holds it.
    write([on](KdsConfig &c) { c.kdsVoiceEnabled = on; });
}
void KdsVoicePanelController::setCallVoiceEnabled(bool on)
{
    write([on](KdsConfig &c) { c.kdsCallVoiceEnabled = on; });
}
void KdsVoicePanelController::setUrgeEnabled(bool on)
{
    write([on](KdsConfig &c) { c.kdsUrgeVoiceEnabled = on; });
}
void KdsVoicePanelController::setCalledEnabled(bool on)
{
    write([on](KdsConfig &c) { c.kdsCalledVoiceEnabled = on; });
}
void KdsVoicePanelController::setTimeoutEnabled(bool on)
{
    write([on](KdsConfig &c) { c.kdsTimeoutEnabled = on; });
}
void KdsVoicePanelController::setTimeoutVoiceMode(bool voice)
{
    const KdsTimeoutAlertMode mode = voice ? KdsTimeoutAlertMode::voice : KdsTimeoutAlertMode::alarm;
    write([mode](KdsConfig &c) { c.kdsTimeoutAlertMode = mode; });
}
void KdsVoicePanelController::decreaseAlarmCount()
{
    // The steps keep the count from 1 to 5: at 1 there is no decrease, and 4 may still go to 5.
    // The new count is worked out now and captured, so the change stores a fixed number and does
    // not count down from what it finds.
    if (canDecreaseAlarmCount())
        write([n = alarmCount() - 1](KdsConfig &c) { c.kdsTimeoutAlarmCount = n; });
}
void KdsVoicePanelController::increaseAlarmCount()
{
    if (canIncreaseAlarmCount())
        write([n = alarmCount() + 1](KdsConfig &c) { c.kdsTimeoutAlarmCount = n; });
}
void KdsVoicePanelController::previewAlarm()
{
    // Plays the count held in the configuration, the same one the page shows.
    m_audio.previewTimeoutAlarm(alarmCount());
}
void KdsVoicePanelController::setRate(double value)
{
    // Clamped first, then rounded; both limits are whole hundredths, so rounding cannot leave the
    // range. 1.234 is stored as 1.23 and 3.0 as 2.0.
    write([rate = roundedToHundredths(std::clamp(value, rateMin, rateMax))](KdsConfig &c) { c.kdsVoiceRate = rate; });
}
void KdsVoicePanelController::setVolume(double value)
{
    // The lower limit of 0 keeps the slider from storing a negative number, which would be read as
    // following the system.
    write([volume = roundedToHundredths(std::clamp(value, 0.0, 1.0))](KdsConfig &c) { c.kdsVoiceVolume = volume; });
}
void KdsVoicePanelController::chooseEngine(int index)
{
    // Taken once, so that the range check and the lookup use the same list.
    const QStringList engines = m_audio.availableEngines();
    // With three voices, 3 stores the one at position 2, while 4 or a negative index removes the
    // setting just as 0 does.
    if (index <= 0 || index > engines.size())
        write([](KdsConfig &c) { c.kdsVoiceEngine = std::nullopt; });
    else
        write([engine = engines.at(index - 1)](KdsConfig &c) { c.kdsVoiceEngine = engine; });
}

} // namespace kds
