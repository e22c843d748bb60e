// The cashier-link service: address query, envelope, compression, results and pushes.
#include "link_rig.h"
#include "log_capture.h"
#include "test_json.h"
#include "test_registry.h"

#include <QTest>
#include <QThread>

using namespace kds;
using namespace kdstest;
using namespace Qt::StringLiterals;

// Drives the cashier-link service against a fake cashier and checks what goes out on the wire and
// what comes back as results, pushes, errors and log lines. Test functions build their own
// LinkRig, which holds the config, a clock moved by hand, the service and the fake cashier, so no
// link state carries over between runs or data rows. The usual path is to set config and cashier
// version, connect, script a reply, send a command, then inspect both the request the cashier
// recorded and the result. Version and limits are set before connecting, and time limits are
// reached by advancing the clock, not by waiting. Qt Test runs a function once per row of its
// _data partner.
class KdsWsServiceTest : public QObject
{
    Q_OBJECT

    static KdsWsMessage send(LinkRig &rig, const QString &bizType, const Json &content)
    {
        // A helper that returns a value cannot use QVERIFY, which returns from a void function. An
        // unfinished command therefore becomes a failed message, and the caller's own check on
        // success reports it; value() is read only once the result has finished.
        auto result = shot(rig.service.sendKdsMessage(bizType, content));
        if (!LinkRig::finished(result))
            return KdsWsMessage::failure(bizType, u"test: no result"_s);
        return result.value();
    }

private Q_SLOTS:
    void connect_sendsTheDeviceQuery_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("query");
        // With no key configured, sysModelKey is filled with the mode code, so the query carries
        // KDS twice.
        QTest::newRow("empty key repeats the mode")
            << "KDS"
            << ""
            << "sysModel=KDS&sysModelKey=KDS&isMaster=N&optSystem=windows&storeId=11112345566";
        // The key is percent-encoded as UTF-8: 后 becomes %E5%90%8E, 厨 becomes %E5%8E%A8, and the
        // blank becomes %20, not a plus sign.
        QTest::newRow("key with blank and Chinese")
            << "TV"
            << "后厨 1"
            << "sysModel=TV&sysModelKey=%E5%90%8E%E5%8E%A8%201&isMaster=N&optSystem=windows&storeId=11112345566";
    }
    void connect_sendsTheDeviceQuery()
    {
        QFETCH(QString, mode);
        QFETCH(QString, key);
        LinkRig rig;
        rig.config.sysModelType = sysModelTypeFromCode(mode);
        rig.config.sysModelKey = key;
        QVERIFY(rig.connectService());
        // The cashier's side of the connection is counted through the event loop, so this retries;
        // reading lastQuery before it holds could find no query.
        QTRY_COMPARE(rig.cashier.connectionCount(), 1);
        QTEST(rig.cashier.lastQuery(), "query");
        // The service must report the address it really used, query included, hence the check up
        // to the question mark.
        QVERIFY(rig.service.currentUrl()->startsWith(u"ws://127.0.0.1:"_s + QString::number(rig.port()) + u'?'));
    }

    void envelope_keysInOrder()
    {
        LinkRig rig;
        // An empty device id is not sent as empty: the expected envelope below carries web000000
        // in its place.
        rig.config.deviceId = u""_s;
        rig.config.deviceOsName = u"Windows"_s;
        rig.config.deviceOsVersion = u"10"_s;
        rig.config.deviceManufacturer = u"Acme"_s;
        rig.config.deviceModel = u"K1"_s;
        rig.config.deviceTypeTag = u"pc"_s;
        rig.config.deviceMaxMemoryMb = 8192;
        rig.config.deviceCpuCores = 4;
        QVERIFY(rig.connectService());
        const KdsWsMessage reply = send(rig, u"CANCELTABLE"_s, Json{{"salesId", "O1"}});
        QVERIFY(reply.success);
        const Json sent = rig.cashier.lastRequest()->json;
        // The clock stands still during the test, so the times in the envelope can be compared
        // exactly, to the second.
        const QString now = rig.clock.now().toString(u"yyyy-MM-dd HH:mm:ss"_s);
        // Json keeps keys in insertion order, so comparing the dumps also pins the order of the
        // envelope's keys. The three values taken from the clock are added afterwards, which
        // places createTime, pushTime and uniqueSwapId last, in that order.
        Json expected = Json::parse(
            R"({"bizType":"CANCELTABLE","data":{"content":{"salesId":"O1"}},"msgType":"MobileKds","staff":null,"EVENT":"CANCELTABLE","swapType":0,"appSource":"windows","appVersion":"1.0.3","version":"1.0.3","deviceId":"web000000","device":{"osName":"Windows","osVersion":"10","manufacturer":"Acme","modelName":"K1","deviceType":"pc","maxMemoryMb":8192,"cpuCores":4}})");
        expected["createTime"] = now;
        expected["pushTime"] = now;
        // The correlation id is the clock's milliseconds written as text, not as a number.
        expected["uniqueSwapId"] = QString::number(rig.clock.nowMs());
        QCOMPARE(sent.dump(), expected.dump());
    }

    void envelope_staffAndDeviceIdAndMsgType_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("msgType");
        // The msgType follows the mode, but not one to one: KDS and TV share MobileKds, TN and KQD
        // share MobileKqd, while KDM and KSM have their own.
        QTest::newRow("kds") << "KDS"
                             << "MobileKds";
        QTest::newRow("tv") << "TV"
                            << "MobileKds";
        QTest::newRow("tn") << "TN"
                            << "MobileKqd";
        QTest::newRow("kqd") << "KQD"
                             << "MobileKqd";
        QTest::newRow("kdm") << "KDM"
                             << "MobileKdm";
        QTest::newRow("ksm") << "KSM"
                             << "MobileKsm";
    }
    void envelope_staffAndDeviceIdAndMsgType()
    {
        QFETCH(QString, mode);
        LinkRig rig;
        rig.config.sysModelType = sysModelTypeFromCode(mode);
        rig.config.deviceId = u"DEV-7"_s;
        // The numeric id and the surplus field are there on purpose: the envelope must carry the
        // id as text, 12 becoming "12", and drop extra.
        rig.staff = Json{{"id", 12}, {"staffCode", "1001"}, {"staffName", "张师傅"}, {"extra", true}};
        QVERIFY(rig.connectService());
        send(rig, u"LOADDATA"_s, "*");
        const Json sent = rig.cashier.lastRequest()->json;
        QTEST(sent["msgType"].get<QString>(), "msgType");
        QCOMPARE(sent["deviceId"], Json("DEV-7"));
        // Comparing the dump and not single fields catches a wrong type, a wrong key order or a
        // leaked extra field at once.
        QCOMPARE(sent["staff"].dump(), std::string(R"({"id":"12","staffCode":"1001","staffName":"张师傅"})"));
    }

    void correlationIds_uniqueWithinOneMillisecond()
    {
        LinkRig rig;
        QVERIFY(rig.connectService());
        // The cashier echoes the content it was sent, so a result that shows another command's
        // letter means the replies were matched to the wrong request.
        rig.cashier.setResponder(u"LOADDATA"_s, [](const FakeFrame &f) { return FakeReply::ok(f.content); });
        // Three commands in the same millisecond of the clock.
        auto a = shot(rig.service.sendKdsMessage(u"LOADDATA"_s, "a"));
        auto b = shot(rig.service.sendKdsMessage(u"LOADDATA"_s, "b"));
        auto c = shot(rig.service.sendKdsMessage(u"LOADDATA"_s, "c"));
        QVERIFY(LinkRig::finished(a) && LinkRig::finished(b) && LinkRig::finished(c));
        QCOMPARE(a.value().content(), Json("a"));
        QCOMPARE(b.value().content(), Json("b"));
        QCOMPARE(c.value().content(), Json("c"));
        // The clock has not moved since the first command, so its present value is also the first
        // id. The next two commands would collide on it and take now + 1 and now + 2 instead.
        const qint64 now = rig.clock.nowMs();
        const auto sent = rig.cashier.requests();
        QCOMPARE(sent[0].uniqueSwapId(), QString::number(now));
        QCOMPARE(sent[1].uniqueSwapId(), QString::number(now + 1));
        QCOMPARE(sent[2].uniqueSwapId(), QString::number(now + 2));
        // Time has caught up: the clock's own milliseconds again.
        rig.clock.advance(10);
        send(rig, u"LOADDATA"_s, "d");
        // The last id used was now + 2 and the clock now reads now + 10, so the id comes straight
        // from the clock and not from counting on to now + 3.
        QCOMPARE(rig.cashier.lastRequest()->uniqueSwapId(), QString::number(now + 10));
    }

    void compression_byCashierVersion_data()
    {
        QTest::addColumn<QString>("version"); // "-" for none
        QTest::addColumn<QString>("bizType");
        QTest::addColumn<bool>("compressed");
        // V0.01.63 is the first version that gets compressed commands; V0.01.62 below is the last
        // that does not.
        QTest::newRow("threshold") << "V0.01.63"
                                   << "LOADDATA" << true;
        // Version parts compare as numbers: 100 is above 63, although as text "100" sorts before
        // "63".
        QTest::newRow("V0.01.100 is newer") << "V0.01.100"
                                            << "UPDATECROSSITEM" << true;
        QTest::newRow("V0.01.62") << "V0.01.62"
                                  << "LOADDATA" << false;
        // The same rule from the other side: 7 is below 63, although as text "7" sorts after "63".
        QTest::newRow("V0.01.7 is older") << "V0.01.7"
                                          << "LOADDATA" << false;
        QTest::newRow("empty") << ""
                               << "LOADDATA" << false;
        // Here no version is set at all, as opposed to the empty one in the row above; both mean
        // no compression.
        QTest::newRow("before login") << "-"
                                      << "LOADDATA" << false;
        // This row and the two after it use a version that does compress, so what keeps the
        // payload plain is the command's bizType alone.
        QTest::newRow("LOGIN never") << "V0.01.100"
                                     << "LOGIN" << false;
        QTest::newRow("PRINTLOG never") << "V0.01.100"
                                        << "PRINTLOG" << false;
        QTest::newRow("RELEASEMASTERDATA never") << "V0.01.100"
                                                 << "RELEASEMASTERDATA" << false;
    }
    void compression_byCashierVersion()
    {
        QFETCH(QString, version);
        QFETCH(QString, bizType);
        QFETCH(bool, compressed);
        LinkRig rig;
        if (version != u"-"_s)
            rig.cashierVersion = version;
        QVERIFY(rig.connectService());
        // Chinese text in the content shows that multi-byte characters survive being compressed
        // and read back.
        const Json content = Json{{"salesDetail", Json::array({Json{{"itemName", "宫保鸡丁"}}})}, {"title", "出品单"}};
        QVERIFY(send(rig, bizType, content).success);
        const FakeFrame frame = *rig.cashier.lastRequest();
        QCOMPARE(frame.compressed, compressed);
        // The cashier must read the same content in either form, so this check holds for
        // compressed and plain rows alike.
        QCOMPARE(frame.content, content);
        // Compression replaces the whole data object with a string; uncompressed, data stays an
        // object.
        QCOMPARE(frame.json["data"].is_string(), compressed);
        if (compressed) {
            // One character per byte, and the key stays in its place in the envelope.
            for (QChar ch : frame.json["data"].get<QString>())
                QVERIFY(ch.unicode() <= 0xFF);
            QCOMPARE(frame.json.begin().key(), std::string("bizType"));
            QCOMPARE(std::next(frame.json.begin()).key(), std::string("data"));
        }
    }

    void compressedReplies_inflateInBothForms_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("inflated");
        // The enum travels through the data table as an int and is cast back in the test, which
        // spares registering it as a meta type.
        QTest::newRow("one character per byte") << int(FakeReply::Compression::latin1) << "V0.01.100" << true;
        QTest::newRow("base64") << int(FakeReply::Compression::base64) << "V0.01.63" << true;
        // One version below the threshold the same base64 reply is not touched, so the command
        // still succeeds but its data remains a string.
        QTest::newRow("old cashier: left as text") << int(FakeReply::Compression::base64) << "V0.01.62" << false;
    }
    void compressedReplies_inflateInBothForms()
    {
        QFETCH(int, form);
        QFETCH(QString, version);
        QFETCH(bool, inflated);
        LinkRig rig;
        rig.cashierVersion = version;
        QVERIFY(rig.connectService());
        FakeReply reply = FakeReply::ok(Json{{"pos_salesh", Json::array({Json{{"id", "O1"}, {"remark", "少辣"}}})}});
        reply.compression = FakeReply::Compression(form);
        rig.cashier.setReply(u"LOADDATA"_s, reply);
        // The version is known from the rig before this command goes out; it decides whether the
        // reply's text data is inflated.
        const KdsWsMessage result = send(rig, u"LOADDATA"_s, Json::array({"pos_salesh"}));
        QVERIFY(result.success);
        if (inflated) {
            QCOMPARE(result.content()["pos_salesh"][0]["remark"], Json("少辣"));
        } else {
            QVERIFY(result.data->is_string());
        }
    }

    void compressedLoginReply_andSalesPush_areNotInflated()
    {
        LinkRig rig;
        rig.cashierVersion = u"V0.01.100"_s;
        QVERIFY(rig.connectService());
        // The cashier version allows compression, so the LOGIN reply staying text shows that the
        // exemption for LOGIN holds for replies as well as for requests.
        FakeReply reply = FakeReply::ok(Json{{"version", "V0.01.100"}});
        reply.compression = FakeReply::Compression::latin1;
        rig.cashier.setReply(u"LOGIN"_s, reply);
        QVERIFY(send(rig, u"LOGIN"_s, Json::object()).data->is_string());

        Json push = rig.cashier.pushFrame(u"PUSHSALESUPDATE"_s, Json::object());
        // The frame is built with an empty payload first, then its data is overwritten with
        // compressed text. This one is a sales push and must stay text; the settings push below is
        // compressed in the same way and must be inflated.
        push["data"] = gzipCompress(u"{\"content\":{\"pos_salesdetail\":[{\"id\":\"L1\"}]}}"_s);
        rig.cashier.push(push);
        Json other = rig.cashier.pushFrame(u"UPDATESYSSETTING"_s, Json::object());
        other["data"] = gzipCompress(u"{\"content\":{\"ORDER_ROWS_NUM\":4}}"_s);
        rig.cashier.push(other);
        // Both pushes are awaited together and then read by index, so they must arrive in the
        // order they were sent.
        QTRY_COMPARE(rig.pushes.size(), 2);
        // The sales push kept its text: it read as no lists at all.
        QVERIFY(rig.pushes[0].hadData);
        // The payload did hold one line, L1. Had it been inflated, the count would not be zero.
        QCOMPARE(rig.pushes[0].sales->sentLines, 0);
        QCOMPARE(rig.pushes[1].settings->entries, Json::parse(R"({"ORDER_ROWS_NUM":4})"));
    }

    // A compressed payload is weighed as it is inflated, against the same frame limits as a frame: a decompression
    // bomb, or a payload whose list passes a bound, is refused as a frame past a bound is (logged, the link stays
    // up) and the command fails at once with the refusal, no time passing; at the bounds it is read. The inflation
    // stops at the first bound passed: a list past its bound early in a payload too large as a whole is refused for
    // its list.
    void compressedPayloadPastALimit_isRefused_data()
    {
        // Each row pairs a payload one step past a bound with one that still fits, so a bound that
        // is off by one fails in one half of the test or the other.
        QTest::addColumn<qint64>("inflatedBound");
        QTest::addColumn<Json>("past");
        QTest::addColumn<Json>("at");
        QTest::addColumn<QString>("why");
        // Inflated, the data is {"content":"0…0"}: 14 bytes more than its zeros.
        QTest::newRow("inflated size") << qint64(16 * 1024) << Json(QString(16 * 1024 - 13, u'0'))
                                       << Json(QString(16 * 1024 - 14, u'0'))
                                       << u"compressed data inflates past 16384 bytes"_s;
        QTest::newRow("list entries") << qint64(16 * 1024) << Json(Json::array({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}))
                                      << Json(Json::array({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}))
                                      << u"compressed data: a list holds more than 10 entries"_s;
        // The list must come before the padding. The payload breaks both bounds, with 11 entries
        // against 10 and 300 KiB of padding against 256 KiB, and the expected refusal names the
        // list because that bound is passed first.
        const Json early{{"list", Json::array({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})},
                         {"pad", QString(300 * 1024, u'0')}};
        // Ten entries and 200 KiB of padding keep within both bounds, so this payload must be read
        // whole.
        const Json within{{"list", Json::array({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})}, {"pad", QString(200 * 1024, u'0')}};
        QTest::newRow("list entries, then past the size")
            << qint64(256 * 1024) << early << within << u"compressed data: a list holds more than 10 entries"_s;
    }
    void compressedPayloadPastALimit_isRefused()
    {
        QFETCH(qint64, inflatedBound);
        QFETCH(Json, past);
        QFETCH(Json, at);
        QFETCH(QString, why);
        // Attached before the rig exists, so that nothing the link logs is missed.
        auto logs = kdstest::LogCapture::attach();
        LinkRig rig;
        rig.cashierVersion = u"V0.01.100"_s;
        // Two separate bounds apply: the inflated size is set on the service, the list length on
        // the transport's frame limits.
        rig.service.setMaxInflatedBytes(inflatedBound);
        FrameLimits limits;
        limits.listEntries = 10;
        rig.transport.setFrameLimits(limits);
        QVERIFY(rig.connectService());
        const auto compressed = [](const Json &value) {
            FakeReply reply = FakeReply::ok(value);
            reply.compression = FakeReply::Compression::latin1;
            return reply;
        };
        rig.cashier.setReply(u"LOADDATA"_s, compressed(past));
        const qint64 sentAt = rig.clock.monotonicMs();
        auto refused = shot(rig.service.sendKdsMessage(u"LOADDATA"_s, "*"));
        QVERIFY(LinkRig::finished(refused));
        // The clock has not moved, so the failure cannot be a time limit running out; it comes
        // from the refusal itself.
        QCOMPARE(rig.clock.monotonicMs(), sentAt);
        QCOMPARE(logs->starting(u"[WS] 收到超出上限的消息，已丢弃"_s).size(), 1);
        // The log line and the command's message must give the same reason, so both are compared
        // with why.
        QCOMPARE((*logs->starting(u"[WS] 收到超出上限的消息，已丢弃"_s).first().data)["error"], Json(why));
        QVERIFY(rig.service.isConnected());
        QVERIFY(!refused.value().success);
        QCOMPARE(refused.value().linkFailure, std::optional(KdsLinkFailure::replyRefused));
        // The cause is available twice: as linkFailure for code to branch on, and as text behind
        // the usual connection-error prefix.
        QCOMPARE(refused.value().msg, u"连接异常(ReplyRefused): Reply refused: "_s + why);

        // The second command uses the same link, which also proves that the refusal left it able
        // to carry traffic.
        rig.cashier.setReply(u"LOADDATA"_s, compressed(at));
        const KdsWsMessage read = send(rig, u"LOADDATA"_s, "*");
        QVERIFY(read.success);
        QCOMPARE(read.content(), at);
        // The count is still one: reading the payload at the bound added no further refusal.
        QCOMPARE(logs->starting(u"[WS] 收到超出上限的消息，已丢弃"_s).size(), 1);
    }

    // A compressed reply is read on the link's reading thread however small it is: what it inflates to is not what
    // it weighs. One that is not inflated (plain, or from a cashier that does not compress) is read where it
    // arrives.
    void compressedSmallReply_isReadAside_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("aside");
        QTest::newRow("one character per byte") << int(FakeReply::Compression::latin1) << "V0.01.100" << true;
        QTest::newRow("base64") << int(FakeReply::Compression::base64) << "V0.01.63" << true;
        QTest::newRow("plain") << int(FakeReply::Compression::none) << "V0.01.100" << false;
        QTest::newRow("old cashier") << int(FakeReply::Compression::base64) << "V0.01.62" << false;
    }
    void compressedSmallReply_isReadAside()
    {
        QFETCH(int, form);
        QFETCH(QString, version);
        QFETCH(bool, aside);
        LinkRig rig;
        rig.cashierVersion = version;
        QVERIFY(rig.connectService());
        QThread *readOn = nullptr;
        // Wraps the service's own step: run still does the real work but first notes the thread it
        // is on, and the rest of the step is left as the service gave it. The original run is
        // captured by value because step.run is being replaced.
        rig.transport.setPreprocessor([&rig, &readOn]() {
            WebSocketManager::FrameStep step = rig.service.frameStep();
            step.run = [run = step.run, &readOn](WsMessage &m) {
                readOn = QThread::currentThread();
                run(m);
            };
            return step;
        });
        FakeReply reply = FakeReply::ok(Json{{"pos_salesh", Json::array({Json{{"id", "O1"}}})}});
        reply.compression = FakeReply::Compression(form);
        rig.cashier.setReply(u"LOADDATA"_s, reply);
        const KdsWsMessage result = send(rig, u"LOADDATA"_s, Json::array({"pos_salesh"}));
        QVERIFY(result.success);
        // Checked after the result is in, when the step has already run. The test's own thread is
        // where frames arrive, so any other thread means the reply was read aside.
        QCOMPARE(readOn != QThread::currentThread(), aside);
        if (aside)
            QCOMPARE(result.content()["pos_salesh"][0]["id"], Json("O1"));
    }

    void refusal_givesTheCashiersMessageAndLogsIt_data()
    {
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("msg"); // "" for none
        using At = FakeReply::MessageAt;
        QTest::newRow("msg") << int(At::msg) << "桌台已结账";
        QTest::newRow("message") << int(At::message) << "桌台已结账";
        QTest::newRow("errorMessage") << int(At::errorMessage) << "桌台已结账";
        QTest::newRow("data as text") << int(At::data) << "桌台已结账";
        QTest::newRow("data content") << int(At::dataContent) << "桌台已结账";
        QTest::newRow("data msg") << int(At::dataMsg) << "桌台已结账";
        // A reason under error is not picked up, so the result has no message, just as when the
        // cashier gives none.
        QTest::newRow("error is not read here") << int(At::error) << "";
        QTest::newRow("nowhere") << int(At::nowhere) << "";
    }
    void refusal_givesTheCashiersMessageAndLogsIt()
    {
        QFETCH(int, at);
        QFETCH(QString, msg);
        auto logs = kdstest::LogCapture::attach();
        LinkRig rig;
        QVERIFY(rig.connectService());
        rig.cashier.setReply(u"CANCELTABLE"_s, FakeReply::refuse(u"桌台已结账"_s, FakeReply::MessageAt(at)));
        const KdsWsMessage result = send(rig, u"CANCELTABLE"_s, Json{{"salesId", "O1"}});
        QVERIFY(!result.success);
        // An absent message and an empty one count as the same here, matching the empty string in
        // the table.
        QCOMPARE(result.msg.value_or(QString()), msg);
        // swapType tells where a result came from: a cashier's reply has 1, even a refusal, while
        // a failure made by the link itself has 0.
        QCOMPARE(result.swapType, 1);
        QCOMPARE(result.bizType, u"CANCELTABLE"_s);
        const auto lines = logs->starting(u"[KDS] 服务端返回业务失败 CANCELTABLE"_s);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].level, merrow::LogLevel::warning);
        // With no message from the cashier the log says so in a fixed text, so the line is never
        // left with a blank reason.
        QCOMPARE((*lines[0].data)["msg"].get<QString>(), msg.isEmpty() ? u"(服务端未下发 msg)"_s : msg);
    }

    void refusalWithObjectData_keepsTheData()
    {
        auto logs = kdstest::LogCapture::attach();
        LinkRig rig;
        QVERIFY(rig.connectService());
        FakeReply refusal = FakeReply::refuse(u"不可退"_s);
        // The detail is 400 characters long so that the dumped data is sure to exceed the 300
        // characters the log keeps.
        refusal.data = Json{{"content", Json{{"detail", QString(400, u'x')}}}};
        rig.cashier.setReply(u"RETURNDETAIL"_s, refusal);
        const KdsWsMessage result = send(rig, u"RETURNDETAIL"_s, Json::object());
        QVERIFY(!result.success);
        QCOMPARE(result.msg, std::optional<QString>(u"不可退"_s));
        // The shortening is for the log only: the caller gets the data whole.
        QCOMPARE(result.content()["detail"].get<QString>().size(), 400);
        const QString brief = (*logs->starting(u"[KDS] 服务端返回业务失败"_s)[0].data)["data"].get<QString>();
        const QString whole = merrow::jsonDump(*refusal.data);
        // The logged text is the first 300 characters followed by the full length, which tells a
        // reader how much was cut.
        QCOMPARE(brief, QString(whole.left(300) + u"…(共"_s + QString::number(whole.size()) + u"字)"_s));
    }

    void failures_becomeResults_data()
    {
        QTest::addColumn<QString>("bizType");
        QTest::addColumn<qint64>("failsAfterMs");
        QTest::addColumn<QString>("words");
        // The limit depends on the command: 8 seconds by default, 5 for PLAYCALLNO and 12 for
        // SCANBLUETOOTH.
        QTest::newRow("default limit") << "LOADDATA" << qint64(8'000) << "Request timeout";
        QTest::newRow("PLAYCALLNO limit") << "PLAYCALLNO" << qint64(5'000) << "Request timeout";
        QTest::newRow("SCANBLUETOOTH cut to 12 s") << "SCANBLUETOOTH" << qint64(12'000) << "Request timeout";
    }
    void failures_becomeResults()
    {
        QFETCH(QString, bizType);
        QFETCH(qint64, failsAfterMs);
        QFETCH(QString, words);
        LinkRig rig;
        QVERIFY(rig.connectService());
        rig.cashier.setDefaultReply(FakeReply::silent());
        // The typed calls are used instead of sendKdsMessage, so the limit under test is the one
        // the service itself applies to that command. envelopeOf brings the typed results back to
        // a plain message that the checks below can share.
        merrow::OneShot<KdsWsMessage> result;
        if (bizType == u"PLAYCALLNO"_s)
            result = shot(rig.service.playCallNo(u"A12"_s));
        else if (bizType == u"SCANBLUETOOTH"_s)
            result = shot(envelopeOf(rig.service.scanBluetooth()));
        else
            result = shot(envelopeOf(rig.service.loadData()));
        // Wait for the request to reach the cashier before moving the clock, so that the command
        // is truly in flight.
        QTRY_COMPARE(rig.cashier.requests(bizType).size(), 1);
        // Pins the limit to the millisecond: at 7999 of 8000 the command still waits, and one more
        // completes it.
        rig.clock.advance(failsAfterMs - 1);
        QVERIFY(!result.isCompleted());
        rig.clock.advance(1);
        QVERIFY(result.isCompleted());
        const KdsWsMessage m = result.value();
        QVERIFY(!m.success);
        QCOMPARE(m.bizType, bizType);
        QCOMPARE(m.swapType, 0);
        QVERIFY2(m.msg->startsWith(u"连接异常("_s) && m.msg->contains(words), qPrintable(*m.msg));
        // No frame arrived, so the result has neither data nor a correlation id to show.
        QCOMPARE(m.data, std::nullopt);
        QCOMPARE(m.uniqueSwapId, std::nullopt);
    }

    void notConnectedOrClosed_failAtOnce()
    {
        LinkRig rig;
        // Sent before any connection: the result is complete immediately, neither queued for a
        // later connect nor left to its time limit.
        auto early = shot(envelopeOf(rig.service.loadData()));
        QVERIFY(early.isCompleted());
        QVERIFY(!early.value().success);
        QVERIFY(early.value().msg->contains(u"Not connected to server"_s));

        QVERIFY(rig.connectService());
        rig.cashier.setDefaultReply(FakeReply::silent());
        auto waiting = shot(envelopeOf(rig.service.loadSalesData()));
        QTRY_COMPARE(rig.cashier.requests().size(), 1);
        // Closing the link ends the waiting command at once; the clock is not advanced, so this is
        // not a timeout.
        rig.service.disconnect();
        QVERIFY(waiting.isCompleted());
        QVERIFY(waiting.value().msg->contains(u"Connection closed"_s));
    }

    // The transport outlives the display's services; a command still waiting when its service goes is never
    // answered, since whoever awaited it went with the service.
    void serviceGone_waitingCommandNeverAnswers()
    {
        LinkRig rig;
        QVERIFY(rig.connectService());
        rig.cashier.setDefaultReply(FakeReply::silent());
        // A second service on the same transport as the rig's own, held by raw pointer so that it
        // can be destroyed while its command waits.
        auto *gone = new KdsWsService(rig.api, rig.clock, rig.context());
        auto orphan = shot(envelopeOf(gone->loadSalesData()));
        rig.clock.advance(1); // the two services' ids must differ
        auto kept = shot(envelopeOf(rig.service.loadData()));
        QTRY_COMPARE(rig.cashier.requests().size(), 2);
        delete gone;
        // The default limit passes for both commands. The surviving service's command fails as
        // usual, which proves that time limits still run, while the orphan stays open.
        rig.clock.advance(8'000);
        QVERIFY(kept.isCompleted());
        QVERIFY(!kept.value().success);
        QVERIFY(!orphan.isCompleted());
        // Neither closing the link nor a further minute may complete the orphan, so no late path
        // answers it either.
        rig.service.disconnect();
        rig.clock.advance(60'000);
        QVERIFY(!orphan.isCompleted());
    }

    void unreadableReply_becomesAFailedResult()
    {
        LinkRig rig;
        QVERIFY(rig.connectService());
        FakeReply odd = FakeReply::ok();
        // The reply keeps its correlation id but carries a number where bizType should be text. It
        // is thus recognised as this command's reply, and the command fails with a message naming
        // the field.
        odd.edit = [](Json &frame) { frame["bizType"] = 7; };
        rig.cashier.setReply(u"LOADDATA"_s, odd);
        const KdsWsMessage m = send(rig, u"LOADDATA"_s, "*");
        QVERIFY(!m.success);
        QVERIFY(m.msg->startsWith(u"连接异常("_s));
        QVERIFY(m.msg->contains(u"bizType"_s));
    }

    // A reply the link cannot take as the request's own leaves the request to its time limit.
    void replyWithBadCorrelation_isNotTaken_data()
    {
        QTest::addColumn<int>("correlation");
        QTest::addColumn<int>("parseErrors");
        // Only the numeric id is reported as a parse error; a wrong or missing id passes without
        // one.
        QTest::newRow("wrong id") << int(FakeReply::Correlation::wrong) << 0;
        QTest::newRow("numeric id") << int(FakeReply::Correlation::numeric) << 1;
        QTest::newRow("missing id") << int(FakeReply::Correlation::missing) << 0;
    }
    void replyWithBadCorrelation_isNotTaken()
    {
        QFETCH(int, correlation);
        QFETCH(int, parseErrors);
        LinkRig rig;
        QStringList errors;
        QObject::connect(&rig.service, &KdsWsService::errorOccurred,
                         [&errors](const WsError &e) { errors.append(e.text); });
        QVERIFY(rig.connectService());
        FakeReply reply = FakeReply::ok(Json("stray"));
        reply.correlation = FakeReply::Correlation(correlation);
        rig.cashier.setReply(u"LOADDATA"_s, reply);
        auto result = shot(envelopeOf(rig.service.loadData()));
        QTRY_COMPARE(rig.cashier.requests().size(), 1);
        // Sync comes before the check so that the stray reply has been through the link; otherwise
        // a still-open command would prove nothing.
        QVERIFY(rig.cashier.sync());
        QVERIFY(!result.isCompleted());
        QCOMPARE(errors.size(), parseErrors);
        if (parseErrors)
            QVERIFY(errors.first().startsWith(u"消息解析错误: "_s));
        rig.clock.advance(8'000);
        QVERIFY(result.isCompleted());
        QVERIFY(result.value().msg->contains(u"Request timeout"_s));
        // A reply that matches no request must not be mistaken for a push, nor cost the
        // connection.
        QVERIFY(rig.pushes.isEmpty());
        QVERIFY(rig.service.isConnected());
    }

    // The cashier's protocol carries the login password in clear; the link never writes it to a log.
    void loginPassword_neverLogged()
    {
        auto logs = LogCapture::attach();
        LinkRig rig;
        rig.cashierVersion = u"V0.01.100"_s;
        QVERIFY(rig.connectService());
        const QString password = u"pw-7731-secret"_s;
        const Json content = Json{{"staffCode", "1001"},
                                  {"password", password},
                                  {"loginNowTime", rig.clock.nowMs()},
                                  {"platform", Json{{"deviceType", "KDS"}, {"version", "1.0.3"}}}};
        // The login is run through three outcomes, refused, accepted and timed out, since each
        // takes its own path and could log the request differently.
        rig.cashier.setReply(u"LOGIN"_s, FakeReply::refuse(u"员工编号或密码错误"_s));
        QVERIFY(!send(rig, u"LOGIN"_s, content).success);
        rig.cashier.setReply(u"LOGIN"_s, FakeReply::ok(Json{{"version", "V0.01.100"}}));
        QVERIFY(send(rig, u"LOGIN"_s, content).success);
        rig.cashier.setReply(u"LOGIN"_s, FakeReply::silent());
        auto late = shot(rig.service.sendKdsMessage(u"LOGIN"_s, content));
        QTRY_COMPARE(rig.cashier.requests(u"LOGIN"_s).size(), 3);
        rig.clock.advance(8'000);
        QVERIFY(late.isCompleted());
        // The request itself went out as the protocol wants it: uncompressed, password included.
        QCOMPARE(rig.cashier.lastRequest(u"LOGIN"_s)->content["password"], Json(password));
        QVERIFY(!rig.cashier.lastRequest(u"LOGIN"_s)->compressed);
        // Without any records the loop below would pass without checking anything.
        QVERIFY(!logs->records().isEmpty());
        for (const merrow::LogRecord &r : logs->records())
            QVERIFY2(!r.toLine().contains(password), qPrintable(r.toLine()));
    }

    void pushes_reachTheHookOnce_evenAfterThreeConnects()
    {
        LinkRig rig;
        QVERIFY(rig.connectService());
        // Connecting again must not attach the push handling a second time, or the one push below
        // would arrive several times.
        QVERIFY(rig.connectService());
        QVERIFY(rig.connectService());
        rig.cashier.pushSalesUpdate(Json{{"pos_salesdetail", Json::array()}}, u"MobileKds"_s);
        QTRY_COMPARE(rig.pushes.size(), 1);
        // The retry above stops at the first push, so a duplicate could still be on its way; sync
        // and a second count rule that out.
        QVERIFY(rig.cashier.sync());
        QCOMPARE(rig.pushes.size(), 1);
        const CashierPush &p = rig.pushes.first();
        QCOMPARE(p.envelope.bizType, u"PUSHSALESUPDATE"_s);
        QCOMPARE(p.envelope.swapType, 2);
        QCOMPARE(p.envelope.msgType, std::optional<QString>(u"MobileKds"_s));
        // An empty list is a valid sales push: it reads without error and has no lines.
        QVERIFY(p.sales && p.sales->sales.ok());
        QCOMPARE(p.sales->sentLines, 0);
        // A frame that is neither a reply nor a push reaches no hook.
        rig.cashier.push(Json{{"bizType", "X"}, {"EVENT", "X"}, {"swapType", 0}});
        QVERIFY(rig.cashier.sync());
        QCOMPARE(rig.pushes.size(), 1);
    }

    // A listener that cannot take a push in reports it; every listener still got the push, and the link stays.
    void pushListenerFailure_reportedAsAnError_linkStays()
    {
        LinkRig rig;
        QList<WsError> errors;
        QObject::connect(&rig.service, &KdsWsService::errorOccurred, [&errors](const WsError &e) { errors.append(e); });
        // The failure is reported from inside the push signal's own handler, so the service must
        // cope with being called back while it is still delivering.
        QObject::connect(&rig.service, &KdsWsService::pushReceived,
                         [&rig](const CashierPush &) { rig.service.reportPushFailure(u"merge failed"_s); });
        QVERIFY(rig.connectService());
        rig.cashier.pushSalesUpdate(Json::object());
        QTRY_COMPARE(errors.size(), 1);
        QCOMPARE(errors.first(), (WsError{WsErrorCode::pushFailed, u"消息解析错误: merge failed"_s}));
        // The rig's own recording of pushes still got this one, despite the other listener's
        // failure.
        QCOMPARE(rig.pushes.size(), 1);
        QVERIFY(rig.service.isConnected());
    }

    void stateChanges_passThrough_andIsConnectedOnlyWhenConnected()
    {
        LinkRig rig;
        QList<WsConnectionState> states;
        QObject::connect(&rig.service, &KdsWsService::stateChanged,
                         [&states](WsConnectionState s) { states.append(s); });
        QVERIFY(rig.connectService());
        rig.cashier.abortConnections();
        QTRY_VERIFY(states.contains(WsConnectionState::reconnecting));
        QVERIFY(!rig.service.isConnected());
        // Listening began before connecting, so connected is the first state the signal passes on.
        QCOMPARE(states.first(), WsConnectionState::connected);
        // The address outlasts the lost connection: it can still be read while the link is down.
        QVERIFY(rig.service.currentUrl().has_value());
    }
};

// The test class is declared in a source file, so its generated moc code has to be included below
// for the signals and slots machinery to link.
KDS_TEST_CLASS(KdsWsServiceTest)
#include "kds_ws_service_test.moc"
