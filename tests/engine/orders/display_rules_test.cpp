// Which dish lines a display shows and what the enrichment writes onto them: the scope and its caches,
// the two filters with their counts and labels, minutes, levels, the quantity rule, search, scan, add-ons.
#include "core/l10n/kds_localizations.h"
#include "engine/config/kds_display_scope.h"
#include "engine/orders/kds_enrichment.h"
#include "engine_rig.h"
#include "records/kds_grid_adaptive.h"
#include "records/map_read.h"
#include "test_registry.h"

#include <QScopeGuard>
#include <QTest>
#include <ctime>

using namespace kds;
using namespace kdstest;
using namespace Qt::StringLiterals;

namespace {

// The three texts follow the member order of KdsDisplayScope, categories, tables, dishes. Swapping
// two of them would still compile, as they share one type. An empty text gives a map that hides
// nothing.
KdsDisplayScope scopeOf(const QString &categories, const QString &tables, const QString &dishes)
{
    return KdsDisplayScope{KdsDisplayScope::parseHideMap(categories), KdsDisplayScope::parseHideMap(tables),
                           KdsDisplayScope::parseHideMap(dishes)};
}

// 09:30:00 on the rig's clock minus minutes.
QString minutesAgo(const ManualClock &clock, double minutes)
{
    // Fractions of a minute work, since the sum is done in milliseconds, but the text is cut to
    // whole seconds. A negative number gives a time in the future: -5 comes out as 09:35:00.
    return clock.now().addMSecs(qint64(-minutes * 60'000)).toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

// A new enricher for each call means no record is reused from an earlier call, so a test may
// change the line and call again. Search and barcode are left empty and the default scope hides
// nothing, which leaves the line's own numbers, the config and the clock to decide the result.
KdsEnrichResult enrichOne(const SalesDetail &line, const KdsConfig &config, qint64 nowMicros,
                          const QList<KdsDeviceItem> &deviceItems = {}, const QList<Shared<Salesh>> &orders = {})
{
    KdsLineEnricher enricher;
    KdsEnrichInput input{{KdsLine(line)}, orders, deviceItems, {}, {}, u"TIMER"_s};
    return enricher.enrich(input, KdsDisplayScope(), config, nowMicros);
}

} // namespace

// The tests build their own enrichers, caches and clocks, so their order does not matter. The one
// thing shared by the whole process is the time zone, which the summer time test changes and puts
// back.
class DisplayRulesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // One row per rule; the first rule that applies decides.
    void visibility_data()
    {
        QTest::addColumn<SalesDetail>("line");
        QTest::addColumn<QString>("categories");
        QTest::addColumn<QString>("tables");
        QTest::addColumn<QString>("dishes");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("reason");
        // The rows lean on what dish() fills in: category C1, table T1 and dish key S1. If those
        // defaults change, the hide maps below no longer match and the rows that expect a hidden
        // dish fail.
        const SalesDetail base = dish(u"1"_s);
        // Edits a copy, so that one row's change does not leak into the next.
        auto with = [&base](auto edit) {
            SalesDetail d = base;
            edit(d);
            return d;
        };
        QTest::newRow("ordinary dish") << base << u""_s << u""_s << u""_s << true << u""_s;
        QTest::newRow("set parent") << with([](SalesDetail &d) { d.itemType = u"G"_s; }) << u""_s << u""_s << u""_s
                                    << false << u""_s;
        QTest::newRow("add-on") << with([](SalesDetail &d) { d.relatedType = u"A"_s; }) << u""_s << u""_s << u""_s
                                << false << u""_s;
        QTest::newRow("voided order type")
            << with([](SalesDetail &d) { d.orderType = u"V"_s; }) << u""_s << u""_s << u""_s << false << u""_s;
        QTest::newRow("category hidden by 1") << base << uR"({"C1":1})"_s << u""_s << u""_s << false << u"分类定位"_s;
        QTest::newRow("category shown by 0") << base << uR"({"C1":0})"_s << u""_s << u""_s << true << u""_s;
        // A filled cateId2 replaces the first category in the lookup. C20 is not in the map, so
        // the line shows although C1 is hidden.
        QTest::newRow("cateId2 decides") << with([](SalesDetail &d) { d.cateId2 = u"C20"_s; }) << uR"({"C1":1})"_s
                                         << u""_s << u""_s << true << u""_s;
        QTest::newRow("empty cateId2 falls back") << with([](SalesDetail &d) { d.cateId2 = u""_s; }) << uR"({"C1":1})"_s
                                                  << u""_s << u""_s << false << u"分类定位"_s;
        // The flag may come as the text "1" as well as the number.
        QTest::newRow("table hidden") << base << u""_s << uR"({"T1":"1"})"_s << u""_s << false << u"桌台定位"_s;
        // For dishes the key alone decides. The same 0 that shows a category here hides the dish,
        // so the dish map must not be read with the category rule.
        QTest::newRow("dish key present with 0 hides")
            << base << u""_s << u""_s << uR"({"S1":0})"_s << false << u"菜品设置"_s;
        // Hidden without a label: a reason text is given for the three hide maps, not for a line
        // dropped because of its status or kind.
        QTest::newRow("status 2") << with([](SalesDetail &d) { d.status = u"2"_s; }) << u""_s << u""_s << u""_s << false
                                  << u""_s;
        QTest::newRow("origin copy") << with([](SalesDetail &d) { d.orgSalesFlag = u"1"_s; }) << u""_s << u""_s << u""_s
                                     << false << u""_s;
        // Both rules hide this line. An add-on alone gives no reason, as the add-on row above
        // shows, but here the category's label is expected, so the reason is looked up apart from
        // the line's kind.
        QTest::newRow("kind wins over category") << with([](SalesDetail &d) { d.relatedType = u"A"_s; })
                                                 << uR"({"C1":1})"_s << u""_s << u""_s << false << u"分类定位"_s;
        // Two kinds of bad input: text that is not JSON, and valid JSON that is a list and not a
        // map. Both must end as an empty map, so a damaged setting leaves the dishes on the
        // display.
        QTest::newRow("invalid JSON hides nothing") << base << u"{not json"_s << u"[1]"_s << u""_s << true << u""_s;
    }
    void visibility()
    {
        QFETCH(SalesDetail, line);
        QFETCH(QString, categories);
        QFETCH(QString, tables);
        QFETCH(QString, dishes);
        QFETCH(bool, visible);
        QFETCH(QString, reason);
        const KdsDisplayScope scope = scopeOf(categories, tables, dishes);
        QCOMPARE(scope.isVisible(line), visible);
        // A missing reason is compared as empty text, so the rows with an empty reason cover
        // visible lines and lines hidden without a label alike.
        QCOMPARE(scope.hiddenReasonOf(line).value_or(QString()), reason);
    }

    // The parse cache keeps even an unreadable text's empty map, and starts over past 31 texts.
    void parseCache_cachesByTextAndIsBounded()
    {
        KdsScopeCache cache;
        QVERIFY(cache.parseJsonMap(u"{oops"_s).isEmpty());
        QVERIFY(cache.parseJsonMap(u"{oops"_s).isEmpty());
        // parseCount() counts the parses done, parsedCount() the texts held. One parse for two
        // calls shows that the failed text was kept too and is not tried again at each lookup.
        QCOMPARE(cache.parseCount(), 1);
        QVERIFY(cache.parseJsonMap(std::nullopt).isEmpty());
        QVERIFY(cache.parseJsonMap(u""_s).isEmpty());
        // A missing and an empty text are answered with an empty map and take no place in the
        // cache; the one text held is still the unreadable one.
        QCOMPARE(cache.parsedCount(), 1);
        for (int i = 0; i < 31; ++i)
            cache.parseJsonMap(u"{\"k%1\":1}"_s.arg(i));
        // The unreadable text plus 31 new ones make 32, and nothing has been dropped so far.
        QCOMPARE(cache.parsedCount(), 32);
        QCOMPARE(cache.parseJsonMap(u"{\"x\":1}"_s).value(u"x"_s), u"1"_s); // 32 held: emptied first
        QCOMPARE(cache.parsedCount(), 1);

        KdsConfig config = KdsConfig::initial();
        config.dwCategoryIsshowMap = uR"({"12":1,"13":0})"_s;
        const KdsDisplayScope &scope = cache.scope(config);
        QVERIFY(KdsDisplayScope::isHidden(scope.categories, u"12"_s));
        QVERIFY(!KdsDisplayScope::isHidden(scope.categories, u"13"_s));
        const int parses = cache.parseCount();
        cache.scope(config);
        // The same three texts give the same scope without a further parse, so asking for the
        // scope again with unchanged settings costs no JSON reading.
        QCOMPARE(cache.parseCount(), parses);
        // The config object is the same and one of its texts differs, so the cache has to compare
        // the texts and not the object. The scope is fetched again for the check instead of going
        // through the reference taken above.
        config.dwTableIsshowMap = uR"({"T9":1})"_s;
        QVERIFY(KdsDisplayScope::isHidden(cache.scope(config).tables, u"T9"_s));
    }

    void takeoutClass_data()
    {
        QTest::addColumn<QString>("salesType");
        QTest::addColumn<bool>("mealBox");
        QTest::addColumn<TakeoutFilter>("expected");
        QTest::newRow("T") << u"T"_s << false << TakeoutFilter::takeout;
        // The meal box has a say for type N alone. O with a box stays takeout, and X with a box in
        // the next row stays dine-in.
        QTest::newRow("O") << u"O"_s << true << TakeoutFilter::takeout;
        QTest::newRow("other") << u"X"_s << true << TakeoutFilter::dineIn;
        QTest::newRow("N without box") << u"N"_s << false << TakeoutFilter::dineIn;
        QTest::newRow("N with box") << u"N"_s << true << TakeoutFilter::packing;
    }
    void takeoutClass()
    {
        QFETCH(QString, salesType);
        QFETCH(bool, mealBox);
        QFETCH(TakeoutFilter, expected);
        Salesh order;
        order.id = u"O1"_s;
        order.salesType = salesType;
        SalesDetail line = dish(u"1"_s);
        // "2" asks for a box and "1" does not, so a check for a non-empty value would class both
        // as packed.
        line.isNeedMealBox = mealBox ? u"2"_s : u"1"_s;
        // packedOrderIds() gathers the orders that have a line with a box, and classifyTakeout()
        // looks the order's id up among them. The order must therefore carry the same id, O1, that
        // dish() puts on the line.
        QCOMPARE(classifyTakeout(order, packedOrderIds({KdsLine(line)})), expected);
    }

    // Level 2 is not overdue; a waiting and called line counts under both.
    void dishStatusCounts()
    {
        // The lines made here share the id "x", so the counts below hold only if lines are counted
        // and not distinct ids.
        auto line = [](qint64 level, const char *waiting, const char *called, qint64 urge) {
            SalesDetail d = dish(u"x"_s);
            d.outTimeFlag = level;
            d.isWaitingDish = QString::fromLatin1(waiting);
            d.isCalledDish = QString::fromLatin1(called);
            d.urgeCount = urge;
            return KdsLine(d);
        };
        // Whether a dish was added later is not read from the line: it counts because its id is in
        // the set passed as the second argument. The "x" lines are not in that set.
        SalesDetail added = dish(u"A"_s);
        const auto counts = countDishStatus(
            {line(2, "N", "0", 0), line(1, "Y", "1", 0), line(4, "N", "0", 3), line(3, "N", "1", 1), KdsLine(added)},
            {u"A"_s});
        QCOMPARE(counts.size(), size_t(5));
        // Levels 1, 4 and 3 count and level 2 does not, so a test for "level above 0" would
        // wrongly give 4.
        QCOMPARE(counts.at(DishStatusFilter::overdue), 3);
        QCOMPARE(counts.at(DishStatusFilter::waiting), 1);
        QCOMPARE(counts.at(DishStatusFilter::called), 2);
        // Counts lines, not urges: 3 urges on one line and 1 on another make 2.
        QCOMPARE(counts.at(DishStatusFilter::urged), 2);
        QCOMPARE(counts.at(DishStatusFilter::addDish), 1);
        QVERIFY(!counts.contains(DishStatusFilter::all));
    }

    void chipLabels()
    {
        const KdsLocalizations &zh = KdsLocalizations::lookup(KdsLocaleHelper::parseLocale(u"zh"_s));
        const KdsLocalizations &en = KdsLocalizations::lookup(KdsLocaleHelper::parseLocale(u"en"_s));
        QCOMPARE(labelOf(TakeoutFilter::all, zh), u"全部"_s);
        QCOMPARE(labelOf(TakeoutFilter::all, en), u"All"_s);
        QCOMPARE(labelOf(DishStatusFilter::all, en), u"All"_s);
        QCOMPARE(labelOf(TakeoutFilter::packing, zh), u"打包"_s);
        QCOMPARE(labelOf(DishStatusFilter::overdue, zh), u"超时"_s);
        QCOMPARE(labelOf(DishStatusFilter::waiting, zh), u"等叫"_s);
        QCOMPARE(labelOf(DishStatusFilter::called, zh), u"叫起"_s);
        QCOMPARE(labelOf(DishStatusFilter::urged, zh), u"催菜"_s);
        QCOMPARE(labelOf(DishStatusFilter::addDish, zh), u"加菜"_s);
        // textForm() gives the enum's name with its value and takes no language, unlike labelOf().
        QCOMPARE(textForm(DishStatusFilter::urged), u"DishStatusFilter.urged"_s);
    }

    // T 10, S2 10, S3 5 and T 10 with no further steps, from the Part's examples.
    void timeoutLevels_data()
    {
        QTest::addColumn<qint64>("timeout");
        QTest::addColumn<qint64>("s2");
        QTest::addColumn<qint64>("s3");
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<qint64>("level");
        // The limits are 10, 10 + 10 = 20 and 20 + 5 = 25, and a level starts when its limit is
        // reached. This differs from the dish monitor's ksmLevel(), where the limit must be
        // passed: there 15 of 15 is still level 0.
        const std::pair<qint64, qint64> steps[] = {{9, 0}, {10, 1}, {19, 1}, {20, 3}, {24, 3}, {25, 4}};
        for (const auto &[m, l] : steps)
            QTest::addRow("10/10/5 at %lld", m) << qint64(10) << qint64(10) << qint64(5) << m << l;
        // With no further steps the three limits meet at 10. The early warning, level 2, covers
        // the last 3 minutes, from 10 - 3 = 7 to 9; at 10 the line goes straight to level 4
        // without showing 1 or 3.
        const std::pair<qint64, qint64> close[] = {{6, 0}, {7, 2}, {9, 2}, {10, 4}};
        for (const auto &[m, l] : close)
            QTest::addRow("10/0/0 at %lld", m) << qint64(10) << qint64(0) << qint64(0) << m << l;
        QTest::newRow("no timeout") << qint64(0) << qint64(10) << qint64(5) << qint64(100) << qint64(0);
    }
    void timeoutLevels()
    {
        QFETCH(qint64, timeout);
        QFETCH(qint64, s2);
        QFETCH(qint64, s3);
        QFETCH(qint64, minutes);
        QFETCH(qint64, level);
        QCOMPARE(timeoutLevel(timeout, 1, minutes, s2, s3), level);
        QCOMPARE(timeoutLevel(timeout, 0, minutes, s2, s3), 0); // nothing waiting: never overdue
    }

    void minutesWaited_data()
    {
        QTest::addColumn<QString>("created");
        QTest::addColumn<qint64>("minutes");
        // Whole minutes that have passed, with no rounding: 59 seconds are 0 and 60 seconds are 1.
        QTest::newRow("59 s") << u"2026-12-14 09:29:01"_s << qint64(0);
        QTest::newRow("60 s") << u"2026-12-14 09:29:00"_s << qint64(1);
        QTest::newRow("T separator") << u"2026-12-14T09:00:00"_s << qint64(30);
        QTest::newRow("zone UTC") << u"2026-12-14T01:20:00Z"_s << qint64(10); // 09:20 in Shanghai
        // A time 15 minutes ahead gives 0 and not -15. Empty and unreadable texts give 0 too, so a
        // line with a bad time does not become overdue by it.
        QTest::newRow("future") << u"2026-12-14 09:45:00"_s << qint64(0);
        QTest::newRow("empty") << u""_s << qint64(0);
        QTest::newRow("unreadable") << u"yesterday"_s << qint64(0);
        // Beyond what microseconds can hold: unreadable, not billions of minutes.
        QTest::newRow("year 300000") << u"300000-01-01 00:00:00"_s << qint64(0);
        QTest::newRow("year -300000") << u"-300000-01-01T00:00:00Z"_s << qint64(0);
    }
    void minutesWaited()
    {
        QFETCH(QString, created);
        QFETCH(qint64, minutes);
        ManualClock clock;
        KdsLineEnricher enricher;
        QCOMPARE(enricher.minutesSince(created, clock.nowMicros(), false), minutes);
    }

    // The plain times a load holds are read from the start of their local hour; in a zone with summer time they
    // read as the general reading reads them, on either side of each change and within the hours that change.
    void plainTimes_readAsTheGeneralReading_acrossSummerTime()
    {
        const QByteArray zone = qgetenv("TZ");
        // The local zone belongs to the process, so the C library has to be told to read TZ again
        // with tzset(), both here and when the old value is put back.
        qputenv("TZ", "Europe/Berlin");
        tzset();
        // A failed QCOMPARE returns from the function at once. The guard puts the zone back on
        // that path too; otherwise the tests that run later would read their times as Berlin time.
        const auto restore = qScopeGuard([&zone] {
            qputenv("TZ", zone);
            tzset();
        });
        // The expected values are given in UTC, so working them out does not depend on the local
        // rules under test.
        const auto utc = [](const char *text) {
            return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toMSecsSinceEpoch();
        };
        // Berlin is two hours ahead of UTC in summer and one in winter. On 29 March 01:59:59 is
        // 00:59:59Z, and the next second is 03:00:00, or 01:00:00Z. On 25 October 01:30:00 is
        // still summer time, 23:30:00Z the day before, while 04:00:00 is winter time, 03:00:00Z.
        const struct
        {
            const char *local;
            std::optional<qint64> expected; // nothing: as the general reading finds it
        } times[] = {
            {"2026-07-01 12:34:56", utc("2026-07-01T10:34:56Z")},
            {"2026-07-01T12:00:07", utc("2026-07-01T10:00:07Z")},
            {"2026-12-14 09:29:01", utc("2026-12-14T08:29:01Z")},
            {"2026-03-29 01:59:59", utc("2026-03-29T00:59:59Z")},
            {"2026-03-29 03:00:00", utc("2026-03-29T01:00:00Z")},
            {"2026-03-29 02:30:00", std::nullopt}, // within the hour that does not exist
            {"2026-10-25 01:30:00", utc("2026-10-24T23:30:00Z")},
            {"2026-10-25 02:30:00", std::nullopt}, // the hour that comes twice
            {"2026-10-25 04:00:00", utc("2026-10-25T03:00:00Z")},
            {"2026-02-30 10:00:00", std::nullopt}, // no such day: unreadable
            {"2026-07-01 24:00:00", std::nullopt},
        };
        // Declared outside the loop, so that the first round fills it and the second round finds
        // its hours there. Inside the loop both rounds would test the empty state.
        KdsLocalHours hours;
        for (int round = 0; round < 2; ++round) { // the second from the hours kept
            for (const auto &t : times) {
                const QString text = QString::fromLatin1(t.local);
                const std::optional<qint64> general = parseIsoDateTimeMs(text);
                // With the hours, 12:34:56 is the start of hour 12 plus 34 * 60 + 56 = 2096
                // seconds. Comparing with the reading that gets no hours also covers the rows
                // without a fixed expectation.
                QCOMPARE(parseIsoDateTimeMs(text, &hours), general);
                if (t.expected)
                    QCOMPARE(general, t.expected);
            }
        }
        // The loop only shows that both readings agree; this pins down that a day that does not
        // exist is refused, even with hours already kept.
        QVERIFY(!parseIsoDateTimeMs(u"2026-02-30 10:00:00"_s, &hours));
        // An hour's key is the Julian day times 24 plus the hour, here 12 for the July rows.
        // Without this check the test would also pass if the hours were never used.
        QVERIFY(hours.contains(QDate(2026, 7, 1).toJulianDay() * 24 + 12)); // the hours were kept
    }

    void minutesOfLooseValues()
    {
        const Json values = Json::array({12, 12.9, -3.7, " 7 ", "8.6", "", "abc", nullptr});
        // Fractions are cut toward zero, so 12.9 gives 12 and -3.7 gives -3; text is trimmed first
        // and follows the same rule. Negative values come through, while empty, non-numeric and
        // null values give nothing, which is not the same as 0.
        const std::optional<qint64> expected[] = {12, 12, -3, 7, 8, std::nullopt, std::nullopt, std::nullopt};
        for (size_t i = 0; i < values.size(); ++i)
            QCOMPARE(minutesOf(&values[i]), expected[i]);
    }

    // outNum, minutes, level, urge count and the device override on the enriched copy.
    void enrichment_writesTheCardFields()
    {
        ManualClock clock;
        KdsConfig config = KdsConfig::initial();
        SalesDetail line = dish(u"1"_s, u"O1"_s, 5);
        // What is still waiting is the quantity sold less what is crossed out, in making and
        // returned: 5 - 1 - 1 - 1 = 2.
        line.crossoutNum = 1;
        line.productionNum = 1;
        line.returnQty = 1;
        line.timeout = 10;
        line.itemId = u"I1"_s;
        line.createdTime = minutesAgo(clock, 12);
        Salesh order;
        order.id = u"O1"_s;
        order.rushNum = 2;
        KdsEnrichResult r = enrichOne(line, config, clock.nowMicros(), {}, {Shared<Salesh>(order)});
        QCOMPARE(r.shown.size(), 1);
        // This refers to a record held by r, and r is assigned again further down, so e must not
        // be read after that.
        const SalesDetail &e = *r.shown.first();
        QCOMPARE(e.outNum, 2.0);
        QCOMPARE(e.outMinutes, 12);
        QCOMPARE(e.outTimeFlag, 1);
        QCOMPARE(e.urgeCount, 2); // inherited from the order's rush count
        QVERIFY(r.overdue.contains(u"1"_s));
        QVERIFY(r.overdue.lines.value(u"1"_s).sameAs(r.overdue.lines.value(u"1"_s)));

        // An override of 0 switches the timeout off even with one on the line.
        r = enrichOne(line, config, clock.nowMicros(),
                      {KdsDeviceItem::fromMap(Json{{"itemId", "I1"}, {"timeout", 0}})});
        QCOMPARE(r.shown.first()->outTimeFlag, 0);
        QVERIFY(r.overdue.isEmpty());
        // A future creation time waits 0 minutes: level 0 with the default steps.
        line.createdTime = minutesAgo(clock, -5);
        r = enrichOne(line, config, clock.nowMicros());
        QCOMPARE(r.shown.first()->outMinutes, 0);
        QCOMPARE(r.shown.first()->outTimeFlag, 0);
        // All of it in making: waiting 0, never overdue.
        line.createdTime = minutesAgo(clock, 60);
        // 5 - 1 - 3 - 1 = 0 are left waiting. The line stays on the display, as the size of what
        // was returned is not the quantity sold, but an hour's wait against a timeout of 10 does
        // not make it overdue.
        line.productionNum = 3;
        r = enrichOne(line, config, clock.nowMicros());
        QCOMPARE(r.shown.first()->outNum, 0.0);
        QCOMPARE(r.shown.first()->outTimeFlag, 0);
        QVERIFY(r.overdue.isEmpty());
    }

    // The largest numbers the cashier can send, bounded where they are read: a fresh dish is not overdue.
    void enrichment_hugeTimeoutsKeepAFreshDishFresh()
    {
        ManualClock clock;
        // Both settings go through KdsConfig::fromMap(), one as the largest 64-bit integer and one
        // as a real far beyond it, because the bounding happens while reading. Setting the fields
        // directly would skip it.
        const KdsConfig config =
            KdsConfig::fromMap(Json::parse(R"({"SECONDARY_TIMEOUT": 9223372036854775807, "THIRD_TIMEOUT": 1e300})"),
                               KdsGridAdaptive::unknownScreenLayout());
        SalesDetail line = dish(u"1"_s);
        line.timeout = SalesDetail::fromMap(Json::parse(R"({"timeout": 9223372036854775807})")).timeout;
        // The bound has to leave room for adding the timeout and the two steps. Without it the sum
        // could overflow, and a dish one minute old might pass for long overdue.
        QCOMPARE(line.timeout, lenient::kMaxMinutes);
        line.createdTime = minutesAgo(clock, 1);
        const KdsEnrichResult r = enrichOne(line, config, clock.nowMicros());
        QCOMPARE(r.shown.first()->outMinutes, 1);
        QCOMPARE(r.shown.first()->outTimeFlag, 0);
        QVERIFY(r.overdue.isEmpty());
    }

    void quantityRule_data()
    {
        QTest::addColumn<double>("sold");
        QTest::addColumn<double>("returned");
        QTest::addColumn<bool>("shown");
        QTest::newRow("fully returned") << 2.0 << 2.0 << false;
        // The line is dropped when the returned quantity equals the sold one, not when it reaches
        // it. With 3 returned of 2 the line stays, and its waiting quantity is held at 0 instead
        // of -1. A line with 0 sold and 0 returned goes by the same equality.
        QTest::newRow("over-returned stays") << 2.0 << 3.0 << true;
        QTest::newRow("nothing sold") << 0.0 << 0.0 << false;
        QTest::newRow("normal") << 2.0 << 0.0 << true;
    }
    void quantityRule()
    {
        QFETCH(double, sold);
        QFETCH(double, returned);
        QFETCH(bool, shown);
        SalesDetail line = dish(u"1"_s, u"O1"_s, sold);
        line.returnQty = returned;
        const KdsEnrichResult r = enrichOne(line, KdsConfig::initial(), ManualClock().nowMicros());
        QCOMPARE(!r.shown.isEmpty(), shown);
        if (shown)
            QCOMPARE(r.shown.first()->outNum, 0.0 + std::max(0.0, sold - returned));
    }

    void search_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<QString>("scanSetting");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("cleared");
        // The code is computed here, so the rows do not hold a fixed one that would break if the
        // way it is made changed.
        const QString code2 = scanCodeOf(u"2"_s);
        QTest::newRow("name case-insensitive") << u"abc"_s << u""_s << u"0"_s << QStringList{u"1"_s} << false;
        // The search text is lowered to "xy" but the item code "XY12" is not, so letters typed for
        // a code find nothing. Digits have no case, which is why "12" in the next row does find
        // it. Names and pinyin are matched without regard to case.
        QTest::newRow("code compared with the lowered search") << u"XY"_s << u""_s << u"0"_s << QStringList{} << false;
        QTest::newRow("code digits") << u"12"_s << u""_s << u"0"_s << QStringList{u"2"_s} << false;
        QTest::newRow("pinyin") << u"gbjd"_s << u""_s << u"0"_s << QStringList{u"2"_s} << false;
        // With scanning off a barcode is ignored, and both dishes stay even though "zzz" matches
        // neither of them.
        QTest::newRow("only barcode filters nothing")
            << u""_s << u"zzz"_s << u"0"_s << QStringList{u"1"_s, u"2"_s} << false;
        QTest::newRow("scan match shows one and clears")
            << u""_s << code2.toUpper() << u"2"_s << QStringList{u"2"_s} << true;
        // The setting is a text read as a number, so "2.0" works as "2". The code stands in the
        // search field this time and not in the barcode field, and it must be recognised there
        // too.
        QTest::newRow("scan setting 2.0") << code2 << u""_s << u"2.0"_s << QStringList{u"2"_s} << true;
    }
    void search()
    {
        QFETCH(QString, search);
        QFETCH(QString, barcode);
        QFETCH(QString, scanSetting);
        QFETCH(QStringList, shown);
        QFETCH(bool, cleared);
        SalesDetail a = dish(u"1"_s);
        a.itemName = u"ABC炒饭"_s;
        SalesDetail b = dish(u"2"_s);
        b.itemCode = u"XY12"_s;
        b.itemName = u"宫保鸡丁"_s;
        b.pyCode = u"GBJD"_s;
        KdsConfig config = KdsConfig::initial();
        config.isOpenItemScanBarcode = scanSetting;
        KdsLineEnricher enricher;
        const KdsEnrichResult r =
            enricher.enrich(KdsEnrichInput{{KdsLine(a), KdsLine(b)}, {}, {}, search, barcode, u"SEARCH"_s},
                            KdsDisplayScope(), config, ManualClock().nowMicros());
        QStringList ids;
        for (const KdsLine &l : r.shown)
            ids.append(*l->id);
        QCOMPARE(ids, shown);
        // scanMatched is true in the rows where a scan found its dish, and false for a plain
        // search that also leaves one line, so the two can be told apart.
        QCOMPARE(r.scanMatched, cleared);
    }

    void scanCode_isSixteenLowerHexDigits()
    {
        const QString code = scanCodeOf(u"D1"_s);
        QCOMPARE(code.size(), 16);
        QCOMPARE(code, code.toLower());
        QCOMPARE(scanCodeOf(u"D1"_s), code);
        QVERIFY(scanCodeOf(u"D2"_s) != code);
        // A missing id and an empty one share a code, so the code alone cannot tell two lines
        // without ids from each other.
        QCOMPARE(scanCodeOf(std::nullopt), scanCodeOf(u""_s));
    }

    // Called lines first by call time, the rest in their order; add-ons grouped under their dish.
    void calledFirst_andAddOns()
    {
        SalesDetail plain1 = dish(u"1"_s), called1 = dish(u"2"_s), plain2 = dish(u"3"_s), called2 = dish(u"4"_s);
        called1.isCalledDish = u"1"_s;
        called1.calledDishTime = u"2026-12-14 10:05:00"_s;
        called2.isCalledDish = u"1"_s;
        called2.calledDishTime = u"2026-12-14 10:01:00"_s;
        SalesDetail addOn1 = dish(u"a1"_s), addOn2 = dish(u"a2"_s);
        for (SalesDetail *a : {&addOn1, &addOn2}) {
            a->relatedType = u"A"_s;
            a->parentId = u"1"_s;
        }
        addOn1.itemName = u"加饭"_s;
        addOn2.itemName = u"加蛋"_s;
        addOn2.salesQty = 1.5;
        KdsLineEnricher enricher;
        const KdsEnrichResult r = enricher.enrich(
            KdsEnrichInput{toLines({plain1, called1, addOn1, plain2, called2, addOn2}), {}, {}, {}, {}, u"TIMER"_s},
            KdsDisplayScope(), KdsConfig::initial(), ManualClock().nowMicros());
        QStringList ids;
        for (const KdsLine &l : r.shown)
            ids.append(*l->id);
        QCOMPARE(ids, (QStringList{u"4"_s, u"2"_s, u"1"_s, u"3"_s}));
        const SalesDetail &withAddOns = *r.shown[2];
        QCOMPARE(withAddOns.addList.size(), size_t(2));
        // Each add-on is written as name, star, quantity and a closing bar, in input order. Whole
        // quantities keep a decimal: 1 is written as 1.0.
        QCOMPARE(withAddOns.tmpAddText, u"加饭*1.0|加蛋*1.5|"_s);
        QVERIFY(!r.shown[3]->tmpAddText); // no add-ons: its own text (none) stays
    }

    // An unchanged line keeps its enriched record from one pass to the next; a changed input makes a new one.
    void enrichment_reusesUnchangedLines()
    {
        ManualClock clock;
        KdsLineEnricher enricher;
        SalesDetail line = dish(u"1"_s);
        line.createdTime = minutesAgo(clock, 3);
        // The input holds this one shared record in all three passes, so the minutes waited are
        // the one thing that differs between them.
        const KdsLine raw(line);
        KdsEnrichInput input{{raw}, {}, {}, {}, {}, u"TIMER"_s};
        const KdsLine first =
            enricher.enrich(input, KdsDisplayScope(), KdsConfig::initial(), clock.nowMicros()).shown[0];
        // The wait goes from 3:00 to 3:30, still 3 whole minutes. The next step brings it to 4:00,
        // the first moment at which the card has something new to show.
        clock.advance(30'000);
        const KdsLine second =
            enricher.enrich(input, KdsDisplayScope(), KdsConfig::initial(), clock.nowMicros()).shown[0];
        // The record itself must be the same, not merely equal in the fields compared.
        QVERIFY(second.sameAs(first));
        clock.advance(30'000); // a new minute
        const KdsLine third =
            enricher.enrich(input, KdsDisplayScope(), KdsConfig::initial(), clock.nowMicros()).shown[0];
        QVERIFY(!third.sameAs(first));
        QCOMPARE(third->outMinutes, 4);
    }

    // What an enricher keeps from its last pass (the heads' rush counts, the overdue lines' index) gives what a
    // fresh enricher gives over the same input, whatever changed in between.
    void enrichmentKeptFromPassToPass_equalsAFreshPass_data()
    {
        QTest::addColumn<QString>("change");
        // These texts are matched word for word by the chain of branches in the test. A new or
        // reworded entry without its own branch would run as "nothing" and still pass.
        for (const char *change :
             {"nothing", "a head's rush count changed", "a head added", "a second head of a known order added",
              "an order's first head replaced", "an order's second head replaced", "heads reordered", "a head gone",
              "a head's id changed in its place", "minutes later: more lines overdue", "an overdue line served",
              "an overdue line's record replaced", "lines reordered", "an overdue line added",
              "an overdue line of a known id added at the end"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }
    void enrichmentKeptFromPassToPass_equalsAFreshPass()
    {
        QFETCH(QString, change);
        ManualClock clock;
        const KdsConfig config = KdsConfig::initial();
        auto head = [](const QString &id, qint64 rush) {
            Salesh h;
            h.id = id;
            h.rushNum = rush;
            return Shared<Salesh>(h);
        };
        // Orders O0..O5, O2 with a second head; three lines each, created 2 to 40 minutes ago, timeout 15 (L2 and
        // L3 overdue, L0 not).
        QList<Shared<Salesh>> heads{head(u"O0"_s, 0), head(u"O1"_s, 1), head(u"O2"_s, 2),
                                    head(u"O3"_s, 0), head(u"O2"_s, 7), head(u"O4"_s, 3)};
        QList<KdsLine> lines;
        // Line i belongs to order i / 3. The ages come from 2 + (i * 7) % 39: L0 is 2 minutes old,
        // L1 9, L2 16 and L3 23, which mixes late and fresh lines in one order. Six minutes later
        // L1 reaches 15 and becomes overdue too.
        for (int i = 0; i < 18; ++i) {
            SalesDetail d = dish(u"L%1"_s.arg(i), u"O%1"_s.arg(i / 3), 2);
            d.timeout = 15;
            d.createdTime = minutesAgo(clock, 2 + (i * 7) % 39);
            lines.append(KdsLine(d));
        }
        KdsLineEnricher kept;
        // Captures by reference, so the call after the change sees the altered lines and heads.
        auto inputOf = [&] { return KdsEnrichInput{lines, heads, {}, {}, {}, u"TIMER"_s}; };
        (void)kept.enrich(inputOf(), KdsDisplayScope(), config, clock.nowMicros());

        // Edits a copy and wraps it in a new KdsLine. The record from the first pass stays
        // untouched, which is how a changed line reaches the enricher here: as another record, not
        // as the old one altered in place.
        auto replaced = [](const KdsLine &line, auto edit) {
            SalesDetail d = *line;
            edit(d);
            return KdsLine(std::move(d));
        };
        if (change == u"a head's rush count changed"_s)
            heads[1] = head(u"O1"_s, 5);
        else if (change == u"a head added"_s)
            heads.append(head(u"O5"_s, 4));
        else if (change == u"a second head of a known order added"_s)
            heads.append(head(u"O1"_s, 9));
        else if (change == u"an order's first head replaced"_s)
            heads[2] = head(u"O2"_s, 6);
        else if (change == u"an order's second head replaced"_s)
            heads[4] = head(u"O2"_s, 8);
        else if (change == u"heads reordered"_s)
            heads.swapItemsAt(2, 4);
        else if (change == u"a head gone"_s)
            heads.removeAt(2);
        else if (change == u"a head's id changed in its place"_s)
            heads[1] = head(u"O5"_s, 1);
        else if (change == u"minutes later: more lines overdue"_s)
            clock.advance(6 * 60'000);
        else if (change == u"an overdue line served"_s)
            lines[2] = replaced(lines[2], [](SalesDetail &d) { d.crossoutNum = 2; });
        else if (change == u"an overdue line's record replaced"_s)
            lines[2] = replaced(lines[2], [](SalesDetail &d) { d.urgeCount = 1; });
        else if (change == u"lines reordered"_s)
            lines.swapItemsAt(2, 3); // both overdue
        else if (change == u"an overdue line added"_s)
            lines.append(replaced(lines[3], [](SalesDetail &d) { d.id = u"L99"_s; }));
        else if (change == u"an overdue line of a known id added at the end"_s)
            lines.append(replaced(lines[2], [](SalesDetail &d) { d.urgeCount = 2; }));

        // Both enrichers get the same input at the same clock time. The one difference is that
        // kept has seen the state before the change, so a mismatch can only come from something it
        // held on to.
        const KdsEnrichResult got = kept.enrich(inputOf(), KdsDisplayScope(), config, clock.nowMicros());
        KdsLineEnricher fresh;
        const KdsEnrichResult expected = fresh.enrich(inputOf(), KdsDisplayScope(), config, clock.nowMicros());
        // Puts the fields that depend on kept data into one text per card, so a failed comparison
        // shows which card and which value differ. A missing urge count is written as -1 to keep
        // it apart from 0.
        auto cards = [](const KdsEnrichResult &r) {
            QStringList out;
            for (const KdsLine &line : r.shown)
                out.append(u"%1 urge %2 level %3 minutes %4"_s.arg(*line->id)
                               .arg(line->urgeCount.value_or(-1))
                               .arg(line->outTimeFlag)
                               .arg(line->outMinutes));
            return out;
        };
        QCOMPARE(cards(got), cards(expected));
        // Guards the checks below: with no overdue lines they would compare empty with empty and
        // prove nothing.
        QVERIFY(!expected.overdue.isEmpty());
        QCOMPARE(got.overdue.ids, expected.overdue.ids);
        // The index must lead to the current record. After L2's record is replaced, an index kept
        // from the first pass would still have the right id but the wrong line behind it.
        for (const QString &id : expected.overdue.ids)
            QVERIFY(got.overdue.lines.value(id).sameAs(expected.overdue.lines.value(id)));
        // The loop goes through the expected ids and would miss a line left over in the kept
        // index, such as one served since; the size catches it.
        QCOMPARE(got.overdue.lines.size(), expected.overdue.lines.size());
        QCOMPARE(got.positiveLevels, expected.positiveLevels);
    }

    void mostOverdue_takesTheEarliestCreation()
    {
        KdsOverdueLines overdue;
        SalesDetail a = dish(u"a"_s), b = dish(u"b"_s), c = dish(u"c"_s);
        a.createdTime = u"2026-12-14 09:10:00"_s;
        // b and c are tied at 09:05, five minutes before a. The first check expects b for the tie,
        // the one named first and also inserted first.
        b.createdTime = u"2026-12-14 09:05:00"_s;
        c.createdTime = u"2026-12-14 09:05:00"_s;
        overdue.insert(u"a"_s, KdsLine(a));
        overdue.insert(u"b"_s, KdsLine(b));
        overdue.insert(u"c"_s, KdsLine(c));
        QCOMPARE(*(*overdue.mostOverdue({u"a"_s, u"b"_s, u"c"_s}))->id, u"b"_s);
        // The unknown id x is passed over instead of ending the search, and c wins over a by its
        // earlier time. When none of the ids is known, the answer is empty and must not be
        // dereferenced.
        QCOMPARE(*(*overdue.mostOverdue({u"x"_s, u"c"_s, u"a"_s}))->id, u"c"_s);
        QVERIFY(!overdue.mostOverdue({u"x"_s}));
    }
};

KDS_TEST_CLASS(DisplayRulesTest)
#include "display_rules_test.moc"
