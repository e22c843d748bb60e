// The UI thread's database writes while a whole-state push's item trace is written aside: a cook's tap (its trace
// row) and a print (its job stored, then its result) every 20 ms, in the encrypted base database, during the trace
// of the peak day (9,164 dish lines) and of a long day (30,000), first as new lines, then pushed again unchanged.
// Each write's hold of the UI thread is timed against one frame (16.7 ms); a write that fails is counted.
#include "await.h"
#include "manual_clock.h"
#include "merrow/database/database_error.h"
#include "peak_orders.h"
#include "print_records.h"
#include "records/kds_database.h"
#include "shell_fakes/shell_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <cstdio>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

// One frame at 60 Hz, 1000 / 60 = 16.67 ms; report() counts a hold only when it is strictly
// longer.
constexpr double kFrameMs = 1000.0 / 60;
// The least time from the start of one round of three writes to the next. A round that itself
// takes longer is followed by the next after a single pass of the event loop.
constexpr qint64 kWriteEveryMs = 20;

QList<KdsLine> linesOf(const Json &content)
{
    QList<KdsLine> lines;
    for (const Json &line : content.at("pos_salesdetail"))
        lines.append(share(SalesDetail::fromMap(line)));
    return lines;
}

// What one pass over the lines gives. The failed count takes in the trace's own failure as well as
// the writes', while the messages come from writes alone and stop at three.
struct Figures
{
    double traceMs = 0;
    std::vector<double> holdsMs;
    int failed = 0;
    QStringList failures;
};

} // namespace

class PushTraceBench : public QObject
{
    Q_OBJECT
    std::unique_ptr<kdstest::ShellDatabases> m_files;
    // Declared after m_files so that it is destroyed first: it works on an adapter that m_files
    // hands out.
    std::unique_ptr<KdsDatabase> m_db;
    kdstest::ManualClock m_clock;
    // Runs on through all data rows, so job ids (J1, J2 and so on) do not repeat within a
    // database.
    int m_jobs = 0;

    // One UI write, timed from the call (a task starts at once); its failure counted.
    template <typename Start> void timed(Figures &f, Start start)
    {
        QElapsedTimer timer;
        timer.start();
        try {
            (void)kdstest::awaitTask(start(), 30000);
        } catch (const std::exception &e) {
            ++f.failed;
            if (f.failures.size() < 3)
                f.failures.append(QString::fromUtf8(e.what()));
        }
        // A failed write's time is kept too, so the number of holds equals the number of writes
        // tried.
        f.holdsMs.push_back(timer.nsecsElapsed() / 1e6);
    }

    Figures traceWithUiWrites(const QList<KdsLine> &lines)
    {
        Figures f;
        bool done = false;
        QElapsedTimer trace;
        trace.start();
        merrow::runDetached(m_db->tracePushedLines(lines,
                                                   PushTraceContext{m_clock.nowMs(), u"2026-12-14 20:00:00"_s,
                                                                    u"张师傅"_s, u"N"_s, u"byDish"_s, u"dev1"_s}),
                            [&f](std::exception_ptr) { ++f.failed; });
        // The lambda captures nothing and takes its references as parameters: a coroutine's
        // parameters live in its frame, while captures would go with the temporary lambda. The
        // loop below keeps the local flag alive until it is set.
        merrow::runDetached(
            [](KdsDatabase &db, bool &done) -> merrow::Task<void> {
                co_await db.pushTracesWritten();
                done = true;
            }(*m_db, done),
            [](std::exception_ptr) {});
        QElapsedTimer since;
        since.start();
        int n = 0;
        while (!done) {
            // Lets the detached tasks resume on this thread; without it the flag would not be seen
            // to change.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            if (since.elapsed() < kWriteEveryMs)
                continue;
            since.restart();
            const KdsLine &line = lines.at(n++ * 37 % lines.size());
            ItemTraceLog row = itemTraceRowOf(*line, m_clock.nowMs(), u"2026-12-14 20:00:00"_s, u"make"_s);
            row.stage = u"make"_s;
            row.result = u"success"_s;
            timed(f, [&] { return m_db->appendItemTrace(row); });
            PrintJob job = kdstest::printJobAt(m_clock.nowMs(), u"J%1"_s.arg(++m_jobs));
            timed(f, [&] { return m_db->insertPrintJob(job); });
            job.status = PrintJobStatus::success;
            timed(f, [&] { return m_db->updatePrintJob(job); });
        }
        // Runs until the loop sees the flag, so it includes the UI writes made meanwhile.
        f.traceMs = trace.nsecsElapsed() / 1e6;
        return f;
    }

    static void report(const char *what, qsizetype lines, Figures f)
    {
        // The figures came by value, so sorting leaves the caller's copy in order of time. A trace
        // that ends within the first 20 ms has no holds, hence the zeros for an empty list.
        std::sort(f.holdsMs.begin(), f.holdsMs.end());
        const double median = f.holdsMs.empty() ? 0 : f.holdsMs[f.holdsMs.size() / 2];
        const double max = f.holdsMs.empty() ? 0 : f.holdsMs.back();
        const auto over = std::count_if(f.holdsMs.begin(), f.holdsMs.end(), [](double ms) { return ms > kFrameMs; });
        std::printf("%-34s %6lld lines: trace %7.0f ms; %4zu UI writes, hold median %6.2f ms, max %7.1f ms, "
                    "%3lld over a frame, %3d failed\n",
                    what, qlonglong(lines), f.traceMs, f.holdsMs.size(), median, max, qlonglong(over), f.failed);
        for (const QString &failure : f.failures)
            std::printf("    failed: %s\n", qPrintable(failure));
    }

private Q_SLOTS:
    void init()
    {
        m_files = std::make_unique<kdstest::ShellDatabases>();
        m_db = std::make_unique<KdsDatabase>(m_files->adapter(merrow::DatabaseCategory::base), m_clock);
    }
    void cleanup()
    {
        // The reverse of init(): the database lets go of its adapter before the files go.
        m_db.reset();
        m_files.reset();
        merrow::MultiDatabaseManager::resetForTests();
    }

    void uiWritesDuringATrace_data()
    {
        QTest::addColumn<int>("orders");
        QTest::addColumn<int>("lines");
        QTest::newRow("peak day") << 3052 << 9164;
        QTest::newRow("long day") << 10'000 << 30'000;
    }
    void uiWritesDuringATrace()
    {
        QFETCH(int, orders);
        QFETCH(int, lines);
        const QDateTime now(QDate(2026, 12, 14), QTime(20, 0));
        const QList<KdsLine> pushed = linesOf(kdsbench::peakDay(now, orders, lines));
        const QByteArray tag = QTest::currentDataTag();
        const Figures first = traceWithUiWrites(pushed);
        report(QByteArray(tag + ", new lines").constData(), pushed.size(), first);
        // The same lines into the same database, which already holds the first pass's rows.
        const Figures again = traceWithUiWrites(pushed);
        report(QByteArray(tag + ", pushed again").constData(), pushed.size(), again);
        // Checked after both reports, so a run with failures still prints its figures.
        QCOMPARE(first.failed + again.failed, 0);
    }
};

QTEST_MAIN(PushTraceBench)

#include "push_trace_bench.moc"
