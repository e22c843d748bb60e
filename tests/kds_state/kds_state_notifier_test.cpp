/*
 * Checks a holder that publishes its state as one shared object: each test makes its own holder,
 * calls its update methods and reads the result back. Where it matters whether a call published
 * anything, the test compares the state object itself or counts the changed signals with a spy.
 * Together the tests fix when a call publishes, when an empty argument leaves the old value
 * standing, and what a reset brings back.
 */
#include "features/kds/state/kds_state_notifier.h"
#include "test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {
// Only the id is set; the tests need lines they can put in a list, not real dishes.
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
        QCOMPARE(holder.stateObject(), KdsStateNotifier::initialState());
        const KdsState &s = holder.state();
        QVERIFY(!s.isAuthenticated);
        QVERIFY(!s.staff);
        QCOMPARE(s.showItemMode, DisplayItemMode::byDish);
        QCOMPARE(s.selectedTakeoutFilter, TakeoutFilter::all);
        QCOMPARE(s.differenceTime, 0);
        QVERIFY(s.printerTitle.isEmpty());
        // The text form carries the type's name before the value's, joined by a dot.
        QCOMPARE(textForm(DishStatusFilter::addDish), u"DishStatusFilter.addDish"_s);
        QCOMPARE(textForm(TakeoutFilter::dineIn), u"TakeoutFilter.dineIn"_s);
    }

    // Every operation publishes a new state, even with the same value; only an unchanged ticket title
    // leaves the state object as it was.
    void everyOperationPublishes_butAnUnchangedTitle()
    {
        KdsStateNotifier holder;
        QSignalSpy changed(&holder, &KdsStateNotifier::changed);
        // The signal alone would not show that the state was replaced, so the object is also
        // compared with the initial one.
        holder.updateSearchText(u""_s);
        QCOMPARE(changed.count(), 1);
        QVERIFY(holder.stateObject() != KdsStateNotifier::initialState());

        holder.updatePrinterTitle(u"制作单"_s);
        QCOMPARE(changed.count(), 2);
        // Taken before the title is repeated, so that the test can prove both that no signal came
        // and that the object stayed the same.
        const auto before = holder.stateObject();
        holder.updatePrinterTitle(u"制作单"_s);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(holder.stateObject(), before);
        QCOMPARE(holder.state().printerTitle, u"制作单"_s);
    }

    void nothingKeepsTheOldValue_andClearCallInfoEmptiesIt()
    {
        // For staff, store and call info, nullopt means "not given" and not "remove". That is why
        // emptying the call info needs a method of its own.
        KdsStateNotifier holder;
        holder.updateStaff(Staff{u"7"_s, u"1001"_s, u"王师傅"_s});
        holder.updateStaff(std::nullopt);
        QCOMPARE(holder.state().staff->staffName, u"王师傅"_s);
        holder.updateStore(Json{{"storeSysCode", "S9"}});
        holder.updateStore(std::nullopt);
        QCOMPARE(holder.state().store->at("storeSysCode").get<QString>(), u"S9"_s);
        CallInfo call;
        call.queueNo = u"A012"_s;
        holder.updateCallInfo(call);
        holder.updateCallInfo(std::nullopt);
        QCOMPARE(holder.state().callInfo->queueNo, u"A012"_s);
        holder.clearCallInfo();
        QVERIFY(!holder.state().callInfo);
        // A negative difference is a valid value and keeps its sign.
        holder.updateDifferenceTime(-1500);
        QCOMPARE(holder.state().differenceTime, -1500);
    }

    void showData_replacesOnlyTheGivenPageLists()
    {
        KdsStateNotifier holder;
        SalesTable table;
        table.id = u"T1"_s;
        Salesh order;
        order.id = u"O1"_s;
        // Set before the spy is attached, so the single signal counted below belongs to the second
        // update. The order also gives that update something it must leave alone.
        holder.updateShowData({.showSalesOrderList = Pages<Salesh>{{order}}});
        QSignalSpy changed(&holder, &KdsStateNotifier::changed);
        // Three lists in one call make one signal. The outer braces hold pages: {{table, table}}
        // is one page of two tables, hence first().size() is 2.
        holder.updateShowData({.showSalesTableList = Pages<SalesTable>{{table}},
                               .showSalesMakeTableList = Pages<SalesTable>{},
                               .showOutSalesTableList = Pages<SalesTable>{{table, table}}});
        QCOMPARE(changed.count(), 1);
        QCOMPARE(holder.state().showSalesTableList.first().first().id, u"T1"_s);
        QCOMPARE(holder.state().showOutSalesTableList.first().size(), 2);
        QCOMPARE(holder.state().showSalesOrderList.first().first().id, u"O1"_s); // untouched
    }

    void dishStatusCounts_neverCountAll()
    {
        KdsStateNotifier holder;
        // Two counts go in and one is kept: the entry for "all" is dropped, whatever its number.
        holder.updateDishStatusCounts({{DishStatusFilter::all, 9}, {DishStatusFilter::overdue, 2}});
        QCOMPARE(holder.state().dishStatusCounts.size(), size_t(1));
        QCOMPARE(holder.state().dishStatusCounts.at(DishStatusFilter::overdue), 2);
    }

    void resetData_publishesTheSharedDefaultState()
    {
        KdsStateNotifier holder;
        // Fields of different kinds are filled first, so that a reset which forgot one of them
        // would show.
        holder.updateSalesDetailList({line(u"L1"_s), line(u"L2"_s)});
        holder.updateStaff(Staff{u"7"_s, u"1001"_s, u"王师傅"_s});
        holder.setAuthenticated();
        holder.updateShowItemMode(DisplayItemMode::byTable);
        holder.setSelectedDishStatusFilter(DishStatusFilter::urged);
        QVERIFY(holder.state().isAuthenticated);
        QSignalSpy changed(&holder, &KdsStateNotifier::changed);
        holder.resetData();
        QCOMPARE(changed.count(), 1);
        // The reset goes back to the shared initial object, with one signal for all the fields
        // together.
        QCOMPARE(holder.stateObject(), KdsStateNotifier::initialState());
        QVERIFY(!holder.state().isAuthenticated);
        QVERIFY(holder.state().salesDetailList.isEmpty());
        QCOMPARE(holder.state().selectedDishStatusFilter, DishStatusFilter::all);
    }

    void staff_readsAndWritesTheLoginReplyKeys()
    {
        // The id comes as the number 7 and is kept as text, so the map written back holds "7".
        const Staff s = Staff::fromMap(Json{{"id", 7}, {"staffCode", "1001"}, {"staffName", "王师傅"}});
        QCOMPARE(s.id, u"7"_s);
        QCOMPARE(s.toMap(), (Json{{"id", "7"}, {"staffCode", "1001"}, {"staffName", "王师傅"}}));
        // A missing name is written as null under its key; at() would throw if the key were left
        // out.
        QVERIFY(Staff::fromMap(Json::object()).toMap().at("staffName").is_null());
    }
};

KDS_TEST_CLASS(KdsStateNotifierTest)
#include "kds_state_notifier_test.moc"
