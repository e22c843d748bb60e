// Reading frames, picking message texts, payload compression, version order and the link address.
#include "await.h"
#include "link/kds_ws_message.h"
#include "link/message_handlers.h"
#include "link/ws_api_service.h"
#include "link/ws_compression.h"
#include "log_capture.h"
#include "test_json.h"
#include "test_registry.h"

#include "merrow/core/task.h"
#include <QTest>
#include <istream>
#include <iterator>

using namespace kds;
using namespace Qt::StringLiterals;

// Checks the pure parts of the link, those that need no socket: turning JSON into messages and
// back, packing and inflating payloads, measuring frames, comparing versions, building the address
// and finding handlers. Qt Test pairs each slot ending in _data with the slot of the same name:
// the first fills a table, the second runs once per row and fetches the row's cells by column
// name, so names and cell order must agree in both. The class has no fields, so the tests share
// nothing and can run in any order or alone.
class LinkCodecTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Rows marked unreadable still need a cell for each column, because Qt Test wants complete
    // rows; their later cells are fillers that the test never compares.
    void wsMessage_reading_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("fullAction");
        QTest::addColumn<bool>("isResponse");
        QTest::addColumn<bool>("isBroadcast");
        QTest::addColumn<bool>("isSuccess");
        QTest::addColumn<QString>("uniqueSwapId");
        // PUSHSALESUPDATE is no message type of its own, so the type falls back to system and the
        // business type lives on in the event. A frame without a success key counts as successful.
        QTest::newRow("push")
            << R"({"bizType":"PUSHSALESUPDATE","EVENT":"PUSHSALESUPDATE","swapType":2,"createTime":"2026-12-14 09:30:00"})"
            << true << "system.PUSHSALESUPDATE" << false << true << true << "";
        QTest::newRow("reply") << R"({"EVENT":"LOADDATA","swapType":1,"uniqueSwapId":"17","success":true})" << true
                               << "system.LOADDATA" << true << false << true << "17";
        // Here the bizType does name a message type, so it replaces system in the action:
        // order.getAll.
        QTest::newRow("lower-case type name")
            << R"({"bizType":"order","EVENT":"getAll"})" << true << "order.getAll" << false << false << true << "";
        // Without an EVENT the action keeps its dot and ends there: "system." and nothing after
        // it.
        QTest::newRow("ISO time with T and zone")
            << R"({"createTime":"2026-12-14T09:30:00.123+08:00"})" << true << "system." << false << false << true << "";
        QTest::newRow("date only") << R"({"createTime":"2026-12-14"})" << true << "system." << false << false << true
                                   << "";
        // A null time is taken as absent, while an empty text, further down, is refused as a
        // malformed date.
        QTest::newRow("null createTime") << R"({"createTime":null,"success":false})" << true << "system." << false
                                         << false << false << "";
        // This reader takes the id as text only. KdsWsMessage is more lenient and turns a number
        // into its text, as a later test shows.
        QTest::newRow("numeric id") << R"({"uniqueSwapId":17})" << false << "" << false << false << true << "";
        QTest::newRow("text success") << R"({"success":"true"})" << false << "" << false << false << true << "";
        QTest::newRow("empty createTime") << R"({"createTime":""})" << false << "" << false << false << true << "";
        QTest::newRow("createTime not a date")
            << R"({"createTime":"yesterday"})" << false << "" << false << false << true << "";
        QTest::newRow("EVENT not text") << R"({"EVENT":3})" << false << "" << false << false << true << "";
        QTest::newRow("a list") << "[1,2]" << false << "" << false << false << true << "";
    }
    void wsMessage_reading()
    {
        QFETCH(QString, frame);
        QFETCH(bool, readable);
        const Json json = Json::parse(frame.toStdString());
        // The return matters: a refused frame gives no message, and the filler cells below must
        // not be compared.
        if (!readable) {
            QVERIFY_THROWS_EXCEPTION(WsDecodeError, WsMessage::fromJson(json));
            return;
        }
        const WsMessage m = WsMessage::fromJson(json);
        QTEST(m.fullAction(), "fullAction");
        QTEST(m.isResponse, "isResponse");
        QTEST(m.isBroadcast, "isBroadcast");
        QTEST(m.isSuccess, "isSuccess");
        // A missing id and an empty one look the same here, so this check can't tell the two
        // apart.
        QTEST(m.uniqueSwapId.value_or(QString()), "uniqueSwapId");
        // The data field holds the whole frame, envelope keys included, not just what stands under
        // its "data" key.
        QCOMPARE(m.data, json);
    }

    // The rows fix the order of the sources. Text in data beats msg, blank text is passed over for
    // the next source, and the text found is trimmed: " 数据错 " becomes "数据错" although msg is filled
    // too.
    void wsMessage_errorMessage_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("expected"); // "" for none
        QTest::newRow("data text first") << R"({"success":false,"data":" 数据错 ","msg":"msg"})"
                                         << "数据错";
        QTest::newRow("msg") << R"({"success":false,"data":null,"msg":"库存不足"})"
                             << "库存不足";
        QTest::newRow("error") << R"({"success":false,"error":"挂了"})"
                               << "挂了";
        QTest::newRow("nested errMsg") << R"({"success":false,"data":{"x":1,"errMsg":"深层"}})"
                                       << "深层";
        QTest::newRow("deep content") << R"({"success":false,"data":{"content":{"message":"  里面  "}}})"
                                      << "里面";
        QTest::newRow("blank texts skipped") << R"({"success":false,"data":"  ","message":"后备"})"
                                             << "后备";
        QTest::newRow("nothing") << R"({"success":false,"data":{"content":[1]}})"
                                 << "";
        // A successful frame yields no error text even when msg is filled, so "ok" must not show
        // up as a failure.
        QTest::newRow("only for failures") << R"({"success":true,"msg":"ok"})"
                                           << "";
    }
    void wsMessage_errorMessage()
    {
        QFETCH(QString, frame);
        QFETCH(QString, expected);
        const WsMessage m = WsMessage::fromJson(Json::parse(frame.toStdString()));
        QCOMPARE(m.errorMessage.value_or(QString()), expected);
        const WsRequestResult r = WsRequestResult::fromReply(m);
        // A failure with no text of its own still gets one at this step: the message holds none,
        // but the result made from it says "Unknown error".
        if (m.isSuccess)
            QVERIFY(r.ok());
        else
            QCOMPARE(r.errorText, expected.isEmpty() ? u"Unknown error"_s : expected);
    }

    // KdsWsMessage picks by other rules than WsMessage: it also gives a text on success, and msg
    // comes before anything in data.
    void kdsWsMessage_msgPicking_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("msg"); // "" for none
        QTest::newRow("msg before data") << R"({"msg":"甲","data":{"content":"乙"}})"
                                         << "甲";
        QTest::newRow("content text of data on success") << R"({"success":true,"data":{"content":"已保存"}})"
                                                         << "已保存";
        QTest::newRow("errorMessage") << R"({"success":false,"errorMessage":" 丙 "})"
                                      << "丙";
        QTest::newRow("top-level content") << R"({"content":{"msg":"丁"}})"
                                           << "丁";
        // WsMessage does read this key, as the "error" row of its own table shows; the two readers
        // must not be merged without keeping that difference.
        QTest::newRow("error key is not read") << R"({"success":false,"error":"戊"})"
                                               << "";
        // The search goes into maps, not into the entries of a list, so the msg inside the list is
        // not found.
        QTest::newRow("data list") << R"({"data":[{"msg":"x"}]})"
                                   << "";
    }
    void kdsWsMessage_msgPicking()
    {
        QFETCH(QString, frame);
        const KdsWsMessage m = KdsWsMessage::fromJson(Json::parse(frame.toStdString()));
        QTEST(m.msg.value_or(QString()), "msg");
    }

    void kdsWsMessage_readsTextFormsAndWritesInOrder()
    {
        const Json frame = Json::parse(
            R"({"EVENT":"LOADDATA","uniqueSwapId":1765675800000,"bizType":"LOADDATA","swapType":1,"version":2,"success":null,"data":{"content":[]},"deviceId":null})");
        // The number 1765675800000 becomes text, as does the version 2. A null deviceId is the
        // same as none, and a null success counts as true.
        const KdsWsMessage m = KdsWsMessage::fromJson(frame);
        QCOMPARE(m.uniqueSwapId, std::optional<QString>(u"1765675800000"_s));
        QCOMPARE(m.version, std::optional<QString>(u"2"_s));
        QCOMPARE(m.deviceId, std::nullopt);
        QVERIFY(m.success);
        QCOMPARE(m.content(), Json::array());
        // Compared as text so that the order of the keys counts: it is fixed by the writer, not
        // taken from the frame, where EVENT came first. The absent deviceId is left out rather
        // than written as null.
        QCOMPARE(
            m.toJson().dump(),
            std::string(
                R"({"bizType":"LOADDATA","swapType":1,"data":{"content":[]},"uniqueSwapId":"1765675800000","version":"2","success":true,"EVENT":"LOADDATA"})"));
        // A failure made on this side has swapType 0 and writes no keys for the id, data or event
        // it lacks.
        QCOMPARE(KdsWsMessage::failure(u"LOGIN"_s, u"x"_s).toJson().dump(),
                 std::string(R"({"bizType":"LOGIN","swapType":0,"success":false,"msg":"x"})"));
        // Null is tolerated, a wrong type is not: a swapType must be a whole number, so both "1"
        // and 1.5 are refused, and success must be a boolean, not 1.
        for (const char *bad : {R"({"bizType":5})", R"({"swapType":"1"})", R"({"swapType":1.5})", R"({"success":1})"})
            QVERIFY_THROWS_EXCEPTION(WsDecodeError, KdsWsMessage::fromJson(Json::parse(bad)));
    }

    void briefForm_cutsAfter300()
    {
        QCOMPARE(briefForm(std::nullopt), u"(null)"_s);
        QCOMPARE(briefForm(Json("文本")), u"文本"_s);
        QCOMPARE(briefForm(Json{{"a", 1}}), u"{\"a\":1}"_s);
        const QString long400(400, u'汉');
        // 400 characters are cut to the first 300, and the note gives the full length, 400, not
        // the number cut off. The next check has exactly 300, which stay whole with no note.
        QCOMPARE(briefForm(Json(long400)), QString(long400.left(300) + u"…(共400字)"_s));
        QCOMPARE(briefForm(Json(QString(300, u'x'))), QString(300, u'x'));
    }

    void gzip_roundTripBothForms()
    {
        const QString text = u"{\"content\":[\"pos_salesh\",\"宫保鸡丁 \\u0001\"]}"_s;
        const QString packed = gzipCompress(text);
        // The packed text carries one byte per character, so none may lie above U+00FF; otherwise
        // toLatin1 below would lose bytes.
        for (QChar c : packed)
            QVERIFY(c.unicode() <= 0xFF);
        QVERIFY(CryptoUtils::isGzipLatin1(packed));
        QVERIFY(CryptoUtils::isGzipData(packed));
        QCOMPARE(gzipInflate(packed), text);
        // The bytes form one gzip member: deflate, level-6 flags, and the length in the trailer.
        const QByteArray bytes = packed.toLatin1();
        // The third byte of a gzip header names the method, and 8 is deflate.
        QCOMPARE(quint8(bytes[2]), quint8(8));
        const QByteArray utf8 = text.toUtf8();
        // The last four bytes hold the length before packing, lowest byte first. The top byte is
        // widened to quint32 before its shift, since a value of 128 or more would not fit a signed
        // int. The length counts UTF-8 bytes, so it is compared with utf8 and not with the number
        // of characters in text.
        const quint32 isize = quint8(bytes[bytes.size() - 4]) | quint8(bytes[bytes.size() - 3]) << 8
            | quint8(bytes[bytes.size() - 2]) << 16 | quint32(quint8(bytes[bytes.size() - 1])) << 24;
        QCOMPARE(isize, quint32(utf8.size()));

        const QString base64 = QString::fromLatin1(gzipBytes(utf8).toBase64());
        QVERIFY(CryptoUtils::isGzipBase64(base64));
        // The two forms must be told apart by their start: raw gzip begins with the bytes 1F 8B,
        // its base64 with the letters H4sI.
        QVERIFY(!CryptoUtils::isGzipLatin1(base64));
        QCOMPARE(gzipInflate(base64), text);
    }

    void gzip_unreadableInputStaysAsItIs_data()
    {
        QTest::addColumn<QString>("input");
        const QByteArray good = gzipBytes("{\"content\":1}");
        QTest::newRow("plain text") << u"hello"_s;
        QTest::newRow("base64 of no gzip") << QString::fromLatin1(QByteArray("hello world").toBase64());
        // The gzip trailer is eight bytes, a checksum and then the length. Cutting six leaves the
        // packed data whole but the trailer broken, and that alone must be enough to refuse it.
        QTest::newRow("cut gzip") << QString::fromLatin1(good.left(good.size() - 6));
        // The gzip itself is sound here; it is the content that fails, because C3 opens a two-byte
        // character and 28 can't continue it.
        QTest::newRow("gzip of bad UTF-8") << QString::fromLatin1(gzipBytes(QByteArray("\xC3\x28", 2)));
        QTest::newRow("not base64") << u"H4sI!!!"_s;
        // The start looks like gzip, but the last character fits in no single byte, so the text
        // can't be turned back into bytes.
        QTest::newRow("character above U+00FF") << QString(u"\x1F\x8B"_s + u"汉"_s);
    }
    void gzip_unreadableInputStaysAsItIs()
    {
        QFETCH(QString, input);
        // Failure is shown only by getting the input back unchanged, so a caller can't tell it
        // from text that was never packed.
        QCOMPARE(gzipInflate(input), input);
    }

    void gzip_bombIsRefusedAndLogged()
    {
        // Attached before the first inflate, so that the one warning it causes is caught.
        auto logs = kdstest::LogCapture::attach();
        const QByteArray huge(200 * 1024, 'a');
        const QString packed = bytesAsLatin1Text(gzipBytes(huge));
        // 200 KiB of one letter pack into under 2,000 characters, so the packed size says nothing
        // about the inflated one; the bound has to be on the output.
        QVERIFY(packed.size() < 2000);
        QCOMPARE(gzipInflate(packed, 64 * 1024), packed);
        QCOMPARE(logs->starting(u"[WS] 压缩数据解压后超出上限"_s).size(), 1);
        // The bound is inclusive: 204,800 bytes pass a bound of 204,800.
        QCOMPARE(gzipInflate(packed, 200 * 1024).size(), 200 * 1024);
        InflateError error = InflateError::none;
        QVERIFY(!gunzipBytes(gzipBytes(huge), 1000, &error));
        QCOMPARE(error, InflateError::tooLarge);
    }

    // A payload inflated a piece at a time: the pieces make the whole text; the size bound takes the text's own
    // size and refuses one byte less; a member cut short or no gzip at all is damaged.
    void gunzip_inPieces()
    {
        QByteArray text;
        // Every thirteenth number, from the first on, ends in a line break and the others in a
        // comma: 0 gives "0" and a break, 1 gives "7919,", 13 gives 102947 % 100003 = "2944" and a
        // break. The shifting digits keep the text from shrinking to almost nothing. The largest
        // product, about 317 million, still fits an int.
        for (int i = 0; i < 40'000; ++i)
            text += QByteArray::number(i * 7919 % 100'003) + (i % 13 ? ',' : '\n');
        const QByteArray packed = gzipBytes(text);
        // Reads to the end and only then asks for the error, because next returns false both at a
        // proper end and on a failure. Each piece is copied at once, so nothing relies on the view
        // after the next call.
        const auto pieces = [](const QByteArray &gzip, qint64 max, InflateError &error, int *count = nullptr) {
            GunzipStream stream(gzip, max);
            QByteArray whole;
            std::string_view piece;
            while (stream.next(piece)) {
                whole.append(piece.data(), qsizetype(piece.size()));
                if (count)
                    ++*count;
            }
            error = stream.error();
            return whole;
        };
        // Starts as corrupt so that the check for none passes only if the call really sets it.
        InflateError error = InflateError::corrupt;
        int count = 0;
        QCOMPARE(pieces(packed, text.size(), error, &count), text);
        QCOMPARE(error, InflateError::none);
        // With a single piece the test would say nothing about joining them.
        QVERIFY(count > 1);
        pieces(packed, text.size() - 1, error);
        QCOMPARE(error, InflateError::tooLarge);
        // Nine bytes are the eight of the trailer and the last one of the packed data.
        pieces(packed.left(packed.size() - 9), text.size(), error);
        QCOMPARE(error, InflateError::corrupt);
        pieces(text, text.size(), error);
        QCOMPARE(error, InflateError::corrupt);

        // As a stream of characters, as the streamed reader reads it.
        GunzipStream stream(packed, text.size());
        // The buffer draws on the stream above and the istream on the buffer, so they are declared
        // in that order and destroyed in reverse.
        GunzipBuffer buffer(stream);
        std::istream in(&buffer);
        // The buffer iterators hand over every character; reading with >> would skip the line
        // breaks in the text.
        const std::string read{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        QCOMPARE(QByteArray::fromStdString(read), text);
    }

    // The frame limits' pass over a text fed in pieces finds what the pass over the whole text finds, however the
    // text is cut (inside a text, an escape, an entry), and follows the depth as the parser's bound does.
    void frameScan_inPiecesAsWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bound"); // 0 values, 1 list entries, 2 entry bytes
        QTest::addColumn<qint64>("at"); // the text's own figure for that bound
        // Plain literals: moc misreads a raw string that holds a backslash before a quote, and drops the class.
        const QString entries = QString::fromUtf8("{\"a\":[{\"x\":\"[,]\"},{\"y\":\"\\\"],\"},{\"z\":1}],\"b\":[1,2]}");
        // Keys don't count, containers do: the outer map, list a, its three maps, their three
        // values, list b and its two numbers make 11.
        QTest::newRow("values") << entries << 0 << qint64(11);
        // The figure is that of the longest single list, 3 in a against 2 in b, not the sum. The
        // commas and brackets inside texts must not be counted.
        QTest::newRow("list entries") << entries << 1 << qint64(3);
        QTest::newRow("entry bytes") << entries << 2 << qint64(QByteArray("{\"y\":\"\\\"],\"}").size());
        // An entry runs up to its comma: nine bytes of map and the two blanks after it make 11.
        // The blank before the map is not part of it.
        QTest::newRow("blanks after an entry") << u"[ {\"k\" : 1}  ,\n 2 ]"_s << 2 << qint64(11);
        QTest::newRow("64 levels") << QString(QString(64, u'[') + QString(64, u']')) << 1 << qint64(1);
        QTest::newRow("65 levels") << QString(QString(65, u'[') + QString(65, u']')) << 1 << qint64(1);
        // Breaks both rules at once when the bound is 3: the outer list has four entries and the
        // nesting reaches 66. The depth must still be reported although a bound is passed too.
        QTest::newRow("65 levels past a bound")
            << QString(u"[1,2,3,"_s + QString(65, u'[') + QString(66, u']')) << 1 << qint64(4);
    }
    void frameScan_inPiecesAsWhole()
    {
        QFETCH(QString, text);
        QFETCH(int, bound);
        QFETCH(qint64, at);
        const std::string utf8 = text.toStdString();
        // At 0 the limit equals the text's own figure and must pass; at -1 it is one short and
        // must be refused.
        for (const qint64 delta : {qint64(0), qint64(-1)}) {
            FrameLimits limits;
            // Only the bound under test is changed, on fresh limits for each delta; the others
            // keep their defaults, so a refusal comes from the one picked by the row.
            qint64 *fields[] = {&limits.values, &limits.listEntries, &limits.entryBytes};
            *fields[bound] = at + delta;
            const std::optional<QString> whole = frameOverLimits(utf8, limits);
            QCOMPARE(bool(whole), delta < 0);
            // Pieces of one byte cut at every possible place, even between a backslash and the
            // quote it escapes; the last size feeds the text in one go.
            for (const size_t size : {size_t(1), size_t(2), size_t(5), utf8.size()}) {
                FrameScan scan(limits);
                for (size_t from = 0; from < utf8.size(); from += size)
                    scan.feed(std::string_view(utf8).substr(from, size));
                // Compares the refusal's wording too, not just whether there is one.
                QCOMPARE(scan.overLimits(), whole);
                QCOMPARE(scan.tooDeep(), !merrow::jsonDepthWithin(utf8));
            }
        }
    }

    // The correlation id of a frame refused before it is read, found in one pass: at the top level only, escapes
    // read, the last of a key given twice (as the parser keeps it), and nothing for a value that is not a text.
    void topLevelText_findsTheTopLevelKeysText_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("id"); // "-" for none
        // Plain literals: moc misreads a raw string that holds a backslash before a quote.
        QTest::newRow("after others") << u"{\"a\":[1,{\"b\":2}],\"uniqueSwapId\":\"7\"}"_s << u"7"_s;
        QTest::newRow("key and text escaped") << u"{\"unique\\u0053wapId\":\"\\u0037\"}"_s << u"7"_s;
        // The text value holds what looks like the key with the id 9; only a scan that knows it is
        // inside a text gets past it to the real 7.
        QTest::newRow("inside a text first")
            << u"{\"x\":\"{\\\"uniqueSwapId\\\":\\\"9\\\"}\",\"uniqueSwapId\":\"7\"}"_s << u"7"_s;
        QTest::newRow("only nested") << u"{\"data\":{\"uniqueSwapId\":\"7\"}}"_s << u"-"_s;
        QTest::newRow("in a list") << u"[\"uniqueSwapId\",\"7\"]"_s << u"-"_s;
        QTest::newRow("a number") << u"{\"uniqueSwapId\":7}"_s << u"-"_s;
        QTest::newRow("a map") << u"{\"uniqueSwapId\":{\"a\":\"7\"}}"_s << u"-"_s;
        QTest::newRow("given twice") << u"{\"uniqueSwapId\":\"7\",\"uniqueSwapId\":\"8\"}"_s << u"8"_s;
        // The last value counts even when it is of the wrong kind, so the earlier "7" must not be
        // returned.
        QTest::newRow("a text, then a number") << u"{\"uniqueSwapId\":\"7\",\"uniqueSwapId\":8}"_s << u"-"_s;
        QTest::newRow("cut short") << u"{\"uniqueSwapId\":\"7"_s << u"-"_s;
    }
    void topLevelText_findsTheTopLevelKeysText()
    {
        QFETCH(QString, frame);
        QFETCH(QString, id);
        const std::string utf8 = frame.toStdString();
        QCOMPARE(topLevelText(utf8, "uniqueSwapId"), id == u"-"_s ? std::nullopt : std::optional(id));
    }

    void versions_comparedAsNumbers_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("compresses");
        QTest::newRow("threshold") << "V0.01.63" << true;
        // Compared as text, "100" would sort before "63" and "7" after it; this row and the one
        // for V0.01.7 fail unless each part is read as a number.
        QTest::newRow("three-digit patch is newer") << "V0.01.100" << true;
        QTest::newRow("older patch") << "V0.01.62" << false;
        QTest::newRow("7 is older than 63") << "V0.01.7" << false;
        // The second part already decides, 2 against 1, so the missing third part does no harm.
        QTest::newRow("newer minor, short") << "V0.2" << true;
        QTest::newRow("major 1") << "1" << true;
        QTest::newRow("leading zeros") << "V00.001.063" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("no digits") << "beta" << false;
    }
    void versions_comparedAsNumbers()
    {
        QFETCH(QString, version);
        QTEST(cashierCompresses(version), "compresses");
        // An unknown version means no compression.
        QVERIFY(!cashierCompresses(std::nullopt));
    }

    void address_queryEncodedAsUriComponents()
    {
        // Without parameters there must be no trailing question mark.
        QCOMPARE(WsApiService::buildUrl(u"192.168.1.5"_s, 10002, {}), u"ws://192.168.1.5:10002"_s);
        const QString url = WsApiService::buildUrl(
            u"10.0.0.2"_s, 10002,
            {{u"sysModel"_s, u"KDS"_s}, {u"sysModelKey"_s, u"后厨 1/*!~'()"_s}, {u"k&y"_s, u"a=b"_s}});
        // Keys are encoded as well as values: the & in k&y becomes %26, or it would split the
        // parameter in two. A space becomes %20, not a plus, while *!~'() stay as they are, as in
        // JavaScript's encodeURIComponent.
        QCOMPARE(url, u"ws://10.0.0.2:10002?sysModel=KDS&sysModelKey=%E5%90%8E%E5%8E%A8%201%2F*!~'()&k%26y=a%3Db"_s);
    }

    void typedHandlers_answerOnlyTheirActions()
    {
        OrderHandler order;
        QVERIFY(order.registry().getHandler(u"order"_s, u"getAll"_s).has_value());
        QVERIFY(!order.registry().getHandler(u"order"_s, u"delete"_s).has_value());

        WsMessage m;
        m.type = MessageType::order;
        m.event = u"getAll"_s;
        m.data = Json{{"x", 1}};
        // The handler is a coroutine, so awaitTask has to run it to its end before there is an
        // answer to look at.
        const std::optional<WsMessage> answered = kdstest::awaitTask(order.handle(m));
        QVERIFY(answered);
        QCOMPARE(answered->data, m.data);

        m.event = u"delete"_s;
        // An action nobody registered is not an error: the result is simply empty.
        QVERIFY(!kdstest::awaitTask(order.handle(m)));
        // A cashier push is of type system with its business type as event: no action runs.
        SystemHandler system;
        m.type = MessageType::system;
        m.event = u"PUSHSALESUPDATE"_s;
        QVERIFY(!kdstest::awaitTask(system.handle(m)));

        // A later registration under the same key replaces the earlier one.
        int calls = 0;
        // A registry of its own, with no actions but the two below. They add 1 and 10, so the
        // total tells which ran: 1 the first, 10 the second, 11 both.
        MessageHandlerRegistry bare;
        bare.registerAction(u"order"_s, u"x"_s, [&calls](WsMessage) -> merrow::Task<std::optional<WsMessage>> {
            ++calls;
            co_return std::nullopt;
        });
        bare.registerAction(u"order"_s, u"x"_s, [&calls](WsMessage) -> merrow::Task<std::optional<WsMessage>> {
            calls += 10;
            co_return std::nullopt;
        });
        // The lookup goes by the two names given, so it doesn't matter that m is still the system
        // push from above. A lambda coroutine reads its captures from the lambda object, which
        // therefore has to live until the task has ended.
        kdstest::awaitTask((*bare.getHandler(u"order"_s, u"x"_s))(m));
        QCOMPARE(calls, 10);
    }
};

// The class has Q_OBJECT but is declared in a .cpp, so the code moc generates for it must be
// included here, after the class is complete.
KDS_TEST_CLASS(LinkCodecTest)
#include "link_codec_test.moc"
