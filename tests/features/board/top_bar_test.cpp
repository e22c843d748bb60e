// The boards' top bar: its layout rules, the call button (here or on the cashier PC), the scan path, the
// chips and their counts from the order engine, the badges, through the real engine against the fake
// cashier; and on the normal board offscreen: wide or narrow at 852 and 840, the search field keeping the
// focus after a tap on a card, and screenshots.
#include "audio_fakes/fake_tts_engine.h"
#include "core/l10n/kds_texts.h"
#include "core/router/route_paths.h"
#include "core/router/router.h"
#include "core/ui/dialog_service.h"
#include "engine/audio/kds_audio_service.h"
#include "engine/boards/tv_call_settings_notifier.h"
#include "engine/orders/engine_rig.h"
#include "engine/printing/print_failure_provider.h"
#include "engine/session/kds_connection_notifier.h"
#include "engine/state/kds_board_records.h"
#include "features/board_kit/topbar/kds_top_bar_controller.h"
#include "log_capture.h"
#include "merrow/platform/preferences_store.h"
#include "orders_turn.h"
#include "shell_fakes/shell_stage.h"
#include "test_registry.h"

#include <QDir>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

using namespace kds;
using namespace kdstest;
using namespace Qt::StringLiterals;

namespace {

// The on-screen keyboard's requests, in order.
class RecordingInputPanel final : public KdsInputPanel
{
public:
    void show() override { requests.append(u"show"_s); }
    void hide() override { requests.append(u"hide"_s); }
    QStringList requests;
};

// The bar over the real engine and voice service (with a fake speech engine), the print-failure hub and
// the connection, on the engine rig's manual clock.
struct TopBarRig
{
    EngineRig engine;
    DialogService dialogs{engine.clock};
    KdsTexts texts{QLocale(QLocale::Chinese, QLocale::China)};
    Router router{engine.clock, [] { return true; }};
    merrow::MemoryPreferencesStore prefs;
    TvCallSettingsNotifier tv{prefs};
    FakeTtsEngine *tts = nullptr;
    std::unique_ptr<KdsAudioService> audio;
    PrintFailHub printFail{engine.clock};
    std::unique_ptr<KdsConnectionNotifier> connection;
    RecordingInputPanel *panel = new RecordingInputPanel;
    std::unique_ptr<KdsTopBarController> bar;

    TopBarRig()
    {
        KdsAudioService::Platform platform;
        platform.ttsEngine = [this] {
            auto fake = std::make_unique<FakeTtsEngine>(engine.clock);
            tts = fake.get();
            return fake;
        };
        platform.alarmPlayer = [this] { return std::make_unique<FakeAlarmPlayer>(engine.clock); };
        audio = std::make_unique<KdsAudioService>(*engine.config, tv, engine.state, engine.clock, platform);
        engine.clock.runDue();
        connection = std::make_unique<KdsConnectionNotifier>(engine.ws, engine.clock);
        bar =
            std::make_unique<KdsTopBarController>(ScreenTools{router, dialogs, texts, {}}, *engine.config, engine.state,
                                                  *engine.loads, *engine.writes, *audio, printFail, *connection, panel);
    }

    QStringList spoken() const { return tts ? tts->spokenTexts() : QStringList(); }
    // The day's sales from the fake cashier, through the engine's load.
    void loadSales()
    {
        auto loaded = kdstest::shot(engine.loads->loadSalesData());
        QVERIFY(QTest::qWaitFor(
            [&] {
                engine.runFor(100);
                return loaded.isCompleted();
            },
            5000));
    }
    QStringList calledOnCashier() const
    {
        QStringList out;
        for (const FakeFrame &f : engine.cashier.requests(u"PLAYCALLNO"_s))
            out.append(QString::fromStdString(f.content.value("callNo", std::string())));
        return out;
    }
};

QVariantMap entryAt(const QVariantList &list, int i)
{
    return list.value(i).toMap();
}

QStringList labelsOf(const QVariantList &list, const QString &key = u"label"_s)
{
    QStringList out;
    for (const QVariant &v : list)
        out.append(v.toMap().value(key).toString());
    return out;
}

} // namespace

class TopBarTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<TopBarRig> m_rig;

private Q_SLOTS:
    void init()
    {
        m_rig = std::make_unique<TopBarRig>();
        QVERIFY(m_rig->engine.connectLink());
    }
    void cleanup() { m_rig.reset(); }

    void layoutByWidth_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<double>("search");
        QTest::newRow("852 is wide (820 inside)") << 852.0 << true << 280.0;
        QTest::newRow("851 is narrow") << 851.0 << false << 643.0;
        QTest::newRow("840 is narrow") << 840.0 << false << 632.0;
        QTest::newRow("narrow, search at least 160") << 320.0 << false << 160.0;
    }
    void layoutByWidth()
    {
        QFETCH(double, width);
        QFETCH(bool, wide);
        QFETCH(double, search);
        KdsTopBarController &bar = *m_rig->bar;
        bar.setBarWidth(width);
        QCOMPARE(bar.wide(), wide);
        QCOMPARE(bar.searchWidth(), search);
    }

    // The overflow menu: call only with IS_CALL, all out only on a board that has it, history and refresh
    // always; the all-out tooltip and icon follow the stage.
    void overflowMenuAndButtons()
    {
        TopBarRig &rig = *m_rig;
        KdsTopBarController &bar = *rig.bar;
        rig.engine.configure([](KdsConfig &c) { c.isCall = false; });
        QCOMPARE(labelsOf(bar.overflowActions(), u"action"_s), (QStringList{u"history"_s, u"refresh"_s}));
        QVERIFY(!bar.showCallButton());
        rig.engine.configure([](KdsConfig &c) { c.isCall = true; });
        bar.setHasAllOut(true);
        QCOMPARE(labelsOf(bar.overflowActions(), u"action"_s),
                 (QStringList{u"callNumber"_s, u"allOut"_s, u"history"_s, u"refresh"_s}));
        QCOMPARE(labelsOf(bar.overflowActions()), (QStringList{u"叫号"_s, u"全出"_s, u"历史出品"_s, u"刷新"_s}));
        QVERIFY(bar.showCallButton());

        bar.setMakeStatus(0);
        QCOMPARE(bar.allOutTooltip(), u"排队全出"_s);
        QCOMPARE(bar.allOutIcon(), u"fast_forward"_s);
        bar.setMakeStatus(1);
        QCOMPARE(bar.allOutTooltip(), u"制作全出"_s);
        QCOMPARE(bar.allOutIcon(), u"done_all"_s);

        // All out is the board's; the split board has none.
        QSignalSpy allOut(&bar, &KdsTopBarController::allOutRequested);
        bar.triggerAction(u"allOut"_s);
        QCOMPARE(allOut.size(), 1);
        bar.setHasAllOut(false);
        bar.triggerAction(u"allOut"_s);
        QCOMPARE(allOut.size(), 1);

        bar.triggerAction(u"history"_s);
        QCOMPARE(rig.router.currentLocation(), routes::kdsHistoryOut);
    }

    // The call trigger: nothing without IS_CALL or a real number; PLAYTOPC asks the cashier PC and speaks
    // nothing; a stored content is replayed, a blank one announced as a number.
    void callTrigger_data()
    {
        QTest::addColumn<bool>("isCall");
        QTest::addColumn<bool>("playToPc");
        QTest::addColumn<QString>("queueNo"); // null: no call yet
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("spoken"); // "" nothing, "*" some text other than the content
        QTest::addColumn<bool>("onCashier");
        QTest::newRow("call off") << false << false << u"018"_s << u"请018号取餐"_s << true << u""_s << false;
        QTest::newRow("no call yet") << true << false << QString() << QString() << false << u""_s << false;
        QTest::newRow("a new-order marker")
            << true << false << u"new_order"_s << u"来单了"_s << false << u""_s << false;
        QTest::newRow("a timeout marker") << true << false << u"timeout"_s << u"超时了"_s << false << u""_s << false;
        QTest::newRow("on the cashier PC") << true << true << u"018"_s << u"请018号取餐"_s << true << u""_s << true;
        QTest::newRow("replayed content")
            << true << false << u"018"_s << u"请018号取餐"_s << true << u"请〇一八号取餐"_s << false;
        QTest::newRow("blank content: the number") << true << false << u"018"_s << u"   "_s << true << u"*"_s << false;
    }
    void callTrigger()
    {
        QFETCH(bool, isCall);
        QFETCH(bool, playToPc);
        QFETCH(QString, queueNo);
        QFETCH(QString, content);
        QFETCH(bool, active);
        QFETCH(QString, spoken);
        QFETCH(bool, onCashier);
        TopBarRig &rig = *m_rig;
        rig.engine.configure([&](KdsConfig &c) {
            c.isCall = isCall;
            c.playtopc = playToPc;
            c.kdsCallVoiceEnabled = true;
        });
        if (!queueNo.isNull()) {
            CallInfo call;
            call.queueNo = queueNo;
            call.content = content;
            call.queueName = u"取餐"_s;
            rig.engine.state.updateCallInfo(call);
        }
        QCOMPARE(rig.bar->callActive(), active);
        const QStringList before = rig.spoken();
        rig.bar->callNumber();
        rig.engine.runFor(1000);
        const QStringList said = rig.spoken().mid(before.size());
        if (spoken.isEmpty()) {
            QVERIFY2(said.isEmpty(), qPrintable(said.join(u'|')));
        } else if (spoken == u"*"_s) {
            QCOMPARE(said.size(), 1);
            QVERIFY(said.first().contains(u"〇一八"_s));
            QCOMPARE(rig.engine.s().callInfo->queueNo, std::optional(u"018"_s));
        } else {
            QCOMPARE(said.value(0), spoken);
        }
        QCOMPARE(rig.calledOnCashier(), onCashier ? QStringList{u"018"_s} : QStringList());
    }

    // Enter in the field: with scan to call ("1", "1.0") the code is called as a number and the field
    // empties; otherwise it becomes the barcode value and the board is redisplayed.
    void scanSubmit_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("calls");
        QTest::newRow("1") << u"1"_s << true;
        QTest::newRow("1.0") << u"1.0"_s << true;
        QTest::newRow("0") << u"0"_s << false;
        QTest::newRow("2") << u"2"_s << false;
    }
    void scanSubmit()
    {
        QFETCH(QString, setting);
        QFETCH(bool, calls);
        TopBarRig &rig = *m_rig;
        rig.engine.configure([&](KdsConfig &c) {
            c.isOpenItemScanBarcode = setting;
            c.isCall = true;
        });
        rig.bar->searchChanged(u"A018"_s);
        QCOMPARE(rig.bar->searchText(), u"A018"_s);
        rig.engine.audio.clear();
        rig.bar->searchSubmitted(u"A018"_s);
        rig.engine.runFor(1000);
        QStringList called;
        for (const auto &c : rig.engine.audio.calls())
            if (c.kind == u"callNumber"_s)
                called.append(c.label);
        if (calls) {
            QCOMPARE(called, QStringList{u"A018"_s});
            QCOMPARE(rig.bar->searchText(), QString());
            QCOMPARE(rig.engine.s().normalHomeBarcodeValue, QString());
        } else {
            QVERIFY(called.isEmpty());
            QCOMPARE(rig.bar->searchText(), u"A018"_s);
            QCOMPARE(rig.engine.s().normalHomeBarcodeValue, u"A018"_s);
        }
    }

    // The chip groups: shown by their settings unless the board works in two stages; the counts are the
    // engine's; a tap on the current dish-status chip does nothing, the sale-type chip always applies.
    void filterChips()
    {
        TopBarRig &rig = *m_rig;
        KdsTopBarController &bar = *rig.bar;
        rig.engine.configure([](KdsConfig &c) {
            c.isSalesTypeFilter = true;
            c.isDishStatusFilter = true;
        });
        QVERIFY(bar.showTakeoutChips());
        QVERIFY(bar.showDishStatusChips());
        QCOMPARE(labelsOf(bar.takeoutChips()), (QStringList{u"全部"_s, u"堂食"_s, u"外卖"_s, u"打包"_s}));
        QCOMPARE(labelsOf(bar.dishStatusChips()),
                 (QStringList{u"全部"_s, u"超时"_s, u"等叫"_s, u"叫起"_s, u"催菜"_s, u"加菜"_s}));
        bar.setDualFlow(true);
        QVERIFY(!bar.showTakeoutChips());
        QVERIFY(!bar.showDishStatusChips());
        bar.setDualFlow(false);

        // The engine's counts after a load; absent counts show no pill.
        rig.engine.state.updateDishStatusCounts({{DishStatusFilter::waiting, 3}, {DishStatusFilter::urged, 0}});
        QCOMPARE(labelsOf(bar.dishStatusChips(), u"countText"_s),
                 (QStringList{u""_s, u""_s, u"3"_s, u""_s, u""_s, u""_s}));
        rig.loadSales();
        QList<KdsLine> lines = rig.engine.s().salesDetailList;
        QVERIFY(lines.size() >= 2);
        SalesDetail waiting = *lines[0];
        waiting.isWaitingDish = u"Y"_s;
        SalesDetail urged = *lines[1];
        urged.urgeCount = 2;
        lines[0] = KdsLine(waiting);
        lines[1] = KdsLine(urged);
        kdstest::inOrdersTurn(rig.engine.state, [&] { rig.engine.state.updateSalesDetailList(lines); });
        rig.engine.display->getShowData();
        const std::map<DishStatusFilter, int> counts = rig.engine.s().dishStatusCounts;
        const QVariantList chips = bar.dishStatusChips();
        const DishStatusFilter order[] = {DishStatusFilter::overdue, DishStatusFilter::waiting,
                                          DishStatusFilter::called, DishStatusFilter::urged, DishStatusFilter::addDish};
        bool anyCount = false;
        for (int i = 0; i < 5; ++i) {
            const auto it = counts.find(order[i]);
            const int n = it == counts.end() ? 0 : it->second;
            anyCount = anyCount || n > 0;
            QCOMPARE(entryAt(chips, i + 1).value(u"countText"_s).toString(), n > 0 ? QString::number(n) : QString());
        }
        QVERIFY(anyCount);
        QCOMPARE(entryAt(chips, 2).value(u"countText"_s).toString(),
                 QString::number(counts.at(DishStatusFilter::waiting)));
        QVERIFY(counts.at(DishStatusFilter::waiting) >= 1);
        QVERIFY(counts.at(DishStatusFilter::urged) >= 1);

        // Selection.
        QVERIFY(entryAt(bar.dishStatusChips(), 0).value(u"selected"_s).toBool());
        QVERIFY(!bar.selectDishStatusFilter(0));
        QVERIFY(bar.selectDishStatusFilter(2));
        QCOMPARE(rig.engine.s().selectedDishStatusFilter, DishStatusFilter::waiting);
        QVERIFY(entryAt(bar.dishStatusChips(), 2).value(u"selected"_s).toBool());
        bar.selectTakeoutFilter(2);
        QCOMPARE(rig.engine.s().selectedTakeoutFilter, TakeoutFilter::takeout);
        QVERIFY(entryAt(bar.takeoutChips(), 2).value(u"selected"_s).toBool());
        // The fake restaurant has only dine-in orders: the takeout filter leaves no order on the board.
        QVERIFY(rig.engine.s().showSalesOrderList.isEmpty() || rig.engine.s().showSalesOrderList.first().isEmpty());
        bar.selectTakeoutFilter(0);
        QVERIFY(!rig.engine.s().showSalesOrderList.isEmpty() && !rig.engine.s().showSalesOrderList.first().isEmpty());
    }

    // A chip, a keystroke or a scanned code is written once, and the board is recomputed once, in the publish
    // of that write: the engine follows what the bar writes.
    void oneChoice_onePublish_oneRecompute()
    {
        TopBarRig &rig = *m_rig;
        KdsTopBarController &bar = *rig.bar;
        rig.engine.configure([](KdsConfig &c) { c.isOpenItemScanBarcode = u"0"_s; }); // a code filters the board
        rig.loadSales();
        const auto logs = LogCapture::attach();
        const QList<std::function<void()>> choices{
            [&bar] { bar.selectTakeoutFilter(2); },    [&bar] { bar.selectTakeoutFilter(0); },
            [&bar] { bar.selectDishStatusFilter(2); }, [&bar] { bar.searchChanged(u"A0"_s); },
            [&bar] { bar.searchChanged(QString()); },  [&bar] { bar.searchSubmitted(u"A0"_s); },
        };
        for (qsizetype i = 0; i < choices.size(); ++i) {
            QSignalSpy published(&rig.engine.state, &KdsStateNotifier::changed);
            logs->clear();
            choices[i]();
            QVERIFY2(published.size() == 1, qPrintable(QString::number(i)));
            QVERIFY2(logs->matching(u"getShowData 聚合完成"_s).size() == 1, qPrintable(QString::number(i)));
        }
    }

    // The badge follows the hub's counts; a tap opens the print jobs, a long press reprints them all. The
    // light follows the link. The keyboard button flips the display state's flag.
    void badgeLightAndKeyboard()
    {
        TopBarRig &rig = *m_rig;
        KdsTopBarController &bar = *rig.bar;
        QVERIFY(!bar.printFailVisible());
        rig.printFail.report(u"timeout"_s, u"宫保鸡丁"_s, u"厨房1"_s);
        QVERIFY(bar.printFailVisible());
        QCOMPARE(bar.printFailText(), u"打印失败 1"_s);
        rig.printFail.report(u"timeout"_s, u"鱼香肉丝"_s, u"厨房2"_s);
        QCOMPARE(bar.printFailText(), u"打印失败 2"_s);
        const int token = rig.printFail.state().reprintToken;
        bar.reprintAll();
        QCOMPARE(rig.printFail.state().reprintToken, token + 1);
        bar.openPrintJobs();
        QCOMPARE(rig.router.currentLocation(), routes::kdsPrintJobList);
        rig.printFail.clearPrinter(u"厨房1"_s);
        rig.printFail.clearPrinter(u"厨房2"_s);
        QVERIFY(!bar.printFailVisible());

        KdsConnectionState s = rig.connection->state();
        s.connectionState = WsConnectionState::connected;
        rig.connection->setState(s);
        QVERIFY(bar.connected());
        QCOMPARE(bar.connectionTooltip(), u"已连接"_s);
        s.connectionState = WsConnectionState::reconnecting;
        rig.connection->setState(s);
        QVERIFY(!bar.connected());
        QCOMPARE(bar.connectionTooltip(), u"未连接"_s);

        QVERIFY(!bar.keyboardVisible());
        bar.toggleKeyboard();
        QVERIFY(rig.engine.s().isKeyboardVisible);
        bar.toggleKeyboard();
        QVERIFY(!rig.engine.s().isKeyboardVisible);
    }

    // The view tabs always read dish, table, order and report the view; the stage tabs show only the
    // stages that exist, and a stage without its tab selects none.
    void tabs()
    {
        TopBarRig &rig = *m_rig;
        KdsTopBarController &bar = *rig.bar;
        QCOMPARE(labelsOf(bar.viewTabs()), (QStringList{u"按菜"_s, u"按桌"_s, u"按单"_s}));
        rig.engine.state.updateShowItemMode(DisplayItemMode::byOrder);
        QCOMPARE(bar.viewIndex(), 2);
        QCOMPARE(bar.viewModeAt(1), int(DisplayItemMode::byTable));

        const KdsLocalizations &t = rig.texts.current();
        QCOMPARE(labelsOf(KdsTopBarController::makeModeTabsFor(true, true, t)),
                 (QStringList{u"排队中"_s, u"制作中"_s}));
        QCOMPARE(labelsOf(KdsTopBarController::makeModeTabsFor(false, true, t)), QStringList{u"制作中"_s});
        QVERIFY(KdsTopBarController::makeModeTabsFor(false, false, t).isEmpty());
        rig.engine.configure([](KdsConfig &c) {
            c.isStand = true;
            c.isProduction = false;
        });
        bar.setMakeStatus(1);
        QCOMPARE(bar.makeModeIndex(), -1);
        rig.engine.configure([](KdsConfig &c) {
            c.isStand = false;
            c.isProduction = true;
        });
        QCOMPARE(bar.makeModeIndex(), 0);
        QCOMPARE(bar.makeStatusAt(0), 1);
    }
};

KDS_TEST_CLASS(TopBarTest)

// ---- the bar on the normal board, offscreen ----------------------------------------------------------------

namespace {

QQuickItem *itemOf(const ShellStage &stage, const QString &name)
{
    for (QObject *o : stage.find(name)) {
        if (auto *item = qobject_cast<QQuickItem *>(o); item && item->isVisible())
            return item;
    }
    return nullptr;
}

QPoint centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// A page of dish cards as the engine publishes them, the counts of the chips, a current call and a failed
// print.
void fillBoard(ShellRig &rig, int lines)
{
    KdsConfig c = rig.config->state();
    c.isSalesTypeFilter = true;
    c.isDishStatusFilter = true;
    c.isCall = true;
    c.isStand = false;
    c.isProduction = false;
    rig.config->setState(c);
    QList<SalesDetail> page;
    for (int i = 0; i < lines; ++i) {
        SalesDetail d = dish(QString::number(i + 1), u"O"_s + QString::number(i / 3 + 1), 1);
        d.itemName = QStringList{u"宫保鸡丁"_s, u"鱼香肉丝"_s, u"麻婆豆腐"_s, u"水煮鱼"_s}.at(i % 4);
        d.tableName = u"A"_s + QString::number(i / 3 + 1);
        page.append(d);
    }
    KdsCategoryPages all;
    all.category = Category::fromMap(Json{{"id", "999999"}, {"name", "全部"}});
    all.id = KdsCategoryPages::allId;
    all.hasLines = true;
    all.spuList = Pages<KdsLine>{toLines(page)};
    all.outNum = lines;
    KdsCategoryPages hot = all;
    hot.category = Category::fromMap(Json{{"id", "C1"}, {"name", "热菜"}});
    hot.id = u"C1"_s;
    rig.state.updatePagingCateList({all, hot});
    rig.state.updateDishStatusCounts({{DishStatusFilter::waiting, lines}, {DishStatusFilter::overdue, 2}});
    CallInfo call;
    call.queueNo = u"018"_s;
    call.content = u"请018号取餐"_s;
    rig.state.updateCallInfo(call);
    rig.container.printFailHub().report(u"timeout"_s, u"宫保鸡丁"_s, u"厨房1"_s);
}

struct BoardStage
{
    ShellRig rig;
    ShellStage stage;
    explicit BoardStage(QSize size)
        : stage(rig, size)
    {
        rig.setAuthenticated(true);
        rig.setConnected(true);
        rig.router->go(routes::kdsNormalMode);
        stage.window()->show();
        stage.grab();
        rig.settle();
    }
};

} // namespace

class TopBarQmlTest : public QObject
{
    Q_OBJECT

    static void save(const QImage &image, const QString &name)
    {
        const QString dir = QCoreApplication::applicationDirPath() + u"/screenshots"_s;
        QDir().mkpath(dir);
        QVERIFY(image.save(dir + u'/' + name + u".png"_s));
    }

private Q_SLOTS:
    // The view tabs sit in the main row of a bar 852 wide and in the second row of one 840 wide, where the
    // overflow menu replaces the buttons.
    void wideOrNarrow_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("1280") << 1280 << true;
        QTest::newRow("852") << 852 << true;
        QTest::newRow("840") << 840 << false;
    }
    void wideOrNarrow()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        BoardStage b(QSize(width, 900));
        fillBoard(b.rig, 3);
        b.stage.grab();
        QQuickItem *bar = itemOf(b.stage, u"topBar"_s);
        QVERIFY(bar);
        QCOMPARE(int(bar->width()), width);
        QQuickItem *tabs = itemOf(b.stage, u"viewTabs"_s);
        QVERIFY(tabs);
        QCOMPARE(b.stage.find(u"viewTabs"_s).size(), 1);
        QQuickItem *main = itemOf(b.stage, u"topBarMain"_s);
        const double tabsY = tabs->mapToScene(QPointF(0, 0)).y() - bar->mapToScene(QPointF(0, 0)).y();
        QCOMPARE(tabsY < main->height(), wide);
        QCOMPARE(itemOf(b.stage, u"topBarSecondRow"_s) != nullptr, !wide);
        QCOMPARE(itemOf(b.stage, u"topBarButtons"_s) != nullptr, wide);
        QCOMPARE(itemOf(b.stage, u"overflowButton"_s) != nullptr, !wide);
        QVERIFY(itemOf(b.stage, u"printFailBadge"_s));
        QVERIFY(itemOf(b.stage, u"takeoutChips"_s));
        QVERIFY(itemOf(b.stage, u"dishStatusChips"_s));
        const int searchWidth = int(itemOf(b.stage, u"searchBar"_s)->width());
        if (width >= 1280)
            QCOMPARE(searchWidth, 280);
        else if (wide)
            QVERIFY(searchWidth >= 160 && searchWidth <= 280);
        else
            QVERIFY(searchWidth >= 160 && searchWidth <= width - 32 - 176);
        // Both rows give up search width so that the last button or the menu stays on the bar beside the
        // call button and the print-failure badge.
        // Only the tightest wide bar shows the badge without its text.
        QCOMPARE(itemOf(b.stage, u"printFailText"_s) != nullptr, width != 852);
        QQuickItem *last = itemOf(b.stage, wide ? u"refreshButton"_s : u"overflowButton"_s);
        QVERIFY(last);
        QVERIFY2(last->mapToScene(QPointF(last->width(), 0)).x() <= width - 16 + 0.5,
                 qPrintable(QString::number(last->mapToScene(QPointF(last->width(), 0)).x())));
        QVERIFY(b.rig.uncaught.isEmpty());
    }

    // The field is focused from the start; after a tap on a card a scan still lands in it, and Enter keeps
    // it focused; the owner's cleared text empties it.
    void searchKeepsTheFocus()
    {
        BoardStage b(QSize(1280, 720));
        fillBoard(b.rig, 4);
        b.stage.grab();
        b.rig.settle();
        auto *field = itemOf(b.stage, u"searchField"_s);
        QVERIFY(field);
        QTRY_VERIFY(field->hasActiveFocus());

        QQuickItem *grid = itemOf(b.stage, u"cardGrid"_s);
        QVERIFY(grid);
        const QPointF cell(grid->property("cellWidth").toReal() / 2, grid->property("cellHeight").toReal() / 2);
        b.rig.waitForTaps();
        QTest::mouseClick(b.stage.window(), Qt::LeftButton, Qt::NoModifier, grid->mapToScene(cell).toPoint());
        b.rig.settle();
        b.stage.grab();
        QTRY_VERIFY(field->hasActiveFocus());

        for (const char c : {'6', '9', '0', '1'})
            QTest::keyClick(b.stage.window(), c);
        QTest::keyClick(b.stage.window(), Qt::Key_Return);
        b.rig.settle();
        QCOMPARE(b.rig.state.state().searchText, u"6901"_s);
        QCOMPARE(b.rig.state.state().normalHomeBarcodeValue, u"6901"_s);
        QVERIFY(field->hasActiveFocus());

        b.rig.state.updateSearchText(QString());
        b.stage.grab();
        QCOMPARE(field->property("text").toString(), QString());
        QVERIFY(itemOf(b.stage, u"searchKeyboard"_s));
        QVERIFY(b.rig.uncaught.isEmpty());
    }

    // The shared controls: the area chip writes its count as quantities are written; the stage tabs take no
    // space without a stage; the view tabs report the mode of the tapped tab.
    void sharedControls()
    {
        BoardStage b(QSize(1280, 720));
        const QList<std::pair<double, QString>> counts{{2.5, u"2.5"_s}, {3.0, u"3"_s}, {0, u""_s}};
        for (const auto &[count, text] : counts) {
            QQuickItem *chip = b.stage.overlay("import Kds\nKdsAreaChip { label: \"A区\" }", {{u"count"_s, count}});
            QVERIFY2(chip, qPrintable(b.stage.error()));
            QCOMPARE(chip->property("countText").toString(), text);
        }
        QQuickItem *none = b.stage.overlay("import Kds\nKdsMakeModeTabs { model: [] }", {});
        QVERIFY2(none, qPrintable(b.stage.error()));
        b.stage.grab();
        QCOMPARE(none->implicitWidth(), 0.0);
        QVERIFY(!none->isVisible());

        QQuickItem *tabs = itemOf(b.stage, u"viewTabs"_s);
        QVERIFY(tabs);
        QSignalSpy chosen(tabs, SIGNAL(modeChosen(int)));
        QQuickItem *table = itemOf(b.stage, u"viewTabsTab1"_s);
        QVERIFY(table);
        b.rig.waitForTaps();
        QTest::mouseClick(b.stage.window(), Qt::LeftButton, Qt::NoModifier, centreOf(table));
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().first().toInt(), int(DisplayItemMode::byTable));
        QCOMPARE(b.rig.state.state().showItemMode, DisplayItemMode::byTable);
    }

    // The board with its bar, wide at both sizes and narrow in portrait: saved for review.
    void screenshots_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
        QTest::newRow("800x1280") << QSize(800, 1280);
    }
    void screenshots()
    {
        QFETCH(QSize, size);
        BoardStage b(size);
        fillBoard(b.rig, 8);
        b.rig.state.updateSearchText(u"宫保"_s);
        const QImage image = b.stage.grab();
        QCOMPARE(image.size(), size);
        save(image, u"topbar_"_s + QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(b.rig.uncaught.isEmpty());
    }
};

KDS_TEST_CLASS(TopBarQmlTest)
#include "top_bar_test.moc"
