/*
 * Drives the audio service of the kitchen display against a fake speech engine, a fake alarm
 * player and a clock that moves only when a test advances it. A test changes the kitchen or board
 * settings through the rig, calls the service, advances the clock, and then compares what the
 * engine spoke and when, what call record the state holds, and what was logged. Records and speech
 * are checked together because a skipped announcement must leave neither, while a preview speaks
 * without leaving a record. The slots share no fixture: each builds its own rig. Only the
 * dropped-speech test runs the engine on a thread of its own, so it waits for results that arrive
 * through the event loop.
 */
#include "audio_rig.h"
#include "await.h"
#include "core/l10n/kds_text_keys.h"
#include "core/l10n/kds_texts.h"
#include "core/ui/dialog_service.h"
#include "features/settings/voice/kds_voice_panel_controller.h"
#include "merrow/audio/tts_broadcast_queue.h"
#include "merrow/audio/tts_service.h"
#include "merrow_core/coro_test_helpers.h"
#include "orders_turn.h"
#include "test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;
using kdstest::AudioRig;
using kdstest::awaitTask;
using kdstest::FakeTtsEngine;

namespace {

// Used where the expected outcome is that nothing happens, so there is no condition to wait for.
// Several passes are made because handling one event can post another that only a later pass
// delivers.
void settleAudio()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

class KdsAudioServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void silentUntilTheDeferredStart()
    {
        // The rig hands over a service whose start is already complete, which is why a second one
        // is built below to see the time before that.
        AudioRig rig;
        QVERIFY(rig.audio->isTtsReady());
        QVERIFY(rig.audio->isInitFinished());
        QCOMPARE(rig.audio->availableEngines(), (QStringList{u"zh-CN - Voice A"_s, u"zh-CN - Voice B"_s}));

        // A fresh service before its first event-loop turn is not ready and skips announcements.
        KdsAudioService early(*rig.config, *rig.tv, rig.state, rig.clock,
                              {[&rig] { return std::make_unique<FakeTtsEngine>(rig.clock); }, {}});
        // The spy is attached before the clock runs, so the single signal of the deferred start
        // cannot be missed. The service is declared after the rig and so destroyed first, which
        // its engine factory needs because it captures the rig by reference.
        QSignalSpy finished(&early, &KdsAudioService::initFinished);
        QVERIFY(!early.isTtsReady());
        QVERIFY(!early.isInitFinished());
        early.playNewOrderDetail(rig.line());
        QCOMPARE(rig.callInfo(), std::nullopt);
        // The start waits on the rig's clock, not on real time, so running the due work finishes
        // it before the next statement and no waiting macro is needed.
        rig.clock.runDue();
        QCOMPARE(finished.count(), 1);
        QVERIFY(early.isTtsReady());
    }

    // A speech service that hangs is dropped at the call limit: the cook is told once (one signal, one log
    // line, the mark the voice settings show), later orders go unannounced without a second word, a retry
    // while it still hangs queues nothing more and waits twice as long, and once it answers again a fresh
    // engine speaks the next order.
    void droppedSpeech_isToldOnce_andComesBackWhenTheServiceAnswersAgain()
    {
        // The rig's ready-made service is destroyed before its replacement is built, so two
        // services never work on the same configuration and state at once.
        AudioRig rig;
        rig.audio.reset();
        QList<kdstest::HangingTtsEngine *> engines;
        KdsAudioService::Platform platform;
        // With the engine on its own thread, a hung speak call blocks that thread only, and the
        // test can go on advancing the clock.
        platform.ttsOnOwnThread = true;
        platform.ttsEngine = [&engines] {
            auto engine = std::make_unique<kdstest::HangingTtsEngine>();
            engines.append(engine.get());
            return engine;
        };
        rig.audio = std::make_unique<KdsAudioService>(*rig.config, *rig.tv, rig.state, rig.clock, platform);
        KdsTexts texts{QLocale(QLocale::Chinese, QLocale::China)};
        DialogService dialogs{rig.clock};
        // The panel is given the service itself, so it must be built after the replacement above
        // and not before.
        KdsVoicePanelController panel(*rig.config, *rig.audio, texts, dialogs, [](std::exception_ptr) {});
        QSignalSpy dropped(rig.audio.get(), &KdsAudioService::speechDropped);
        QSignalSpy restored(rig.audio.get(), &KdsAudioService::speechRestored);
        // The clock only triggers the start; the answer comes back from the engine's thread, hence
        // the waiting check for readiness.
        rig.clock.runDue();
        QTRY_VERIFY(rig.audio->isTtsReady());
        QCOMPARE(engines.size(), 1);

        kdstest::HangingTtsEngine *first = engines.first();
        first->hang = true;
        rig.audio->playNewOrderDetail(rig.line());
        // The clock may move only once the engine is really inside the hung call, otherwise the
        // limit would pass with no call to time out. The flag is read with load because the
        // engine's thread sets it.
        QTRY_VERIFY(first->inSpeak.load());
        // The limit is read from a default EngineThread, so the test follows the service's own
        // value instead of repeating it.
        rig.clock.advance(merrow::TtsService::EngineThread{}.callLimitMs);
        QTRY_COMPARE(dropped.count(), 1);
        QVERIFY(rig.audio->isSpeechDropped());
        QVERIFY(!rig.audio->isTtsReady());
        // The voice settings mark it as dropped, not as an engine that is not ready.
        QVERIFY(panel.speechDropped());
        QVERIFY(!panel.engineNotReady());
        QCOMPARE(panel.labels()->property("speechDropped").toString(), texts.current().text(tk::speech_dropped));
        QCOMPARE(rig.logs->matching(u"[TTS] 语音服务无响应，已停止播报，将定时重试"_s).size(), 1);

        // This order falls into the dropped period and must cause neither a second signal nor a
        // new engine.
        rig.audio->playNewOrderDetail(rig.line());
        // This second counts towards the first retry, which is why the next advance is shortened
        // by 1000 and the retry falls exactly speechRetryFirstMs after the drop.
        rig.clock.advance(1000);
        settleAudio();
        QCOMPARE(dropped.count(), 1);

        // The first retry: the thread is still inside the hung call, so its probe is not answered.
        rig.clock.advance(KdsAudioService::speechRetryFirstMs - 1000);
        settleAudio();
        // The retry's probe is itself timed, so the call limit has to pass once more before the
        // service can conclude that there is still no answer.
        rig.clock.advance(merrow::TtsService::EngineThread{}.callLimitMs);
        settleAudio();
        QTRY_COMPARE(rig.logs->matching(u"[TTS] 语音服务仍无响应"_s).size(), 1);
        QVERIFY(rig.audio->isSpeechDropped());
        // A failed probe must not build another engine: the list still holds only the one that
        // hangs.
        QCOMPARE(engines.size(), 1);
        QCOMPARE(restored.count(), 0);

        // The server answers again; the next retry comes after twice the first wait.
        first->release.release();
        // One millisecond short of the doubled wait nothing may happen yet; the single millisecond
        // added afterwards brings the retry. Checking both sides pins the wait down exactly.
        rig.clock.advance(2 * KdsAudioService::speechRetryFirstMs - 1);
        settleAudio();
        QCOMPARE(restored.count(), 0);
        rig.clock.advance(1);
        QTRY_COMPARE(restored.count(), 1);
        QVERIFY(!rig.audio->isSpeechDropped());
        QTRY_VERIFY(rig.audio->isTtsReady());
        QVERIFY(!panel.speechDropped());
        // Recovery builds a second engine through the factory instead of taking the hung one back
        // into use.
        QCOMPARE(engines.size(), 2);

        rig.audio->playNewOrderDetail(rig.line());
        QTRY_COMPARE(engines.last()->spokenCount.load(), 1);
        QCOMPARE(dropped.count(), 1);
    }

    // Which kitchen event speaks which text, and what it records.
    void kitchenEvents_data()
    {
        // The event column picks the method to call and the settings column names a change to the
        // configuration, matched partly by prefix. An empty spoken text means that nothing may be
        // spoken or recorded; the marker is the queueNo expected in the record.
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("spoken");
        QTest::addColumn<QString>("marker");

        QTest::newRow("new order") << u"newOrder"_s << u""_s << u"A12 来单了，美团 来单了"_s << u"new_order"_s;
        QTest::newRow("added dish") << u"addItem"_s << u""_s << u"A12 加菜了，宫保鸡丁"_s << u"new_item"_s;
        QTest::newRow("voice off") << u"newOrder"_s << u"voiceOff"_s << u""_s << u""_s;
        QTest::newRow("urge off by default") << u"urge"_s << u""_s << u""_s << u""_s;
        QTest::newRow("urge") << u"urge"_s << u"urgeOn"_s << u"A12 的 宫保鸡丁 催菜了，请尽快出品"_s << u"urge"_s;
        // The 3 is the count passed to playUrge below, put in place of the urgeCount variable.
        QTest::newRow("urge with count") << u"urge"_s << u"urgeCountTemplate"_s << u"宫保鸡丁第3次催菜"_s << u"urge"_s;
        // A template of blanks counts as none, so the fixed sentence that names no dish is spoken.
        QTest::newRow("urge, blank template")
            << u"urge"_s << u"urgeBlank"_s << u"注意，有菜品被催菜了，请尽快出品"_s << u"urge"_s;
        QTest::newRow("urge needs the master switch") << u"urge"_s << u"urgeOnVoiceOff"_s << u""_s << u""_s;
        QTest::newRow("called dish") << u"called"_s << u"calledOn"_s << u"A12 的 宫保鸡丁 已叫起，请出品"_s
                                     << u"called_dish"_s;
        QTest::newRow("called dish, blank template")
            << u"called"_s << u"calledBlank"_s << u"注意，有菜品已叫起，请出品"_s << u"called_dish"_s;
        QTest::newRow("template with every variable")
            << u"newOrder"_s << u"everyVariable"_s << u"A12/大厅/202612140001/4/李四/美团/09:30"_s << u"new_order"_s;
        // A channel code without a known name is not dropped from the text: XYZ stands where the
        // other rows have 美团.
        QTest::newRow("unknown channel spoken as its code")
            << u"newOrder"_s << u"unknownChannel"_s << u"A12 来单了，XYZ 来单了"_s << u"new_order"_s;
        QTest::newRow("call number new_order")
            << u"callNewOrder"_s << u""_s << u"A12 来单了，美团 来单了"_s << u"new_order"_s;
    }
    void kitchenEvents()
    {
        // Runs one row: sets up the configuration, raises the event, lets 20 seconds pass, then
        // checks the speech and the record against each other.
        QFETCH(QString, event);
        QFETCH(QString, settings);
        QFETCH(QString, spoken);
        QFETCH(QString, marker);
        AudioRig rig;
        SalesDetail line = rig.line();
        // The prefixes overlap on purpose: urgeOnVoiceOff turns the urge switch on and the master
        // switch off, while urgeCountTemplate and urgeBlank turn urging on and replace its
        // template too. A new row whose name starts with urge or called switches that voice on as
        // well.
        rig.change([&](KdsConfig &c) {
            c.playtopc = true;
            // A count of 3 would make a repeated text appear three times, so the single text
            // expected below shows that these announcements ignore it.
            c.audioCount = 3;
            if (settings == u"voiceOff" || settings == u"urgeOnVoiceOff")
                c.kdsVoiceEnabled = false;
            if (settings.startsWith(u"urge"))
                c.kdsUrgeVoiceEnabled = true;
            if (settings == u"urgeCountTemplate")
                c.kdsUrgeTemplate = u"${itemName}第${urgeCount}次催菜"_s;
            if (settings == u"urgeBlank")
                c.kdsUrgeTemplate = u"  "_s;
            if (settings.startsWith(u"called"))
                c.kdsCalledVoiceEnabled = true;
            if (settings == u"calledBlank")
                c.kdsCalledTemplate = u""_s;
            if (settings == u"everyVariable")
                c.kdsNewOrderTemplate = u"${tableName}/${deskArea}/${orderNo}/${personNum}/${staffName}/"
                                        u"${channelName}/${time}"_s;
        });
        if (settings == u"unknownChannel") {
            line.channel = u"XYZ"_s;
            // The changed line goes into the shared state as well, within an orders turn, so that
            // the state and the argument agree on the channel.
            kdstest::inOrdersTurn(rig.state, [&] { rig.state.updateSalesDetailList({kds::share(line)}); });
        }
        if (event == u"newOrder")
            rig.audio->playNewOrderDetail(line);
        else if (event == u"addItem")
            rig.audio->playAddItem(line);
        else if (event == u"urge")
            rig.audio->playUrge(line, 3);
        else if (event == u"called")
            rig.audio->playCalledDish(line);
        else if (event == u"callNewOrder")
            rig.audio->playCallNumber(u"new_order"_s);
        // Long enough for any repetition at the 3000 ms spacing of calls to show up as an extra
        // text.
        rig.clock.advance(20000);

        if (spoken.isEmpty()) {
            QVERIFY(rig.spoken().isEmpty());
            QCOMPARE(rig.callInfo(), std::nullopt);
            return;
        }
        QCOMPARE(rig.spoken(), QStringList{spoken}); // "new_order" as a call is not repeated
        // This check returns from the test when there is no record, so the dereferences after it
        // never touch an empty optional.
        QVERIFY(rig.callInfo());
        QCOMPARE(rig.callInfo()->content, std::optional(spoken));
        QCOMPARE(rig.callInfo()->queueNo, std::optional(marker));
        QCOMPARE(rig.callInfo()->queueName, std::nullopt);
        QCOMPARE(rig.callInfo()->isPlayToPC, true);
    }

    // Rate and volume reach the engine only when they change; the voice is set up once per choice.
    void kitchenVoiceSettings()
    {
        AudioRig rig;
        // The service's start has already asked the engine for its voices, so the later checks
        // count from here and not from zero.
        const int setupsAtStart = rig.engine->voicesCount;
        rig.audio->playNewOrderDetail(rig.line());
        QCOMPARE(rig.engine->rate, 0.5);
        QCOMPARE(rig.engine->volume, 1.0);
        QCOMPARE(rig.engine->voicesCount, setupsAtStart + 1); // the first announcement applies the choice
        rig.audio->playAddItem(rig.line());
        rig.audio->playNewOrderDetail(rig.line());
        QCOMPARE(rig.engine->voicesCount, setupsAtStart + 1); // the default choice stays applied

        // The blanks around the voice name are deliberate: the choice must be trimmed before it is
        // matched with the engine's list.
        rig.change([](KdsConfig &c) {
            c.kdsVoiceRate = 1.25;
            c.kdsVoiceVolume = 0.3;
            c.kdsVoiceEngine = u" zh-CN - Voice B "_s;
        });
        rig.audio->playNewOrderDetail(rig.line());
        QCOMPARE(rig.engine->rate, 1.25);
        QCOMPARE(rig.engine->volume, 0.3);
        QCOMPARE(rig.audio->selectedEngine(), std::optional(u"zh-CN - Voice B"_s));
        const int setups = rig.engine->voicesCount;
        // Clearing the call list leaves only the calls of the next announcement, so a rate set
        // again without need would show up.
        rig.engine->calls.clear();
        rig.audio->playNewOrderDetail(rig.line());
        QCOMPARE(rig.engine->voicesCount, setups);
        QVERIFY(!rig.engine->calls.join(u',').contains(u"setRate"_s));

        // Without a choice the service goes back to the first voice in the list, Voice A, instead
        // of keeping Voice B.
        rig.change([](KdsConfig &c) { c.kdsVoiceEngine = std::nullopt; });
        rig.audio->playNewOrderDetail(rig.line());
        QCOMPARE(rig.audio->selectedEngine(), std::optional(u"zh-CN - Voice A"_s));
    }

    // Outside the kitchen mode the board's settings speak: rate, engine, switch and count; an empty engine
    // choice is set up once, not before every call.
    void otherModesUseTheBoardSettings()
    {
        // The kitchen's own call switch is turned off here, so the speech that follows shows that
        // the board mode does not consult it.
        AudioRig rig;
        rig.change([](KdsConfig &c) {
            c.sysModelType = SysModelType::tv;
            c.kdsCallVoiceEnabled = false;
        });
        rig.changeTv([](TvCallSettings &s) {
            s.speechRate = 0.8;
            s.audioCount = 1;
        });
        const int setupsAtStart = rig.engine->voicesCount;
        KdsCallRequest request;
        request.queueName = u"取餐"_s;
        request.personNum = u"2"_s;
        // The second call arrives while the first is current and both are still spoken, once each,
        // because the board's count is 1. The queue name and person count do not alter the first
        // sentence.
        rig.audio->playCallNumber(u"018"_s, request);
        rig.audio->playCallNumber(u"019"_s);
        rig.clock.advance(10000);
        QCOMPARE(rig.spoken(), (QStringList{u"请〇一八号顾客取餐"_s, u"请〇一九号顾客取餐"_s}));
        QCOMPARE(rig.engine->rate, 0.8);
        QCOMPARE(rig.engine->voicesCount, setupsAtStart + 1);

        rig.changeTv([](TvCallSettings &s) { s.ttsEngine = u"zh-CN - Voice B"_s; });
        rig.audio->playCallNumber(u"020"_s);
        QCOMPARE(rig.audio->selectedEngine(), std::optional(u"zh-CN - Voice B"_s));

        // The three texts expected below are the calls 018, 019 and 020; call 021 only leaves the
        // log line.
        rig.changeTv([](TvCallSettings &s) { s.enableVoice = false; });
        rig.audio->playCallNumber(u"021"_s);
        rig.clock.advance(10000);
        QCOMPARE(rig.spoken().size(), 3);
        QVERIFY(rig.logs->contains(u"[Call] 本机不播报：语音开关已关闭"_s));
    }

    void callRepeatsEveryThreeSeconds()
    {
        // A count of 3 means three utterances in total, not three repeats after the first: they
        // fall at 0, 3000 and 6000 ms, and the remaining 14 seconds stay silent.
        AudioRig rig;
        rig.change([](KdsConfig &c) { c.audioCount = 3; });
        QSignalSpy records(&rig.state, &KdsStateNotifier::changed);
        rig.audio->playCallNumber(u"018"_s, u"A12"_s, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
        rig.clock.advance(20000);
        QCOMPARE(rig.spokenAt(), (QList<qint64>{0, 3000, 6000}));
        QCOMPARE(rig.spoken().first(), u"A12 请取餐，〇一八 号请就餐"_s);
        // Each repetition records the same call: the state holder publishes it once.
        QCOMPARE(records.count(), 1);
        QCOMPARE(rig.callInfo()->queueNo, std::optional(u"018"_s));
        QCOMPARE(rig.callInfo()->content, std::optional(u"A12 请取餐，〇一八 号请就餐"_s));
    }

    void secondCallReplacesTheRepetition()
    {
        // With a count of 2 the first call would speak again at 3000 ms. The second call, made at
        // 1500 ms, cancels that and gets its own repetition at 1500 + 3000 = 4500 ms.
        AudioRig rig;
        rig.change([](KdsConfig &c) { c.audioCount = 2; });
        rig.audio->playCallNumber(u"001"_s);
        rig.clock.advance(1500);
        rig.audio->playCallNumber(u"002"_s);
        rig.clock.advance(20000);
        QCOMPARE(
            rig.spoken(),
            (QStringList{u"请取餐，〇〇一 号请就餐"_s, u"请取餐，〇〇二 号请就餐"_s, u"请取餐，〇〇二 号请就餐"_s}));
        QCOMPARE(rig.spokenAt(), (QList<qint64>{0, 1500, 4500}));
    }

    void callSwitchAndReadiness()
    {
        // Both cases end in silence, so the log line is what tells a switched-off voice from an
        // engine that is not ready.
        AudioRig rig;
        rig.change([](KdsConfig &c) { c.kdsCallVoiceEnabled = false; });
        rig.audio->playCallNumber(u"018"_s);
        QVERIFY(rig.spoken().isEmpty());
        QCOMPARE(rig.callInfo(), std::nullopt);
        QVERIFY(rig.logs->contains(u"[Call] 本机不播报：语音开关已关闭"_s));

        // The callback empties the voice list while the rig is being built, so the service finds
        // no voice when it starts.
        AudioRig silent([](FakeTtsEngine &e) { e.voiceList.clear(); });
        silent.audio->playCallNumber(u"018"_s);
        QVERIFY(silent.spoken().isEmpty());
        QVERIFY(silent.logs->contains(u"[Call] 本机不播报：TTS 引擎未就绪"_s));
    }

    void callContent_data()
    {
        // Covers which text wins: a template in the request, else the template of the current
        // mode, else the built-in sentence. The spell column decides between 〇一八 and 0 1 8 for the
        // same number.
        QTest::addColumn<bool>("tvMode");
        QTest::addColumn<bool>("spell");
        QTest::addColumn<QString>("callTemplate");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("board, no template, spelled") << true << true << u""_s << u"请〇一八号顾客取餐"_s;
        QTest::newRow("board, no template, spaced") << true << false << u""_s << u"请0 1 8号顾客取餐"_s;
        QTest::newRow("kitchen default template") << false << true << u""_s << u"请取餐，〇一八 号请就餐"_s;
        // Placeholders are accepted in braces without the dollar sign too.
        QTest::newRow("given template") << true << true << u"{queueName}请{queueNo}号"_s << u"取餐请〇一八号"_s;
        // The remark has no value here, so the filled template is blank and the built-in sentence
        // takes over instead of silence.
        QTest::newRow("template that fills to nothing") << true << true << u"${remark}"_s << u"请〇一八号顾客取餐"_s;
    }
    void callContent()
    {
        QFETCH(bool, tvMode);
        QFETCH(bool, spell);
        QFETCH(QString, callTemplate);
        QFETCH(QString, spoken);
        AudioRig rig;
        rig.change([&](KdsConfig &c) {
            c.callNoSpell = spell;
            if (tvMode)
                c.sysModelType = SysModelType::tv;
        });
        // Blanking the board's template lets the board rows reach the built-in sentence. The
        // kitchen row still speaks its own default template, so it does not read this setting.
        rig.changeTv([](TvCallSettings &s) { s.callTemplate = u""_s; });
        KdsCallRequest request;
        request.queueName = u"取餐"_s;
        // An empty column means that the request carries no template at all, not an empty one.
        if (!callTemplate.isEmpty())
            request.callTemplate = callTemplate;
        rig.audio->playCallNumber(u"018"_s, request);
        QCOMPARE(rig.spoken(), QStringList{spoken});
    }

    // The text for the cashier PC always spaces the number.
    void callTextForTheCashier()
    {
        // The three cases are the default template, a custom one that takes the dish name from the
        // order line, and a blank one that gives the built-in sentence. Letters are spaced like
        // digits, so A1 becomes A 1, while the single 7 stays as it is.
        AudioRig rig;
        QCOMPARE(rig.audio->buildCallText(u"018"_s, std::nullopt, u"A12"_s), u"A12 请取餐，0 1 8 号请就餐"_s);
        rig.change([](KdsConfig &c) { c.kdsCallTemplate = u"${itemName}，${queueNo}"_s; });
        QCOMPARE(rig.audio->buildCallText(u"A1"_s, rig.line(), std::nullopt), u"宫保鸡丁，A 1"_s);
        rig.change([](KdsConfig &c) { c.kdsCallTemplate = u" "_s; });
        QCOMPARE(rig.audio->buildCallText(u"7"_s, std::nullopt, std::nullopt), u"请7号顾客取餐"_s);
        QVERIFY(rig.spoken().isEmpty());
    }

    void timeoutByVoice_data()
    {
        // The timeoutSubject variable depends on the count: for 1 it is the dish's name, for 3 it
        // is the number of dishes.
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("one dish: its name") << 1 << u"宫保鸡丁超时了"_s;
        QTest::newRow("three dishes") << 3 << u"有3个商品超时了"_s;
    }
    void timeoutByVoice()
    {
        QFETCH(int, count);
        QFETCH(QString, spoken);
        AudioRig rig;
        rig.change([](KdsConfig &c) {
            c.kdsTimeoutEnabled = true;
            c.kdsTimeoutAlertMode = KdsTimeoutAlertMode::voice;
            c.kdsTimeoutTemplate = u"${timeoutSubject}超时了"_s;
        });
        rig.audio->playTimeout(u"A12"_s, rig.line(), count);
        QCOMPARE(rig.spoken(), QStringList{spoken});
        QCOMPARE(rig.callInfo()->queueNo, std::optional(u"timeout"_s));
        QVERIFY(rig.logs->contains(u"[KDS-超时播报] 提交朗读"_s));
        // The alarm player is made only when an alarm is first needed, so a null pointer shows
        // that the voice mode never asked for one.
        QVERIFY(!rig.alarm);
    }

    void timeoutSkips_data()
    {
        // Each row breaks one condition and keeps the others, so the warning can come only from
        // the check it is named after.
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("voices");
        QTest::addColumn<QString>("warning");
        QTest::newRow("switched off") << false << u"A12"_s << true << u"[KDS-超时播报] 跳过：超时播报开关未开启"_s;
        QTest::newRow("no label") << true << u""_s << true << u"[KDS-超时播报] 跳过：桌台名为空"_s;
        QTest::newRow("voice mode, speech not ready")
            << true << u"A12"_s << false << u"[KDS-超时播报] 跳过：语音模式但 TTS 引擎未就绪"_s;
    }
    void timeoutSkips()
    {
        QFETCH(bool, enabled);
        QFETCH(QString, label);
        QFETCH(bool, voices);
        QFETCH(QString, warning);
        AudioRig rig([voices](FakeTtsEngine &e) {
            if (!voices)
                e.voiceList.clear();
        });
        rig.change([enabled](KdsConfig &c) {
            c.kdsTimeoutEnabled = enabled;
            c.kdsTimeoutAlertMode = KdsTimeoutAlertMode::voice;
        });
        // The entry line is logged before the conditions are checked, so a skipped timeout leaves
        // two lines: that it came in, and why it was not announced.
        rig.audio->playTimeout(label, rig.line(), 2);
        QVERIFY(rig.logs->contains(u"[KDS-超时播报] 进入"_s));
        QVERIFY(rig.logs->contains(warning));
        QVERIFY(rig.spoken().isEmpty());
        QCOMPARE(rig.callInfo(), std::nullopt);
    }

    // The alarm drops what is queued, stops a repeating call and sounds count times 1200 ms apart.
    void timeoutByAlarm()
    {
        // No alert mode is set, so the default one, the alarm, applies. The count of 5 gives the
        // call repetitions that the alarm has to cancel.
        AudioRig rig;
        rig.change([](KdsConfig &c) {
            c.kdsTimeoutEnabled = true;
            c.kdsTimeoutAlarmCount = 3;
            c.audioCount = 5;
        });
        rig.audio->playCallNumber(u"018"_s);
        rig.audio->playNewOrderDetail(rig.line());
        // The call is being spoken and the new order waits behind it, which gives the alarm both a
        // current text to stop and a queued one to drop.
        QCOMPARE(rig.audio->queue().pending().size(), 1);
        rig.audio->playTimeout(u"A12"_s, rig.line(), 1);
        QVERIFY(rig.audio->queue().pending().isEmpty());
        QCOMPARE(rig.engine->stopCount, 1);
        rig.clock.advance(20000);
        // The clock has not moved before the timeout, so the first sound is at 0 and the others
        // follow at 1200 and 2400 ms.
        QCOMPARE(rig.alarmAt(), (QList<qint64>{0, 1200, 2400}));
        QCOMPARE(rig.alarm->assets.first(), u"sounds/blow.mp3"_s);
        QCOMPARE(rig.spoken().size(), 1); // the call spoke once and was not repeated
        QCOMPARE(rig.callInfo()->content, std::optional(u"A12 超时（报警音）"_s));
        QCOMPARE(rig.callInfo()->queueNo, std::optional(u"timeout"_s));
    }

    void alarmCountIsClamped_data()
    {
        // The count is held between 1 and 5: 0 is raised to 1 and 9 is lowered to 5.
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("plays");
        QTest::newRow("0 plays once") << 0 << 1;
        QTest::newRow("9 plays five times") << 9 << 5;
    }
    void alarmCountIsClamped()
    {
        QFETCH(int, count);
        QFETCH(int, plays);
        // The alarm needs no speech.
        AudioRig rig([](FakeTtsEngine &e) { e.voiceList.clear(); });
        rig.audio->previewTimeoutAlarm(count);
        // Five sounds end their starts at 4 × 1200 = 4800 ms, so a sixth or later one would fall
        // well within this time.
        rig.clock.advance(20000);
        QCOMPARE(rig.alarm->playedAtMs.size(), plays);
        QCOMPARE(rig.callInfo(), std::nullopt);
    }

    void alarmFailureEndsTheAlarm()
    {
        AudioRig rig;
        rig.audio->previewTimeoutAlarm(1); // makes the player
        // Lets the first alarm run out, so the failure below belongs to the second alarm alone.
        rig.clock.advance(5000);
        rig.alarm->fail = true;
        rig.audio->previewTimeoutAlarm(3);
        rig.clock.advance(5000);
        // One sound from the first alarm and one failed attempt from the second. Had the second
        // carried on after its failure, there would be four.
        QCOMPARE(rig.alarm->assets.size(), 2);
        QVERIFY(rig.logs->contains(u"[Alarm] 报警音播放失败"_s));
    }

    void replaySpellsTheNumberButRecordsTheContent()
    {
        AudioRig rig;
        // The number arrives with blanks around it and is trimmed before the search; both places
        // where 018 occurs are spelled out. The record keeps the content as it was given.
        rig.audio->replayCallContent(u"请018号取餐，018"_s, u"2"_s, u"取餐"_s, u" 018 "_s);
        QCOMPARE(rig.spoken(), QStringList{u"请〇一八号取餐，〇一八"_s});
        QCOMPARE(rig.callInfo()->content, std::optional(u"请018号取餐，018"_s));
        QCOMPARE(rig.callInfo()->personNum, std::optional(u"2"_s));

        rig.clock.advance(5000);
        // Without a number the text is spoken unchanged and the earlier record stays in place.
        rig.audio->replayCallContent(u"没有号码"_s, std::nullopt, std::nullopt, u""_s);
        QCOMPARE(rig.spoken().last(), u"没有号码"_s);
        QCOMPARE(rig.callInfo()->content, std::optional(u"请018号取餐，018"_s)); // nothing recorded

        // Blank content is not spoken even though a number is given, so the count of texts stays
        // at 2.
        rig.audio->replayCallContent(u"  "_s, std::nullopt, std::nullopt, u"1"_s);
        QCOMPARE(rig.spoken().size(), 2);
    }

    // Previews speak at once, past a busy queue, and record nothing.
    void previewsSpeakDirectly()
    {
        // The new order holds the queue and the added dish waits in it, so a preview that went
        // through the queue would not be heard at all.
        AudioRig rig;
        rig.engine->script.startAfterMs = std::nullopt; // the queue stays busy with its first text
        rig.audio->playNewOrderDetail(rig.line());
        rig.audio->playAddItem(rig.line());
        const std::optional<CallInfo> before = rig.callInfo();

        rig.audio->previewKdsVoice(true);
        // The given values replace only the samples they name: the dish becomes 鱼香肉丝, while the
        // table keeps its sample A12.
        rig.audio->previewKdsVoice(false, u"${tableName}加菜了，${itemName}"_s, {{u"itemName"_s, u"鱼香肉丝"_s}});
        rig.audio->previewKdsVoice(false);
        rig.audio->previewTimeout(u""_s);
        rig.audio->previewUrge(u"${orderLabel}催了${urgeCount}次"_s);
        rig.audio->previewCalledDish(u"${tableName}叫起"_s);
        // The call preview follows the mode: on the board a blank template gives the built-in
        // sentence, with the sample number spelled as A〇〇一.
        rig.change([](KdsConfig &c) { c.sysModelType = SysModelType::tv; });
        rig.audio->previewCall(u""_s);
        // The first entry is the new order that holds the queue, so the comparison starts after
        // it.
        QCOMPARE(rig.spoken().mid(1),
                 (QStringList{u"A12 来单了，闪购 来单了"_s, u"A12加菜了，鱼香肉丝"_s, u"A12 请取餐，018 号请就餐"_s,
                              u"注意，有菜品超时了，请尽快出品"_s, u"A12催了2次"_s, u"A12叫起"_s,
                              u"请A〇〇一号顾客取餐"_s}));
        QCOMPARE(rig.callInfo(), before);
        // The added dish is still waiting: previews pass the queue without emptying it.
        QCOMPARE(rig.audio->queue().pending().size(), 1);
    }

    void previewsAreSilentWithoutSpeech()
    {
        // An engine can exist and still be unusable: here it is present but lacks the language, so
        // the service reports an engine, no language and not ready.
        AudioRig rig([](FakeTtsEngine &e) { e.language = FakeTtsEngine::Language::unavailable; });
        QVERIFY(!rig.audio->isTtsReady());
        QVERIFY(rig.audio->hasEngine());
        QVERIFY(!rig.audio->languageAvailable());
        rig.audio->previewKdsVoice(true);
        rig.audio->previewTimeout(u"x"_s);
        rig.audio->previewCall(u"x"_s);
        QVERIFY(rig.spoken().isEmpty());
    }

    void engineChoiceFromTheBoardSettingsPage()
    {
        AudioRig rig;
        awaitTask(rig.audio->selectEngine(u"zh-CN - Voice B"_s));
        QCOMPARE(rig.audio->selectedEngine(), std::optional(u"zh-CN - Voice B"_s));
        // The chosen Voice B disappears from the engine's list, and the refresh has to move the
        // selection to a voice that still exists.
        rig.engine->voiceList = {u"zh-CN - Voice C"_s};
        awaitTask(rig.audio->refreshEngineInfo());
        QCOMPARE(rig.audio->availableEngines(), QStringList{u"zh-CN - Voice C"_s});
        QCOMPARE(rig.audio->selectedEngine(), std::optional(u"zh-CN - Voice C"_s));
    }
};

KDS_TEST_CLASS(KdsAudioServiceTest)
#include "kds_audio_service_test.moc"
