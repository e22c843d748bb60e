// The transport against the fake cashier: real loopback sockets, timers on the manual clock.
#include "link_rig.h"
#include "log_capture.h"
#include "test_json.h"
#include "test_registry.h"

#include <QSemaphore>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>

using namespace kds;
using namespace kdstest;
using namespace Qt::StringLiterals;

namespace {

// Records the transport's four signals in order, and the codes of its errors.
struct Events
{
    // An error goes in as "error:" plus its text, so one list shows the order of all four signals
    // and a test can compare it whole.
    QStringList list;
    QList<WsErrorCode> codes;
    // Declared last, so it is destroyed first: the connections are cut while the lists that the
    // lambdas write to still exist.
    QObject context; // the listening ends with the recorder
    explicit Events(WebSocketManager &ws)
    {
        QObject::connect(&ws, &WebSocketManager::connected, &context, [this]() { list.append(u"connected"_s); });
        QObject::connect(&ws, &WebSocketManager::disconnected, &context, [this]() { list.append(u"disconnected"_s); });
        QObject::connect(&ws, &WebSocketManager::reconnecting, &context, [this]() { list.append(u"reconnecting"_s); });
        // Each error adds to both lists. They stay in step only while a test clears both, and the
        // tests that clear one read only what follows.
        QObject::connect(&ws, &WebSocketManager::errorOccurred, &context, [this](const WsError &e) {
            list.append(u"error:"_s + e.text);
            codes.append(e.code);
        });
    }
    // Matching from the start of the entry keeps "connected" from counting "disconnected", while
    // "error" counts errors of whatever text.
    int count(const QString &prefix) const
    {
        int n = 0;
        for (const QString &e : list)
            n += e.startsWith(prefix) ? 1 : 0;
        return n;
    }
};

// Builds the envelope as a screen would send it. The id goes in twice, as uniqueSwapId in the
// frame and as the request's own id. The two have to agree, because a reply is matched by the id
// it carries.
WsRequest request(const QString &bizType, const QString &id, const Json &content = Json::object())
{
    const Json envelope = Json{{"bizType", bizType},
                               {"data", Json{{"content", content}}},
                               {"EVENT", bizType},
                               {"swapType", 0},
                               {"uniqueSwapId", id}};
    return WsRequest::create(bizType, envelope, id);
}

} // namespace

// Each test builds its own rig or cashier, so no link state passes between tests. Timers move only
// when a test advances the manual clock, while socket traffic takes real time. So a test waits
// with QTRY for what should arrive, and calls the cashier's sync() before it checks that something
// did not.
class WebSocketManagerTest : public QObject
{
    Q_OBJECT

    static bool connectTransport(LinkRig &rig)
    {
        // The wait for connect() also ends when the handshake fails, as failedConnect_codes shows,
        // so the state has to be checked as well.
        auto done = shot(rig.transport.connect(rig.url()));
        return LinkRig::finished(done) && rig.transport.state() == WsConnectionState::connected;
    }

private Q_SLOTS:
    void connect_opensTheLinkAndReportsIt()
    {
        LinkRig rig;
        QVERIFY(rig.listening);
        Events events(rig.transport);
        QCOMPARE(rig.transport.state(), WsConnectionState::disconnected);
        auto done = shot(rig.transport.connect(rig.url() + u"?sysModel=KDS"_s));
        // The state changes inside the call, before the event loop runs. No signal tells of it:
        // the list below holds "connected" alone.
        QCOMPARE(rig.transport.state(), WsConnectionState::connecting);
        QVERIFY(LinkRig::finished(done));
        QCOMPARE(rig.transport.state(), WsConnectionState::connected);
        QCOMPARE(events.list, QStringList{u"connected"_s});
        QCOMPARE(rig.transport.url(), std::optional<QString>(rig.url() + u"?sysModel=KDS"_s));
        // The cashier may take note of the connection a little after the transport does, so its
        // query is read only once the connection has been counted.
        QTRY_COMPARE(rig.cashier.connectionCount(), 1);
        QCOMPARE(rig.cashier.lastQuery(), u"sysModel=KDS"_s);
    }

    void heartbeat_every45sWhileConnected()
    {
        LinkRig rig;
        QVERIFY(connectTransport(rig));
        // One millisecond short of 45,000, so that the single millisecond further down pins the
        // period exactly.
        rig.clock.advance(44'999);
        // Gives a heartbeat sent too early the time to arrive. Without it a count of 0 could mean
        // only that the frame was still under way.
        QVERIFY(rig.cashier.sync());
        QCOMPARE(rig.cashier.heartbeatCount(), 0);
        rig.clock.advance(1);
        QTRY_COMPARE(rig.cashier.heartbeatCount(), 1);
        // Compared as text, so the order of the keys and the absence of spaces count too.
        QCOMPARE(rig.cashier.frames().last().text, u"{\"EVENT\":\"HEART_BEAT\",\"bizType\":\"HEART_BEAT\"}"_s);
        rig.clock.advance(45'000);
        QTRY_COMPARE(rig.cashier.heartbeatCount(), 2);
        // No reply is expected and nothing else is sent.
        QCOMPARE(rig.cashier.frames().size(), 2);
        QCOMPARE(rig.transport.pendingRequestCount(), 0);
        // A dropped link stops the heartbeat.
        rig.transport.disconnect();
        // Two whole periods: a timer left running would have sent two more heartbeats.
        rig.clock.advance(90'000);
        QVERIFY(rig.cashier.sync());
        QCOMPARE(rig.cashier.heartbeatCount(), 2);
    }

    void request_matchedWithItsReplyById()
    {
        LinkRig rig;
        QVERIFY(connectTransport(rig));
        // Echoes the content of the request, so a reply handed to the wrong request would show as
        // the wrong text below.
        rig.cashier.setResponder(u"LOADDATA"_s, [](const FakeFrame &f) { return FakeReply::ok(f.content); });
        // Two requests at once: each gets the reply that carries its own id.
        auto first = shot(rig.transport.sendRequest(request(u"LOADDATA"_s, u"100"_s, "one"), 8000));
        // Sent before the event loop has run for the first one, so both requests wait at the same
        // time with the same bizType. Only the id tells their replies apart.
        auto second = shot(rig.transport.sendRequest(request(u"LOADDATA"_s, u"101"_s, "two"), 8000));
        QVERIFY(LinkRig::finished(first) && LinkRig::finished(second));
        QVERIFY(first.value().ok());
        QCOMPARE(first.value().reply->data["data"]["content"], Json("one"));
        QCOMPARE(second.value().reply->data["data"]["content"], Json("two"));
        QCOMPARE(rig.transport.pendingRequestCount(), 0);
        // The envelope travels exactly as given.
        QCOMPARE(rig.cashier.requests().first().json, request(u"LOADDATA"_s, u"100"_s, "one").message.data);
    }

    void request_timesOutAtItsLimit_lateReplyDropped()
    {
        LinkRig rig;
        Events events(rig.transport);
        QVERIFY(connectTransport(rig));
        int dispatched = 0;
        // The "*" handler hears whatever frame is dispatched, so it would show a late reply that
        // was passed on as an ordinary message.
        rig.transport.registerHandler(u"*"_s, [&dispatched](const WsMessage &) { ++dispatched; });
        FakeReply late = FakeReply::ok(Json("late"));
        // The delay runs on the manual clock: the request gives up at 8,000 ms and its answer
        // follows at 9,000 ms.
        late.delayMs = 9'000;
        rig.cashier.setReply(u"LOADDATA"_s, late);
        auto result = shot(rig.transport.sendRequest(request(u"LOADDATA"_s, u"7"_s), 8'000));
        QTRY_COMPARE(rig.cashier.requests().size(), 1);
        // At 7,999 ms the request must still wait; the next millisecond reaches the limit and ends
        // it within advance(), with no event loop needed.
        rig.clock.advance(7'999);
        QVERIFY(!result.isCompleted());
        rig.clock.advance(1);
        QVERIFY(result.isCompleted());
        QCOMPARE(result.value().failure, WsFailure::timeout);
        QCOMPARE(result.value().errorText, u"Request timeout"_s);
        // 7,999 + 1 + 1,000 makes 9,000 ms, when the delayed reply is due.
        rig.clock.advance(1'000); // the cashier answers now
        QVERIFY(rig.cashier.sync());
        QCOMPARE(dispatched, 0);
        // A timeout is told to the caller that waits and does not go out as an error of the link.
        QCOMPARE(events.count(u"error"_s), 0);
        QCOMPARE(rig.transport.state(), WsConnectionState::connected);
    }

    void refusedReply_failsTheRequestWithItsMessage_data()
    {
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("text");
        using At = FakeReply::MessageAt;
        QTest::newRow("msg") << int(At::msg) << "库存不足";
        QTest::newRow("message") << int(At::message) << "库存不足";
        QTest::newRow("errorMessage") << int(At::errorMessage) << "库存不足";
        QTest::newRow("error") << int(At::error) << "库存不足";
        QTest::newRow("data as text") << int(At::data) << "库存不足";
        QTest::newRow("data content") << int(At::dataContent) << "库存不足";
        QTest::newRow("data errMsg") << int(At::dataErrMsg) << "库存不足";
        // With the text in none of the places looked at, the caller still gets a message, the
        // fixed one.
        QTest::newRow("nowhere") << int(At::nowhere) << "Unknown error";
    }
    void refusedReply_failsTheRequestWithItsMessage()
    {
        QFETCH(int, at);
        QFETCH(QString, text);
        LinkRig rig;
        QVERIFY(connectTransport(rig));
        rig.cashier.setReply(u"RETURNDETAIL"_s, FakeReply::refuse(u"库存不足"_s, FakeReply::MessageAt(at)));
        auto result = shot(rig.transport.sendRequest(request(u"RETURNDETAIL"_s, u"5"_s), 8'000));
        QVERIFY(LinkRig::finished(result));
        QCOMPARE(result.value().failure, WsFailure::response);
        QCOMPARE(result.value().errorText, text);
        // The refusing reply comes along with the failure, so a caller can read more of it than
        // the message.
        QVERIFY(result.value().reply);
        QVERIFY(!result.value().reply->isSuccess);
    }

    // Checks which handlers a frame reaches and in what order. The keys are registered in another
    // order than the expected calls, so the order must come from the keys: the exact
    // "system.PUSHSALESUPDATE" first, then "system", "BROADCAST" and "*". Handlers under one key
    // run as registered. "system.*" is not called, so a star after a prefix does not work as a
    // pattern here.
    void frames_dispatchedByKeyInOrder()
    {
        LinkRig rig;
        QVERIFY(connectTransport(rig));
        QStringList calls;
        QList<Json> seen; // the frame's data as each handler got it
        for (const QString &key :
             {u"*"_s, u"BROADCAST"_s, u"system"_s, u"system.PUSHSALESUPDATE"_s, u"order.*"_s, u"system.*"_s})
            rig.transport.registerHandler(key, [&calls, &seen, key](const WsMessage &m) {
                calls.append(key);
                seen.append(m.data.contains("data") ? m.data.at("data") : Json());
            });
        // A handler owns its message: taking the frame's data away must leave the later handlers theirs.
        rig.transport.registerHandler(u"system"_s, [&calls, &seen](WsMessage m) {
            calls.append(u"system#2"_s);
            // Empties this handler's own message. If the handlers shared one, "BROADCAST" and "*",
            // which run later, would record an empty value.
            const Json taken = std::exchange(m.data, Json::object());
            seen.append(taken.contains("data") ? taken.at("data") : Json());
        });

        const Json content{{"pos_salesdetail", Json::array({Json{{"id", "D1"}}})}};
        rig.cashier.pushSalesUpdate(content);
        QTRY_COMPARE(calls,
                     (QStringList{u"system.PUSHSALESUPDATE"_s, u"system"_s, u"system#2"_s, u"BROADCAST"_s, u"*"_s}));
        // One equal entry for each of the five calls, including those made after the handler that
        // took its data away.
        QCOMPARE(seen, QList<Json>(5, Json{{"content", content}}));

        // swapType 1 without an id is no reply: dispatched, but not as a push.
        calls.clear();
        // "BROADCAST" stays out because the frame is not a push, and "system.PUSHSALESUPDATE"
        // because the event is another one.
        rig.cashier.push(Json{{"bizType", "X"}, {"EVENT", "UPDATE"}, {"swapType", 1}});
        QTRY_COMPARE(calls, (QStringList{u"system"_s, u"system#2"_s, u"*"_s}));
    }

    void pushCarryingAPendingId_isTakenAsTheReply()
    {
        LinkRig rig;
        QVERIFY(connectTransport(rig));
        int broadcasts = 0;
        rig.transport.registerHandler(u"BROADCAST"_s, [&broadcasts](const WsMessage &) { ++broadcasts; });
        // The cashier keeps quiet, so the request is still waiting when the push arrives and
        // nothing else can answer it.
        rig.cashier.setReply(u"LOADDATA"_s, FakeReply::silent());
        auto result = shot(rig.transport.sendRequest(request(u"LOADDATA"_s, u"42"_s), 8'000));
        QTRY_COMPARE(rig.cashier.requests().size(), 1);
        Json push = rig.cashier.pushFrame(u"PUSHSALESUPDATE"_s, Json("as reply"));
        // Puts the waiting request's id in place of the push's own. That alone makes the frame a
        // reply: the request ends with its content and the "BROADCAST" handler is not called.
        push["uniqueSwapId"] = "42";
        rig.cashier.push(push);
        QVERIFY(LinkRig::finished(result));
        QVERIFY(result.value().ok());
        QCOMPARE(result.value().reply->data["data"]["content"], Json("as reply"));
        QCOMPARE(broadcasts, 0);
    }

    void unreadableFrames_reportedAndTheLinkStays_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<bool>("binary");
        QTest::newRow("not JSON") << "{oops" << false;
        QTest::newRow("a list") << "[1]" << false;
        // An id has to be text. The request that waits in the test has the id "5", so this row
        // also shows that the number 5 is not converted to match it.
        QTest::newRow("numeric id") << R"({"uniqueSwapId":5,"swapType":1})" << false;
        QTest::newRow("text success") << R"({"success":"true"})" << false;
        QTest::newRow("empty createTime") << R"({"createTime":""})" << false;
        // The payload is well-formed JSON, so the row is about the kind of frame and not its
        // content.
        QTest::newRow("binary frame") << "{}" << true;
        // Deep enough to overflow the stack when copied or written (200 KB).
        const int levels = 100'000;
        // 100,000 opening and 100,000 closing brackets. A reader that recursed without a bound
        // would crash the test and not just fail it.
        QTest::newRow("nested without limit")
            << u"{\"data\":"_s + QString(levels, u'[') + QString(levels, u']') + u'}' << false;
        // The outer object is one level and the 64 lists bring it to 65, one past the bound.
        QTest::newRow("nested one level too deep")
            << u"{\"data\":"_s + QString(64, u'[') + QString(64, u']') + u'}' << false;
    }
    void unreadableFrames_reportedAndTheLinkStays()
    {
        QFETCH(QString, frame);
        QFETCH(bool, binary);
        auto logs = kdstest::LogCapture::attach();
        LinkRig rig;
        Events events(rig.transport);
        QVERIFY(connectTransport(rig));
        // Leaves a request waiting while the bad frame arrives, to show that the frame does not
        // end it.
        rig.cashier.setReply(u"LOADDATA"_s, FakeReply::silent());
        auto waiting = shot(rig.transport.sendRequest(request(u"LOADDATA"_s, u"5"_s), 8'000));
        QTRY_COMPARE(rig.cashier.requests().size(), 1);
        if (binary)
            rig.cashier.pushBinary(frame.toUtf8());
        else
            rig.cashier.pushText(frame);
        // Counted by prefix, since the text after it depends on what was wrong with the frame.
        QTRY_COMPARE(events.count(u"error:消息解析错误: "_s), 1);
        QCOMPARE(logs->starting(u"[WS] 收到无法读取的消息，已丢弃"_s).size(), 1);
        QCOMPARE(rig.transport.state(), WsConnectionState::connected);
        QVERIFY(!waiting.isCompleted());
        QCOMPARE(rig.transport.pendingRequestCount(), 1);
        // The link still works.
        rig.cashier.setReply(u"LOADDATA"_s, FakeReply::ok());
        // Takes a new id because "5" is still waiting. Its success shows that the bad frame upset
        // neither the socket nor the matching of replies.
        auto next = shot(rig.transport.sendRequest(request(u"LOADDATA"_s, u"6"_s), 8'000));
        QVERIFY(LinkRig::finished(next));
        QVERIFY(next.value().ok());
    }

    // A reply past a frame limit is refused as any frame past a bound is (logged, the link stays), and the request
    // that waits for it fails at once with the refusal: no time has to pass. Its id is found without reading the
    // frame, at the top level only; a frame whose id no request waits for fails nothing.
    void replyPastALimit_failsItsRequestAtOnce_data()
    {
        QTest::addColumn<QString>("id"); // the frame's uniqueSwapId, as JSON text
        QTest::addColumn<bool>("fails");
        QTest::newRow("its id") << R"("5")" << true;
        // The escape stands for the character 5. The id must be decoded before it is compared, or
        // this reply would leave its request waiting.
        QTest::newRow("its id escaped") << R"("\u0035")" << true;
        // The data of the pushed frame holds "uniqueSwapId":"5" in every row. Here the top level
        // says "6", so a search that took the nested id would fail the wrong request.
        QTest::newRow("another id, its id inside the data") << R"("6")" << false;
        QTest::newRow("a numeric id") << "5" << false;
    }
    void replyPastALimit_failsItsRequestAtOnce()
    {
        QFETCH(QString, id);
        QFETCH(bool, fails);
        auto logs = kdstest::LogCapture::attach();
        LinkRig rig;
        Events events(rig.transport);
        QVERIFY(connectTransport(rig));
        FrameLimits limits;
        // The pushed content has four entries, one more than allowed, so the frame is refused
        // although it is well-formed and small.
        limits.listEntries = 3;
        rig.transport.setFrameLimits(limits);
        rig.cashier.setReply(u"LOADDATA"_s, FakeReply::silent());
        auto waiting = shot(rig.transport.sendRequest(request(u"LOADDATA"_s, u"5"_s), 8'000));
        QTRY_COMPARE(rig.cashier.requests().size(), 1);
        const qint64 sentAt = rig.clock.monotonicMs();
        // The real id stands after the data, so the search has to get past both the list that
        // breaks the limit and the nested id before it finds the right one.
        rig.cashier.pushText(u"{\"bizType\":\"LOADDATA\",\"swapType\":1,\"data\":{\"uniqueSwapId\":\"5\","
                             "\"content\":[1,2,3,4]},\"uniqueSwapId\":"_s
                             + id + u"}"_s);
        QTRY_COMPARE(events.count(u"error:消息解析错误: "_s), 1);
        QCOMPARE(logs->starting(u"[WS] 收到超出上限的消息，已丢弃"_s).size(), 1);
        QCOMPARE(waiting.isCompleted(), fails);
        // The clock has not moved since the request was sent, so its 8,000 ms limit cannot be what
        // ended it.
        QCOMPARE(rig.clock.monotonicMs(), sentAt);
        // A request that was failed is also taken off the waiting list; one that was not stays
        // there, still open to its own reply.
        QCOMPARE(rig.transport.pendingRequestCount(), fails ? 0 : 1);
        if (fails) {
            QCOMPARE(waiting.value().failure, WsFailure::refused);
            QCOMPARE(waiting.value().errorText, u"Reply refused: a list holds more than 3 entries"_s);
        }
        QCOMPARE(rig.transport.state(), WsConnectionState::connected);
    }

    // An exception thrown by a handler stops at the transport. It is reported with the exception's
    // text under the same prefix and code as an unreadable frame, and the link stays up.
    void handlerError_reportedAsParseError()
    {
        LinkRig rig;
        Events events(rig.transport);
        QVERIFY(connectTransport(rig));
        rig.transport.registerHandler(u"BROADCAST"_s, [](const WsMessage &) { throw std::runtime_error("boom"); });
        rig.cashier.pushSalesUpdate(Json::object());
        QTRY_COMPARE(events.list.last(), u"error:消息解析错误: boom"_s);
        QCOMPARE(events.codes.last(), WsErrorCode::badFrame);
        QCOMPARE(rig.transport.state(), WsConnectionState::connected);
    }

    // A large frame is read on the link's reading thread; the frames after it wait for it, so that pushes and
    // replies take effect in the order they came. The preprocessor's step for each frame is made when the frame
    // arrives.
    void framesReadAside_keepTheirOrder()
    {
        LinkRig rig;
        QVERIFY(connectTransport(rig));
        // 16 × 1024 characters is the size that sends a frame to the reading thread. The first
        // push, with 400 × 1024 characters of filler, is far past it; the other three frames are
        // far below.
        rig.transport.setReadAsideChars(16 * 1024);
        int stepsMade = 0;
        // The outer function is called once for each frame and returns the step to run on it. The
        // counter is kept in the outer one; the step, which may run on the reading thread, touches
        // nothing but its message.
        rig.transport.setPreprocessor([&stepsMade]() {
            ++stepsMade;
            return [](WsMessage &m) { m.data["stepped"] = true; };
        });
        QStringList order;
        rig.transport.registerHandler(u"BROADCAST"_s, [&order](const WsMessage &m) {
            QVERIFY(m.data.value("stepped", false));
            order.append(m.data["data"]["content"]["tag"].get<QString>());
        });
        rig.cashier.setReply(u"LOADDATA"_s, FakeReply::silent());
        auto reply = shot(rig.transport.sendRequest(request(u"LOADDATA"_s, u"5"_s), 8'000));
        QTRY_COMPARE(rig.cashier.requests().size(), 1);
        // The reply writes into the same list as the pushes, so the list shows its place among
        // them.
        reply.onComplete([&order](const WsRequestResult &r) {
            QVERIFY(r.ok());
            order.append(u"reply"_s);
        });
        auto push = [&rig](const QString &tag, qsizetype filler) {
            rig.cashier.push(
                rig.cashier.pushFrame(u"PUSHSALESUPDATE"_s, Json{{"tag", tag}, {"filler", QString(filler, u'x')}}));
        };
        // The large frame takes longest to read. If the small ones did not wait for it, "small"
        // would come first in the list.
        push(u"large"_s, 400 * 1024);
        push(u"small"_s, 10);
        Json answer{{"bizType", "LOADDATA"}, {"swapType", 1}, {"success", true}, {"uniqueSwapId", "5"}};
        rig.cashier.push(answer);
        push(u"after"_s, 10);
        QTRY_COMPARE(order, (QStringList{u"large"_s, u"small"_s, u"reply"_s, u"after"_s}));
        // One step for each frame that came in: three pushes and one reply.
        QCOMPARE(stepsMade, 4);
    }

    // A frame under the reading thread's size is parsed where it arrives, and its step runs there too, unless the
    // step may take long whatever the frame's size (a compressed payload that inflates): it then runs on the
    // reading thread, and the frame is delivered once it has.
    void smallFrame_steppedAsideWhenItsStepIsLong_data()
    {
        QTest::addColumn<bool>("isLong");
        QTest::newRow("a long step") << true;
        QTest::newRow("a short step") << false;
    }
    void smallFrame_steppedAsideWhenItsStepIsLong()
    {
        QFETCH(bool, isLong);
        LinkRig rig;
        QVERIFY(connectTransport(rig));
        // Written on whichever thread runs the step and read by the test, hence atomic.
        std::atomic<QThread *> steppedOn = nullptr;
        rig.transport.setPreprocessor([&steppedOn, isLong]() {
            WebSocketManager::FrameStep step = [&steppedOn](WsMessage &m) {
                steppedOn = QThread::currentThread();
                m.data["stepped"] = true;
            };
            // Decides frame by frame from the parsed message. In the second row it answers false,
            // so the same small push is stepped on the link's own thread.
            step.isLong = [isLong](const WsMessage &m) { return isLong && m.isBroadcast; };
            return step;
        });
        QList<bool> delivered;
        rig.transport.registerHandler(
            u"BROADCAST"_s, [&delivered](const WsMessage &m) { delivered.append(m.data.value("stepped", false)); });
        rig.cashier.pushSalesUpdate(Json::object());
        QTRY_COMPARE(delivered, QList<bool>{true});
        // The handler has already run, and the step runs before it, so the thread has been
        // recorded by now.
        QCOMPARE(steppedOn.load() != QThread::currentThread(), isLong);
    }

    // Once a large frame has been taken, the allocator's free memory is given back, on the reading thread; a small
    // frame gives nothing back.
    void largeFrameTaken_givesFreeMemoryBack()
    {
        LinkRig rig;
        QVERIFY(connectTransport(rig));
        rig.transport.setReadAsideChars(16 * 1024);
        std::atomic<int> releases = 0;
        std::atomic<QThread *> releasedOn = nullptr;
        // Stands in for the real release, so the test can count the calls and see which thread
        // makes them.
        rig.transport.setFreeMemoryRelease([&releases, &releasedOn]() {
            releasedOn = QThread::currentThread();
            ++releases;
        });
        int pushes = 0;
        rig.transport.registerHandler(u"BROADCAST"_s, [&pushes](const WsMessage &) { ++pushes; });
        rig.cashier.pushSalesUpdate(Json{{"filler", QString(10, u'x')}});
        QTRY_COMPARE(pushes, 1);
        // Waits in real time because a release that wrongly followed the small frame would come
        // from another thread, perhaps after the handler had run.
        QTest::qWait(50);
        QCOMPARE(releases.load(), 0);
        rig.cashier.pushSalesUpdate(Json{{"filler", QString(32 * 1024, u'x')}});
        QTRY_COMPARE(pushes, 2);
        // The release may come after the frame has been handed on, so it is waited for even though
        // the push has been counted.
        QTRY_COMPARE(releases.load(), 1);
        QVERIFY(releasedOn.load() != QThread::currentThread());
    }

    // The link goes while a frame is being read on the reading thread: it waits for the read to end, and the
    // frame goes with it.
    void linkGoneWhileAFrameIsRead_dropsTheFrame()
    {
        auto rig = std::make_unique<LinkRig>();
        QVERIFY(connectTransport(*rig));
        // With the limit at 0 even this tiny push goes to the reading thread.
        rig->transport.setReadAsideChars(0);
        std::atomic<bool> reading = false;
        rig->transport.setPreprocessor([&reading]() {
            return [&reading](WsMessage &) {
                reading = true;
                // Holds the read open long enough for the rig to be destroyed in the middle of it.
                QThread::msleep(300);
            };
        });
        int delivered = 0;
        rig->transport.registerHandler(u"BROADCAST"_s, [&delivered](const WsMessage &) { ++delivered; });
        rig->cashier.pushSalesUpdate(Json::object());
        QTRY_VERIFY(reading.load());
        // Ends the transport while the step is asleep. The step still writes nothing after this
        // returns, as the transport waits for the read to end.
        rig.reset();
        // Runs the event loop, so that a delivery left in the queue would reach the handler and be
        // counted.
        QTest::qWait(50);
        QCOMPARE(delivered, 0);
    }

    // The caller gets the rewritten data, so the step has run before the reply is handed to the
    // request that waits for it.
    void preprocessor_rewritesBeforeMatching()
    {
        LinkRig rig;
        QVERIFY(connectTransport(rig));
        rig.transport.setPreprocessor([]() { return [](WsMessage &m) { m.data["data"] = "rewritten"; }; });
        auto result = shot(rig.transport.sendRequest(request(u"LOADDATA"_s, u"9"_s), 8'000));
        QVERIFY(LinkRig::finished(result));
        QCOMPARE(result.value().reply->data["data"], Json("rewritten"));
    }

    void drop_retriesEvery3s_atMostFiveTimes()
    {
        LinkRig rig;
        Events events(rig.transport);
        QVERIFY(connectTransport(rig));
        rig.cashier.refuseHandshakes(-1);
        rig.cashier.abortConnections();
        QTRY_COMPARE(rig.transport.state(), WsConnectionState::reconnecting);
        // The count goes up when a retry is planned, not when it is made: it is already 1 with no
        // new connection tried.
        QCOMPARE(rig.transport.reconnectAttempts(), 1);
        const int tcpBefore = rig.cashier.tcpConnectionCount();
        for (int retry = 1; retry <= 5; ++retry) {
            // Just short of the 3,000 ms delay. At retry 3, for example, the cashier must still
            // have seen only two more connections than before, and the third comes with the next
            // millisecond.
            rig.clock.advance(2'999);
            QVERIFY(rig.cashier.sync());
            QCOMPARE(rig.cashier.tcpConnectionCount(), tcpBefore + retry - 1);
            rig.clock.advance(1);
            QTRY_COMPARE(rig.cashier.tcpConnectionCount(), tcpBefore + retry);
            // Lets the refusal get back to the transport, which then plans the next retry.
            // Advancing the clock sooner would run ahead of a timer not yet started.
            rig.settle();
        }
        QCOMPARE(rig.transport.state(), WsConnectionState::disconnected);
        QCOMPARE(events.list.last(), u"error:连接失败，已达到最大重试次数"_s);
        QCOMPARE(events.codes.last(), WsErrorCode::retriesExhausted);
        // One notice for each planned retry. The fifth failure brings the final error and no sixth
        // notice.
        QCOMPARE(events.count(u"reconnecting"_s), 5);
        // Time enough for twenty more delays, so a retry still planned would show.
        rig.clock.advance(60'000);
        QVERIFY(rig.cashier.sync());
        QCOMPARE(rig.cashier.tcpConnectionCount(), tcpBefore + 5);
    }

    void retrySucceeds_countStartsAgain()
    {
        LinkRig rig;
        Events events(rig.transport);
        QVERIFY(connectTransport(rig));
        events.list.clear();
        // The first two retries are refused and the third gets through, so the count goes 1, 2, 3
        // and then back to 0. A later drop thus has its full number of retries again.
        rig.cashier.refuseHandshakes(2);
        rig.cashier.closeConnections();
        QTRY_COMPARE(rig.transport.state(), WsConnectionState::reconnecting);
        rig.runFor(3'000);
        QCOMPARE(rig.transport.reconnectAttempts(), 2);
        rig.runFor(3'000);
        QCOMPARE(rig.transport.reconnectAttempts(), 3);
        rig.runFor(3'000);
        QTRY_COMPARE(rig.transport.state(), WsConnectionState::connected);
        QCOMPARE(rig.transport.reconnectAttempts(), 0);
        QCOMPARE(events.list.first(), u"disconnected"_s);
        QCOMPARE(events.list.last(), u"connected"_s);
    }

    // A port nothing listens on: Qt reports the refusal and closes the socket in either order, so the
    // handshake ends as refused (the socket's text, the code the login names) or as closed (its own text,
    // the general code); the code always goes with its text. A handshake the peer turns down (the socket
    // open) is a general failure, though Qt reports it as a refusal.
    void failedConnect_codes()
    {
        LinkRig rig;
        Events events(rig.transport);
        // Listens only to be given a free port, then closes, which leaves a port number that
        // nothing answers on.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 closedPort = probe.serverPort();
        probe.close();
        auto refused = shot(rig.transport.connect(u"ws://127.0.0.1:%1"_s.arg(closedPort)));
        QVERIFY(LinkRig::finished(refused));
        QCOMPARE(events.codes.size(), 1);
        const bool namedRefusal = events.codes.first() == WsErrorCode::connectionRefused;
        if (!namedRefusal)
            QCOMPARE(events.codes.first(), WsErrorCode::connectionFailed);
        QCOMPARE(events.list.first(),
                 namedRefusal ? u"error:Connection refused"_s : u"error:WebSocket closed during the handshake"_s);

        // Ends the retrying that the failed connect began, so the codes gathered after the clear
        // belong to the second attempt.
        rig.transport.disconnect();
        events.codes.clear();
        rig.cashier.refuseHandshakes(1);
        auto rejected = shot(rig.transport.connect(rig.url()));
        QVERIFY(LinkRig::finished(rejected));
        QCOMPARE(events.codes, QList<WsErrorCode>{WsErrorCode::connectionFailed});
    }

    void stalledHandshake_failsAfter8s()
    {
        LinkRig rig;
        Events events(rig.transport);
        // The cashier takes the TCP connection but leaves the handshake unanswered, so only the
        // transport's own limit can end the wait.
        rig.cashier.setStalled(true);
        auto done = shot(rig.transport.connect(rig.url()));
        QTRY_COMPARE(rig.cashier.tcpConnectionCount(), 1);
        rig.clock.advance(7'999);
        QVERIFY(rig.cashier.sync());
        QVERIFY(!done.isCompleted());
        QCOMPARE(rig.transport.state(), WsConnectionState::connecting);
        rig.clock.advance(1);
        QVERIFY(done.isCompleted());
        // The error comes before the notice of the retry. A first connect that fails is retried
        // just as a dropped link is.
        QCOMPARE(events.list, (QStringList{u"error:Exception: WebSocket 握手超时"_s, u"reconnecting"_s}));
        QCOMPARE(events.codes, QList<WsErrorCode>{WsErrorCode::handshakeTimeout});
        QCOMPARE(rig.transport.state(), WsConnectionState::reconnecting);
    }

    void connectDuringAHandshake_endsTheFirstWaitQuietly()
    {
        LinkRig rig;
        Events events(rig.transport);
        // A second cashier on the same clock makes it plain which of the two addresses the link
        // ended up with.
        FakeCashier other(rig.clock);
        QVERIFY(other.listen());
        rig.cashier.setStalled(true);
        auto first = shot(rig.transport.connect(rig.url()));
        QTRY_COMPARE(rig.cashier.tcpConnectionCount(), 1);
        auto second = shot(rig.transport.connect(WsApiService::buildUrl(other.host(), other.port(), {})));
        // No virtual time passes: the first wait ends because its handshake was replaced.
        QVERIFY(LinkRig::finished(first));
        QVERIFY(LinkRig::finished(second));
        QCOMPARE(rig.transport.state(), WsConnectionState::connected);
        QCOMPARE(other.connectionCount(), 1);
        // Goes past both the 8 s handshake limit and the 3 s retry delay. A timer left over from
        // the replaced handshake would report an error here or start a retry.
        rig.clock.advance(10'000);
        QVERIFY(rig.cashier.sync() && other.sync());
        QCOMPARE(events.list, QStringList{u"connected"_s});
    }

    void disconnect_failsWaitingRequests_andNothingRetries()
    {
        LinkRig rig;
        Events events(rig.transport);
        QVERIFY(connectTransport(rig));
        rig.cashier.setReply(u"LOADDATA"_s, FakeReply::silent());
        auto waiting = shot(rig.transport.sendRequest(request(u"LOADDATA"_s, u"1"_s), 8'000));
        QTRY_COMPARE(rig.cashier.requests().size(), 1);
        events.list.clear();
        rig.transport.disconnect();
        // Checked with no event loop in between: disconnect() itself fails the waiting requests
        // before it returns.
        QVERIFY(waiting.isCompleted());
        QCOMPARE(waiting.value().failure, WsFailure::connectionClosed);
        QCOMPARE(waiting.value().errorText, u"Connection closed"_s);
        QCOMPARE(rig.transport.state(), WsConnectionState::disconnected);
        QCOMPARE(rig.transport.url(), std::nullopt);
        QCOMPARE(events.list, QStringList{u"disconnected"_s});
        // The end of the closed socket arrives later and is reported like any end, without a retry.
        QTRY_COMPARE(events.list,
                     (QStringList{u"disconnected"_s, u"disconnected"_s, u"error:连接失败，已达到最大重试次数"_s}));
        const int tcp = rig.cashier.tcpConnectionCount();
        // Twenty retry delays. The error above speaks of the retries being used up, yet not one
        // connection is tried.
        rig.clock.advance(60'000);
        QVERIFY(rig.cashier.sync());
        QCOMPARE(rig.cashier.tcpConnectionCount(), tcp);
        QCOMPARE(rig.transport.state(), WsConnectionState::disconnected);
        // Sending now fails at once.
        auto refused = shot(rig.transport.sendRequest(request(u"LOADDATA"_s, u"2"_s), 8'000));
        QVERIFY(refused.isCompleted());
        QCOMPARE(refused.value().errorText, u"Not connected to server"_s);
    }

    void connectWhileConnected_replacesTheSocketQuietly()
    {
        LinkRig rig;
        Events events(rig.transport);
        QVERIFY(connectTransport(rig));
        QVERIFY(connectTransport(rig));
        // The cashier has seen two connections in all; the check below waits for the first to
        // close.
        QCOMPARE(rig.cashier.connectionCount(), 2);
        QTRY_COMPARE(rig.cashier.openConnectionCount(), 1);
        // Lets what the cashier has to send arrive first, so a notice caused by the old socket
        // would be in the list by now.
        QVERIFY(rig.cashier.sync());
        // The old socket's end does not speak for the link.
        QCOMPARE(events.list, (QStringList{u"connected"_s, u"connected"_s}));
        QCOMPARE(rig.transport.state(), WsConnectionState::connected);
        QCOMPARE(rig.transport.reconnectAttempts(), 0);
    }

    void oversizedMessage_closesTheSocket_logged_thenRetried()
    {
        auto logs = kdstest::LogCapture::attach();
        LinkRig rig;
        Events events(rig.transport);
        // Set before connecting, so the limit holds for the socket that is opened next. The push
        // has 4,096 characters of content against 1,024 bytes.
        rig.transport.setMaxIncomingMessageBytes(1024);
        QVERIFY(connectTransport(rig));
        rig.cashier.pushSalesUpdate(Json(QString(4096, u'x')));
        QTRY_COMPARE(rig.transport.state(), WsConnectionState::reconnecting);
        QCOMPARE(logs->starting(u"[WS] 收到的消息超出大小上限"_s).size(), 1);
        // The retry delay. The new connection works because the oversized push is not sent again.
        rig.runFor(3'000);
        QTRY_COMPARE(rig.transport.state(), WsConnectionState::connected);
    }

    // A message is read on the socket's thread: while that thread is held, nothing reaches the link, whose own
    // thread goes on; once it is let go, the message arrives whole and in order with the one after it.
    void messages_readOnTheSocketThread()
    {
        LinkRig rig;
        QVERIFY(connectTransport(rig));
        QVERIFY(rig.transport.socketThread());
        QStringList got;
        rig.transport.registerHandler(u"*"_s, [&got](const WsMessage &m) { got.append(m.event); });
        // One semaphore tells the test that the socket's thread has stopped, the other lets it go
        // on.
        QSemaphore held;
        QSemaphore release;
        QMetaObject::invokeMethod(rig.transport.socketThread()->root(), [&]() {
            held.release();
            release.acquire();
        });
        // The pushes must not be sent until the thread is known to be held, or the first could
        // slip through. The time limit turns a thread that does not answer into a failure, not a
        // hang.
        QVERIFY(held.tryAcquire(1, 5000));
        rig.cashier.push(rig.cashier.pushFrame(u"PUSHSALESUPDATE"_s, Json(std::string(300'000, 'x'))));
        rig.cashier.push(rig.cashier.pushFrame(u"PUSHCLEAR"_s, Json::object()));
        int ticks = 0;
        // Ticks on the test's own thread, which is also the link's, to show that its event loop
        // keeps running while the other thread stands still.
        QTimer ticking;
        QObject::connect(&ticking, &QTimer::timeout, [&ticks]() { ++ticks; });
        ticking.start(5);
        QTest::qWait(100);
        QVERIFY(ticks > 0);
        QVERIFY(got.isEmpty());
        release.release();
        QTRY_COMPARE(got, (QStringList{u"PUSHSALESUPDATE"_s, u"PUSHCLEAR"_s}));
    }

    // The socket's thread ends with the transport: an open connection and one whose closing handshake runs
    // are both ended, and the cashier sees them go.
    void transportGone_endsItsConnections_data()
    {
        QTest::addColumn<bool>("closing");
        QTest::newRow("open") << false;
        QTest::newRow("closing") << true;
    }
    void transportGone_endsItsConnections()
    {
        QFETCH(bool, closing);
        // Built without the rig, so that the transport can end in the inner block while the
        // cashier lives on to see it.
        ManualClock clock;
        FakeCashier cashier{clock};
        QVERIFY(cashier.listen());
        {
            WebSocketManager transport(clock);
            auto done = shot(transport.connect(kds::WsApiService::buildUrl(cashier.host(), cashier.port(), {})));
            QVERIFY(LinkRig::finished(done));
            // Without this wait the count could still be 0 from the start, and the check after the
            // block would pass before anything had ended.
            QTRY_COMPARE(cashier.openConnectionCount(), 1);
            // The block ends right after this call with no event loop in between, so the closing
            // handshake is still unfinished when the transport goes.
            if (closing)
                transport.disconnect();
        }
        QTRY_COMPARE(cashier.openConnectionCount(), 0);
        QCOMPARE(cashier.endings().size(), 1);
    }

    // A disconnect closes the connection with the closing handshake: the cashier sees a normal close.
    void disconnect_closesNormally()
    {
        LinkRig rig;
        QVERIFY(connectTransport(rig));
        // Waits until the cashier has the connection, so that the 0 below means that it closed.
        QTRY_COMPARE(rig.cashier.openConnectionCount(), 1);
        rig.transport.disconnect();
        QTRY_COMPARE(rig.cashier.openConnectionCount(), 0);
        QCOMPARE(rig.cashier.endings(), QList<FakeCashier::Ending>{FakeCashier::Ending::closed});
    }

    // Every listener hears every notice, in the same order; one that stops listening takes nothing with it.
    void severalListeners_eachHearEveryNotice()
    {
        LinkRig rig;
        Events first(rig.transport);
        // Held by pointer so that it can stop listening halfway through the test.
        auto second = std::make_unique<Events>(rig.transport);
        QVERIFY(connectTransport(rig));
        rig.cashier.abortConnections();
        QTRY_COMPARE(rig.transport.state(), WsConnectionState::reconnecting);
        QCOMPARE(second->list, first.list);
        QCOMPARE(first.list.first(), u"connected"_s);
        // Destroying the recorder destroys its context object, and Qt then drops the connections
        // made with it. The reconnect below must reach the first recorder without touching this
        // one.
        second.reset();
        rig.runFor(3'000);
        QTRY_COMPARE(first.list.last(), u"connected"_s);
    }
};

KDS_TEST_CLASS(WebSocketManagerTest)
#include "web_socket_manager_test.moc"
