#include "merrow/utils/json.h"
#include "test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Outside JSON is refused at parse time when it nests deeper than the stack can copy and write.
class JsonDepthTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void depthWithin_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("depth"); // the deepest nesting of the text
        QTest::newRow("scalar") << u"5"_s << 0;
        QTest::newRow("flat") << u"{\"a\":[1,2],\"b\":{}}"_s << 2;
        QTest::newRow("brackets in a text") << u"{\"a\":\"[[[{{{\"}"_s << 1;
        QTest::newRow("escaped quote keeps the text open") << u"[\"\\\"[[[\"]"_s << 1;
        QTest::newRow("escaped backslash closes it") << u"[\"\\\\\",[[1]]]"_s << 3;
        QTest::newRow("closers do not go below zero") << u"]]]]][[1]]"_s << 2;
    }
    void depthWithin()
    {
        QFETCH(QString, text);
        QFETCH(int, depth);
        const std::string bytes = text.toStdString();
        QVERIFY(merrow::jsonDepthWithin(bytes, depth));
        QVERIFY(!merrow::jsonDepthWithin(bytes, depth - 1) || depth == 0);
    }

    void parse_refusesWhatNestsTooDeep()
    {
        auto nested = [](int levels) -> QString { return QString(levels, u'[') + QString(levels, u']'); };
        const std::optional<Json> deepest = merrow::jsonParse(nested(merrow::kJsonMaxDepth));
        QVERIFY(deepest);
        QCOMPARE(merrow::jsonDump(*deepest), nested(merrow::kJsonMaxDepth));
        QVERIFY(!merrow::jsonParse(nested(merrow::kJsonMaxDepth + 1)));
        // Deep enough that copying or writing it would overflow the stack.
        QVERIFY(!merrow::jsonParse(u"{\"data\":"_s + nested(200'000) + u'}'));
        QVERIFY(!merrow::jsonParse(std::string_view("{\"a\":[")));
    }
};
KDS_TEST_CLASS(JsonDepthTest)

#include "json_depth_test.moc"
