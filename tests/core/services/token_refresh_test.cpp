/*
 * Drives the token refresh end to end against a local HTTP peer, and checks what is sent, what is
 * kept and what is logged. Each test sets the store state or saved login, scripts the peer's
 * answer, runs the refresh, then reads the peer's requests, the captured log and the shared
 * HttpFramework. That framework is a process-wide singleton holding the token and API domain, so
 * it is reset around each test. The last tests follow a 401 through refresh and repeat, and fetch
 * storage credentials through the same framework.
 */
#include "await.h"
#include "engine/ops/app_oss_token_provider.h"
#include "engine/session/kds_token_refresher.h"
#include "manual_clock.h"
#include "merrow/network/http_framework.h"
#include "merrow_core/coro_test_helpers.h"
#include "merrow_core/toolkit_sandbox.h"
#include "platform_fakes/fake_system.h"
#include "platform_fakes/http_peer.h"
#include "test_registry.h"

#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;
using kdstest::HttpPeer;
using merrow::HttpFramework;

class TokenRefreshTest : public QObject
{
    Q_OBJECT

    HttpFramework &http() { return HttpFramework::instance(); }

    // Builds a refresher that reads the fixture's state and config through callbacks, so it sees
    // the values current when it runs.
    KdsTokenRefresher refresher(QString userCenter = {})
    {
        CloudSettings settings;
        // Tests for null, not for emptiness: the default argument selects the peer, while an empty
        // address passed on purpose is used as given.
        settings.userCenterUrl = userCenter.isNull() ? m_peer->baseUrl() : userCenter;
        settings.clientCredential = u"a2ZxS8fuSA16FWW="_s;
        KdsTokenRefresher::Sources sources;
        // The explicit reference return type matters: without it the lambda would return a copy,
        // and the reference handed on would dangle.
        sources.state = [this]() -> const KdsState & { return m_state; };
        sources.config = [this]() -> const KdsConfig & { return m_config; };
        return KdsTokenRefresher(sources, settings, http(), *m_clock);
    }

    // The temporary refresher lives until the full expression ends, so it outlasts the task being
    // awaited on it.
    bool refresh() { return kdstest::awaitTask(refresher().refresh()); }

    void replyToken(const QByteArray &json, int status = 200)
    {
        m_peer->replyJson(u"/ucenter/getToken"_s, status, json);
    }

    QList<HttpPeer::Request> tokenRequests() const { return m_peer->requestsTo(u"/ucenter/getToken"_s); }

    // Collects warnings from any source, so the size checks in the tests also catch an unexpected
    // one from elsewhere.
    QStringList warnings() const
    {
        QStringList out;
        for (const auto &r : m_sandbox->logCapture->records())
            if (r.level == merrow::LogLevel::warning)
                out.append(r.message);
        return out;
    }

    // Nothing secret in any record: message or data.
    void verifyNoSecretLogged(const QStringList &secrets) const
    {
        for (const auto &r : m_sandbox->logCapture->records()) {
            const QString text = r.message + (r.data ? merrow::jsonDump(*r.data) : QString());
            // A failed QVERIFY2 leaves only this helper; the failure is recorded, but the calling
            // test goes on.
            for (const QString &secret : secrets)
                QVERIFY2(!text.contains(secret), qPrintable(text));
        }
    }

private Q_SLOTS:
    void init()
    {
        m_sandbox = std::make_unique<kdstest::ToolkitSandbox>();
        // Comes before the clock is replaced, because the framework was given a raw pointer to the
        // previous test's clock.
        HttpFramework::resetForTests();
        m_clock = std::make_unique<kdstest::ManualClock>();
        http().setClock(m_clock.get());
        m_peer = std::make_unique<HttpPeer>();
        merrow::HttpFrameworkConfig config;
        // Cloud requests with a relative path reach the same peer as the token requests.
        config.apiBaseUrl = m_peer->baseUrl();
        config.posIp = u"10.0.0.8"_s;
        kdstest::awaitTask(http().initialize(config));
        m_state = KdsState();
        m_config = KdsConfig::initial();
    }
    void cleanup()
    {
        // The framework goes first, while the peer and the log capture it may still use exist.
        HttpFramework::resetForTests();
        m_peer.reset();
        m_sandbox.reset();
    }

    void withoutAUserName_nothingIsSent()
    {
        // Both the default state and the initial config lack a user name, so the refresh stops
        // before any request.
        QVERIFY(!refresh());
        QVERIFY(tokenRequests().isEmpty());
        QCOMPARE(warnings(), QStringList{u"[TOKEN] 刷新失败：缺少 userName，跳过"_s});
    }

    void credentials_comeFromTheStoreFirst_thenTheSavedLogin()
    {
        // The empty userName is passed over and the store's staffCode is next, so 1001 is sent,
        // not the saved 2002. The password still comes from the saved login.
        m_state.store = StoreInfo::fromMap(Json{{"userName", ""}, {"staffCode", "1001"}, {"storeSysCode", "S9"}});
        m_config.savedStaffCode = u"2002"_s;
        m_config.savedPassword = u"pa55word"_s;
        replyToken("{\"code\":0,\"data\":{\"access_token\":\"tok-1\"}}");
        QVERIFY(refresh());
        const QList<HttpPeer::Request> requests = tokenRequests();
        QCOMPARE(requests.size(), 1);
        const HttpPeer::Request &sent = requests.first(); // of the list kept above, not of a temporary
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.header("Authorization"), QByteArray("Basic a2ZxS8fuSA16FWW="));
        // Compared as parsed JSON, so key order is free but types count: the username is text,
        // while randomStr is the clock's number.
        QCOMPARE(Json::parse(sent.body.toStdString()),
                 (Json{{"username", "1001"},
                       {"password", "pa55word"},
                       {"randomStr", m_clock->nowMs()},
                       {"storeSysCode", "S9"}}));
        QCOMPARE(http().accessToken(), u"tok-1"_s);
        const QStringList messages = m_sandbox->logCapture->messages();
        QVERIFY(messages.contains(u"[TOKEN] 刷新成功，已更新 Bearer token"_s));
        // value(0) gives an empty string when no line matches, so the checks below fail cleanly
        // instead of reading past the list.
        const QString request = messages.filter(u"[TOKEN] 刷新请求："_s).value(0);
        QVERIFY2(request.contains(u"\"password\":\"******\""_s), qPrintable(request));
        QVERIFY2(request.endsWith(u" | 响应=HTTP 200 code=0"_s), qPrintable(request));
        // The field name access_token is listed too, which rules out logging the raw answer even
        // with its token masked.
        verifyNoSecretLogged({u"pa55word"_s, u"tok-1"_s, u"a2ZxS8fuSA16FWW="_s, u"access_token"_s});
    }

    void emptyPassword_isSentAndShownEmpty()
    {
        m_config.savedStaffCode = u"2002"_s;
        replyToken("{\"code\":0,\"data\":{\"access_token\":\"tok\"}}");
        QVERIFY(refresh());
        // An empty password does not block the request, and the log shows it as empty rather than
        // masked, so a missing password can be told from a wrong one.
        QCOMPARE(Json::parse(tokenRequests().first().body.toStdString()).at("password"), Json(""));
        QVERIFY(m_sandbox->logCapture->messages()
                    .filter(u"[TOKEN] 刷新请求："_s)
                    .value(0)
                    .contains(u"\"password\":\"\""_s));
    }

    // QtTest runs the slot of the same name without _data once per row, with init and cleanup
    // around each row.
    void serverNamedDomain_isTakenOnlyWhenItIsHttps_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<bool>("taken");
        QTest::newRow("https") << u"https://api2.example.com"_s << true;
        QTest::newRow("empty") << u""_s << false;
        QTest::newRow("plain http") << u"http://api2.example.com"_s << false;
    }
    void serverNamedDomain_isTakenOnlyWhenItIsHttps()
    {
        QFETCH(QString, domain);
        QFETCH(bool, taken);
        m_config.savedStaffCode = u"2002"_s;
        const QString before = http().apiDomain();
        Json reply{{"code", 0}, {"data", {{"access_token", "tok"}, {"quon_api_domain", domain}}}};
        replyToken(QByteArray::fromStdString(reply.dump()));
        // The refresh succeeds in every row: a domain that is turned down does not cost the new
        // token.
        QVERIFY(refresh());
        QCOMPARE(http().apiDomain(), taken ? domain : before);
        // Only the plain http row warns; an empty domain is ignored silently.
        QCOMPARE(warnings().size(), domain.startsWith(u"http:"_s) ? 1 : 0);
    }

    void refusedOrEmptyAnswers_keepThePreviousToken_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("warning"); // empty: none
        // The expected texts are prefixes that stop at "url=", so the peer's address after it is
        // not pinned.
        QTest::newRow("empty token") << 200 << QByteArray("{\"code\":0,\"data\":{\"access_token\":\"\"}}")
                                     << u"[TOKEN] 刷新失败：响应 code=0，无 token | url="_s;
        // The HTTP status is 200 and a token is present, yet the nonzero code in the body alone
        // makes the refresh fail.
        QTest::newRow("code not 0") << 200 << QByteArray("{\"code\":401,\"data\":{\"access_token\":\"tok\"}}")
                                    << u"[TOKEN] 刷新失败：响应 code=401，无 token | url="_s;
        QTest::newRow("data not an object") << 200 << QByteArray("{\"code\":0,\"data\":\"tok\"}")
                                            << u"[TOKEN] 刷新失败：响应 code=0，无 token | url="_s;
        QTest::newRow("http error") << 500 << QByteArray("{\"message\":\"服务繁忙\"}")
                                    << u"[TOKEN] 刷新失败：HTTP 500 服务繁忙"_s;
        // The one failure without a warning: refresh still returns false.
        QTest::newRow("empty reply") << 200 << QByteArray() << QString();
    }
    void refusedOrEmptyAnswers_keepThePreviousToken()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, warning);
        // Gives the framework a token to lose, so the check after the refresh can show it was left
        // alone.
        http().setAuthToken(u"old"_s);
        m_config.savedStaffCode = u"2002"_s;
        m_config.savedPassword = u"pa55word"_s;
        replyToken(body, status);
        QVERIFY(!refresh());
        QCOMPARE(http().accessToken(), u"old"_s);
        const QStringList w = warnings();
        if (warning.isEmpty()) {
            QVERIFY(w.isEmpty());
        } else {
            QCOMPARE(w.size(), 1);
            QVERIFY2(w.first().startsWith(warning), qPrintable(w.first()));
        }
        verifyNoSecretLogged({u"pa55word"_s});
    }

    void storeValueThatIsNoText_failsWithOneWarning()
    {
        // A number where text is expected ends as a logged warning and a false result, not as an
        // exception reaching the caller, and before anything is sent.
        m_state.store = StoreInfo::fromMap(Json{{"userName", 5}});
        QVERIFY(!refresh());
        QCOMPARE(warnings().size(), 1);
        QVERIFY(warnings().first().startsWith(u"[TOKEN] 刷新异常："_s));
        QVERIFY(tokenRequests().isEmpty());
    }

    void userCentreThatIsNotHttps_getsNoPassword()
    {
        // With a user name present, the two failures below cannot come from the missing-name
        // check; each address adds one warning.
        m_config.savedStaffCode = u"2002"_s;
        QVERIFY(!kdstest::awaitTask(refresher(u"http://uc.example.com"_s).refresh()));
        QVERIFY(!kdstest::awaitTask(refresher(u""_s).refresh()));
        QCOMPARE(warnings().size(), 2);
        QVERIFY(warnings().first().startsWith(u"[TOKEN] 刷新失败："_s));
    }

    // The whole path: a cloud request refused with 401 gets a new token and is sent once more with it.
    void unauthorisedCloudRequest_isRepeatedWithTheNewToken()
    {
        m_config.savedStaffCode = u"2002"_s;
        replyToken("{\"code\":0,\"data\":{\"access_token\":\"fresh\"}}");
        m_peer->on(u"/base/version"_s, [](const HttpPeer::Request &r) {
            HttpPeer::Reply reply;
            // Accepts only the new token, so the first try gets 401 and the repeat 200: two
            // requests here and one to the token path.
            reply.status = r.header("Authorization") == "Bearer fresh" ? 200 : 401;
            reply.body = "{\"code\":0}";
            return reply;
        });
        KdsTokenRefresher r = refresher();
        // The handler refers to the local refresher, so no request may be sent between the end of
        // this test and the reset in cleanup.
        http().setOnUnauthorized([&r]() { return r.refresh(); });
        const merrow::HttpResponse response = kdstest::awaitTask(http().get(u"/base/version"_s));
        QVERIFY(response.success);
        QCOMPARE(m_peer->requestsTo(u"/base/version"_s).size(), 2);
        QCOMPARE(tokenRequests().size(), 1);
    }

    void ossCredentials_comeFromTheCloudApi_orFailWithTheirReason()
    {
        // The keys differ in their first letter's case, and both spellings must be read. No expiry
        // is given, so the token's expiration stays unset.
        m_peer->replyJson(u"/base/common/getOToken"_s, 200,
                          "{\"AccessKeyId\":\"id\",\"accessKeySecret\":\"secret\",\"SecurityToken\":\"st\"}");
        AppOssTokenProvider provider;
        const std::optional<merrow::OssToken> token = kdstest::awaitTask(provider.fetchToken());
        QVERIFY(token);
        QCOMPARE(token->accessKeyId, u"id"_s);
        QCOMPARE(token->accessKeySecret, u"secret"_s);
        QCOMPARE(token->expiration, std::nullopt);

        // Replaces the earlier answer for this path; the server's message must end up in the
        // exception text.
        m_peer->replyJson(u"/base/common/getOToken"_s, 503, "{\"message\":\"维护中\"}");
        QCOMPARE(kdstest::failureOf(provider.fetchToken()), u"OssTokenException: 获取 STS 凭证失败：维护中"_s);
    }

private:
    std::unique_ptr<kdstest::ToolkitSandbox> m_sandbox;
    std::unique_ptr<kdstest::ManualClock> m_clock;
    std::unique_ptr<HttpPeer> m_peer;
    KdsState m_state;
    KdsConfig m_config;
};

KDS_TEST_CLASS(TokenRefreshTest)
#include "token_refresh_test.moc"
