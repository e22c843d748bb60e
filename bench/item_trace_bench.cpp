// The item trace screen over a day's trace (6,000 rows: 400 orders of 3 dish lines, 5 events each, from
// 09:00 to 21:00) in an encrypted base database: a search from the search button to the redrawn list, and a
// regrouping of the 500 rows the search returns (by dish line, by order), each against one frame (16.7 ms).
#include "core/router/route_paths.h"
#include "features/item_trace/kds_item_trace_controller.h"
#include "records/kds_database.h"
#include "shell_fakes/shell_rig.h"

#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <cstdio>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

// Twelve hours divided among 400 orders puts a new order every 108 seconds, so changing this
// number also changes the spacing and the row counts that the search cases below count on.
constexpr int kOrders = 400;
constexpr int kLinesPerOrder = 3;
// A median equal to or above this, about 16.67 ms, counts as over one frame.
constexpr double kFrameMs = 1000.0 / 60;
const QStringList kDishes = {u"宫保鸡丁"_s, u"鱼香肉丝"_s, u"麻婆豆腐"_s, u"回锅肉"_s, u"清炒时蔬"_s,
                             u"酸辣汤"_s,   u"水煮鱼"_s,   u"红烧肉"_s,   u"蛋炒饭"_s, u"糖醋排骨"_s};

// The order and line numbers settle everything but the time and the event, so the five events of
// one dish line share their item, order and table fields. Only the result, stage, printer and
// quantity fields depend on the event.
ItemTraceLog benchRow(qint64 ms, int order, int line, const QString &event)
{
    ItemTraceLog r;
    r.traceTime = ms;
    r.traceTimeText = QDateTime::fromMSecsSinceEpoch(ms).toString(u"yyyy-MM-dd HH:mm:ss"_s);
    r.eventType = event;
    const int dish = (order * kLinesPerOrder + line) % kDishes.size();
    r.itemId = u"D%1-%2"_s.arg(order).arg(line);
    r.spuId = u"S%1"_s.arg(dish);
    r.itemCode = u"C%1"_s.arg(dish, 3, 10, QChar(u'0'));
    r.itemName = kDishes.at(dish);
    r.salesId = u"O%1"_s.arg(order);
    // Padding to four digits makes order 42 read 0042, so the prefix 20261214-01 covers exactly
    // the orders 100 to 199.
    r.salesNo = u"20261214-%1"_s.arg(order, 4, 10, QChar(u'0'));
    r.tableName = u"大厅%1"_s.arg(order % 30);
    r.outModel = u"N"_s;
    r.displayMode = u"byDish"_s;
    r.qty = 1.0;
    if (event == u"push"_s) {
        r.qtyDetail = TraceQtyDetail{1, 0, 0, 0}.toJsonText();
    } else if (event == u"print"_s) {
        // Orders 0, 17, 34 and so on up to 391 fail to print: 24 orders, or 72 rows with failed as
        // their result.
        r.result = order % 17 == 0 ? u"failed"_s : u"success"_s;
        r.printerName = u"出品机"_s;
        r.printerLinkType = u"network"_s;
    } else {
        r.result = u"success"_s;
        r.stage = u"queue"_s;
    }
    return r;
}

// Takes its own copy, so sorting leaves the caller's list in order. The list must not be empty;
// with the odd counts used here (9 and 21) the element at size / 2 is the true middle one.
double medianMs(std::vector<qint64> ns)
{
    std::sort(ns.begin(), ns.end());
    return ns[ns.size() / 2] / 1e6;
}

} // namespace

class ItemTraceBench : public QObject
{
    Q_OBJECT
    std::unique_ptr<kdstest::ShellRig> m_rig;
    // Borrowed from the current route of m_rig and set at the end of initTestCase(); it is not
    // deleted here.
    KdsItemTraceController *m_c = nullptr;
    KdsDatabase *m_db = nullptr;

    // Runs the same search nine times and returns the median in milliseconds; rows receives the
    // count of the last round. The wait has to process events itself, because no other event loop
    // runs on this thread while the function is busy.
    double searchMs(const QString &item, const QString &order, int &rows)
    {
        std::vector<qint64> times;
        for (int round = 0; round < 9; ++round) {
            // Both texts are set before the timer starts, so typing is not part of the figure.
            m_c->setItemText(item);
            m_c->setOrderText(order);
            QElapsedTimer timer;
            timer.start();
            m_c->search();
            while (m_c->loading())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            times.push_back(timer.nsecsElapsed());
            rows = int(m_c->results().size());
            // Comes after the rows are counted and outside the timed part, so that each round
            // searches from a cleared screen. It also means that no results are left when the
            // function returns.
            m_c->clearAll();
        }
        return medianMs(times);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_rig = std::make_unique<kdstest::ShellRig>();
        m_rig->setAuthenticated(true);
        KdsDatabase &db = m_rig->openDatabase();
        m_db = &db;
        const qint64 nine = QDateTime(QDate(2026, 12, 14), QTime(9, 0)).toMSecsSinceEpoch();
        const QStringList events = {u"push"_s, u"make"_s, u"crossout"_s, u"print"_s, u"state"_s};
        std::vector<merrow::SqlArgs> rows;
        QStringList columns;
        for (int o = 0; o < kOrders; ++o) {
            // The 64-bit cast is needed: 399 * 43,200,000 is about 17 billion, far beyond an int.
            // Order 399 starts at 20:58:12.
            const qint64 start = nine + qint64(o) * 12 * 3600'000 / kOrders;
            for (int l = 0; l < kLinesPerOrder; ++l) {
                for (int e = 0; e < events.size(); ++e) {
                    // Events of a line lie four minutes apart and the lines of an order one second
                    // apart, so the last row of the day falls at 21:14:14.
                    const Json map = benchRow(start + e * 240'000 + l * 1000, o, l, events.at(e)).toMap();
                    merrow::SqlArgs args;
                    // The names are rebuilt for each row, and those of the last row serve the
                    // whole batch. This holds only as long as toMap() gives the same keys in the
                    // same order for each event.
                    columns.clear();
                    for (auto it = map.begin(); it != map.end(); ++it) {
                        columns.append(QString::fromStdString(it.key()));
                        args.push_back(it.value());
                    }
                    rows.push_back(std::move(args));
                }
            }
        }
        kdstest::awaitTask(db.itemTraceLogDao().adapter()->batchInsert("item_trace_log", columns, std::move(rows)),
                           60000);
        // The clock is set before the screen opens and stands after the last row at 21:14:14, so
        // no trace lies in the future.
        m_rig->clock.setWallTime(QDateTime(QDate(2026, 12, 14), QTime(21, 30)));
        m_rig->router->go(routes::kdsItemTrace);
        m_rig->settle();
        // The cast gives null if the current route has another controller, and the check below
        // then stops the run before m_c is used.
        m_c = qobject_cast<KdsItemTraceController *>(m_rig->router->current()->controller());
        QVERIFY(m_c);
    }

    void searchAndRegroup()
    {
        struct Case
        {
            const char *what;
            QString item;
            QString order;
        };
        // The data holds 15 rows for order 42, 1,500 for the prefix 20261214-01 and 600 for the
        // first dish. The last case meets 30 lines of dish 3 in orders 200 to 299, which is 150
        // rows.
        const QList<Case> cases = {{"order number, 15 rows", {}, u"20261214-0042"_s},
                                   {"order prefix, capped at 500", {}, u"20261214-01"_s},
                                   {"dish name, capped at 500", u"宫保"_s, {}},
                                   {"dish code and order", u"C003"_s, u"20261214-02"_s}};
        // What one frame must hold: the query with the reading of its rows, and the redraw of the list.
        QStringList over;
        for (const Case &c : cases) {
            // The query is first timed alone, without the controller, so the difference to the
            // figure of searchMs() shows what the screen adds.
            std::vector<qint64> queries;
            for (int round = 0; round < 9; ++round) {
                QElapsedTimer timer;
                timer.start();
                (void)kdstest::awaitTask(m_db->searchItemTraces(c.item, std::nullopt, c.order, {}));
                queries.push_back(timer.nsecsElapsed());
            }
            int rows = 0;
            const double ms = searchMs(c.item, c.order, rows);
            std::printf("search %-30s %4d rows: query %6.2f ms, to the redrawn list %6.2f ms\n", c.what, rows,
                        medianMs(queries), ms);
            if (ms >= kFrameMs)
                over.append(QString::fromLatin1(c.what));
        }
        // searchMs() ended with clearAll(), so the list has to be filled again for the regrouping.
        // The order text must be empty by now: with 20261214-02 still set, only 150 rows would
        // match and the size check would fail.
        m_c->setItemText(u"宫保"_s);
        m_c->search();
        while (m_c->loading())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QCOMPARE(m_c->results().size(), 500);
        for (const bool byOrder : {true, false}) {
            std::vector<qint64> times;
            for (int round = 0; round < 21; ++round) {
                // Switches to the other grouping outside the timed part, so that the timed call is
                // a real change in each round.
                m_c->setByOrder(!byOrder);
                QElapsedTimer timer;
                timer.start();
                m_c->setByOrder(byOrder);
                times.push_back(timer.nsecsElapsed());
            }
            const double ms = medianMs(times);
            std::printf("regroup 500 rows into %-14s %4d timelines: median %6.2f ms\n",
                        byOrder ? "orders" : "dish lines", int(m_c->timelineRows().size()), ms);
            if (ms >= kFrameMs)
                over.append(byOrder ? u"regroup by order"_s : u"regroup by dish line"_s);
        }
        // These times are printed only; they do not count towards the one-frame limit.
        std::vector<qint64> redraws;
        for (int round = 0; round < 21; ++round) {
            QElapsedTimer timer;
            timer.start();
            m_c->redraw();
            redraws.push_back(timer.nsecsElapsed());
        }
        std::printf("redraw of unchanged timelines (clock rule re-run): median %6.2f ms\n", medianMs(redraws));
        // The verdict comes last, so one slow case does not keep the other figures from being
        // printed.
        QVERIFY2(over.isEmpty(), qPrintable(u"over one frame: "_s + over.join(u", "_s)));
    }
};

QTEST_MAIN(ItemTraceBench)

#include "item_trace_bench.moc"
