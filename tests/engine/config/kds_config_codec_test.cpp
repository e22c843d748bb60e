/*
 * Checks the codec that turns the settings map into one line of text and back. The text looks like
 * JSON but differs in places: line breaks and tabs are written raw, and reals that are not finite
 * are written as words. The encoder is tested on single values and whole maps, the decoder on
 * untidy, deep and damaged input. The last tests send texts and a complete configuration through
 * both, since what one writes the other must read back unchanged.
 */
#include "records/kds_config.h"
#include "records/kds_config_codec.h"
#include "test_json.h"
#include "test_registry.h"

#include <QTest>
#include <cmath>
#include <limits>

using namespace kds;
using namespace Qt::StringLiterals;

class KdsConfigCodecTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void encodeValue_data()
    {
        // This column is standard JSON, read by the library's parser, so escapes pass through both
        // C++ and JSON. "\"x\\ny\"" is the JSON text "x\ny", whose value holds a real line break.
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("null") << "null"
                              << "null";
        QTest::newRow("bool") << "true"
                              << "true";
        QTest::newRow("integer") << "30"
                                 << "30";
        QTest::newRow("negative integer") << "-7"
                                          << "-7";
        QTest::newRow("real") << "0.5"
                              << "0.5";
        // Shortened to -1 it would be read back as an integer, and the value would change its
        // type.
        QTest::newRow("whole real keeps its fraction") << "-1.0"
                                                       << "-1.0";
        QTest::newRow("big real") << "1e21"
                                  << "1e+21";
        QTest::newRow("plain text") << "\"排队\""
                                    << "\"排队\"";
        // The value is a\b"c. Both the backslash and the quote get a backslash in front, which is
        // what lets the decoder find the closing quote.
        QTest::newRow("backslash doubled, quote escaped") << "\"a\\\\b\\\"c\""
                                                          << "\"a\\\\b\\\"c\"";
        QTest::newRow("line break written raw") << "\"x\\ny\""
                                                << "\"x\ny\"";
        QTest::newRow("tab written raw") << "\"x\\ty\""
                                         << "\"x\ty\"";
        // A list given as a value is written as a quoted text, not as a nested list.
        QTest::newRow("a list in its text form") << "[1,2]"
                                                 << "\"[1,2]\"";
    }
    void encodeValue()
    {
        QFETCH(QString, json);
        QFETCH(QString, expected);
        QCOMPARE(JsonEncoder::encodeValue(Json::parse(json.toStdString())), expected);
    }

    void encodeValue_nonFiniteReals()
    {
        // Standard JSON has no form for these values; the decoder reads NaN back, as the test on
        // parsing shows.
        QCOMPARE(JsonEncoder::encodeValue(Json(std::numeric_limits<double>::quiet_NaN())), u"NaN"_s);
        QCOMPARE(JsonEncoder::encodeValue(Json(std::numeric_limits<double>::infinity())), u"Infinity"_s);
        QCOMPARE(JsonEncoder::encodeValue(Json(-std::numeric_limits<double>::infinity())), u"-Infinity"_s);
    }

    void convert_writesNoWhiteSpaceAndKeysAsTheyAre()
    {
        // The keys are expected in the order they were added, not sorted. An empty text and null
        // are written differently, so "no language" and "no engine" stay apart.
        Json map = Json::object();
        map["DY_CPD"] = true;
        map["ROW_NUM"] = 5;
        map["LANGSET"] = "";
        map["KDS_VOICE_ENGINE"] = nullptr;
        QCOMPARE(JsonEncoder::convert(map),
                 u"{\"DY_CPD\":true,\"ROW_NUM\":5,\"LANGSET\":\"\",\"KDS_VOICE_ENGINE\":null}"_s);
        QCOMPARE(JsonEncoder::convert(Json::object()), u"{}"_s);
    }

    void parse_readsObjectsListsAndNothing()
    {
        // One text with the hard cases together: blanks around the parts, a comma and a bracket
        // inside quotes, a nested object, NaN, and a value without quotes, which is read as text.
        const auto obj = JsonDecoder::parse(
            u" {\"a\":\"x,y\" , \"b\":{\"c\":[1,2,\"]\"]},\"d\":null,\"e\":1.5,\"f\":-3,\"g\":NaN,\"h\":bare text} "_s);
        QVERIFY(obj);
        QCOMPARE((*obj)["a"], Json("x,y"));
        QCOMPARE((*obj)["b"], "{\"c\":[1,2,\"]\"]}"_json_o);
        QVERIFY((*obj)["d"].is_null());
        QVERIFY((*obj)["e"].is_number_float());
        QCOMPARE((*obj)["e"].get<double>(), 1.5);
        QVERIFY((*obj)["f"].is_number_integer());
        QCOMPARE((*obj)["f"].get<qint64>(), -3);
        // NaN is not equal to itself, so a comparison with an expected value could never pass.
        QVERIFY(std::isnan((*obj)["g"].get<double>()));
        QCOMPARE((*obj)["h"], Json("bare text"));

        const auto list = JsonDecoder::parse(u"[1,2]"_s);
        QVERIFY(list);
        QCOMPARE(*list, "[1,2]"_json_o);
        QCOMPARE(*JsonDecoder::parse(u"[]"_s), Json::array());
        QCOMPARE(*JsonDecoder::parse(u"{ }"_s), Json::object());
        // Only an object or a list counts as settings text. A single value, quoted or bare, and an
        // empty input give no result.
        QVERIFY(!JsonDecoder::parse(u"\"abc\""_s));
        QVERIFY(!JsonDecoder::parse(u"abc"_s));
        QVERIFY(!JsonDecoder::parse(QString()));
    }

    void parse_nestingIsCapped()
    {
        // Puts the given number of lists inside each other under "B", with a plain key on either
        // side to show whether the rest can still be read.
        auto nested = [](int levels) -> QString {
            return u"{\"A\":1,\"B\":"_s + QString(levels, u'[') + QString(levels, u']') + u",\"C\":2}"_s;
        };
        // The object and 63 lists below it: as deep as it goes, read whole.
        const QString deepest = nested(merrow::kJsonMaxDepth - 1);
        QVERIFY(JsonDecoder::isWhole(deepest));
        // Counting the opening brackets gives the depth that was kept. The object itself uses one
        // level, hence the limit minus one.
        QCOMPARE(merrow::jsonDump(JsonDecoder::parse(deepest).value()["B"]).count(u'['), merrow::kJsonMaxDepth - 1);
        // One level more, or 100,000 more: the rest reads, the part below the limit is dropped, and the text
        // is not whole (so the settings holder keeps it aside).
        for (const int levels : {merrow::kJsonMaxDepth, 100'000}) {
            // The depth of 100,000 also shows that the reader does not fail on input far beyond
            // the limit.
            const QString text = nested(levels);
            QVERIFY(!JsonDecoder::isWhole(text));
            const std::optional<Json> map = JsonDecoder::parse(text);
            QVERIFY(map);
            QCOMPARE((*map)["A"], Json(1));
            // "C" stands after the deep part, so reading it proves that the decoder found the end
            // of what it dropped.
            QCOMPARE((*map)["C"], Json(2));
            QCOMPARE(merrow::jsonDump((*map)["B"]).count(u'['), merrow::kJsonMaxDepth - 1);
        }
    }

    void parse_skipsPartsWithoutColonAndLetsLaterKeysWin()
    {
        // "junk" has no colon and is left out, and the second "a" replaces the first, which leaves
        // two keys.
        const auto obj = JsonDecoder::parse(u"{\"a\":1,junk,\"a\":2,\"b\":\"t\"}"_s);
        QVERIFY(obj);
        QCOMPARE(obj->size(), std::size_t(2));
        QCOMPARE((*obj)["a"], Json(2));
    }

    void splitTopLevel_quoteToggleFollowsBackslashRuns()
    {
        // An escaped quote (odd run) stays inside the text; a quote after an even run closes it.
        QCOMPARE(JsonDecoder::splitTopLevel(u"\"a\\\",b\",c"_s), QStringList({u"\"a\\\",b\""_s, u"c"_s}));
        // Here two backslashes stand before the quote. They form an escaped backslash, so the
        // quote closes the text and the comma splits.
        QCOMPARE(JsonDecoder::splitTopLevel(u"\"a\\\\\",b"_s), QStringList({u"\"a\\\\\""_s, u"b"_s}));
        // An empty part in the middle is kept, while in the next check a blank part at the end is
        // dropped.
        QCOMPARE(JsonDecoder::splitTopLevel(u"a,,b"_s), QStringList({u"a"_s, QString(), u"b"_s}));
        QCOMPARE(JsonDecoder::splitTopLevel(u"a, "_s), QStringList({u"a"_s}));
    }

    void texts_surviveEncodeAndDecode_data()
    {
        QTest::addColumn<QString>("text");
        // The hardest ending: the backslash stands right before the closing quote and must not be
        // taken as escaping it.
        QTest::newRow("ends with a backslash") << QStringLiteral("C:\\kds\\");
        QTest::newRow("double quotes") << QStringLiteral("say \"hi\" now");
        QTest::newRow("escaped quote sequence") << QStringLiteral("a\\\"b");
        QTest::newRow("line breaks") << QStringLiteral("line1\nline2\r\nline3");
        QTest::newRow("commas and colons") << QStringLiteral("a,b:c,{d},[e]");
        QTest::newRow("unbalanced brackets") << QStringLiteral("}{][ ,");
        QTest::newRow("only a backslash") << QStringLiteral("\\");
        QTest::newRow("surrounding blanks") << QStringLiteral("  padded  ");
        QTest::newRow("json text") << QStringLiteral(
            "{\"enabled\":true,\"peakPeriods\":[{\"start\":\"10:00\",\"end\":\"14:00\"}]}");
    }
    void texts_surviveEncodeAndDecode()
    {
        QFETCH(QString, text);
        Json map = Json::object();
        map["T"] = text;
        // A second key after the text. If the decoder missed the closing quote, this key would be
        // swallowed or misread.
        map["AFTER"] = 1;
        const auto back = JsonDecoder::parse(JsonEncoder::convert(map));
        QVERIFY(back);
        QCOMPARE((*back)["T"], Json(text));
        QCOMPARE((*back)["AFTER"], Json(1));
    }

    void wholeConfiguration_roundTripsThroughTheCodec()
    {
        KdsConfig c = KdsConfig::initial();
        c.rowNum = 7;
        // Quotes, a backslash and a line break side by side, so that escaped and raw characters
        // meet in one value.
        c.kdsNewOrderTemplate = QStringLiteral("${tableName} 来单了, \"加急\"\\\n第二行");
        c.printTemplateJson = QStringLiteral("[{\"name\":\"a,b\",\"lines\":[\"x\\\\y\"]}]");
        c.dwCategoryIsshowMap = QStringLiteral("{\"12\":1,\"15\":1}");
        c.kdsVoiceRate = 0.75;
        // A whole real, which has to come back as a real for the comparison below to hold.
        c.kdsVoiceVolume = -1.0;
        c.timeoutColorL1 = 0xFFFF8C00;
        c.metricSampler.enabled = true;
        c.metricSampler.peakPeriods = {kds::PeakTimeRange{QStringLiteral("11:00"), QStringLiteral("13:30")}};
        const QString text = JsonEncoder::convert(c.toMap());
        const auto decoded = JsonDecoder::parse(text);
        QVERIFY(decoded);
        // Compares complete configurations, so a field that is lost or altered on the way fails
        // here.
        QVERIFY(KdsConfig::fromMap(*decoded) == c);

        // Without control characters the settings text is standard JSON with the same values.
        KdsConfig plain = c;
        // The same template without its line break. A strict parser refuses raw control characters
        // inside a text, so the copy above could not be read this way. It still ends in a quote
        // and a backslash.
        plain.kdsNewOrderTemplate = QStringLiteral("${tableName} 来单了, \"加急\"\\");
        const Json standard = Json::parse(JsonEncoder::convert(plain.toMap()).toStdString());
        QCOMPARE(standard, plain.toMap());
    }
};

KDS_TEST_CLASS(KdsConfigCodecTest)
#include "kds_config_codec_test.moc"
