// The item trace screen through the application's wiring over a real base database: the search and its
// time ranges, regrouping without a query, the body's cases, the copies, clearing, and a search answer
// that arrives after a newer search was started (dropped).
#include "core/router/route_paths.h"
#include "features/item_trace/kds_item_trace_controller.h"
#include "merrow/database/multi_database_manager.h"
#include "records/kds_database.h"
#include "shell_fakes/shell_rig.h"
#include "test_registry.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

// Runs the item trace controller against a real base database seeded with five push and crossout
// rows around a fixed clock. A search goes from the controller through KdsDatabase to the adapter,
// and its rows come back later to be grouped into timelines, so tests wait with settled() before
// reading them. Grouping, the anomaly switch and redraw work on rows already fetched. The last two
// tests build their own controller over StallingAdapter, which holds back one answer so that it
// arrives after a newer search or after the controller is gone.
constexpr qint64 kTraceTestDayMs = 86'400'000;

// Builds one log row with its time both as milliseconds and as local text. A push gets no result,
// since nothing has been done with the item yet; other events count as successful.
ItemTraceLog screenRow(const QString &event, qint64 ms, const QString &salesNo, const QString &itemId)
{
    ItemTraceLog r;
    r.eventType = event;
    r.traceTime = ms;
    r.traceTimeText = QDateTime::fromMSecsSinceEpoch(ms).toString(u"yyyy-MM-dd HH:mm:ss"_s);
    r.itemId = itemId;
    r.itemName = u"菜"_s + itemId;
    r.salesNo = salesNo;
    r.result = event == u"push"_s ? std::optional<QString>() : std::optional(u"success"_s);
    return r;
}

// Holds the next searches until released, so that an older answer can arrive after a newer one.
class StallingAdapter final : public merrow::DatabaseAdapter
{
public:
    explicit StallingAdapter(std::shared_ptr<merrow::DatabaseAdapter> inner)
        : m_inner(std::move(inner))
    { }
    merrow::Task<void> open() override { return m_inner->open(); }
    // Passed straight on, like the other calls below; holding is done in rawQuery alone.
    merrow::Task<merrow::SqlRows> query(merrow::SqlText table, merrow::QueryOptions options = {}) override
    {
        return m_inner->query(std::move(table), std::move(options));
    }
    merrow::Task<merrow::SqlRows> rawQuery(merrow::SqlText statement, merrow::SqlArgs args = {}) override
    {
        // Holds one statement and lets the following ones through. The flag is cleared before the
        // wait, because a second search that starts meanwhile must not stop here too.
        if (holdNext) {
            holdNext = false;
            // The copy lives in the coroutine's frame for the length of the wait. It shares its
            // state with the member, so completing release from the test resumes it.
            const merrow::OneShot<bool> gate = release;
            co_await gate;
        }
        // The statement and its arguments were taken by value, so they are still there after the
        // wait, even if the caller has gone.
        co_return co_await m_inner->rawQuery(std::move(statement), std::move(args));
    }
    merrow::Task<qint64> insert(merrow::SqlText table, Json values) override
    {
        return m_inner->insert(std::move(table), std::move(values));
    }
    merrow::Task<qint64> update(merrow::SqlText table, Json values, merrow::SqlText where,
                                merrow::SqlArgs whereArgs) override
    {
        return m_inner->update(std::move(table), std::move(values), std::move(where), std::move(whereArgs));
    }
    merrow::Task<qint64> remove(merrow::SqlText table, merrow::SqlText where, merrow::SqlArgs whereArgs) override
    {
        return m_inner->remove(std::move(table), std::move(where), std::move(whereArgs));
    }
    merrow::Task<qint64> rawUpdate(merrow::SqlText statement, merrow::SqlArgs args = {}) override
    {
        return m_inner->rawUpdate(std::move(statement), std::move(args));
    }
    merrow::Task<void> execute(merrow::SqlText statement, merrow::SqlArgs args = {}) override
    {
        return m_inner->execute(std::move(statement), std::move(args));
    }
    merrow::Task<void> batchInsert(merrow::SqlText table, QStringList columns,
                                   std::vector<merrow::SqlArgs> rows) override
    {
        return m_inner->batchInsert(std::move(table), std::move(columns), std::move(rows));
    }
    QString path() const override { return m_inner->path(); }

    // Set by a test just before the search it wants to delay.
    bool holdNext = false;
    merrow::OneShot<bool> release;

private:
    std::shared_ptr<merrow::DatabaseAdapter> m_inner;
};

} // namespace

class ItemTraceScreenTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<kdstest::ShellRig> m_rig;
    // Points into the rig, like m_c; init() sets both anew for each test.
    KdsDatabase *m_db = nullptr;
    KdsItemTraceController *m_c = nullptr;

    // Waits for the append to finish, so the row is in the database before the next step runs.
    void add(const ItemTraceLog &row) { (void)kdstest::awaitTask(m_db->appendItemTrace(row)); }
    // The database answers in real time, so this polls for up to five seconds, settling the rig on
    // each round, until the controller has stopped loading. It returns false when the time runs
    // out.
    bool settled()
    {
        return QTest::qWaitFor(
            [this] {
                m_rig->settle();
                return !m_c->loading();
            },
            5000);
    }
    // Titles in display order, so a comparison checks the sorting along with the grouping.
    QStringList titles() const
    {
        QStringList out;
        for (const ItemTraceCardRow &r : m_c->timelineRows())
            out.append(r.title);
        return out;
    }

private Q_SLOTS:
    // Seeds the rows before going to the screen. Today has A of NO12 pushed at 08:30 and crossed
    // out at 09:00, B of NO12 pushed at 09:10 and D of NO3 pushed at 09:20; C of NO15 was pushed
    // yesterday at 09:30. The expected counts and orders below follow from these times.
    void init()
    {
        m_rig = std::make_unique<kdstest::ShellRig>();
        m_rig->setAuthenticated(true);
        m_db = &m_rig->openDatabase();
        const qint64 now = m_rig->clock.nowMs(); // 09:30 today
        add(screenRow(u"push"_s, now - 3600'000, u"NO12"_s, u"A"_s));
        add(screenRow(u"crossout"_s, now - 1800'000, u"NO12"_s, u"A"_s));
        add(screenRow(u"push"_s, now - 1200'000, u"NO12"_s, u"B"_s));
        add(screenRow(u"push"_s, now - kTraceTestDayMs, u"NO15"_s, u"C"_s)); // yesterday
        add(screenRow(u"push"_s, now - 600'000, u"NO3"_s, u"D"_s));
        m_rig->router->go(routes::kdsItemTrace);
        m_rig->settle();
        m_c = qobject_cast<KdsItemTraceController *>(m_rig->router->current()->controller());
        QVERIFY(m_c);
    }
    void cleanup()
    {
        // Dropped before the rig, which owns the screen this pointer leads to.
        m_c = nullptr;
        m_rig.reset();
    }

    // Blanks count as no text, and a time range alone is no condition: search() starts nothing,
    // the hint stays and there is nothing to clear.
    void blankFieldsSearchNothing()
    {
        m_c->setItemText(u"  "_s);
        m_c->setTimeRange(int(ItemTraceRange::all));
        m_c->search();
        QVERIFY(!m_c->loading());
        QCOMPARE(m_c->body(), u"hint"_s);
        QVERIFY(!m_c->canClear());
    }

    void orderNumberFindsTodaysRows_andAnotherRangeSearchesAgain()
    {
        // The text is trimmed and matches part of an order number, so NO1 finds NO12 and NO15 but
        // not NO3. Today that gives three rows: A's push and crossout and B's push.
        m_c->setOrderText(u" NO1 "_s);
        QVERIFY(m_c->canClear());
        m_c->search();
        QVERIFY(settled());
        QCOMPARE(m_c->results().size(), 3);
        QCOMPARE(m_c->body(), u"list"_s);
        // The waiting line first (B: 20 minutes, no anomaly yet; A served): the newer last event first.
        QCOMPARE(titles(), (QStringList{u"菜B"_s, u"菜A"_s}));

        m_c->setTimeRange(int(ItemTraceRange::all)); // searched again at once, without the search button
        QVERIFY(settled());
        // Without a start time yesterday's push of C joins in, making four rows in three
        // timelines.
        QCOMPARE(m_c->results().size(), 4);
        QCOMPARE(titles().size(), 3);
    }

    // Compares the same fetched rows under both groupings, with the anomaly switch on, and after
    // time has passed.
    void groupingAndAnomalySwitchRegroupWithoutAQuery()
    {
        m_c->setOrderText(u"NO"_s);
        m_c->search();
        QVERIFY(settled());
        QCOMPARE(m_c->timelineRows().size(), 3);
        // Written after the search as a marker: if regrouping queried again, an order NO99 would
        // appear in the titles.
        add(screenRow(u"push"_s, m_rig->clock.nowMs(), u"NO99"_s, u"E"_s));
        m_c->setByOrder(true);
        QVERIFY(!m_c->loading());
        // A and B now share one timeline. NO3 comes first because its last event, at 09:20, is
        // newer than NO12's at 09:10.
        QCOMPARE(titles(), (QStringList{u"订单 NO3"_s, u"订单 NO12"_s}));

        m_c->setOnlyAnomalies(true);
        // The longest wait so far is B's 20 minutes, which is not yet an anomaly, so the filter
        // leaves no timeline to show.
        QCOMPARE(m_c->body(), u"noAnomaly"_s);
        QCOMPARE(m_c->bodyText(), u"当前筛选条件下没有记录（无异常）"_s);
        // Copying is still offered and takes both groups, because it works on the search's groups
        // and not on the filtered view.
        QVERIFY(m_c->canCopyAll());
        m_c->copyAll();
        const QString copied = QGuiApplication::clipboard()->text();
        QVERIFY2(copied.startsWith(u"【商品操作追溯】共 2 组 · 时间范围：今天\n"_s), qPrintable(copied));
        QVERIFY(copied.contains(u"订单 NO12  2 个商品\n"_s));
        QCOMPARE(m_rig->dialogs.noticeText(), u"已复制 2 组时间线"_s);

        // An hour on, the waiting pushes are anomalies: a redraw finds them without a query.
        m_rig->clock.advance(3600'000);
        m_c->redraw();
        QCOMPARE(m_c->body(), u"list"_s);
        // D was pushed ten minutes before the start, so an hour later it has waited 70 minutes;
        // its order NO3 is still listed first.
        QCOMPARE(m_c->timelineRows().first().anomalies, QStringList{u"已等待 70 分钟未出品"_s});
    }

    void copyOfOneTimeline()
    {
        m_c->setItemText(u"B"_s);
        m_c->search();
        QVERIFY(settled());
        // The timeline is addressed by its key and not by its position in the list.
        m_c->copyTimeline(m_c->timelineRows().first().key);
        // The time is the fixed clock's 09:30 less B's 20 minutes.
        QCOMPARE(QGuiApplication::clipboard()->text(), u"菜B  订单 NO12\n2026-12-14 09:10:00  [推送] 推送至本机\n"_s);
        QCOMPARE(m_rig->dialogs.noticeText(), u"已复制该时间线"_s);
    }

    void nothingFound_thenClearedBackToTheHint()
    {
        m_c->setByOrder(true);
        m_c->setTimeRange(int(ItemTraceRange::days7));
        // None of the seeded rows has a table, so this condition finds nothing in any range.
        m_c->setTableText(u"大厅"_s);
        m_c->search();
        QVERIFY(settled());
        QCOMPARE(m_c->body(), u"empty"_s);
        QCOMPARE(m_c->bodyText(), u"未查询到符合条件的操作记录\n可尝试减少筛选条件（如仅填商品或订单号）"_s);
        QVERIFY(!m_c->canCopyAll());
        m_c->setOnlyAnomalies(true);
        m_c->clearAll();
        QCOMPARE(m_c->body(), u"hint"_s);
        QCOMPARE(m_c->tableText(), QString());
        // Clearing empties the search texts and the anomaly switch but keeps the grouping and the
        // time range, which are view choices.
        QVERIFY(!m_c->onlyAnomalies());
        QVERIFY(m_c->byOrder());
        QCOMPARE(m_c->timeRange(), int(ItemTraceRange::days7));
    }

    // Today counts as one of the days: the three-day range starts two midnights before today's, on
    // 12 December, and the seven-day range six before, on 8 December. The "all" range has no start
    // at all.
    void rangesStartAtLocalMidnight()
    {
        const qint64 now = m_rig->clock.nowMs();
        const qint64 midnight = QDateTime(QDate(2026, 12, 14), QTime(0, 0)).toMSecsSinceEpoch();
        QCOMPARE(KdsItemTraceController::fromMsOf(ItemTraceRange::today, now), midnight);
        QCOMPARE(KdsItemTraceController::fromMsOf(ItemTraceRange::days3, now), midnight - 2 * kTraceTestDayMs);
        QCOMPARE(KdsItemTraceController::fromMsOf(ItemTraceRange::days7, now), midnight - 6 * kTraceTestDayMs);
        QCOMPARE(KdsItemTraceController::fromMsOf(ItemTraceRange::all, now), std::nullopt);
    }

    // The first search's answer comes after the second's: the screen keeps the newer search's rows.
    void olderAnswerIsDropped()
    {
        // Wraps the base adapter that the manager already holds, so this second KdsDatabase reads
        // the rows seeded by init().
        auto adapter = std::make_shared<StallingAdapter>(
            kdstest::awaitTask(merrow::MultiDatabaseManager::instance().getAdapter(merrow::DatabaseCategory::base)));
        KdsDatabase db(adapter, m_rig->clock);
        QStringList errors;
        ScreenTools tools{*m_rig->router, m_rig->dialogs, m_rig->texts,
                          [&errors](std::exception_ptr) { errors.append(u"error"_s); }};
        KdsItemTraceController c(tools, db, *m_rig->config, m_rig->state, m_rig->clock);
        adapter->holdNext = true;
        c.setOrderText(u"NO3"_s);
        c.search();
        c.setOrderText(u"NO12"_s);
        c.search();
        // NO12 has three rows today and NO3 has one, so the size tells which search's answer is on
        // screen.
        QVERIFY(QTest::qWaitFor([&c] { return c.results().size() == 3; }, 5000));
        // The newer answer ends the loading state even though the older query is still held.
        QVERIFY(c.loading() == false);
        adapter->release.complete(true);
        // Gives the late answer time to come through; checking at once could pass before it had
        // arrived.
        QTest::qWait(100);
        m_rig->settle();
        QCOMPARE(c.results().size(), 3);
        QCOMPARE(c.results().first().salesNo, u"NO12"_s);
        QVERIFY(errors.isEmpty());
    }

    // Leaving the screen while its search runs: the answer is dropped without an error.
    void leavingWhileSearching_dropsTheAnswer()
    {
        auto adapter = std::make_shared<StallingAdapter>(
            kdstest::awaitTask(merrow::MultiDatabaseManager::instance().getAdapter(merrow::DatabaseCategory::base)));
        KdsDatabase db(adapter, m_rig->clock);
        QStringList errors;
        ScreenTools tools{*m_rig->router, m_rig->dialogs, m_rig->texts,
                          [&errors](std::exception_ptr) { errors.append(u"error"_s); }};
        // Held by pointer so that the test can destroy it while its search is still waiting.
        auto c = std::make_unique<KdsItemTraceController>(tools, db, *m_rig->config, m_rig->state, m_rig->clock);
        adapter->holdNext = true;
        c->setOrderText(u"NO12"_s);
        c->search();
        QVERIFY(c->loading());
        QCOMPARE(c->body(), u"loading"_s);
        QVERIFY(!c->canClear()); // not while a search runs
        // The controller goes first, while the adapter and the database stay alive for the held
        // query to finish on.
        c.reset();
        adapter->release.complete(true);
        QTest::qWait(50);
        m_rig->settle();
        // A failure could surface in this controller's own error handler or as an uncaught error
        // in the rig, so both are checked.
        QVERIFY(errors.isEmpty());
        QVERIFY(m_rig->uncaught.isEmpty());
    }
};

KDS_TEST_CLASS(ItemTraceScreenTest)
#include "item_trace_screen_test.moc"
