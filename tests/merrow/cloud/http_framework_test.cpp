/*
 * Drives the process-wide HttpFramework against a local HttpPeer and checks both what it sends and
 * what HttpResponse it makes of the answers. Before a test, init resets the singleton, hands it a
 * manual clock and opens a peer; start then points the framework at that peer, and the test
 * scripts replies and awaits requests. Timeouts and refresh delays are stepped through by hand on
 * the clock, so they take no real waiting. The tests on 401 replies follow the unauthorized
 * callback: one refresh, at most one resend, and a refreshing flag that must be down again
 * afterwards.
 */
#include "await.h"
#include "manual_clock.h"
#include "merrow/network/http_framework.h"
#include "platform_fakes/fake_system.h"
#include "platform_fakes/http_peer.h"
#include "test_json.h"
#include "test_registry.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;
using kdstest::HttpPeer;
using merrow::HttpFramework;
using merrow::HttpResponse;

namespace {
// Fails every successful response with its own status and message.
class RefusingInterceptor final : public merrow::HttpInterceptor
{
public:
    // Hands the request on unchanged, so the peer still gets it and a refusal can come only from
    // the response hook.
    merrow::Task<merrow::HttpRequestConfig> onRequest(merrow::HttpRequestConfig c) override { co_return c; }
    // The real response is dropped unread. No peer in these tests answers 418, so seeing that
    // status proves the hook's result took the place of the reply.
    merrow::Task<HttpResponse> onResponse(HttpResponse) override { co_return HttpResponse::failed(418, u"teapot"_s); }
    merrow::Task<merrow::HttpException> onError(merrow::HttpException e) override
    {
        // The suffix goes at the end, so the framework's own text stays in front and a test can
        // look for the hook with endsWith.
        e.message += u" (hooked)"_s;
        co_return e;
    }
};
} // namespace

// Qt Test runs all test functions on one object, so members keep their values from one test to the
// next unless init replaces them.
class HttpFrameworkTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<kdstest::ManualClock> clock;
    std::unique_ptr<HttpPeer> peer;

    HttpFramework &http() { return HttpFramework::instance(); }

    // Configures the singleton for the current peer and waits until that is done, so requests may
    // follow at once. It needs the peer that init opened. Passing std::nullopt as posIp leaves the
    // framework to find the machine's address itself.
    void start(std::optional<QString> posIp = u"10.0.0.8"_s)
    {
        merrow::HttpFrameworkConfig config;
        config.apiBaseUrl = peer->baseUrl() + u"/"_s;
        config.posIp = posIp;
        // hungRequest_endsAtTheTimeLimitAndCannotKeepTheRefreshGoing steps the clock by 29999 and
        // then by 1 to land exactly on this value; change them together.
        config.requestTimeoutMs = 30000;
        kdstest::awaitTask(http().initialize(config));
    }

    // Blocks until the request has finished. A test that must act while a request is under way
    // calls http().get itself and keeps the task.
    HttpResponse get(const QString &path) { return kdstest::awaitTask(http().get(path)); }

private Q_SLOTS:
    void init()
    {
        // The reset comes before the old clock is replaced below, because the framework was given
        // that clock as a plain pointer.
        HttpFramework::resetForTests();
        clock = std::make_unique<kdstest::ManualClock>();
        // The fixture keeps ownership of the clock; it has to stay alive for as long as the
        // framework may use it.
        http().setClock(clock.get());
        peer = std::make_unique<HttpPeer>();
        // Port 0 means the peer is not listening. A failed check in init makes Qt Test skip the
        // test function instead of running it without a server.
        QVERIFY(peer->port() != 0);
    }
    void cleanup() { HttpFramework::resetForTests(); }

    void request_carriesTheIdentificationHeaders()
    {
        start();
        // 347 ms and 612 us past the second: tenths digit 3, random digits 49494.
        clock->setWallMicros(clock->nowMicros() + 347612);
        peer->replyJson(u"/base/info"_s, 200, "{\"message\":\"好的\",\"code\":0}");
        const HttpResponse r = get(u"/base/info"_s);
        QVERIFY(r.success);
        QCOMPARE(r.statusCode, 200);
        QCOMPARE(r.message, u"好的"_s);
        QCOMPARE(*r.data, "{\"message\":\"好的\",\"code\":0}"_json_o);

        // The count is checked first, because first() on an empty list is not allowed; a failed
        // QCOMPARE leaves the function here.
        QCOMPARE(peer->requests().size(), 1);
        const HttpPeer::Request &req = peer->requests().first();
        QCOMPARE(req.method, QByteArray("GET"));
        QCOMPARE(req.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(req.header("Accept"), QByteArray("application/json"));
        QCOMPARE(req.header("User-Agent"), QByteArray("POS-System/1.0.0"));
        // The parts are the channel, a fixed 0000, the time 2026-12-14 09:30:00 with its tenths
        // digit 3 appended, the five digits made from 612 microseconds, and the posId 00.
        QCOMPARE(req.header("jktranstionid"), QByteArray("KDS--0000-202612140930003-49494-00"));
        QCOMPARE(req.header("channel"), QByteArray("KDS"));
        QCOMPARE(req.header("posId"), QByteArray("00"));
        QCOMPARE(req.header("posIp"), QByteArray("10.0.0.8"));
        QCOMPARE(req.header("posType"), QByteArray("M"));
        QCOMPARE(req.header("timeZone"), QByteArray("Asia/Shanghai"));
        // No token has been set since the reset, so the header must be absent, not merely empty.
        QVERIFY(!req.hasHeader("Authorization"));
    }

    // The five digits depend on the microseconds alone and step evenly modulo 10: 612 starts at 4
    // and adds 5 (4, 9, 4, 9, 4), 0 starts at 0 and adds 1, 999 starts at 3 and adds 4 (3, 7, 1,
    // 5, 9).
    void transitionId_followsItsDigitRule_data()
    {
        QTest::addColumn<int>("micros");
        QTest::addColumn<QString>("digits");
        QTest::newRow("612") << 612 << u"49494"_s;
        QTest::newRow("0") << 0 << u"01234"_s;
        QTest::newRow("999") << 999 << u"37159"_s;
    }
    void transitionId_followsItsDigitRule()
    {
        QFETCH(int, micros);
        QFETCH(QString, digits);
        // Single-digit month, day and time fields show the zero padding. The 950 ms must give the
        // digit 9: tenths are cut off, not rounded up into the next second.
        const QDateTime t(QDate(2026, 1, 5), QTime(7, 8, 9, 950));
        QCOMPARE(HttpFramework::transitionId(u"KDS"_s, u"00"_s, t, micros),
                 u"KDS--0000-202601050708099-"_s + digits + u"-00"_s);
    }

    void detectedLocalAddress_isAnIpv4Address()
    {
        // With no configured address, posIp() holds what the framework detected. If it found none,
        // value_or supplies an unusable address and the comparison fails cleanly.
        start(std::nullopt);
        const QHostAddress ip(http().posIp().value_or(QString()));
        QCOMPARE(ip.protocol(), QAbstractSocket::IPv4Protocol);
    }

    void buildUrl_joinsWithOneSlashAndKeepsAbsoluteUrls()
    {
        // No start() is needed, since joining works on the domain alone. Its trailing slash and
        // the path's leading one must merge into a single slash, and a path without one must gain
        // it.
        http().setApiDomain(u"https://api.example.com/"_s);
        QCOMPARE(http().buildUrl(u"/ucenter/getToken"_s), u"https://api.example.com/ucenter/getToken"_s);
        QCOMPARE(http().buildUrl(u"a/b"_s), u"https://api.example.com/a/b"_s);
        QCOMPARE(http().buildUrl(u"https://other.example.com/x"_s), u"https://other.example.com/x"_s);
    }

    void authorization_ownValueWinsAndTheTokenStaysWithTheApiOrigin()
    {
        start();
        http().setAuthToken(u"tok-1"_s);
        peer->replyJson(u"/p"_s, 200, "{}");
        const HttpResponse posted =
            kdstest::awaitTask(http().post(u"/p"_s, Json{{"username", "kds"}, {"n", 1}}, u"Basic YWJjZGVmZ2hpams="_s));
        QVERIFY(posted.success);
        QCOMPARE(peer->requests().at(0).header("Authorization"), QByteArray("Basic YWJjZGVmZ2hpams="));
        // The bytes are compared exactly, so the order of keys counts: username stays before n as
        // written, where sorted keys would put n first.
        QCOMPARE(peer->requests().at(0).body, QByteArray("{\"username\":\"kds\",\"n\":1}"));
        QVERIFY(get(u"/p"_s).success);
        QCOMPARE(peer->requests().at(1).header("Authorization"), QByteArray("Bearer tok-1"));

        // Another origin (another port) never sees the token.
        HttpPeer elsewhere;
        elsewhere.replyJson(u"/x"_s, 200, "{}");
        QVERIFY(get(elsewhere.url(u"/x"_s)).success);
        QCOMPARE(elsewhere.requests().size(), 1);
        QVERIFY(!elsewhere.requests().at(0).hasHeader("Authorization"));
    }

    // Rows pair a status and body with the expected result. A 2xx reply fails if its body is not
    // an object or its message is not text; for error statuses message is preferred to error, with
    // a fixed text when the body is empty.
    void replies_becomeResults_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");
        QTest::newRow("2xx, empty body") << 204 << QByteArray() << true << u"操作成功"_s;
        QTest::newRow("2xx, no message") << 200 << QByteArray("{\"code\":0}") << true << u"操作成功"_s;
        QTest::newRow("2xx, list body") << 200 << QByteArray("[1,2]") << false << u"响应解析失败: "_s;
        QTest::newRow("2xx, not json") << 200 << QByteArray("<html>") << false << u"响应解析失败: "_s;
        QTest::newRow("2xx, message not text") << 200 << QByteArray("{\"message\":5}") << false << u"响应解析失败: "_s;
        QTest::newRow("500 with error") << 500 << QByteArray("{\"error\":\"x\"}") << false << u"x"_s;
        QTest::newRow("404 with message")
            << 404 << QByteArray("{\"message\":\"没有\",\"error\":\"e\"}") << false << u"没有"_s;
        QTest::newRow("400 without body") << 400 << QByteArray() << false << u"请求失败"_s;
    }
    void replies_becomeResults()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(QString, message);
        start();
        peer->replyJson(u"/r"_s, status, body);
        const HttpResponse r = get(u"/r"_s);
        QCOMPARE(r.success, success);
        // The status is that of the reply even when its body could not be parsed: the list body
        // gives success false with statusCode 200.
        QCOMPARE(r.statusCode, status);
        // Only the start is compared, because the rows for unreadable bodies give just the prefix
        // and the parser's own detail follows it.
        QVERIFY2(r.message.startsWith(message), qPrintable(r.message));
        if (!success)
            QVERIFY(!r.data);
    }

    void unauthorized_refreshesOnceAndSendsAgain()
    {
        start();
        int served = 0;
        peer->on(u"/secure"_s, [&served](const HttpPeer::Request &req) {
            HttpPeer::Reply reply;
            ++served;
            // The first request carries no token and gets 401. Only a resend that picked up the
            // token set by the callback can get 200, which makes served end at 2.
            reply.status = req.header("Authorization") == "Bearer fresh" ? 200 : 401;
            reply.body = reply.status == 200 ? "{\"message\":\"ok\"}" : "{\"message\":\"expired\"}";
            return reply;
        });
        int refreshes = 0;
        http().setOnUnauthorized([&refreshes, this]() -> merrow::Task<bool> {
            ++refreshes;
            http().setAuthToken(u"fresh"_s);
            co_return true;
        });
        const HttpResponse r = get(u"/secure"_s);
        QCOMPARE(r.statusCode, 200);
        QCOMPARE(refreshes, 1);
        QCOMPARE(served, 2);
        QVERIFY(!http().isRefreshing());
    }

    void unauthorized_withoutAFreshToken_givesTheFirst401()
    {
        start();
        peer->replyJson(u"/secure"_s, 401, "{\"message\":\"expired\"}");
        QCOMPARE(get(u"/secure"_s).message, u"expired"_s); // no callback: as it is
        int refreshes = 0;
        http().setOnUnauthorized([&refreshes]() -> merrow::Task<bool> {
            ++refreshes;
            co_return false;
        });
        const HttpResponse r = get(u"/secure"_s);
        QCOMPARE(r.statusCode, 401);
        // One refresh in all, and two requests: one before the callback was set and one after. A
        // resend despite the callback's false would have made three.
        QCOMPARE(refreshes, 1);
        QCOMPARE(peer->requests().size(), 2);
    }

    void unauthorized_whileARefreshRuns_doesNotStartAnother()
    {
        start();
        peer->replyJson(u"/secure"_s, 401, "{}");
        int refreshes = 0;
        http().setOnUnauthorized([&refreshes, this]() -> merrow::Task<bool> {
            ++refreshes;
            // The sleep ends only when the test advances the clock, which holds the refresh open
            // while the second request runs.
            co_await clock->sleep(1000);
            co_return false;
        });
        auto first = http().get(u"/secure"_s);
        QTRY_VERIFY(http().isRefreshing());
        // The second request must return its own 401 at once. If it waited for the running refresh
        // it could not finish here, since the clock is advanced only afterwards.
        const HttpResponse second = kdstest::awaitTask(http().get(u"/secure"_s));
        QCOMPARE(second.statusCode, 401);
        QCOMPARE(refreshes, 1);
        clock->advance(1000);
        QCOMPARE(kdstest::awaitTask(std::move(first)).statusCode, 401);
        QVERIFY(!http().isRefreshing());
    }

    void refreshThatThrows_reachesTheCallerAndClearsTheFlag()
    {
        start();
        peer->replyJson(u"/secure"_s, 401, "{}");
        http().setOnUnauthorized([]() -> merrow::Task<bool> {
            throw std::runtime_error("refresh broke");
            // Never reached, but the co_return makes the lambda a coroutine, so the exception is
            // carried by the task instead of being thrown at the call.
            co_return true;
        });
        bool thrown = false;
        try {
            get(u"/secure"_s);
        } catch (const std::runtime_error &) {
            thrown = true;
        }
        QVERIFY(thrown);
        QVERIFY(!http().isRefreshing());
    }

    void hungRequest_endsAtTheTimeLimitAndCannotKeepTheRefreshGoing()
    {
        start();
        int served = 0;
        peer->on(u"/slow"_s, [&served](const HttpPeer::Request &) {
            HttpPeer::Reply reply;
            reply.status = 401;
            // The count is raised first: request 1 gives 1 > 1, so it is answered with 401, and
            // request 2 gives 2 > 1 and hangs.
            reply.hang = ++served > 1; // the resend after the refresh never answers
            return reply;
        });
        http().setOnUnauthorized([]() -> merrow::Task<bool> { co_return true; });
        auto task = http().get(u"/slow"_s);
        // The resend must have reached the peer before the clock moves, or the steps below would
        // not be measured against its time limit.
        QTRY_COMPARE(served, 2);
        clock->advance(29999);
        QVERIFY(!task.isReady());
        clock->advance(1);
        const HttpResponse r = kdstest::awaitTask(std::move(task));
        QCOMPARE(r.statusCode, -1);
        QVERIFY(r.message.startsWith(u"网络请求失败: 请求超时"_s));
        QVERIFY(!http().isRefreshing());
    }

    void beforeInitialize_andWithoutPeer_theResultIsMinusOne()
    {
        // No start() yet: a request before initialize must come back as a failed result, not as an
        // exception.
        const HttpResponse early = get(u"https://api.example.com/x"_s);
        QCOMPARE(early.statusCode, -1);
        QVERIFY(early.message.startsWith(u"网络请求失败: "_s));

        start();
        // The port is read before the peer goes. Connecting to it afterwards is refused, which
        // gives a failure with no HTTP status at all.
        const quint16 closedPort = peer->port();
        peer.reset();
        const HttpResponse refused = get(u"http://127.0.0.1:%1/x"_s.arg(closedPort));
        QCOMPARE(refused.statusCode, -1);
        QVERIFY(refused.message.startsWith(u"网络请求失败: "_s));
        peer = std::make_unique<HttpPeer>();
    }

    void interceptors_canFailAResponseAndRewordAnError()
    {
        start();
        http().interceptors().append(std::make_shared<RefusingInterceptor>());
        peer->replyJson(u"/r"_s, 200, "{}");
        const HttpResponse r = get(u"/r"_s);
        QCOMPARE(r.success, false);
        // The message is exactly teapot, without the hooked suffix, so a failure made by
        // onResponse does not go on through onError. The refused connection further down does
        // reach that hook.
        QCOMPARE(r.statusCode, 418);
        QCOMPARE(r.message, u"teapot"_s);
        const HttpResponse failed = get(u"http://127.0.0.1:1/none"_s);
        QVERIFY(failed.message.endsWith(u" (hooked)"_s));
    }

    void serverApiDomain_isTakenOnlyOverHttps()
    {
        start();
        // Both refusals must leave this value untouched; a domain is taken over only together with
        // a true result.
        const QString before = http().apiDomain();
        QVERIFY(!http().acceptServerApiDomain(u"http://api.evil.example"_s));
        QVERIFY(!http().acceptServerApiDomain(u"not a url"_s));
        QCOMPARE(http().apiDomain(), before);
        QVERIFY(http().acceptServerApiDomain(u"https://api2.example.com"_s));
        QCOMPARE(http().apiDomain(), u"https://api2.example.com"_s);
    }

    void texts_ofTheRecords()
    {
        QCOMPARE(HttpResponse::succeeded(200, std::nullopt, u"操作成功"_s).toString(),
                 u"HttpResponse{success: true, statusCode: 200, message: 操作成功}"_s);
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces. A status that is not set prints as null.
        QCOMPARE((merrow::HttpException{u"m"_s, std::nullopt}).toString(),
                 u"HttpException{message: m, statusCode: null}"_s);
        QCOMPARE(merrow::textForm(merrow::HttpMethod::delete_), u"HttpMethod.delete"_s);
    }
};

// A Q_OBJECT class defined in a .cpp file needs its generated moc code included after the class,
// so the include below stays last.
KDS_TEST_CLASS(HttpFrameworkTest)
#include "http_framework_test.moc"
