// Cashier link: round trips per second against the fake cashier on loopback, and the cost of one
// 200-line sales frame (JSON parse alone, decoding into records, and the link's typed push).
#include "cashier_thread.h"
#include "fake_cashier/fake_cashier.h"
#include "fake_cashier/fake_restaurant.h"
#include "frame_figures.h"
#include "link/cashier_messages.h"
#include "link/kds_ws_service.h"
#include "link/web_socket_manager.h"
#include "records/sales_detail.h"
#include "records/sales_table.h"
#include "records/salesh.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

using namespace kds;
using namespace Qt::StringLiterals;

// Each test prints its figures or uses QBENCHMARK; no speed limit is checked, so a slow link does
// not fail the run.
class LinkBench : public QObject
{
    Q_OBJECT

    // Sends count requests, keeping `inFlight` waiting at a time; returns requests per second.
    static double roundTrips(int count, int inFlight, const std::optional<QString> &version)
    {
        merrow::Clock &clock = merrow::SystemClock::instance();
        kdstest::FakeCashier cashier(clock);
        if (!cashier.listen())
            return 0;
        // The reply carries an empty list, so the figure shows the cost of the round trip and not
        // of decoding sales.
        cashier.setReply(u"LOADDATA"_s, kdstest::FakeReply::ok(Json{{"pos_salesh", Json::array()}}));
        WebSocketManager transport(clock);
        WsApiService api(transport);
        // The context hands out a reference to this local, so it has to be declared before the
        // service and thereby outlive it.
        const KdsConfig config = KdsConfig::initial();
        KdsWsContext ctx;
        ctx.config = [&config]() -> const KdsConfig & { return config; };
        ctx.staff = []() { return Json(nullptr); };
        // The version is the only thing that differs between the plain run and the gzip run of
        // roundTripsPerSecond().
        ctx.pcDeviceVersion = [version]() { return version; };
        KdsWsService service(api, clock, ctx);
        QCoro::waitFor(service.connect(cashier.host(), cashier.port()));
        if (!service.isConnected()) {
            qWarning("round trips: not connected");
            return 0;
        }

        int sent = 0;
        int done = 0;
        int failed = 0;
        QEventLoop loop;
        QElapsedTimer timer;
        timer.start();
        // Each call sends one request, and its completion queues the next call, so every chain
        // started below keeps one request waiting. Once count requests are sent, further calls
        // return at once and the chains run out.
        std::function<void()> sendOne = [&]() {
            if (sent >= count)
                return;
            ++sent;
            merrow::OneShot<KdsWsMessage> shot =
                merrow::shotOf(service.sendKdsMessage(u"LOADDATA"_s, Json::array({"pos_salesh", "pos_staff"})),
                               merrow::logErrors(u"round trip"_s));
            // The reply that brings done to count ends the loop. Until then the next send is
            // queued on the loop and not called directly, so the completion returns first and the
            // call stack does not grow with the number of requests.
            shot.onComplete([&](const KdsWsMessage &m) {
                ++done;
                failed += m.success ? 0 : 1;
                if (done == count)
                    loop.quit();
                else
                    QMetaObject::invokeMethod(&loop, sendOne, Qt::QueuedConnection);
            });
        };
        // Starts the chains: 16 calls here keep 16 requests in flight until the last ones are
        // sent.
        for (int i = 0; i < inFlight; ++i)
            sendOne();
        // Ends the wait after 60 seconds if a reply never comes; done then falls short of count
        // and the run reports 0 instead of a misleading rate.
        QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
        loop.exec();
        if (done != count || failed != 0) {
            qWarning("round trips: %d of %d done, %d failed", done, count, failed);
            return 0;
        }
        // A run of 3,000 requests in 1,500 ms gives 2,000 per second. The lower bound of 1 ms
        // avoids a division by zero on a very short run.
        return count * 1000.0 / qMax<qint64>(1, timer.elapsed());
    }

private Q_SLOTS:
    void roundTripsPerSecond()
    {
        // An unset, zero, negative or non-numeric LINK_BENCH_N falls back to 3,000 requests.
        const int n =
            qEnvironmentVariableIntValue("LINK_BENCH_N") > 0 ? qEnvironmentVariableIntValue("LINK_BENCH_N") : 3000;
        qInfo("round trips, one at a time:            %.0f requests/s", roundTrips(n, 1, std::nullopt));
        qInfo("round trips, 16 in flight:             %.0f requests/s", roundTrips(n, 16, std::nullopt));
        qInfo("round trips, one at a time, gzip:      %.0f requests/s", roundTrips(n, 1, u"V0.01.100"_s));
    }

    // A message of 16 MB from the cashier (a push listing 20,000 texts of 800 bytes, plain or Chinese), sent in one
    // frame and in frames of 4 KiB (cut anywhere, inside a character too): the time from its sending until the link
    // hands it over, and the longest the link's thread was held meanwhile; the median and worst of five rounds.
    void largeMessage_readTime_data()
    {
        // A frame size of 0 stands for the whole message in one frame.
        QTest::addColumn<int>("frameSize");
        QTest::addColumn<bool>("chinese");
        QTest::newRow("plain, one frame") << 0 << false;
        QTest::newRow("plain, 4 KiB frames") << 4096 << false;
        QTest::newRow("Chinese, one frame") << 0 << true;
        QTest::newRow("Chinese, 4 KiB frames") << 4096 << true;
    }
    void largeMessage_readTime()
    {
        QFETCH(int, frameSize);
        QFETCH(bool, chinese);
        kdsbench::CashierThread peer;
        QVERIFY(peer.listening());
        QString text;
        // The message is built on the peer's side, and text is read right after this call, so
        // run() must not return before the lambda has finished.
        peer.run([&] {
            peer.cashier().setFrameSize(quint64(frameSize));
            std::string entry;
            while (entry.size() < 798)
                entry += chinese ? "宫保鸡丁回锅肉" : "xxxxxxxxxxxxxxxxxxxxx";
            // The Chinese filler has seven characters of three bytes, 21 in all, and 38 of them
            // make exactly 798 bytes. The cut therefore never splits a character, and the two
            // letters added next bring the entry to 800 bytes.
            entry.resize(798);
            entry += "xx";
            Json content = Json::array();
            for (int i = 0; i < 20'000; ++i)
                content.push_back(entry);
            text = merrow::jsonDump(peer.cashier().pushFrame(u"PUSHSALESUPDATE"_s, content));
        });
        // The size is taken in UTF-8, since QString counts UTF-16 units and would show a Chinese
        // text at about a third of its bytes.
        qInfo("%s: %.1f MB", QTest::currentDataTag(), double(text.toUtf8().size()) / 1e6);

        merrow::Clock &clock = merrow::SystemClock::instance();
        WebSocketManager transport(clock);
        QCoro::waitFor(transport.connect(WsApiService::buildUrl(peer.cashier().host(), peer.cashier().port(), {})));
        QCOMPARE(transport.state(), WsConnectionState::connected);
        int received = 0;
        // Counts the messages handed over; the rounds below detect the arrival by comparing this
        // count with its value before the sending.
        transport.registerHandler(u"*"_s, [&received](const WsMessage &) { ++received; });

        QList<double> readMs;
        QList<double> holdMs;
        for (int round = 0; round < 5; ++round) {
            const int before = received;
            // Created before the message is posted, so the elapsed time includes the sending.
            const kdsbench::HoldProbe probe;
            // The lambda holds its own QString, so it does not depend on the local variable while
            // it waits to run.
            peer.post([&peer, text] { peer.cashier().pushText(text); });
            // The wait ends when the message arrives, when the link drops or after 60 seconds,
            // whichever comes first.
            while (received == before && transport.state() == WsConnectionState::connected
                   && probe.elapsedMs() < 60'000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            // Without an arrival the time would mean nothing, so the case ends with a warning and
            // prints no median.
            if (received == before) {
                qWarning("%s: the link did not hand the message over (%s)", QTest::currentDataTag(),
                         transport.state() == WsConnectionState::connected ? "timed out" : "the link dropped");
                return;
            }
            readMs.append(probe.elapsedMs());
            holdMs.append(probe.longestHoldMs());
        }
        // With five sorted values, index 2 is the median and the last one the worst.
        std::sort(readMs.begin(), readMs.end());
        std::sort(holdMs.begin(), holdMs.end());
        qInfo("%-24s read %7.1f ms median (worst %7.1f); link's thread held at most %6.1f ms (median %6.1f)",
              QTest::currentDataTag(), readMs.at(2), readMs.last(), holdMs.last(), holdMs.at(2));
    }

    void salesFrame_parseOnly()
    {
        // Built outside the benchmark block, so that making the frame is not part of the measured
        // time.
        const QString text = frameText();
        qInfo("200-line frame: %lld characters", qlonglong(text.size()));
        QBENCHMARK
        {
            const std::optional<Json> json = merrow::jsonParse(text);
            QVERIFY(json && json->is_object());
        }
    }

    void salesFrame_decodeIntoRecords()
    {
        // The measured path goes from text to JSON, through the outer link message to the inner
        // push, and then turns its three lists into records. The size check inside the block makes
        // sure that all 200 lines were really decoded.
        const QString text = frameText();
        QBENCHMARK
        {
            const Json json = *merrow::jsonParse(text);
            const WsMessage frame = WsMessage::fromJson(json);
            const KdsWsMessage push = KdsWsMessage::fromJson(frame.data);
            const Json content = push.content();
            QList<SalesDetail> lines;
            for (const Json &m : content["pos_salesdetail"])
                lines.append(SalesDetail::fromMap(m));
            QList<Salesh> heads;
            for (const Json &m : content["pos_salesh"])
                heads.append(Salesh::fromMap(m));
            QList<SalesTable> tables;
            for (const Json &m : content["pos_salesTable"])
                tables.append(SalesTable::fromMap(m));
            QCOMPARE(lines.size(), 200);
        }
    }

    // The link's own reading of the frame: the typed push the handler gets, its lists read once.
    void salesFrame_typedPush()
    {
        // Takes the same kind of frame as salesFrame_decodeIntoRecords(), but moves the inner data
        // out of the outer message, which is why that message is not const here.
        const QString text = frameText();
        QBENCHMARK
        {
            WsMessage frame = WsMessage::fromJson(*merrow::jsonParse(text));
            const CashierPush push = CashierPush::decode(KdsWsMessage::fromJson(std::move(frame.data)));
            QCOMPARE(push.sales->sales.get().lines.size(), 200);
        }
    }

private:
    // The cashier only wraps the content into a frame here; it does not listen, so no connection
    // is involved.
    static QString frameText()
    {
        merrow::Clock &clock = merrow::SystemClock::instance();
        kdstest::FakeCashier cashier(clock);
        const Json content = kdstest::FakeRestaurant::salesUpdateWithLines(200, clock.now());
        return merrow::jsonDump(cashier.pushFrame(u"PUSHSALESUPDATE"_s, content));
    }
};

// The link needs an event loop but no window, so the benchmark also runs on a machine without a
// display.
QTEST_GUILESS_MAIN(LinkBench)
#include "link_bench.moc"
