/*
 * Drives the voice panel's controller without any QML and checks what it writes, shows and speaks.
 * A test builds a PanelRig, changes the configuration or the fake engine if it needs to, and then
 * makes the panel on top. Setters go through the configuration holder, so a test calls settle()
 * before it reads the stored state back. Time moves only when the test advances the fake clock,
 * and speech and alarm sounds are read from what the fakes recorded.
 */
#include "audio_rig.h"
#include "await.h"
#include "core/l10n/kds_texts.h"
#include "core/ui/dialog_service.h"
#include "features/settings/voice/kds_voice_panel_controller.h"
#include "merrow/audio/tts_broadcast_queue.h"
#include "test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;
using kdstest::AudioRig;

namespace {

// The panel over the announcement rig; writes go through the configuration holder at once.
struct PanelRig
{
    // The script reaches the fake speech engine through the audio rig, so a test can remove the
    // voices or change how texts end before a panel exists.
    explicit PanelRig(std::function<void(kdstest::FakeTtsEngine &)> script = {})
        : audio(std::move(script))
    { }
    // Separate from the constructor so that a test can change the configuration first, as
    // engineChoice() does. The error callback holds a pointer to this rig, so the panel must not
    // outlive it; the tests get this by declaring the rig before the panel.
    std::unique_ptr<KdsVoicePanelController> make()
    {
        return std::make_unique<KdsVoicePanelController>(*audio.config, *audio.audio, texts, dialogs,
                                                         [this](std::exception_ptr) { ++uncaught; });
    }
    // Runs the work that is already due on the fake clock. Call it between a setter and a look at
    // the stored configuration.
    void settle() { audio.clock.runDue(); }

    // Declared first because dialogs is built from its clock, and members are initialised in the
    // order of declaration.
    AudioRig audio;
    KdsTexts texts{QLocale(QLocale::Chinese, QLocale::China)};
    DialogService dialogs{audio.clock};
    // Counts the exceptions the panel hands to its error callback; a clean run leaves it at 0.
    int uncaught = 0;
};

// Takes the visible labels out of the chip maps, in the order the block offers them.
QStringList labels(const KdsVoiceTemplateBlock &block)
{
    QStringList out;
    for (const QVariant &chip : block.chips())
        out.append(chip.toMap().value(u"label"_s).toString());
    return out;
}

} // namespace

class VoicePanelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void switchesWriteTheirKeysAtOnce()
    {
        PanelRig rig;
        auto panel = rig.make();
        QSignalSpy changed(panel.get(), &KdsVoicePanelController::changed);
        QVERIFY(!panel->urgeEnabled());
        // Six switches change before a single settle(), so each write has to build on the ones
        // before it. A write made from an old copy of the configuration would lose an earlier
        // switch.
        panel->setUrgeEnabled(true);
        panel->setCalledEnabled(true);
        panel->setVoiceEnabled(false);
        panel->setCallVoiceEnabled(false);
        panel->setTimeoutEnabled(true);
        panel->setTimeoutVoiceMode(true);
        rig.settle();
        const KdsConfig &c = rig.audio.config->state();
        QVERIFY(c.kdsUrgeVoiceEnabled && c.kdsCalledVoiceEnabled && c.kdsTimeoutEnabled);
        QVERIFY(!c.kdsVoiceEnabled && !c.kdsCallVoiceEnabled);
        QCOMPARE(c.kdsTimeoutAlertMode, KdsTimeoutAlertMode::voice);
        QVERIFY(panel->urgeEnabled() && panel->timeoutTemplateVisible());
        // A lower bound, one signal for each switch; additional signals do not fail the test.
        QVERIFY(changed.count() >= 6);
        // Saved as the stored configuration, not only in memory.
        QVERIFY(rig.audio.prefs.getString(u"kds_config"_s)->contains(u"\"KDS_URGE_VOICE_ENABLED\":true"_s));

        // Going back from voice to alarm mode hides the template but leaves the timeout alert
        // itself switched on.
        panel->setTimeoutVoiceMode(false);
        rig.settle();
        QVERIFY(panel->timeoutEnabled());
        QVERIFY(!panel->timeoutTemplateVisible());
        QCOMPARE(rig.uncaught, 0);
    }

    void alarmCountStaysWithinOneToFive()
    {
        PanelRig rig;
        auto panel = rig.make();
        QCOMPARE(panel->alarmCount(), 1);
        QVERIFY(!panel->canDecreaseAlarmCount());
        // At the lower end the call does nothing, even though a disabled button would not normally
        // let it through.
        panel->decreaseAlarmCount();
        rig.settle();
        QCOMPARE(panel->alarmCount(), 1);
        // Six steps up from 1 would give 7; the count has to stop at 5.
        for (int i = 0; i < 6; ++i) {
            panel->increaseAlarmCount();
            rig.settle();
        }
        QCOMPARE(panel->alarmCount(), 5);
        QVERIFY(!panel->canIncreaseAlarmCount());
        QVERIFY(panel->canDecreaseAlarmCount());

        // The preview plays the alarm as often as the count says. Ten seconds of fake time are
        // enough for all five sounds.
        panel->previewAlarm();
        rig.audio.clock.advance(10000);
        QCOMPARE(rig.audio.alarm->playedAtMs.size(), 5);
    }

    void rateAndVolume()
    {
        PanelRig rig;
        auto panel = rig.make();
        // The state before anything is chosen: rate 0.50, and a volume that follows the system,
        // shown as words in the label while the slider stands at 1.0.
        QCOMPARE(panel->rateTitle(), u"语速（0.50）"_s);
        QCOMPARE(panel->rateValue(), 0.5);
        QCOMPARE(panel->volumeTitle(), u"音量（跟随系统）"_s);
        QCOMPARE(panel->volumeLabel(), u"跟随系统"_s);
        QCOMPARE(panel->volumeValue(), 1.0);

        // Values from a slider carry long fractions. The rate is stored with two decimals, so
        // 1.2345 becomes 1.23 in the configuration as well as in the title.
        panel->setRate(1.2345);
        panel->setVolume(0.35000000000000003);
        rig.settle();
        QCOMPARE(rig.audio.config->state().kdsVoiceRate, 1.23);
        QCOMPARE(rig.audio.config->state().kdsVoiceVolume, 0.35);
        QCOMPARE(panel->rateTitle(), u"语速（1.23）"_s);
        QCOMPARE(panel->volumeTitle(), u"音量（0.35）"_s);

        // Written straight into the configuration, past setRate(). The label shows the stored 3.50
        // while the slider value is held at 2.0.
        rig.audio.change([](KdsConfig &c) { c.kdsVoiceRate = 3.5; });
        QCOMPARE(panel->rateLabel(), u"3.50"_s);
        QCOMPARE(panel->rateValue(), 2.0); // the slider stops at its end

        // The panel already exists when the language changes, so its titles have to be made from
        // the current texts and not kept from the start.
        rig.texts.setLangset(u"en-GB"_s);
        QCOMPARE(panel->volumeTitle(), u"Volume (0.35)"_s);
    }

    void engineChoice()
    {
        PanelRig rig;
        // The stored voice is not among those the engine offers. The panel then shows index 0, the
        // system default, but must not overwrite the stored name just by being opened.
        rig.audio.change([](KdsConfig &c) { c.kdsVoiceEngine = u"zh-CN - Gone"_s; });
        auto panel = rig.make();
        QCOMPARE(panel->engineItems(), (QStringList{u"系统默认"_s, u"zh-CN - Voice A"_s, u"zh-CN - Voice B"_s}));
        QCOMPARE(panel->engineIndex(), 0);
        QCOMPARE(rig.audio.config->state().kdsVoiceEngine, std::optional(u"zh-CN - Gone"_s)); // kept until chosen
        QVERIFY(!panel->engineNotReady());

        // Index 0 is the system default and the voices follow from 1, so 2 stores "zh-CN - Voice
        // B".
        panel->chooseEngine(2);
        rig.settle();
        QCOMPARE(rig.audio.config->state().kdsVoiceEngine, std::optional(u"zh-CN - Voice B"_s));
        QCOMPARE(panel->engineIndex(), 2);
        // The default is stored as no value at all, not as its translated label.
        panel->chooseEngine(0);
        rig.settle();
        QCOMPARE(rig.audio.config->state().kdsVoiceEngine, std::nullopt);
    }

    void withoutVoices()
    {
        // With an empty voice list the default entry remains, the panel reports the engine as not
        // ready, and a preview speaks nothing.
        PanelRig rig([](kdstest::FakeTtsEngine &e) { e.voiceList.clear(); });
        auto panel = rig.make();
        QCOMPARE(panel->engineItems(), QStringList{u"系统默认"_s});
        QVERIFY(panel->engineNotReady());
        panel->newOrderBlock()->preview();
        panel->timeoutBlock()->preview();
        QVERIFY(rig.audio.spoken().isEmpty());
    }

    void chipSets()
    {
        PanelRig rig;
        auto panel = rig.make();
        // The new order and add item blocks offer 18 chips, as many as the whole placeholder table
        // has; the other blocks offer fewer.
        QCOMPARE(panel->newOrderBlock()->chips().size(), 18);
        QCOMPARE(panel->addItemBlock()->chips().size(), 18);
        QCOMPARE(panel->urgeBlock()->chips().size(), 13);
        QCOMPARE(panel->calledBlock()->chips().size(), 12);
        QCOMPARE(panel->callBlock()->chips().size(), 15);
        QCOMPARE(panel->timeoutBlock()->chips().size(), 14);
        QCOMPARE(labels(*panel->newOrderBlock()).first(), u"桌台 (${tableName})"_s);
        QCOMPARE(labels(*panel->callBlock()).first(), u"取餐对象 (${callTarget})"_s);
        QCOMPARE(labels(*panel->timeoutBlock()).last(), u"超时主语 (${timeoutSubject})"_s);
        // The label and tooltip are for reading; insertText is the bare placeholder that goes into
        // the template.
        const QVariantMap chip = panel->newOrderBlock()->chips().first().toMap();
        QCOMPARE(chip.value(u"tooltip"_s).toString(), u"插入 ${tableName}，示例：A12"_s);
        QCOMPARE(chip.value(u"insertText"_s).toString(), u"${tableName}"_s);
        QCOMPARE(panel->urgeBlock()->title(), u"催菜播报模板"_s);
    }

    // At the cursor (over the selection) once the editor had the focus; at the end before.
    void insertsPlaceholders()
    {
        PanelRig rig;
        auto panel = rig.make();
        KdsVoiceTemplateBlock *block = panel->addItemBlock();
        QCOMPARE(block->text(), u"${tableName} 加菜了，${itemName}"_s);

        // The arguments are the chip's index and the start and end of the selection. The editor
        // has not had the focus yet, so position 3 is ignored and chip 8, ${remark}, goes to the
        // end. The result is the new cursor position.
        const int cursor = block->insertChip(8, 3, 3);
        QCOMPARE(cursor, int(block->text().size()));
        QCOMPARE(block->text(), u"${tableName} 加菜了，${itemName}${remark}"_s);

        block->setText(u"加菜了"_s);
        block->editorFocused();
        // From here on the position counts. ${tableName} has 12 characters, so inserting it at 0
        // puts the cursor at 12.
        QCOMPARE(block->insertChip(0, 0, 0), 12);
        QCOMPARE(block->text(), u"${tableName}加菜了"_s);
        // The range 12 to 15 covers the three characters left of the old text. ${itemName} has 11
        // characters and takes their place, so the cursor lands at 12 + 11 = 23.
        QCOMPARE(block->insertChip(9, 12, 15), 23); // replaces the selected "加菜了"
        QCOMPARE(block->text(), u"${tableName}${itemName}"_s);
        // A negative start is no usable position, so the chip goes to the end even though the
        // editor had the focus.
        block->insertChip(9, -1, 4);
        QCOMPARE(block->text(), u"${tableName}${itemName}${itemName}"_s);
        rig.settle();
        QCOMPARE(rig.audio.config->state().kdsAddItemTemplate, u"${tableName}${itemName}${itemName}"_s);
    }

    // The editors keep what the cook typed: a later change of the configuration does not refill them.
    void editorsAreFilledOnce()
    {
        PanelRig rig;
        auto panel = rig.make();
        panel->urgeBlock()->setText(u"${itemName}催菜"_s);
        rig.settle();
        QCOMPARE(rig.audio.config->state().kdsUrgeTemplate, u"${itemName}催菜"_s);
        // A change from elsewhere, made after the panel was filled. The block has to go on showing
        // the typed text.
        rig.audio.change([](KdsConfig &c) { c.kdsUrgeTemplate = u"别处改的"_s; });
        QCOMPARE(panel->urgeBlock()->text(), u"${itemName}催菜"_s);
    }

    // A speech server that starts texts but never ends them cannot open the audio output: one error in the
    // log, however many texts follow, and the warning in the panel until a text is heard to its end.
    void silentSpeech_loggedOnceAndShown()
    {
        // Without a completion time the fake engine starts a text and never reports its end.
        PanelRig rig([](kdstest::FakeTtsEngine &e) { e.script.completeAfterMs = std::nullopt; });
        auto panel = rig.make();
        QSignalSpy changed(panel.get(), &KdsVoicePanelController::changed);
        QVERIFY(!panel->speechSilent());
        QCOMPARE(panel->labels()->speechSilent, u"语音播报无声：无法打开音频输出，请检查扬声器或音频设备"_s);
        // Counts afresh on each call, and only records of error level that begin with this
        // message, so other log lines do not disturb the result.
        const auto errors = [&rig] {
            int n = 0;
            for (const merrow::LogRecord &r : rig.audio.logs->records())
                n += r.level == merrow::LogLevel::error && r.message.startsWith(u"[TTS] 语音播报无声"_s);
            return n;
        };
        merrow::TtsBroadcastQueue &queue = rig.audio.audio->queue();
        kdstest::awaitTask(queue.speak(u"A12 来单了"_s));
        // Thirty seconds of fake time without an end are enough for the text to be taken as
        // silent.
        rig.audio.clock.advance(30'000);
        QCOMPARE(errors(), 1);
        QVERIFY(panel->speechSilent());
        QVERIFY(changed.count() >= 1);
        // The second silent text finds the warning already set, so the log still holds one error.
        kdstest::awaitTask(queue.speak(u"A13 来单了"_s));
        rig.audio.clock.advance(30'000);
        QCOMPARE(errors(), 1);

        // Now texts end after 500 ms. One text heard to its end clears the warning and adds no
        // error.
        rig.audio.engine->script.completeAfterMs = 500;
        kdstest::awaitTask(queue.speak(u"A14 来单了"_s));
        rig.audio.clock.advance(5'000);
        QVERIFY(!panel->speechSilent());
        QCOMPARE(errors(), 1);
    }

    void previews()
    {
        PanelRig rig;
        auto panel = rig.make();
        // Previews use the text now in the editor, with no settle() in between, and work for the
        // urge block although its switch is off by default.
        panel->newOrderBlock()->preview();
        panel->addItemBlock()->preview();
        // An empty template is not previewed as silence: the third text in the list below is a
        // ready-made urge sentence.
        panel->urgeBlock()->setText(u""_s);
        panel->urgeBlock()->preview();
        panel->calledBlock()->setText(u"${orderLabel}叫起"_s);
        panel->calledBlock()->preview();
        panel->callBlock()->preview();
        // The sample value for the subject is "有3个商品", which gives "有3个商品超时".
        panel->timeoutBlock()->setText(u"${timeoutSubject}超时"_s);
        panel->timeoutBlock()->preview();
        QCOMPARE(
            rig.audio.spoken(),
            (QStringList{u"A12 来单了，闪购 来单了"_s, u"A12 加菜了，宫保鸡丁"_s, u"注意，有菜品被催菜了，请尽快出品"_s,
                         u"A12叫起"_s, u"A12 请取餐，018 号请就餐"_s, u"有3个商品超时"_s}));
        // Previewing the call block only speaks; it leaves no call information behind.
        QCOMPARE(rig.audio.callInfo(), std::nullopt);
    }
};

KDS_TEST_CLASS(VoicePanelTest)
#include "voice_panel_test.moc"
