// The quick reading of a JSON text's events against the parser: what it reads must build the parser's tree, kinds
// of numbers included; a text that is not JSON is never read; what it declines, the parser decides.
#include "json_tree_events.h"
#include "link/json_text_events.h"
#include "test_registry.h"

#include <QTest>

using namespace kds;

// Checks a fast JSON event reader against the library's own parser. Each data row pairs a text
// with the outcome expected of the reader, and the test feeds the events into a tree builder, then
// compares that tree with the parsed one when the text was read. A separate case stops the events
// halfway through a map and expects both readers to stop. The outcome type is registered as a
// metatype here, outside any namespace, because the data table stores it in a column.
Q_DECLARE_METATYPE(kds::JsonEventsRead)

class JsonTextEventsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sameAsTheParser_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<JsonEventsRead>("how");
        auto row = [](const char *name, const std::string &text, JsonEventsRead how) {
            QTest::newRow(name) << QByteArray::fromStdString(text) << how;
        };
        const auto read = JsonEventsRead::read;
        const auto declined = JsonEventsRead::declined;
        row("a frame",
            R"({"bizType":"PUSHSALESUPDATE","swapType":2,"data":{"content":{"pos_salesdetail":[{"id":"L1",)"
            R"("salesQty":2.0,"price":18.5,"crossoutNum":0,"remark":null,"isDelete":false,"a":true}]}}})",
            read);
        row("blanks everywhere", " \t\r\n{ \"a\" :\n[ 1 ,\t{ } , [ ] , \"x\" ] , \"b\":{\"c\":null} }\n ", read);
        row("bare values at the top", R"("加载完成")", read);
        row("an empty map", "{}", read);
        row("texts of every width and the plain escapes",
            "[\"aé中\xF0\x9F\x8D\x9C\x7F\",\"\\\" \\\\ \\/ \\b \\f \\n \\r \\t\",\"\"]", read);
        row("numbers", "[0,-0,7,-7,0.5,-0.5,1e3,1E-2,1.5e+2,-2.5E-3,123456789012345678,0.1,1e308,4.9e-324]", read);
        // The largest unsigned 64-bit value, the smallest signed one, and 2^63, which is one past
        // the signed maximum and so fits only as unsigned.
        row("integers at their bounds", "[18446744073709551615,-9223372036854775808,9223372036854775808]", read);
        // The later value wins: the tree must end with "a" as {"c":[3]}, not 1, and "b" still 2.
        row("a key given twice", R"({"a":1,"b":2,"a":{"c":[3]}})", read);
        row("an unsigned integer past its range", "[18446744073709551616]", declined);
        row("a signed integer past its range", "[-9223372036854775809]", declined);
        row("a real past its range", "[1e999]", declined);
        row("a real under its range", "[1e-400]", declined);
        // This text and the next are declined for their form, so a decline alone does not mean
        // that the text is broken.
        row("a \\u escape", R"(["\u5bab"])", declined);
        row("a byte order mark", "\xEF\xBB\xBF{}", declined);
        // Not JSON: never read.
        row("nothing", "", declined);
        row("blanks only", "  \n", declined);
        row("a trailing comma", R"({"a":1,})", declined);
        row("a trailing comma in a list", "[1,]", declined);
        row("a missing colon", R"({"a" 1})", declined);
        row("a key that is no text", "{1:2}", declined);
        row("leading zeros", "[01]", declined);
        row("a lone minus", "[-]", declined);
        row("a point without digits", "[1.]", declined);
        row("a point first", "[.5]", declined);
        row("a plus sign", "[+1]", declined);
        row("an exponent without digits", "[1e]", declined);
        row("an unclosed text", "[\"abc", declined);
        row("an unclosed list", "[1,2", declined);
        row("a control character in a text", "[\"a\tb\"]", declined);
        row("an unknown escape", R"(["\x"])", declined);
        // C0 80 would spell U+0000 in two bytes where one is enough.
        row("an overlong form", "[\"\xC0\x80\"]", declined);
        // ED A0 80 would decode to U+D800, the first surrogate, which UTF-8 may not carry.
        row("a surrogate", "[\"\xED\xA0\x80\"]", declined);
        // F4 90 80 80 would decode to U+110000, one past the last code point.
        row("past U+10FFFF", "[\"\xF4\x90\x80\x80\"]", declined);
        row("a cut sequence", "[\"\xE4\xB8\"]", declined);
        row("a stray continuation byte", "[\"\x80\"]", declined);
        row("something after the value", "{} {}", declined);
        row("a misspelt word", "[nul]", declined);
        row("a word cut short", "[tru", declined);
        row("brackets that do not match", "[1}", declined);
    }
    void sameAsTheParser()
    {
        QFETCH(QByteArray, text);
        QFETCH(JsonEventsRead, how);
        const std::string utf8 = text.toStdString();
        kdstest::TreeEvents events;
        QCOMPARE(readJsonEvents(utf8, events), how);
        // With exceptions turned off, a text that fails to parse gives a discarded value instead
        // of a throw.
        const Json parsed = Json::parse(utf8, nullptr, false);
        if (how == JsonEventsRead::read) {
            QVERIFY(!parsed.is_discarded());
            // Kinds are compared along with values because the library's own equality takes 2 and
            // 2.0 as equal.
            QCOMPARE(kdstest::kindsAndValues(events.tree), kdstest::kindsAndValues(parsed));
        }
    }

    // A handler that stops the events stops the reading, as it stops the parser.
    void theHandlerStopsIt()
    {
        struct StopAtKey : kdstest::TreeEvents
        {
            // "stop" returns false before the base class sees the key; "a" passes through to the
            // tree as usual.
            bool key(string_t &k) override { return k != "stop" && kdstest::TreeEvents::key(k); }
        } events;
        QCOMPARE(readJsonEvents(R"({"a":1,"stop":2})", events), JsonEventsRead::refused);
        // A fresh handler, since the first already holds the part of the tree built before the
        // stop.
        StopAtKey again;
        const std::string text = R"({"a":1,"stop":2})";
        QVERIFY(!Json::sax_parse(text.begin(), text.end(), &again));
    }
};

KDS_TEST_CLASS(JsonTextEventsTest)
#include "json_text_events_test.moc"
