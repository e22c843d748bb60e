// Numbers outside the 64-bit range in the records' readers saturate before the field's own rule.
#include "records/kds_config.h"
#include "records/kds_grid_adaptive.h"
#include "records/map_read.h"
#include "records/queue_models.h"
#include "records/sales_detail.h"
#include "records/sales_table.h"
#include "test_registry.h"

#include <QTest>
#include <limits>

using namespace kds;
using namespace Qt::StringLiterals;

// Covers saturatedNumber and lenient::minutes directly, then the same limits as seen through the
// fields of several records.
class NumberRangeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void saturation_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<qint64>("expected");
        const qint64 max = std::numeric_limits<qint64>::max();
        const qint64 min = std::numeric_limits<qint64>::min();
        // 1e19 lies above the largest qint64, about 9.22e18. Converting such a real straight to an
        // integer is undefined in C++, so the range has to be checked first.
        QTest::newRow("real above") << u"1e19"_s << max;
        QTest::newRow("real far above") << u"1e300"_s << max;
        QTest::newRow("real below") << u"-1e19"_s << min;
        // This is 2^64 - 1, which a plain cast to qint64 would turn into -1 instead of the
        // maximum.
        QTest::newRow("unsigned above") << u"18446744073709551615"_s << max;
        QTest::newRow("largest integer") << u"9223372036854775807"_s << max;
        // Inside the range the fraction is cut toward zero: -3.9 gives -3, not -4.
        QTest::newRow("ordinary real") << u"-3.9"_s << qint64(-3);
    }
    void saturation()
    {
        QFETCH(QString, json);
        QFETCH(qint64, expected);
        const Json value = Json::parse(json.toStdString());
        // The expected value is bounded once more, so -3 stays -3 while the qint64 maximum becomes
        // kMaxMinutes.
        QCOMPARE(saturatedNumber(value), expected);
        // Minutes are bounded tighter: timeouts are added together and turned into microseconds.
        QCOMPARE(lenient::minutes(&value), qBound(-lenient::kMaxMinutes, expected, lenient::kMaxMinutes));
    }

    // A called ticket stays called, a count clamps to its top, a grid size to its largest.
    void fieldsKeepTheirOwnRule()
    {
        QCOMPARE(QueueDetail::fromMap(Json::parse(R"({"callNum": 1e19})")).callNum, std::numeric_limits<qint64>::max());
        QVERIFY(QueueDetail::fromMap(Json::parse(R"({"callNum": 18446744073709551615})")).isCalled());
        const KdsGridLayout layout = KdsGridAdaptive::unknownScreenLayout();
        // The huge values end at the two ends of the count's range, 5 and 1. A wrapped number
        // could land on the wrong end.
        QCOMPARE(KdsConfig::fromMap(Json::parse(R"({"KDS_TIMEOUT_ALARM_COUNT": 1e300})"), layout).kdsTimeoutAlarmCount,
                 5);
        QCOMPARE(KdsConfig::fromMap(Json::parse(R"({"KDS_TIMEOUT_ALARM_COUNT": -1e300})"), layout).kdsTimeoutAlarmCount,
                 1);
        QCOMPARE(KdsConfig::fromMap(Json::parse(R"({"ORDER_ROWS_NUM": 18446744073709551615})"), layout).orderRowsNum,
                 12);
        // No smaller top applies to this count, so the saturated number itself comes through.
        QCOMPARE(KdsConfig::fromMap(Json::parse(R"({"AUDIO_COUNT": 18446744073709551615})"), layout).audioCount,
                 std::numeric_limits<qint64>::max());
        QCOMPARE(SalesDetail::fromMap(Json::parse(R"({"timeout": 1e19})")).timeout, lenient::kMaxMinutes);
        // virtualId is kept as text, so the saturated number shows up as its digits.
        QCOMPARE(SalesTable::fromMap(Json::parse(R"({"virtualId": 18446744073709551615})")).virtualId,
                 u"9223372036854775807"_s);
    }
};

KDS_TEST_CLASS(NumberRangeTest)
#include "number_range_test.moc"
