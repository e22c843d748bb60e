/*
 * Speaks texts through a broadcast queue, a speech service and a scripted fake engine, on a clock
 * the tests move by hand, so that start times can be compared to the millisecond. A text goes from
 * the queue to the service to the engine, which records it with its time; start and completion
 * events travel back and let the queue go on. The tests read the outcome from the engine's record,
 * from the pending list and from the queue's log messages. The setup must finish before anything
 * is queued, because a service that is not set up speaks nothing.
 */
#include "audio_fakes/fake_tts_engine.h"
#include "await.h"
#include "manual_clock.h"
#include "merrow/audio/tts_broadcast_queue.h"
#include "merrow/audio/tts_service.h"
#include "merrow_core/coro_test_helpers.h"
#include "test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using kdstest::awaitTask;
using kdstest::FakeTtsEngine;
using Script = FakeTtsEngine::Script;

class TtsQueueTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<kdstest::ManualClock> clock;
    // Borrowed: the service owns the engine, so this pointer is good until cleanup resets the
    // service.
    FakeTtsEngine *engine = nullptr;
    std::unique_ptr<merrow::TtsService> tts;
    std::unique_ptr<merrow::TtsBroadcastQueue> queue;
    QStringList lines; // the queue's log, message only
    qint64 origin = 0; // the clock's monotonic time at the start of a test

    // Awaiting speak waits until the text is taken in, not until it is spoken: after five calls
    // the engine has still been given just the first text.
    void enqueue(const QStringList &texts)
    {
        for (const QString &t : texts)
            awaitTask(queue->speak(t));
    }
    // Times are taken relative to the start of the test, so the expected lists can begin at 0
    // whatever the clock's first reading is.
    QList<qint64> spokenAt() const
    {
        QList<qint64> at;
        for (const auto &s : engine->spoken)
            at.append(s.atMs - origin);
        return at;
    }

private Q_SLOTS:
    void init()
    {
        clock = std::make_unique<kdstest::ManualClock>();
        origin = clock->monotonicMs();
        auto fake = std::make_unique<FakeTtsEngine>(*clock);
        // Taken before the move below, which leaves the unique_ptr empty.
        engine = fake.get();
        tts = std::make_unique<merrow::TtsService>(
            std::move(fake), std::make_unique<merrow::VoiceListDelegate>(u"linux"_s), merrow::TtsConfig{});
        awaitTask(tts->init());
        // Qt Test runs all slots on one fixture object, so messages of the previous test would
        // still be here.
        lines.clear();
        queue = std::make_unique<merrow::TtsBroadcastQueue>(
            *tts, *clock, [this](const QString &m, std::optional<Json>) { lines.append(m); });
    }
    void cleanup()
    {
        // Torn down in reverse order of use: the queue refers to the service and the clock, and
        // the service's engine refers to the clock.
        queue.reset();
        tts.reset();
        clock.reset();
    }

    // Each text waits for the one before it to end.
    void burstIsSpokenInOrderOneAtATime()
    {
        enqueue({u"一号桌来单了"_s, u"二号桌来单了"_s, u"三号桌来单了"_s, u"四号桌来单了"_s, u"五号桌来单了"_s});
        QCOMPARE(engine->spokenTexts(), QStringList{u"一号桌来单了"_s});
        clock->advance(10000);
        QCOMPARE(engine->spokenTexts(),
                 (QStringList{u"一号桌来单了"_s, u"二号桌来单了"_s, u"三号桌来单了"_s, u"四号桌来单了"_s,
                              u"五号桌来单了"_s}));
        // With the default script a text ends 1000 ms after it was given to the engine, so five
        // texts need 5000 ms and the 10000 above leave room to spare.
        QCOMPARE(spokenAt(), (QList<qint64>{0, 1000, 2000, 3000, 4000}));
        QVERIFY(!queue->isDraining());
        QCOMPARE(lines.count(u"[TtsQueue] 入队"_s), 5);
    }

    void overflowDropsTheOldestPending()
    {
        enqueue({u"正在播"_s});
        // The first text is already with the engine and takes no place in the pending list. Six
        // more then meet a limit of five: adding 6 pushes out 1, and 2 to 6 stay.
        enqueue({u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s});
        QCOMPARE(queue->pending(), (QStringList{u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s}));
        QCOMPARE(lines.count(u"[TtsQueue] 队列已满，丢弃最旧一条"_s), 1);
        clock->advance(10000);
        QCOMPARE(engine->spokenTexts(), (QStringList{u"正在播"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s}));
    }

    void blankTextIsIgnored()
    {
        enqueue({u"   "_s, QString()});
        // The direct path, which goes round the queue, has to drop blank text as well.
        awaitTask(queue->speak(u" \t "_s, false));
        QVERIFY(engine->spoken.isEmpty());
        QVERIFY(lines.isEmpty());
        QVERIFY(!queue->isDraining());
    }

    void textsAreTrimmed()
    {
        enqueue({u"  请取餐 "_s});
        QCOMPARE(engine->spokenTexts(), QStringList{u"请取餐"_s});
    }

    // Two attempts 300 ms apart, each given 1500 ms to start; then the next text.
    void engineThatNeverStartsIsTriedTwiceThenSkipped()
    {
        // A script without a start time never reports a start. Each call to the engine uses up one
        // entry, so both attempts at the first text stay silent and the second text runs on the
        // default script.
        engine->nextScripts = {Script{.startAfterMs = std::nullopt}, Script{.startAfterMs = std::nullopt}};
        enqueue({u"没有声音"_s, u"下一条"_s});
        clock->advance(10000);
        QCOMPARE(engine->spokenTexts(), (QStringList{u"没有声音"_s, u"没有声音"_s, u"下一条"_s}));
        // The first attempt waits from 0 to 1500, the pause lasts until 1800, and the second
        // attempt is given up at 3300. The next text follows in the same moment, with no pause
        // before it.
        QCOMPARE(spokenAt(), (QList<qint64>{0, 1800, 3300}));
        QCOMPARE(lines.count(u"[TtsQueue] 未确认播出，稍后重试"_s), 1);
        QCOMPARE(lines.count(u"[TtsQueue] 重试后仍未确认播出，跳过"_s), 1);
    }

    void refusedTextIsRetriedOnce()
    {
        // A refusal is known at once, so the 300 ms pause counts from 0 and not from the end of
        // the 1500 ms wait for a start.
        engine->nextScripts = {Script{.refuse = true}};
        enqueue({u"重试"_s});
        clock->advance(299);
        // The fake keeps no record of a text it refuses, which is why the list is still empty
        // after the first attempt.
        QCOMPARE(engine->spoken.size(), 0);
        clock->advance(1);
        QCOMPARE(engine->spokenTexts(), QStringList{u"重试"_s});
        QCOMPARE(lines.count(u"[TtsQueue] 未确认播出，稍后重试"_s), 1);
    }

    // Without a completion event a text holds the queue for its estimate after its start.
    void missingCompletionWaitsForTheEstimate_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<qint64>("heldMs");
        // The estimate is 400 ms a character, kept between 3000 and 20000: 5 characters give 2000,
        // raised to 3000; 20 give 8000; 50 give 20000 exactly; 80 give 32000, cut to 20000.
        QTest::newRow("5 characters: the shortest wait") << 5 << qint64(3000);
        QTest::newRow("20 characters") << 20 << qint64(8000);
        QTest::newRow("50 characters: the longest wait") << 50 << qint64(20000);
        QTest::newRow("80 characters: still the longest") << 80 << qint64(20000);
    }
    void missingCompletionWaitsForTheEstimate()
    {
        QFETCH(int, length);
        QFETCH(qint64, heldMs);
        engine->nextScripts = {Script{.startAfterMs = 100, .completeAfterMs = std::nullopt}};
        enqueue({QString(length, u'菜'), u"下一条"_s});
        // Stops one millisecond short of the end of the wait. For 20 characters that is 8099, and
        // the next text is due at 8100: 100 until the start plus 8000 of estimate.
        clock->advance(100 + heldMs - 1);
        QCOMPARE(engine->spoken.size(), 1);
        clock->advance(1);
        QCOMPARE(engine->spoken.size(), 2);
        QCOMPARE(engine->spoken.last().atMs - origin, 100 + heldMs);
        QCOMPARE(lines.count(u"[TtsQueue] 未收到完成事件，按兜底时长继续"_s), 1);
    }

    // A start reported while speak is still running belongs to that text.
    void startDuringSpeakIsNotLost()
    {
        // This sets the standing script, used for both texts, where nextScripts would cover single
        // calls.
        engine->script = Script{.completeAfterMs = 500, .startInsideSpeak = true};
        enqueue({u"一"_s, u"二"_s});
        clock->advance(500);
        QCOMPARE(engine->spokenTexts(), (QStringList{u"一"_s, u"二"_s}));
        // A queue that began to listen after speak had returned would miss the start, log this
        // line and say the first text again.
        QCOMPARE(lines.count(u"[TtsQueue] 未确认播出，稍后重试"_s), 0);
    }

    void clearDropsPendingAndAdvancesTheGeneration()
    {
        // Clearing an empty queue changes nothing: the generation stays and no line is logged.
        queue->clear();
        QCOMPARE(queue->generation(), 0);
        QVERIFY(lines.isEmpty());
        enqueue({u"一"_s, u"二"_s, u"三"_s});
        queue->clear();
        QCOMPARE(queue->generation(), 1);
        QVERIFY(queue->pending().isEmpty());
        QCOMPARE(lines.last(), u"[TtsQueue] 已清空待播"_s);
        // The text already with the engine is left to end; the two behind it must not turn up
        // later.
        clock->advance(5000);
        QCOMPARE(engine->spokenTexts(), QStringList{u"一"_s});
    }

    // Texts queued after stopAll while a text is still being spoken are spoken when it ends, without waiting
    // for another text to arrive.
    void textsQueuedAfterStopAllAreSpoken()
    {
        enqueue({u"正在播"_s, u"被清掉"_s});
        awaitTask(queue->stopAll());
        QCOMPARE(engine->stopCount, 1);
        QCOMPARE(lines.last(), u"[TtsQueue] 已停止全部播报"_s);
        enqueue({u"清空后入队"_s});
        // The drain begun for the first text is still running and must pick up the new one.
        QVERIFY(queue->isDraining());
        clock->advance(5000);
        QCOMPARE(engine->spokenTexts(), (QStringList{u"正在播"_s, u"清空后入队"_s}));
        // The fake still reports the first text's completion at 1000 ms after being stopped, and
        // that is when the new text starts.
        QCOMPARE(spokenAt(), (QList<qint64>{0, 1000}));
        QVERIFY(!queue->isDraining());
    }

    // A direct text goes to the engine at once and leaves the queue alone; its events count for the text the
    // queue is waiting on, as events carry no identity.
    void directSpeechBypassesTheQueue()
    {
        engine->nextScripts = {Script{.startAfterMs = std::nullopt}};
        enqueue({u"排队"_s, u"等待"_s});
        awaitTask(queue->speak(u"试听"_s, false));
        QCOMPARE(engine->spokenTexts(), (QStringList{u"排队"_s, u"试听"_s}));
        QCOMPARE(queue->pending(), QStringList{u"等待"_s});
        // The queued text has no events of its own. The direct text's start and completion move
        // the queue on at 1000, before a retry could come at 1800, so the first text is not
        // repeated.
        clock->advance(1000);
        QCOMPARE(engine->spokenTexts(), (QStringList{u"排队"_s, u"试听"_s, u"等待"_s}));
    }

    void estimateIsBounded()
    {
        QCOMPARE(merrow::TtsBroadcastQueue::estimateMs(u""_s), 3000);
        // Inside the bounds the plain product shows, 8 times 400; one character past 50 would make
        // 20400 and is cut.
        QCOMPARE(merrow::TtsBroadcastQueue::estimateMs(QString(8, u'a')), 3200);
        QCOMPARE(merrow::TtsBroadcastQueue::estimateMs(QString(51, u'a')), 20000);
    }

    // No voices: nothing is accepted, each text fails both attempts and the queue empties.
    void withoutVoicesEveryTextIsSkipped()
    {
        // The service goes on using the voices it read during setup until refresh reads them
        // again.
        engine->voiceList.clear();
        awaitTask(tts->refresh());
        enqueue({u"一"_s, u"二"_s});
        // Refusals take no time, so each text costs just the 300 ms pause and both are done after
        // 600.
        clock->advance(2000);
        QVERIFY(engine->spoken.isEmpty());
        QCOMPARE(lines.count(u"[TtsQueue] 重试后仍未确认播出，跳过"_s), 2);
        QVERIFY(!queue->isDraining());
    }
};

KDS_TEST_CLASS(TtsQueueTest)
#include "tts_queue_test.moc"
