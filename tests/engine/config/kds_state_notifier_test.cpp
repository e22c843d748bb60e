/*
 * Exercises the holder of the board's state: a write that changes something yields a new state
 * object and one changed signal with a mask of the touched slices, and a write of an equal value
 * yields neither. Batches and followers of the publishing signal gather several writes into one
 * such signal. Writes to the lines go through a queue of turns, which the tests enter with
 * kdstest::inOrdersTurn or by taking a place themselves, and resetData() waits in that same queue.
 * State objects are shared and constant, so comparing stateObject() pointers shows whether the
 * published state was replaced.
 */
#include "engine/state/kds_state_notifier.h"
#include "merrow/core/release_aside.h"
#include "orders_turn.h"
#include "state_publishes.h"
#include "test_registry.h"

#include <QMap>
#include <QSignalSpy>
#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {
// A record with nothing but an id set, so two lines made with the same id are equal in value
// though built separately.
SalesDetail line(const QString &id)
{
    SalesDetail d;
    d.id = id;
    return d;
}
} // namespace

class KdsStateNotifierTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startsWithTheSharedDefaultState()
    {
        KdsStateNotifier holder;
        // Compares pointers: a fresh holder has the one shared default object, not just equal
        // contents. Later tests use this to tell that nothing was published or that a reset went
        // through.
        QCOMPARE(holder.stateObject(), KdsStateNotifier::initialState());
        const KdsState &s = holder.state();
        QVERIFY(!s.isAuthenticated);
        QVERIFY(!s.staff);
        QCOMPARE(s.showItemMode, DisplayItemMode::byDish);
        QCOMPARE(s.selectedTakeoutFilter, TakeoutFilter::all);
        QCOMPARE(s.differenceTime, 0);
        QCOMPARE(textForm(DishStatusFilter::addDish), u"DishStatusFilter.addDish"_s);
        QCOMPARE(textForm(TakeoutFilter::dineIn), u"TakeoutFilter.dineIn"_s);
    }

    // A write that changes nothing publishes nothing: the state object stays and no watcher rebuilds.
    void unchangedWrites_publishNothing()
    {
        KdsStateNotifier holder;
        QSignalSpy changed(&holder, &KdsStateNotifier::changed);
        holder.updateSearchText(u""_s);
        holder.updateShowItemMode(DisplayItemMode::byDish);
        holder.clearCallInfo();
        holder.resetData();
        QCOMPARE(changed.count(), 0);
        QCOMPARE(holder.stateObject(), KdsStateNotifier::initialState());

        holder.updateSearchText(u"鸡"_s);
        QCOMPARE(changed.count(), 1);
        const auto before = holder.stateObject();
        holder.updateSearchText(u"鸡"_s);
        // Equal lines in a new list are no change either.
        const QList<KdsLine> lines{KdsLine(line(u"L1"_s))};
        kdstest::inOrdersTurn(holder, [&] {
            holder.updateSalesDetailList(lines);
            holder.updateSalesDetailList({KdsLine(line(u"L1"_s))});
        });
        // Two signals so far: the search text and the first list of lines. The second list, with a
        // separately built L1, is compared by content and adds none.
        QCOMPARE(changed.count(), 2);
        QVERIFY(holder.state().salesDetailList.first().sameAs(lines.first()));
        QVERIFY(before != holder.stateObject());
    }

    // Each write tells the watchers of its slice, and only them.
    void slices_data()
    {
        QTest::addColumn<std::function<void(KdsStateNotifier &)>>("write");
        QTest::addColumn<QString>("slice");
        using W = std::function<void(KdsStateNotifier &)>;
        // The lambdas are wrapped in W because << records the type it is given, and that has to be
        // the column's declared std::function type. This row is the one that needs a turn of the
        // orders queue.
        QTest::newRow("lines") << W([](KdsStateNotifier &h) {
            kdstest::inOrdersTurn(h, [&] { h.updateSalesDetailList({KdsLine(line(u"L"_s))}); });
        }) << u"orders"_s;
        QTest::newRow("categories") << W([](KdsStateNotifier &h) {
            h.updateCategoryList({Category{u"1"_s, {}, {}, {}}});
        }) << u"orders"_s;
        QTest::newRow("search") << W([](KdsStateNotifier &h) { h.updateSearchText(u"鸡"_s); }) << u"boardUi"_s;
        QTest::newRow("keyboard") << W([](KdsStateNotifier &h) { h.updateKeyboardVisible(true); }) << u"boardUi"_s;
        QTest::newRow("filter") << W([](KdsStateNotifier &h) {
            h.setSelectedDishStatusFilter(DishStatusFilter::urged);
        }) << u"boardUi"_s;
        QTest::newRow("local printers") << W([](KdsStateNotifier &h) { h.updateLocalPrinterList({Printer()}); })
                                        << u"printers"_s;
        QTest::newRow("store printers") << W([](KdsStateNotifier &h) {
            h.updatePosPrinterList({StorePrinter::none()});
        }) << u"printers"_s;
        QTest::newRow("login") << W([](KdsStateNotifier &h) { h.setAuthenticated(); }) << u"session"_s;
        QTest::newRow("call") << W([](KdsStateNotifier &h) { h.updateCallInfo(CallInfo()); }) << u"session"_s;
        QTest::newRow("pages") << W([](KdsStateNotifier &h) { h.updatePagingCateList({KdsCategoryPages()}); })
                               << u"pages"_s;
        QTest::newRow("counts") << W([](KdsStateNotifier &h) {
            h.updateDishStatusCounts({{DishStatusFilter::urged, 1}});
        }) << u"pages"_s;
    }
    void slices()
    {
        QFETCH(std::function<void(KdsStateNotifier &)>, write);
        QFETCH(QString, slice);
        KdsStateNotifier holder;
        QSignalSpy changed(&holder, &KdsStateNotifier::changed);
        write(holder);
        using kdstest::publishesOf;
        // Counts, for each slice, the publishes whose mask carries it. The row's own slice has to
        // come to 1 and the other four to 0, so a write that also marks a foreign slice fails; the
        // total of 1 rules out an extra publish.
        const QMap<QString, int> counts{{u"orders"_s, publishesOf(changed, KdsStateSlice::orders)},
                                        {u"pages"_s, publishesOf(changed, KdsStateSlice::pages)},
                                        {u"boardUi"_s, publishesOf(changed, KdsStateSlice::boardUi)},
                                        {u"printers"_s, publishesOf(changed, KdsStateSlice::printers)},
                                        {u"session"_s, publishesOf(changed, KdsStateSlice::session)}};
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            QCOMPARE(it.value(), it.key() == slice ? 1 : 0);
        QCOMPARE(changed.count(), 1);
    }

    // A batch publishes once, at its end, for every slice its writes changed; reads inside see them.
    void batch_publishesOnce()
    {
        KdsStateNotifier holder;
        QSignalSpy changed(&holder, &KdsStateNotifier::changed);
        {
            KdsStateNotifier::Batch outer(holder);
            holder.updateSearchText(u"a"_s);
            {
                // Ends before the outer batch does, and its end publishes nothing: the signal
                // waits for the outermost one.
                KdsStateNotifier::Batch inner(holder);
                holder.updatePagingCateList({KdsCategoryPages()});
                holder.updateSearchText(u"b"_s);
            }
            // state() already gives the pending writes, while stateObject() stays at the last
            // published object until the batch ends. Code inside a batch that needs its own writes
            // has to read them through state().
            QCOMPARE(holder.state().searchText, u"b"_s);
            QCOMPARE(changed.count(), 0);
            QCOMPARE(holder.stateObject(), KdsStateNotifier::initialState());
        }
        QCOMPARE(changed.count(), 1);
        QCOMPARE(kdstest::publishesOf(changed, KdsStateSlice::pages), 1);
        QCOMPARE(kdstest::publishesOf(changed, KdsStateSlice::boardUi), 1);
        QCOMPARE(holder.stateObject()->searchText, u"b"_s);
        {
            KdsStateNotifier::Batch empty(holder);
            holder.updateSearchText(u"b"_s);
        }
        QCOMPARE(changed.count(), 1);
    }

    // What a follower writes while a publish is announced goes out in that very publish: the watchers are told
    // once, of the write and what follows from it, and already read both.
    void followersWrites_joinThePublish()
    {
        KdsStateNotifier holder;
        // publishing comes before changed and carries the mask of the slices written. The follower
        // answers to boardUi, and its own write is to pages, a slice it does not react to.
        QObject::connect(&holder, &KdsStateNotifier::publishing, &holder, [&holder](unsigned slices) {
            if (slices & unsigned(KdsStateSlice::boardUi))
                holder.updatePagingCateList({KdsCategoryPages()});
        });
        QSignalSpy changed(&holder, &KdsStateNotifier::changed);
        QList<int> pagesSeen;
        QObject::connect(&holder, &KdsStateNotifier::changed, &holder,
                         [&] { pagesSeen.append(int(holder.state().showPagingCateList.size())); });
        holder.updateSearchText(u"a"_s);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toUInt(), KdsStateSlice::boardUi | KdsStateSlice::pages);
        QCOMPARE(pagesSeen, QList<int>{1});
        QCOMPARE(holder.stateObject()->searchText, u"a"_s);
        // A follower that writes nothing new adds nothing to the publish.
        holder.updateSearchText(u"b"_s);
        // The follower runs again here but writes a list equal to the one held, so the mask
        // carries boardUi alone.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.last().first().toUInt(), unsigned(KdsStateSlice::boardUi));
    }

    // For staff, store and call, std::nullopt means no new value and leaves the old one, so it
    // cannot be used to empty a field. The call has clearCallInfo() for that.
    void nothingKeepsTheOldValue_andClearCallInfoEmptiesIt()
    {
        KdsStateNotifier holder;
        holder.updateStaff(Staff{u"7"_s, u"1001"_s, u"王师傅"_s});
        holder.updateStaff(std::nullopt);
        QCOMPARE(holder.state().staff->staffName, u"王师傅"_s);
        holder.updateStore(StoreInfo::fromMap(Json{{"storeSysCode", "S9"}}));
        holder.updateStore(std::nullopt);
        QCOMPARE(holder.state().store->storeSysCode.form, std::optional<QString>(u"S9"_s));
        CallInfo call;
        call.queueNo = u"A012"_s;
        holder.updateCallInfo(call);
        holder.updateCallInfo(std::nullopt);
        QCOMPARE(holder.state().callInfo->queueNo, u"A012"_s);
        holder.clearCallInfo();
        QVERIFY(!holder.state().callInfo);
        holder.updateDifferenceTime(-1500);
        QCOMPARE(holder.state().differenceTime, -1500);
    }

    // Lists not named in the argument are left alone, which is why the order O1 survives the
    // second call. An empty page list that is named, like showSalesMakeTableList, is a value and
    // not an omission.
    void showData_replacesOnlyTheGivenPageLists()
    {
        KdsStateNotifier holder;
        SalesTable table;
        table.id = u"T1"_s;
        Salesh order;
        order.id = u"O1"_s;
        holder.updateShowData({.showSalesOrderList = Pages<Salesh>{{order}}});
        QSignalSpy changed(&holder, &KdsStateNotifier::changed);
        holder.updateShowData({.showSalesTableList = Pages<SalesTable>{{table}},
                               .showSalesMakeTableList = Pages<SalesTable>{},
                               .showOutSalesTableList = Pages<SalesTable>{{table, table}}});
        QCOMPARE(changed.count(), 1);
        QCOMPARE(holder.state().showSalesTableList.first().first().id, u"T1"_s);
        QCOMPARE(holder.state().showOutSalesTableList.first().size(), 2);
        QCOMPARE(holder.state().showSalesOrderList.first().first().id, u"O1"_s); // untouched
    }

    // The entry for all is dropped on the way in: of 9 for all and 2 for overdue just the second
    // remains, so the map has size 1.
    void dishStatusCounts_neverCountAll()
    {
        KdsStateNotifier holder;
        holder.updateDishStatusCounts({{DishStatusFilter::all, 9}, {DishStatusFilter::overdue, 2}});
        QCOMPARE(holder.state().dishStatusCounts.size(), size_t(1));
        QCOMPARE(holder.state().dishStatusCounts.at(DishStatusFilter::overdue), 2);
    }

    // The state a write replaces is freed aside only when that frees a large store of lines (a reload's replaced
    // day); a push's replaced list shares its lines with the new one and costs less to drop in place than a wake-up
    // of the release thread.
    void replacedState_freedAsideOnlyForALargeStore_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("newRecords");
        QTest::addColumn<bool>("oldStateHeld");
        QTest::addColumn<bool>("aside");
        QTest::newRow("a reload of a large store") << 2500 << true << false << true;
        QTest::newRow("a push into a large store") << 2500 << false << false << false;
        QTest::newRow("a reload of a small store") << 500 << true << false << false;
        QTest::newRow("a large store still held elsewhere") << 2500 << true << true << false;
    }
    // Fills the state with a day of lines, replaces it by a second list and counts the releases
    // handed over meanwhile. 2500 lines lie above the size from which that is done and 500 below;
    // the exact bound is not pinned here.
    void replacedState_freedAsideOnlyForALargeStore()
    {
        QFETCH(int, lines);
        QFETCH(bool, newRecords);
        QFETCH(bool, oldStateHeld);
        QFETCH(bool, aside);
        auto day = [](int count, const QString &prefix) {
            QList<KdsLine> list;
            for (int i = 0; i < count; ++i)
                list.append(KdsLine(line(prefix + QString::number(i))));
            return list;
        };
        KdsStateNotifier holder;
        kdstest::inOrdersTurn(holder, [&] { holder.updateSalesDetailList(day(lines, u"A"_s)); });
        // A second owner of the old state: replacing it then frees nothing, however large it is,
        // so there is nothing to hand over.
        std::shared_ptr<const KdsState> held = oldStateHeld ? holder.stateObject() : nullptr;
        // A reload builds new records with the prefix B. A push starts from the held list, whose
        // lines it shares, and adds one: 2501 entries, of which 2500 are also in the old list.
        QList<KdsLine> next = newRecords ? day(lines, u"B"_s) : holder.state().salesDetailList;
        if (!newRecords)
            next.append(KdsLine(line(u"pushed"_s)));
        const quint64 before = merrow::releasesHandedOver();
        kdstest::inOrdersTurn(holder, [&] { holder.updateSalesDetailList(std::move(next)); });
        QCOMPARE(merrow::releasesHandedOver() - before, aside ? 1u : 0u);
        QCOMPARE(holder.state().salesDetailList.size(), newRecords ? lines : lines + 1);
    }

    void resetData_publishesTheSharedDefaultState()
    {
        KdsStateNotifier holder;
        kdstest::inOrdersTurn(holder, [&] {
            holder.updateSalesDetailList({KdsLine(line(u"L1"_s)), KdsLine(line(u"L2"_s))});
        });
        holder.updateStaff(Staff{u"7"_s, u"1001"_s, u"王师傅"_s});
        holder.setAuthenticated();
        holder.updateShowItemMode(DisplayItemMode::byTable);
        holder.setSelectedDishStatusFilter(DishStatusFilter::urged);
        QVERIFY(holder.state().isAuthenticated);
        QSignalSpy changed(&holder, &KdsStateNotifier::changed);
        // No change holds the turn here, so the reset runs within the call. The five writes above
        // are undone in a single publish.
        holder.resetData();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(holder.stateObject(), KdsStateNotifier::initialState());
        QVERIFY(!holder.state().isAuthenticated);
        QVERIFY(holder.state().salesDetailList.isEmpty());
        QCOMPARE(holder.state().selectedDishStatusFilter, DishStatusFilter::all);
    }

    // The changes of the order lists come one after another in the order they asked, whether they wait while
    // holding the turn (take) or not (run); a change inside a change runs at once; a place that goes before its
    // turn came is skipped; the lists are writable only while a turn's writes run.
    void ordersLane_keepsTheOrderOfTheChanges()
    {
        KdsStateNotifier holder;
        KdsOrdersLane &lane = holder.orders();
        QStringList ran;
        // Held in an optional so that reset() can end the place at a chosen moment; destroying the
        // turn is what lets the queue go on.
        std::optional<KdsOrdersTurn> first(lane.take());
        QVERIFY(first->came());
        QVERIFY(lane.busy());
        QVERIFY(!lane.writing()); // held across a wait: nobody writes meanwhile
        // The queue now builds up behind first: reply, gone, push, reset. run() returns with its
        // function still waiting, while take() gives a place whose came() tells whether its turn
        // is there.
        lane.run([&] { ran.append(u"reply"_s); }, {});
        std::optional<KdsOrdersTurn> gone(lane.take());
        std::optional<KdsOrdersTurn> push(lane.take());
        lane.run([&] { ran.append(u"reset"_s); }, {});
        QVERIFY(!push->came());
        // gone leaves while it is still waiting. If its place were not skipped, the queue would
        // stop there and push would not get its turn.
        gone.reset();
        // The nested change runs while first holds the turn; lined up behind reply, it would wait
        // for the very change it is part of.
        first->write([&] {
            QVERIFY(lane.writing());
            lane.run([&] { ran.append(u"nested"_s); }, {});
        });
        QCOMPARE(ran, QStringList{u"nested"_s});
        first.reset();
        // The reply ran; the push's turn came, and the reset waits for it.
        QCOMPARE(ran, (QStringList{u"nested"_s, u"reply"_s}));
        QVERIFY(push->came());
        push->write([&] { ran.append(u"push"_s); });
        push.reset();
        QCOMPARE(ran, (QStringList{u"nested"_s, u"reply"_s, u"push"_s, u"reset"_s}));
        QVERIFY(!lane.busy());
    }

    // A reset asked while a change holds the turn across a wait (a push merged aside) empties the orders after it,
    // as it came after it; the writes of that change land first.
    void reset_waitsForTheTurn()
    {
        KdsStateNotifier holder;
        std::optional<KdsOrdersTurn> push(holder.orders().take());
        // Staff is written without a turn although push holds it. It gives the check below
        // something that the waiting reset has not yet cleared.
        holder.updateStaff(Staff{u"7"_s, u"1001"_s, u"王师傅"_s});
        holder.resetData();
        QVERIFY(holder.state().staff); // not yet
        push->write([&] { holder.updateSalesDetailList({KdsLine(line(u"P1"_s))}); });
        QCOMPARE(holder.state().salesDetailList.size(), 1);
        push.reset();
        QCOMPARE(holder.stateObject(), KdsStateNotifier::initialState());
    }

    // A numeric id from the reply becomes the text 7 and is written back as text, so the map does
    // not return quite as it came. A missing name is written as null, with its key still present.
    void staff_readsAndWritesTheLoginReplyKeys()
    {
        const Staff s = Staff::fromMap(Json{{"id", 7}, {"staffCode", "1001"}, {"staffName", "王师傅"}});
        QCOMPARE(s.id, u"7"_s);
        QCOMPARE(s.toMap(), (Json{{"id", "7"}, {"staffCode", "1001"}, {"staffName", "王师傅"}}));
        QVERIFY(Staff::fromMap(Json::object()).toMap().at("staffName").is_null());
    }
};

KDS_TEST_CLASS(KdsStateNotifierTest)
#include "kds_state_notifier_test.moc"
