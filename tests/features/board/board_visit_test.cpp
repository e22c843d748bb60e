// What both kitchen boards keep for a visit: the pager's rules at its ends and past them, the grid's size
// and the cells' aspect with its layout line, and the one start of the refresh and the first load.
#include "await.h"
#include "core/l10n/kds_texts.h"
#include "core/router/router.h"
#include "core/ui/dialog_service.h"
#include "engine/orders/engine_rig.h"
#include "engine/orders/kds_refresh_service.h"
#include "engine/session/kds_connection_notifier.h"
#include "features/board_kit/board/board_session.h"
#include "features/board_kit/board/kds_board_visit.h"
#include "log_capture.h"
#include "records/kds_grid_adaptive.h"
#include "test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace kds;
using namespace kdstest;
using namespace Qt::StringLiterals;

namespace {

// A visit over the engine rig, without a board around it.
struct VisitRig
{
    EngineRig engine{0};
    Router router{engine.clock, [] { return true; }};
    DialogService dialogs{engine.clock};
    KdsTexts texts{QLocale(QLocale::Chinese, QLocale::China)};
    KdsConnectionNotifier connection{engine.ws, engine.clock};
    KdsRefreshService refresh{*engine.display, engine.clock};
    QObject owner;
    BoardVisit visit{&owner, u"normal"_s,
                     BoardSession{{router, dialogs, texts, {}},
                                  *engine.config,
                                  engine.state,
                                  *engine.display,
                                  *engine.loads,
                                  *engine.writes,
                                  connection,
                                  refresh,
                                  engine.clock}};
};

QStringList visitLayoutLines(const LogCapture &logs)
{
    QStringList out;
    for (const QString &m : logs.messages()) {
        if (m.startsWith(u"[KDS布局] normal "_s))
            out.append(m);
    }
    return out;
}

} // namespace

class BoardVisitTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { m_rig = std::make_unique<VisitRig>(); }
    void cleanup() { m_rig.reset(); }

    // (pages, page, step) -> whether the page turns and what the pager shows after.
    void pager_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("turned");
        QTest::addColumn<int>("after");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("canPrev");
        QTest::addColumn<bool>("canNext");
        QTest::addColumn<bool>("shown");
        QTest::newRow("no pages yet") << 0 << 0 << 1 << false << 0 << u"1 / 0"_s << false << false << false;
        QTest::newRow("one page, on") << 1 << 0 << 1 << false << 0 << u"1 / 1"_s << false << false << false;
        QTest::newRow("one page, back") << 1 << 0 << -1 << false << 0 << u"1 / 1"_s << false << false << false;
        QTest::newRow("first, on") << 3 << 0 << 1 << true << 1 << u"2 / 3"_s << true << true << true;
        QTest::newRow("first, back") << 3 << 0 << -1 << false << 0 << u"1 / 3"_s << false << true << true;
        QTest::newRow("last, on") << 3 << 2 << 1 << false << 2 << u"3 / 3"_s << true << false << true;
        QTest::newRow("last, back") << 3 << 2 << -1 << true << 1 << u"2 / 3"_s << true << true << true;
        QTest::newRow("two pages, on to the last") << 2 << 0 << 1 << true << 1 << u"2 / 2"_s << true << false << true;
    }
    void pager()
    {
        QFETCH(int, pages);
        QFETCH(int, page);
        QFETCH(int, step);
        BoardVisit &visit = m_rig->visit;
        visit.setPages(pages);
        visit.setPage(page);
        QTEST(visit.turn(step), "turned");
        QTEST(visit.page(), "after");
        QTEST(visit.pageText(), "text");
        QTEST(visit.canPrev(), "canPrev");
        QTEST(visit.canNext(), "canNext");
        QTEST(visit.showPagination(), "shown");
    }

    // A view that shrank keeps its page when it still has it, else shows its last page (the first when empty).
    void clampPage_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("available");
        QTest::addColumn<int>("clamped");
        QTest::newRow("inside") << 1 << 3 << 1;
        QTest::newRow("the last") << 2 << 3 << 2;
        QTest::newRow("one past the end") << 3 << 3 << 2;
        QTest::newRow("far past the end") << 9 << 2 << 1;
        QTest::newRow("empty view") << 4 << 0 << 0;
        QTest::newRow("first of none") << 0 << 0 << 0;
    }
    void clampPage()
    {
        QFETCH(int, page);
        QFETCH(int, available);
        BoardVisit &visit = m_rig->visit;
        visit.setPage(page);
        QTEST(visit.clampPage(available), "clamped");
        QTEST(visit.page(), "clamped");
    }

    // The cells take the measured grid's shape for the board's columns and rows; a size already kept is no
    // change; in debug mode each new layout is logged once, and never outside it.
    void grid_aspectAndLayoutLine()
    {
        const std::shared_ptr<LogCapture> logs = LogCapture::install();
        BoardVisit &visit = m_rig->visit;
        QVERIFY(visit.setGridSize(1200, 600));
        QVERIFY(!visit.setGridSize(1200, 600));
        visit.updateAspect(4, 2, false);
        QCOMPARE(visit.cellAspect(), kdsGridAspectRatio(1200, 600, 4, 2));
        QVERIFY(visitLayoutLines(*logs).isEmpty());

        visit.updateAspect(2, 2, true);
        visit.updateAspect(2, 2, true); // a rebuild of a steady board
        QCOMPARE(visit.cellAspect(), kdsGridAspectRatio(1200, 600, 2, 2));
        QVERIFY(visit.cellAspect() > 1);
        QCOMPARE(visitLayoutLines(*logs).size(), 1);
        QVERIFY2(visitLayoutLines(*logs).constFirst().contains(u"网格区=1200x600"_s),
                 qPrintable(logs->messages().join(u'\n')));

        QVERIFY(visit.setGridSize(600, 1200));
        visit.updateAspect(2, 2, true);
        QVERIFY(visit.cellAspect() < 1);
        QCOMPARE(visitLayoutLines(*logs).size(), 2);
    }

    // The refresh and the first load once per visit, however often the page asks.
    void start_oncePerVisit()
    {
        const std::shared_ptr<LogCapture> logs = LogCapture::install();
        QSignalSpy refreshStarts(&m_rig->refresh, &KdsRefreshService::started);
        QVERIFY(!m_rig->visit.started());
        QVERIFY(m_rig->visit.start());
        QVERIFY(!m_rig->visit.start());
        QVERIFY(m_rig->visit.started());
        QCOMPARE(refreshStarts.count(), 1);
        const QString entered = u"[KDS] normal 主界面进入，开始 loadSalesData()"_s;
        QCOMPARE(logs->messages().count(entered), 1);
        // The load ends (with or without the cashier's data) before the rig goes.
        driveUntil([&] { return logs->messages().contains(u"[KDS] normal loadSalesData 完成"_s); },
                   [this] { m_rig->engine.runFor(500); }, 200, 5);
        QCOMPARE(logs->messages().count(entered), 1);
    }

private:
    std::unique_ptr<VisitRig> m_rig;
};

KDS_TEST_CLASS(BoardVisitTest)
#include "board_visit_test.moc"
