/*
 * Checks that a trace id follows a chain of coroutines across its awaits and marks the log lines
 * written inside it. Scope sets the id for a block, decorate puts it in front of a message, and
 * runAsync runs a TracedTask under an id and gives the caller's id back whenever the chain is
 * suspended or done. The coroutines at the top log before and after their sleeps on a ManualClock,
 * so a single advance replays a fixed interleaving that the captured lines are compared with.
 */
#include "manual_clock.h"
#include "merrow/log/log_service.h"
#include "merrow/trace/trace_context.h"
#include "merrow/utils/clock.h"
#include "merrow_core/toolkit_sandbox.h"
#include "test_registry.h"

#include "merrow/core/task.h"
#include <QTest>

using namespace merrow;
using namespace Qt::StringLiterals;

namespace {

// A nested helper written as TracedTask: its lines after its own await keep the caller's id.
TracedTask<int> tracedStep(Clock &clock, QString name, qint64 ms)
{
    // By the time this resumes, another chain may have run on the same thread, so the next line
    // shows whether the id was put back.
    co_await clock.sleep(ms);
    LogService::instance().info(u"[T] "_s + name + u" 嵌套"_s);
    co_return int(ms);
}

// A plain QCoro task awaited inside a chain.
merrow::Task<void> plainStep(Clock &clock, qint64 ms)
{
    co_await clock.sleep(ms);
}

// Logs after each kind of await: a plain sleep, a nested TracedTask and an ordinary Task. With its
// two sleeps and the fixed 5 at the end, a chain lasts first + second + 5 ms.
TracedTask<QString> chain(Clock &clock, QString name, qint64 first, qint64 second)
{
    LogService::instance().info(u"[T] "_s + name + u" 开始"_s);
    co_await clock.sleep(first);
    LogService::instance().info(u"[T] "_s + name + u" 第一步"_s);
    const int waited = co_await tracedStep(clock, name, second);
    LogService::instance().info(u"[T] "_s + name + u" 第二步 "_s + QString::number(waited));
    co_await plainStep(clock, 5);
    LogService::instance().info(u"[T] "_s + name + u" 结束"_s);
    co_return name;
}

} // namespace

class TraceContextTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void newId_formAndAlphabet()
    {
        kdstest::ManualClock clock(QDateTime::fromMSecsSinceEpoch(1700000000123));
        // The wall time gives both parts of the id: the milliseconds are written out, and the 612
        // microseconds left over choose the characters.
        clock.setWallMicros(1700000000123000 + 612);
        const QString id = TraceContext::newId(clock);
        // 612 % 36 = 0 -> "0" for all six characters of a frozen clock
        QCOMPARE(id, u"P-1700000000123-000000"_s);
        clock.setWallMicros(1700000000123000 + 635); // 635 % 36 = 23 -> "n"
        QCOMPARE(TraceContext::newId(clock), u"P-1700000000123-nnnnnn"_s);
    }

    void decorate_onlyInsideANonEmptyId()
    {
        QCOMPARE(TraceContext::decorate(u"[X] a"_s), u"[X] a"_s);
        {
            TraceContext::Scope scope(u"P-1-abc"_s);
            QCOMPARE(TraceContext::decorate(u"[X] a"_s), u"[P-1-abc] [X] a"_s);
            {
                // An empty id hides the outer one instead of letting it through, and the outer one
                // returns when this block ends. The braces in QString{} matter: with round ones
                // the line would declare a function.
                TraceContext::Scope empty(QString{});
                QCOMPARE(TraceContext::decorate(u"[X] a"_s), u"[X] a"_s);
            }
            QCOMPARE(TraceContext::currentId(), u"P-1-abc"_s);
        }
        QCOMPARE(TraceContext::currentId(), QString());
    }

    // Two chains that interleave on one thread keep their own ids on every line, after plain and
    // traced awaits alike; lines outside the chains carry none.
    void runAsync_interleavedChainsKeepTheirIds()
    {
        kdstest::ToolkitSandbox sandbox;
        kdstest::ManualClock clock;
        LogService::instance().setClock(&clock);

        QString resultA, resultB;
        // Kept in a named variable because the coroutine reaches its captures through the lambda
        // object, which therefore has to live until the task is done.
        auto driveA = [&]() -> merrow::Task<void> {
            resultA = co_await TraceContext::runAsync(u"P-A"_s, [&] { return chain(clock, u"a"_s, 10, 30); });
            LogService::instance().info(u"[T] a 之后"_s);
        };
        auto driveB = [&]() -> merrow::Task<void> {
            resultB = co_await TraceContext::runAsync(u"P-B"_s, [&] { return chain(clock, u"b"_s, 15, 5); });
        };
        // A task starts at once and runs to its first sleep, so both opening lines are logged
        // before the line from outside.
        merrow::Task<void> a = driveA();
        merrow::Task<void> b = driveB();
        LogService::instance().info(u"[T] 外面"_s);
        QCOMPARE(TraceContext::currentId(), QString());
        // One step wakes the sleepers in the order they are due: a at 10, b at 15, 20 and 25, then
        // a at 40 and 45.
        clock.advance(100);
        QVERIFY(a.isReady() && b.isReady());
        QCOMPARE(resultA, u"a"_s);
        QCOMPARE(resultB, u"b"_s);

        const QStringList lines = sandbox.logCapture->messages();
        // At 20 and at 40 a nested line and the following step share one moment, since the caller
        // goes on as soon as the nested task returns. The last line comes after runAsync and so
        // has no id.
        const QStringList expected = {
            u"[P-A] [T] a 开始"_s,      u"[P-B] [T] b 开始"_s,   u"[T] 外面"_s,
            u"[P-A] [T] a 第一步"_s,    u"[P-B] [T] b 第一步"_s, u"[P-B] [T] b 嵌套"_s,
            u"[P-B] [T] b 第二步 5"_s,  u"[P-B] [T] b 结束"_s,   u"[P-A] [T] a 嵌套"_s,
            u"[P-A] [T] a 第二步 30"_s, u"[P-A] [T] a 结束"_s,   u"[T] a 之后"_s,
        };
        QCOMPARE(lines, expected);
        QCOMPARE(TraceContext::currentId(), QString());
    }

    void runAsync_failureReachesTheAwaiterAndTheIdIsRestored()
    {
        kdstest::ManualClock clock;
        bool caught = false;
        auto drive = [&]() -> merrow::Task<void> {
            try {
                co_await TraceContext::runAsync(u"P-E"_s, [&]() -> TracedTask<void> {
                    co_await clock.sleep(1);
                    throw std::runtime_error("打印失败");
                });
            } catch (const std::runtime_error &e) {
                // Checked inside the handler, where the id must already be the caller's empty one
                // again, not P-E.
                caught = QString::fromUtf8(e.what()) == u"打印失败"_s && TraceContext::currentId().isEmpty();
            }
        };
        merrow::Task<void> t = drive();
        clock.advance(5);
        QVERIFY(t.isReady());
        QVERIFY(caught);
    }

    // A chain nobody awaits still runs to its end with its id, and frees itself.
    void runAsync_unawaitedChainCompletes()
    {
        kdstest::ToolkitSandbox sandbox;
        kdstest::ManualClock clock;
        {
            (void)TraceContext::runAsync(u"P-D"_s, [&] { return chain(clock, u"d"_s, 1, 1); });
        }
        // The chain needs 1 + 1 + 5 = 7 ms, so 20 takes it past its last line, although its task
        // object was dropped at the start.
        clock.advance(20);
        QCOMPARE(sandbox.logCapture->messages().last(), u"[P-D] [T] d 结束"_s);
    }
};

KDS_TEST_CLASS(TraceContextTest)
#include "trace_context_test.moc"
