/*
 * Covers the speech service from setup to disposal, and the pure helpers that parse voice texts,
 * rank voices and convert rate and pitch. Most service tests build it round a scripted fake
 * engine, run its setup and then compare the calls the engine received, the service's flags and
 * the captured log. Two tests put an engine that can hang on a thread of its own, to show that
 * neither a call nor the service's end waits for it for good. Failures of the engine are expected
 * to show as flags, results and log lines, not as exceptions reaching the caller.
 */
#include "audio_fakes/fake_tts_engine.h"
#include "await.h"
#include "log_capture.h"
#include "manual_clock.h"
#include "merrow/audio/qt_tts_engine.h"
#include "merrow/audio/tts_service.h"
#include "merrow/core/awaitables.h"
#include "merrow_core/coro_test_helpers.h"
#include "test_registry.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>

using namespace Qt::StringLiterals;
using kdstest::awaitTask;
using kdstest::FakeTtsEngine;

namespace {

// The platform's voice choice, noting when it is asked and when it goes, in a record that outlives it.
class WatchedDelegate final : public merrow::TtsPlatformDelegate
{
public:
    // Shared by the test and the delegate, and written from the engine's thread while the test's
    // thread reads, hence the atomics and the shared ownership.
    struct Record
    {
        std::atomic<bool> gone = false;
        std::atomic<int> asked = 0;
        // Must stay 0: it counts questions put to the delegate after its destructor has run.
        std::atomic<int> askedAfterItWent = 0;
    };
    explicit WatchedDelegate(std::shared_ptr<Record> record)
        : m_record(std::move(record))
    { }
    // Nothing else sets the flag, so a record that is not gone proves the delegate is still alive.
    ~WatchedDelegate() override { m_record->gone = true; }
    QString platform() const override { return u"linux"_s; }
    // Notes the question and names no voice.
    std::optional<QString> defaultEngine(merrow::TtsEngine &) override
    {
        ++m_record->asked;
        if (m_record->gone)
            ++m_record->askedAfterItWent;
        return std::nullopt;
    }
    // Takes the first voice listed, or none when the list is empty, since first() needs an
    // element.
    std::optional<QString> fallbackDefaultEngine(const QStringList &engines) override
    {
        return engines.isEmpty() ? std::nullopt : std::optional<QString>(engines.first());
    }
    void setEngine(merrow::TtsEngine &, const QString &) override { }

private:
    std::shared_ptr<Record> m_record;
};

} // namespace

class TtsServiceTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<kdstest::ManualClock> clock;
    std::shared_ptr<kdstest::LogCapture> logs;
    FakeTtsEngine *engine = nullptr;
    std::unique_ptr<merrow::TtsService> tts;

    // Builds the service but leaves its setup to the test, so the state before init can be looked
    // at too. The script runs while the fake is still at hand, which means its voices and failures
    // are in place before the service asks for anything.
    void make(std::function<void(FakeTtsEngine &)> script = {})
    {
        auto fake = std::make_unique<FakeTtsEngine>(*clock);
        engine = fake.get();
        if (script)
            script(*engine);
        tts = std::make_unique<merrow::TtsService>(
            std::move(fake), std::make_unique<merrow::VoiceListDelegate>(u"windows"_s), merrow::TtsConfig{});
    }

private Q_SLOTS:
    // No service is built here, as the tests need differently scripted engines; some need none at
    // all.
    void init()
    {
        clock = std::make_unique<kdstest::ManualClock>();
        logs = kdstest::LogCapture::install();
    }
    void cleanup()
    {
        // The service goes before the clock, because the fake engine and the engine thread's time
        // limit work on that clock.
        tts.reset();
        clock.reset();
    }

    void parsesVoiceTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("name");
        // A dash with spaces on both sides separates. This text falls into three pieces: the first
        // is the locale, and the other two are put together again as the name.
        QTest::newRow("dash separated, rest joined again")
            << u"zh-CN - Voice A - 2"_s << u"zh-CN"_s << u"Voice A - 2"_s;
        QTest::newRow("colon separated") << u"zh-CN:Voice B"_s << u"zh-CN"_s << u"Voice B"_s;
        // Just the first colon separates; later ones belong to the name.
        QTest::newRow("colons joined again") << u"zh:Voice:C"_s << u"zh"_s << u"Voice:C"_s;
        QTest::newRow("bare name") << u"Voice C"_s << u""_s << u"Voice C"_s;
        // Without a separator the whole text is the name and the locale stays empty, even where
        // the text looks like a locale.
        QTest::newRow("dash without spaces is part of the name") << u"zh-CN"_s << u""_s << u"zh-CN"_s;
    }
    void parsesVoiceTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, locale);
        QFETCH(QString, name);
        // VoiceText takes the name first, the other way round from the columns.
        QCOMPARE(merrow::parseVoiceText(text), (merrow::VoiceText{name, locale}));
    }

    // The voice chosen for the display's language out of a Linux machine's list (speech-dispatcher with
    // espeak-ng, where Mandarin has no locale Qt knows): a voice of the language's own locale first, else
    // the language's named voices, the main spoken form first and the one reading Latin letters as English
    // after it; a language only named in brackets does not make an English voice.
    void rankVoices_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("order");
        // The variant ending in +Annie comes right after the voice it is based on. Hakka Chinese
        // is left out altogether, although its name contains the word Chinese.
        QTest::newRow("zh with a zh voice")
            << u"zh-CN"_s
            << QStringList{u"chinese-mb-cn1"_s, u"Chinese (Mandarin, latin as Pinyin)"_s,
                           u"Chinese (Mandarin, latin as English)"_s, u"Chinese (Mandarin, latin as English)+Annie"_s};
        // A voice for zh-CN still leads for zh-TW: the same language in another territory ranks
        // above voices that have no locale.
        QTest::newRow("zh-TW") << u"zh-TW"_s
                               << QStringList{u"chinese-mb-cn1"_s, u"Chinese (Mandarin, latin as Pinyin)"_s,
                                              u"Chinese (Mandarin, latin as English)"_s,
                                              u"Chinese (Mandarin, latin as English)+Annie"_s};
        // The exact territory comes first, then the other English locale, then the voice that is
        // English by name alone. The next row swaps the first two.
        QTest::newRow("en-US") << u"en-US"_s
                               << QStringList{u"English (America)"_s, u"English (Great Britain)"_s,
                                              u"English_(Caribbean)"_s};
        QTest::newRow("en-GB") << u"en-GB"_s
                               << QStringList{u"English (Great Britain)"_s, u"English (America)"_s,
                                              u"English_(Caribbean)"_s};
        // With no voice for the language the result is empty; no other language is offered in its
        // place.
        QTest::newRow("th, none") << u"th-TH"_s << QStringList{};
    }
    void rankVoices()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, order);
        using V = merrow::QtTtsEngine::VoiceListing;
        // The C locale marks a voice whose language Qt could not tell.
        const QLocale none = QLocale::c();
        const QList<V> listed{
            {u"Chinese (Mandarin, latin as English)"_s, none},
            {u"Chinese (Mandarin, latin as English)+Annie"_s, none},
            {u"Chinese (Mandarin, latin as Pinyin)"_s, none},
            {u"English_(Caribbean)"_s, none},
            {u"English (America)"_s, QLocale(u"en-US"_s)},
            {u"English (Great Britain)"_s, QLocale(u"en-GB"_s)},
            {u"Hakka Chinese"_s, none},
            {u"chinese-mb-cn1"_s, QLocale(u"zh-CN"_s)},
            {u"German"_s, QLocale(u"de-DE"_s)},
        };
        QStringList got;
        // The ranking holds indexes into the listing, not voices. For en-US it gives 4, 5, 3,
        // turned into names here so that a failing comparison can be read.
        for (const qsizetype i : merrow::QtTtsEngine::rankVoices(listed, QLocale(language)))
            got.append(listed.at(i).name);
        QCOMPARE(got, order);
    }

    // The service's rate (0.5 normal, 0.1..2.0) and pitch (1.0 normal) on Qt's -1..1 scales.
    void qtScales_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("qtRate");
        // Two straight lines meet at 0.5. Below it the distance is divided by 0.5, so 0.1 gives
        // -0.4 / 0.5 = -0.8; above it by 1.5, so 1.25 gives 0.75 / 1.5 = 0.5. A rate of 3.0 would
        // come to about 1.67 and is cut to 1.
        QTest::newRow("normal") << 0.5 << 0.0;
        QTest::newRow("slowest on the slider") << 0.1 << -0.8;
        QTest::newRow("fastest on the slider") << 2.0 << 1.0;
        QTest::newRow("faster") << 1.25 << 0.5;
        QTest::newRow("beyond the scale") << 3.0 << 1.0;
        QTest::newRow("nothing") << 0.0 << -1.0;
    }
    void qtScales()
    {
        QFETCH(double, rate);
        QFETCH(double, qtRate);
        QCOMPARE(merrow::QtTtsEngine::qtRate(rate), qtRate);
        QCOMPARE(merrow::QtTtsEngine::qtPitch(1.0), 0.0);
        QCOMPARE(merrow::QtTtsEngine::qtPitch(2.5), 1.0);
    }

    void initSetsUpTheFirstVoice()
    {
        make();
        QVERIFY(!tts->isReady());
        awaitTask(tts->init());
        QVERIFY(tts->isInitialized());
        QVERIFY(tts->isReady());
        QCOMPARE(tts->selectedEngine(), std::optional(u"zh-CN - Voice A"_s));
        QCOMPARE(tts->defaultEngine(), std::optional(u"zh-CN - Voice A"_s));
        // The order counts: the language is set before the voices are read, the voice is chosen
        // from that list, and rate, volume and pitch follow from the default configuration.
        QCOMPARE(engine->calls,
                 (QStringList{u"setLanguage zh-CN"_s, u"voices"_s, u"setVoice Voice A|zh-CN"_s, u"setRate 0.5"_s,
                              u"setVolume 1"_s, u"setPitch 1"_s}));
        // The log names the chosen voice and counts the others (a machine may list hundreds).
        const auto done = logs->matching(u"[TtsService] 设置完成"_s);
        QCOMPARE(done.size(), 1);
        // The fallbacks passed to value differ from what is expected, so a missing key fails the
        // comparison instead of slipping through.
        QCOMPARE(done.first().data->value("selected", std::string()), std::string("zh-CN - Voice A"));
        QCOMPARE(done.first().data->value("engineCount", -1), int(engine->voiceList.size()));
        QVERIFY(!done.first().data->contains("engines"));
        QCOMPARE(done.first().data->value("langAvailable", false), true);
    }

    void readiness_data()
    {
        QTest::addColumn<QStringList>("voices");
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("failVoices");
        QTest::addColumn<bool>("initialized");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QString>("logLine");
        // The empty text in the middle must not become a voice of its own.
        const QStringList two{u"zh-CN - A"_s, u""_s, u"zh-CN - B"_s};
        using L = FakeTtsEngine::Language;
        // The two flags part ways in these rows. Initialized means that the setup ran to its end;
        // ready also needs at least one voice and a language that is not known to be missing.
        QTest::newRow("voices and language")
            << two << int(L::available) << false << true << true << u"[TtsService] 设置完成"_s;
        QTest::newRow("no voices") << QStringList() << int(L::available) << false << true << false
                                   << u"[TtsService] 设置完成"_s;
        QTest::newRow("language missing")
            << two << int(L::unavailable) << false << true << false << u"[TtsService] 设置完成"_s;
        // An engine that cannot answer the language question is taken to have the language, so
        // speech is not turned off for want of an answer.
        QTest::newRow("language question fails") << two << int(L::unanswerable) << false << true << true
                                                 << u"[TtsService] 语言可用性查询不支持，假设语言可用"_s;
        // A failure while reading the voices leaves both flags false. It ends in a log line, and
        // awaiting init still returns normally.
        QTest::newRow("platform fails") << two << int(L::available) << true << false << false
                                        << u"[TtsService] 初始化失败（平台可能不支持 TTS）"_s;
    }
    void readiness()
    {
        QFETCH(QStringList, voices);
        QFETCH(int, language);
        QFETCH(bool, failVoices);
        QFETCH(bool, initialized);
        QFETCH(bool, ready);
        QFETCH(QString, logLine);
        make([&](FakeTtsEngine &e) {
            e.voiceList = voices;
            e.language = FakeTtsEngine::Language(language);
            e.failVoices = failVoices;
        });
        awaitTask(tts->init());
        QCOMPARE(tts->isInitialized(), initialized);
        QCOMPARE(tts->isReady(), ready);
        QVERIFY(!tts->engines().contains(QString())); // empty voice texts are left out
        // On failure all captured messages are printed, to show which line came instead.
        QVERIFY2(logs->contains(logLine), qPrintable(logs->messages().join(u'\n')));
    }

    void selectEngineFallsBackAndKeepsTheFlag()
    {
        make();
        awaitTask(tts->init());
        awaitTask(tts->selectEngine(u"zh-CN - Voice B"_s));
        QCOMPARE(tts->selectedEngine(), std::optional(u"zh-CN - Voice B"_s));
        QCOMPARE(engine->voiceName, u"Voice B"_s);
        // A name that is not in the list selects the default voice again instead of leaving Voice
        // B in place.
        awaitTask(tts->selectEngine(u"gone"_s));
        QCOMPARE(tts->selectedEngine(), std::optional(u"zh-CN - Voice A"_s));

        // With the voices gone the selection is emptied and the service is no longer ready, yet it
        // still counts as initialized.
        engine->voiceList.clear();
        awaitTask(tts->refresh());
        QCOMPARE(tts->selectedEngine(), std::nullopt);
        QVERIFY(tts->isInitialized());
        QVERIFY(!tts->isReady());

        // A failure after setup is logged and leaves the initialized flag set, unlike the same
        // failure during init.
        engine->failVoices = true;
        awaitTask(tts->selectEngine(u"zh-CN - Voice A"_s));
        QVERIFY(logs->contains(u"[TtsService] 切换引擎失败"_s));
        QVERIFY(tts->isInitialized());
    }

    void speaksOnlyWhenReady()
    {
        make();
        // Before init the answer is false, and the same text is accepted once the setup is done.
        QVERIFY(!awaitTask(tts->speak(u"你好"_s)));
        awaitTask(tts->init());
        QVERIFY(!awaitTask(tts->speak(QString())));
        QVERIFY(awaitTask(tts->speak(u"你好"_s)));
        // Text beyond 4000 characters is cut, not refused: 4001 go in, the call succeeds and the
        // engine gets 4000.
        QVERIFY(awaitTask(tts->speak(QString(4001, u'菜'))));
        QCOMPARE(engine->spoken.last().text.size(), 4000);
        // A refusal by the engine comes back as false with a log line, not as an exception.
        engine->nextScripts = {FakeTtsEngine::Script{.refuse = true}};
        QVERIFY(!awaitTask(tts->speak(u"拒绝"_s)));
        QVERIFY(logs->contains(u"[TtsService] 播报失败"_s));
    }

    void updateConfigKeepsTheRecord()
    {
        make();
        awaitTask(tts->init());
        // copyWith takes the rate and then the volume; what is left out keeps its value, as the
        // later call with a rate alone relies on.
        awaitTask(tts->updateConfig(tts->config().copyWith(1.2, 0.4)));
        QCOMPARE(engine->rate, 1.2);
        QCOMPARE(engine->volume, 0.4);
        // The engine now rejects settings. The configuration keeps the new rate of 0.8 all the
        // same, next to the earlier volume of 0.4, and the failure is just logged.
        engine->failSettings = true;
        awaitTask(tts->updateConfig(tts->config().copyWith(0.8)));
        QCOMPARE(tts->config().speechRate, 0.8);
        QCOMPARE(tts->config().volume, 0.4);
        QCOMPARE(tts->config().language, u"zh-CN"_s);
        QVERIFY(logs->contains(u"[TtsService] 更新配置失败"_s));
    }

    // On a thread of its own the engine speaks and reports as on the caller's; an engine stuck inside speak
    // leaves the caller's thread running, is dropped at the limit with a log line, and later calls return at
    // once.
    void engineOnItsOwnThread_stuckEngineIsDroppedWithoutBlocking()
    {
        auto stuck = std::make_unique<kdstest::HangingTtsEngine>();
        // Hides the fixture's member of the same name, which has another type and is not set in
        // this test.
        kdstest::HangingTtsEngine *engine = stuck.get();
        // The last argument gives the engine its own thread and measures the limit for a call on
        // the test's clock, so the limit passes when the test says so.
        tts = std::make_unique<merrow::TtsService>(std::move(stuck),
                                                   std::make_unique<merrow::VoiceListDelegate>(u"linux"_s),
                                                   merrow::TtsConfig{}, merrow::TtsService::EngineThread{clock.get()});
        awaitTask(tts->init());
        QVERIFY(tts->isReady());
        QCOMPARE(tts->engines(), QStringList{u"zh-CN - Voice A"_s});

        QSignalSpy started(tts.get(), &merrow::TtsService::speechStarted);
        QVERIFY(awaitTask(tts->speak(u"一号桌来单了"_s)));
        QVERIFY(engine->speakThread.load() != QThread::currentThread());
        // The event comes from another thread and needs this thread's event loop to arrive, so it
        // is waited for.
        QTRY_COMPARE(started.count(), 1);

        engine->hang = true;
        // Set back because the first text has already been through speak; otherwise the wait below
        // could end before the second call gets there.
        engine->inSpeak = false;
        std::optional<bool> spoke;
        // Run detached, since awaiting here would keep the test from moving the clock that ends
        // the call. The service and the result are parameters, not captures: the lambda is a
        // temporary and is gone while its coroutine is still suspended, but parameters live in the
        // coroutine's frame.
        merrow::runDetached(
            [](merrow::TtsService &s, std::optional<bool> &out) -> merrow::Task<void> {
                out = co_await s.speak(u"二号桌来单了"_s);
            }(*tts, spoke),
            merrow::logErrors(u"test"_s));
        // The clock may move only after the engine is really inside speak, or the limit would not
        // be tried on a stuck call.
        QTRY_VERIFY(engine->inSpeak.load());
        // Real time, not the manual clock: it gives a wrongly early answer the chance to arrive.
        QTest::qWait(50);
        QVERIFY(!spoke); // still inside the engine, and this thread runs on
        clock->advance(merrow::TtsService::EngineThread{}.callLimitMs);
        QTRY_VERIFY(spoke.has_value());
        QCOMPARE(*spoke, false);
        QVERIFY(tts->isEngineLost());
        QVERIFY(!tts->isReady());
        QCOMPARE(logs->matching(u"[TtsService] 语音引擎无响应，已停用"_s).size(), 1);
        // No clock step is needed any more: a lost engine is not asked again, and the answer is
        // false straight away.
        QCOMPARE(awaitTask(tts->speak(u"三号桌来单了"_s)), false);
        awaitTask(tts->updateConfig(tts->config().copyWith(0.8))); // returns at once as well
        engine->release.release(); // the engine comes back, so that the test's end can end its thread
    }

    // The service goes while its engine is still reading the voices (a speech server slow to answer, as when
    // other programs on the machine keep it busy): the engine's thread is left running after a short wait,
    // and the setup still running there may use the platform's voice choice once the server answers.
    void engineOnItsOwnThread_serviceGoesDuringSetup_theSetupEndsOnWhatItUses()
    {
        // Held by the test too, so it can be read whatever becomes of the service and the
        // delegate.
        auto record = std::make_shared<WatchedDelegate::Record>();
        auto stuck = std::make_unique<kdstest::HangingTtsEngine>();
        kdstest::HangingTtsEngine *engine = stuck.get();
        engine->hangInVoices = true;
        merrow::TtsService::EngineThread thread{clock.get()};
        thread.callLimitMs = 100;
        tts = std::make_unique<merrow::TtsService>(std::move(stuck), std::make_unique<WatchedDelegate>(record),
                                                   merrow::TtsConfig{}, thread);
        // Detached because the setup cannot end while the voices are held back.
        merrow::runDetached(tts->init(), merrow::logErrors(u"test"_s));
        // Makes sure the setup is already waiting on the engine's thread when the service goes.
        QTRY_VERIFY(engine->inVoices.load());
        // Has to return although the engine still hangs. The engine itself must outlive the
        // service, along with the thread left running, as it is used again below.
        tts.reset();
        QCOMPARE(logs->matching(u"[TtsService] 语音引擎未能结束"_s).size(), 1);
        engine->release.release(); // the server answers: the setup goes on, on the thread left running
        QTRY_COMPARE(record->asked.load(), 1);
        // The setup went on after the service was gone, and still it found the delegate alive:
        // whatever runs there has to keep its own hold on it.
        QCOMPARE(record->askedAfterItWent.load(), 0);
        QVERIFY(!record->gone);
    }

    // Events are passed on once set up, and end with dispose.
    void eventsBetweenSetupAndDispose()
    {
        make();
        // The spies listen from before the setup, so an event passed on too early would be
        // counted.
        QSignalSpy started(tts.get(), &merrow::TtsService::speechStarted);
        QSignalSpy completed(tts.get(), &merrow::TtsService::speechCompleted);
        QSignalSpy errors(tts.get(), &merrow::TtsService::speechError);
        // Sent before init, this one must go nowhere; of the events after init each arrives
        // exactly once.
        Q_EMIT engine->started();
        QCOMPARE(started.count(), 0);
        awaitTask(tts->init());
        Q_EMIT engine->started();
        Q_EMIT engine->completed();
        Q_EMIT engine->errorOccurred(u"boom"_s);
        QCOMPARE(started.count(), 1);
        QCOMPARE(completed.count(), 1);
        QCOMPARE(errors.count(), 1);
        // Disposing stops the engine and cuts its events off but does not destroy it, so the fake
        // can still emit below and the count stays at 1.
        tts->dispose();
        QCOMPARE(engine->stopCount, 1);
        Q_EMIT engine->started();
        QCOMPARE(started.count(), 1);
    }
};

KDS_TEST_CLASS(TtsServiceTest)
#include "tts_service_test.moc"
