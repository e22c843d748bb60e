/*
 * Checks how a sampler configuration is read from a map, written back and asked about peak time.
 * Reading tries the JSON text under METRIC_SAMPLER_JSON first and, if that is unusable, the flat
 * keys of the same map; source tells which way was taken, server for the text and local for the
 * flat keys. The windows in peakPeriods decide whether a time is peak, and the interval returned
 * follows from that. Qt Test pairs a slot ending in _data with the slot of the same name and runs
 * that once per row.
 */
#include "records/map_read.h"
#include "records/metric_sampler_config.h"
#include "test_json.h"
#include "test_registry.h"

#include <QTest>

using namespace kds;

namespace {
// Compared character for character with what toMap writes, so key order and the lack of spaces
// matter as much as the values.
const char *const defaultSamplerText =
    R"({"enabled":false,"peakPeriods":[{"start":"10:00","end":"14:00"}],"peakIntervalMin":10,"offpeakIntervalMin":60,"maxSamples":2000})";

// The map form of a configuration whose sampler text is the given JSON text.
QString wrapped(const char *samplerJson)
{
    // The text goes in as a JSON string, so dump escapes its quotes and the reader has to parse a
    // second time to reach the fields.
    return QString::fromStdString(Json{{"METRIC_SAMPLER_JSON", samplerJson}}.dump());
}
} // namespace

class MetricSamplerConfigTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void defaultRecord_storedText()
    {
        const Json m = MetricSamplerConfig{}.toMap();
        QCOMPARE(m.size(), size_t(1));
        QCOMPARE(QString::fromStdString(m.at("METRIC_SAMPLER_JSON").get<std::string>()),
                 QString::fromLatin1(defaultSamplerText));
        const MetricSamplerConfig back = MetricSamplerConfig::fromMap(m);
        // Equality leaves source out: this record is server and equals the default, and so does
        // the local one in unusableJsonFallsBackToFlatKeys. That is why source is compared
        // separately.
        QVERIFY(back == MetricSamplerConfig{});
        QCOMPARE(back.source, SamplerSource::server);
    }

    void unusableJsonFallsBackToFlatKeys_data()
    {
        QTest::addColumn<QString>("map");
        QTest::newRow("empty text") << R"({"METRIC_SAMPLER_JSON":""})";
        QTest::newRow("not json") << R"({"METRIC_SAMPLER_JSON":"oops: not json"})";
        // The nested map says enabled is true while the expected default has false, so the row
        // also shows that nothing inside it is picked up.
        QTest::newRow("map instead of text") << R"({"METRIC_SAMPLER_JSON":{"enabled":true}})";
        QTest::newRow("json array") << R"({"METRIC_SAMPLER_JSON":"[1]"})";
        QTest::newRow("wrongly typed field") << wrapped(R"({"enabled":"true"})");
        // 10.0 has the value of the default 10 but is a real in JSON, which is enough to reject
        // the whole text.
        QTest::newRow("real interval") << wrapped(R"({"peakIntervalMin":10.0})");
        QTest::newRow("absent") << R"({})";
    }
    void unusableJsonFallsBackToFlatKeys()
    {
        QFETCH(QString, map);
        const MetricSamplerConfig c = MetricSamplerConfig::fromMap(Json::parse(map.toStdString()));
        QVERIFY(c == MetricSamplerConfig{});
        QCOMPARE(c.source, SamplerSource::local);
    }

    void flatKeys_areReadAndTypeChecked()
    {
        const auto c = MetricSamplerConfig::fromMap(Json::parse(R"({"enabled":true,"maxSamples":50})"));
        QVERIFY(c.enabled);
        QCOMPARE(c.maxSamples, qint64(50));
        QCOMPARE(c.source, SamplerSource::local);
        // A wrongly typed flat key throws, whereas the same mistake inside the JSON text leads on
        // to the flat keys.
        QVERIFY_THROWS_EXCEPTION(TypeError, MetricSamplerConfig::fromMap(Json::parse(R"({"maxSamples":"50"})")));
    }

    void peakPeriods_readRules()
    {
        const auto c = MetricSamplerConfig::fromMap(
            Json::parse(wrapped(R"({"peakPeriods":[1,{"start":"18:00"}],"enabled":true})").toStdString()));
        // The 1 is no map and is dropped; the other entry lacks an end and takes the default
        // 14:00. The window 18:00 to 14:00 runs over midnight, so 23:59, 0:00 and 13:59 are peak
        // and 14:00 is not.
        QCOMPARE(c.peakPeriods.size(), 1);
        QCOMPARE(c.peakPeriods.first().start, QString("18:00"));
        QCOMPARE(c.peakPeriods.first().end, QString("14:00"));
        QVERIFY(c.isPeakNow(QTime(23, 59)));
        QVERIFY(c.isPeakNow(QTime(0, 0)));
        QVERIFY(c.isPeakNow(QTime(13, 59)));
        QVERIFY(!c.isPeakNow(QTime(14, 0)));

        // An empty list in the text is read as one default window, unlike a list cleared in code,
        // which has no peak at all (see copyWith_andInterval).
        const auto empty = MetricSamplerConfig::fromMap(Json::parse(wrapped(R"({"peakPeriods":[]})").toStdString()));
        QCOMPARE(empty.peakPeriods, QList<PeakTimeRange>{PeakTimeRange{}});
        QCOMPARE(PeakTimeRange::fromMap(Json::parse(R"({"start":930})")).start, QString("930"));
    }

    void contains_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<bool>("inside");
        QTest::newRow("overnight late") << "22:00"
                                        << "02:00" << QTime(23, 30) << true;
        QTest::newRow("overnight early") << "22:00"
                                         << "02:00" << QTime(1, 59) << true;
        QTest::newRow("overnight end excluded") << "22:00"
                                                << "02:00" << QTime(2, 0) << false;
        QTest::newRow("overnight before") << "22:00"
                                          << "02:00" << QTime(21, 59) << false;
        QTest::newRow("start included") << "10:00"
                                        << "14:00" << QTime(10, 0) << true;
        // Whole minutes are compared: 13:59:59 counts as minute 839, still below the end at 840.
        QTest::newRow("seconds ignored") << "10:00"
                                         << "14:00" << QTime(13, 59, 59) << true;
        QTest::newRow("end excluded") << "10:00"
                                      << "14:00" << QTime(14, 0) << false;
        // Equal start and end mean no time at all, not a full day.
        QTest::newRow("empty window") << "10:00"
                                      << "10:00" << QTime(10, 0) << false;
        QTest::newRow("hour only") << "9"
                                   << "10:00" << QTime(9, 0) << true;
        // With the unreadable hour taken as 0, the window runs from minute 30 to minute 60, and
        // 0:45 lies in it.
        QTest::newRow("letters hour") << "ab:30"
                                      << "1:00" << QTime(0, 45) << true;
        QTest::newRow("hour 25 never reached") << "25:00"
                                               << "26:00" << QTime(23, 0) << false;
    }
    void contains()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QTime, time);
        QFETCH(bool, inside);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE((PeakTimeRange{start, end}.contains(time)), inside);
    }

    void copyWith_andInterval()
    {
        MetricSamplerConfig server = MetricSamplerConfig::fromMap(MetricSamplerConfig{}.toMap());
        // 77 differs from the default 2000, so the copy can have it only from this record and not
        // from a fresh default. The copy turns local although its origin is server.
        server.maxSamples = 77;
        const auto copy = server.copyWith(std::nullopt, std::nullopt, 5, std::nullopt);
        QCOMPARE(copy.source, SamplerSource::local);
        QCOMPARE(copy.peakIntervalMin, qint64(5));
        QCOMPARE(copy.maxSamples, qint64(77));
        QCOMPARE(MetricSamplerConfig{}.currentIntervalMin(QTime(12, 0)), qint64(10));
        QCOMPARE(MetricSamplerConfig{}.currentIntervalMin(QTime(15, 0)), qint64(60));
        MetricSamplerConfig none;
        none.peakPeriods.clear();
        QVERIFY(!none.isPeakNow(QTime(12, 0)));
        QCOMPARE(textForm(SamplerSource::server), QString("SamplerSource.server"));
    }
};
KDS_TEST_CLASS(MetricSamplerConfigTest)

#include "metric_sampler_config_test.moc"
