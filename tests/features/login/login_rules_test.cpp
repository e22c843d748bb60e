// The login screen's rules that need no screen.
#include "core/l10n/kds_localizations.h"
#include "engine/session/kds_connection_state.h"
#include "features/login/kds_login_rules.h"
#include "test_registry.h"

#include <QTest>

using namespace kds;
using namespace kds::login;
using namespace Qt::StringLiterals;

namespace {
// The expected strings below are Chinese, so the language is named here outright and the checks do
// not depend on the locale of the machine that runs them.
const KdsLocalizations &zh()
{
    return KdsLocalizations::lookup(KdsLocale{u"zh"_s, {}, {}});
}
} // namespace

// Qt Test runs each private slot as a test and pairs a slot with the one of the same name plus
// _data, running it once per row. Rename both of a pair together, or the test loses its table.
// Enums travel through the tables as int and are cast back where they are used.
class LoginRulesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:

    // Two kinds of failure are kept apart: a wrong number of parts or an empty part is
    // formatIncomplete, while a part that is present but is not a number from 0 to 255 is
    // octetRange.
    void validateIp_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("check");
        QTest::newRow("valid") << u"192.168.1.100"_s << int(IpCheck::ok);
        QTest::newRow("zeros and 255") << u"0.0.0.255"_s << int(IpCheck::ok);
        QTest::newRow("three parts") << u"192.168.1"_s << int(IpCheck::formatIncomplete);
        QTest::newRow("five parts") << u"1.2.3.4.5"_s << int(IpCheck::formatIncomplete);
        QTest::newRow("empty part") << u"192.168..1"_s << int(IpCheck::formatIncomplete);
        QTest::newRow("trailing dot") << u"192.168.1."_s << int(IpCheck::formatIncomplete);
        QTest::newRow("256") << u"192.168.1.256"_s << int(IpCheck::octetRange);
        // Four non-empty parts make the shape right, so letters count as a bad value and not as a
        // bad format.
        QTest::newRow("letters") << u"a.b.c.d"_s << int(IpCheck::octetRange);
        QTest::newRow("negative") << u"192.168.-1.1"_s << int(IpCheck::octetRange);
        // The empty part is met first.
        QTest::newRow("empty before a bad one") << u"192..x.1"_s << int(IpCheck::formatIncomplete);
        // The first bad part decides: x is met before the empty second part. Together with the row
        // above, this rules out looking for empty parts in the whole address before judging
        // values.
        QTest::newRow("bad before an empty one") << u"x.168..1"_s << int(IpCheck::octetRange);
    }
    void validateIp()
    {
        QFETCH(QString, address);
        QFETCH(int, check);
        // The namespace is needed here, because inside the class the plain name finds this slot
        // and hides the function under test.
        QCOMPARE(int(login::validateIp(address)), check);
    }

    void ipCheckTexts()
    {
        // A good address has no text at all, not an empty one.
        QCOMPARE(ipCheckText(IpCheck::ok, zh()), std::nullopt);
        QCOMPARE(*ipCheckText(IpCheck::formatIncomplete, zh()),
                 u"服务器地址格式不正确，请输入正确的 IPv4 地址（如 192.168.1.100）"_s);
        QCOMPARE(*ipCheckText(IpCheck::octetRange, zh()), u"每段取值范围为 0-255，请检查输入的地址。"_s);
    }

    void subnetPrefix_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("prefix"); // "-" for none
        QTest::newRow("address") << u"192.168.1.20"_s << u"192.168.1"_s;
        QTest::newRow("three parts") << u"192.168.1"_s << u"-"_s;
        QTest::newRow("letter") << u"192.168.a.1"_s << u"-"_s;
        QTest::newRow("no range test") << u"300.1.1.1"_s << u"300.1.1"_s;
        QTest::newRow("empty part") << u"10..0.1"_s << u"-"_s;
    }
    void subnetPrefix()
    {
        QFETCH(QString, address);
        QFETCH(QString, prefix);
        QCOMPARE(subnetPrefixOf(address).value_or(u"-"_s), prefix);
    }

    void extractIpFromUrl_givesHostAndPort()
    {
        // The port stays with the host; the scheme and the query are dropped.
        QCOMPARE(extractIpFromUrl(u"ws://192.168.1.5:10002?sysModel=KDS&storeId=1"_s),
                 std::optional<QString>(u"192.168.1.5:10002"_s));
        QCOMPARE(extractIpFromUrl(std::nullopt), std::nullopt);
        // The bracket is never closed, so the URL does not parse and there is no result, just as
        // for a missing URL.
        QCOMPARE(extractIpFromUrl(u"ws://[::1"_s), std::nullopt);
    }

    // The user's text by the failure's code: a refusal has its own, a reply that did not read its own, and
    // every other failure of the link (or none named) the general one.
    void friendlyError_data()
    {
        QTest::addColumn<std::optional<KdsConnectionError>>("code");
        QTest::addColumn<QString>("text");
        const QString generic = u"连接失败，请检查网络和服务器配置"_s;
        QTest::newRow("refused") << std::optional(KdsConnectionError::refused)
                                 << u"无法连接到服务器，请检查服务器地址和端口是否正确"_s;
        // These codes share the general text. A code that gets its own wording has to leave this
        // list and take a row like the refusal's.
        for (const auto &[name, code] : {std::pair{"socket", KdsConnectionError::socketFailed},
                                         std::pair{"handshake timeout", KdsConnectionError::handshakeTimeout},
                                         std::pair{"bad frame", KdsConnectionError::badFrame},
                                         std::pair{"push failed", KdsConnectionError::pushFailed},
                                         std::pair{"retries exhausted", KdsConnectionError::retriesExhausted},
                                         std::pair{"connect timeout", KdsConnectionError::connectTimeout},
                                         std::pair{"reconnect failed", KdsConnectionError::reconnectFailed},
                                         std::pair{"unstable network", KdsConnectionError::unstableNetwork}})
            QTest::newRow(name) << std::optional(code) << generic;
        // The empty optional is spelled with its full type because a row's value must have exactly
        // the type of its column; a bare nullopt would not match.
        QTest::newRow("no code") << std::optional<KdsConnectionError>() << generic;
    }
    void friendlyError()
    {
        QFETCH(std::optional<KdsConnectionError>, code);
        QFETCH(QString, text);
        QCOMPARE(zh().text(friendlyErrorKey(failureCauseOf(code))), text);
    }

    void friendlyError_ofAMalformedReply()
    {
        // This text is reached from the cause directly, without a connection error code.
        QCOMPARE(zh().text(friendlyErrorKey(FailureCause::malformedReply)), u"服务器返回数据格式异常，请联系管理员"_s);
    }

    void clockSkew_data()
    {
        QTest::addColumn<qint64>("difference");
        QTest::addColumn<QString>("text"); // "" for no warning
        // The limit is three minutes, inclusive and the same both ways: 180000 ms warns and 179999
        // does not. A positive difference reads as fast, a negative one as slow.
        QTest::newRow("+180000") << qint64(180000) << u"快 3 分钟"_s;
        QTest::newRow("-180000") << qint64(-180000) << u"慢 3 分钟"_s;
        QTest::newRow("179999") << qint64(179999) << QString();
        QTest::newRow("-179999") << qint64(-179999) << QString();
        QTest::newRow("0") << qint64(0) << QString();
        // 210000 ms is 3.5 minutes, and halves round away from zero, giving 4 here and 4 slow for
        // the negative row; one millisecond less gives 3.
        QTest::newRow("+210000 rounds up") << qint64(210000) << u"快 4 分钟"_s;
        QTest::newRow("-210000 rounds away") << qint64(-210000) << u"慢 4 分钟"_s;
        QTest::newRow("+209999") << qint64(209999) << u"快 3 分钟"_s;
        QTest::newRow("a day") << qint64(86'400'000) << u"快 1440 分钟"_s;
    }
    void clockSkew()
    {
        QFETCH(qint64, difference);
        QFETCH(QString, text);
        const std::optional<ClockSkew> skew = clockSkewOf(difference);
        QCOMPARE(skew ? skew->text : QString(), text);
    }

    // The warning's time text: the cashier's local time with the last four characters cut.
    void cashierTimeText_cutsFourCharacters()
    {
        // The first argument is in microseconds, hence the factor of 1000, and the second is an
        // offset in milliseconds. Building the base from local time keeps the expected texts right
        // in any time zone.
        const qint64 base = QDateTime(QDate(2026, 3, 1), QTime(10, 0, 5)).toMSecsSinceEpoch() * 1000;
        // The cut falls on the fraction, whose length varies: .123456 leaves .12, while .123 in
        // the next check is four characters with its dot and vanishes whole.
        QCOMPARE(cashierTimeText(base + 123456, 0), u"2026-03-01 10:00:05.12"_s);
        QCOMPARE(cashierTimeText(base + 123000, 0), u"2026-03-01 10:00:05"_s);
        QCOMPARE(cashierTimeText(base, 180000), u"2026-03-01 10:03:05"_s);
        // 210000 ms back from 10:00:05 is 09:56:35, and the fraction .000005 is cut to .00.
        QCOMPARE(cashierTimeText(base + 5, -210000), u"2026-03-01 09:56:35.00"_s);
    }

    void recentIps_newestFirst_noDuplicates_atMostEight()
    {
        QStringList list;
        for (int i = 1; i <= 9; ++i)
            list = withRecentIp(list, u"10.0.0.%1"_s.arg(i));
        QCOMPARE(list.size(), 8);
        QCOMPARE(list.first(), u"10.0.0.9"_s);
        QVERIFY(!list.contains(u"10.0.0.1"_s));
        // A repeated address moves to the front instead of being added again, so 9, 8, 7, 6
        // becomes 7, 9, 8, 6 and nothing falls off the end.
        list = withRecentIp(list, u"10.0.0.7"_s); // the third
        QCOMPARE(list.mid(0, 4), (QStringList{u"10.0.0.7"_s, u"10.0.0.9"_s, u"10.0.0.8"_s, u"10.0.0.6"_s}));
        QCOMPARE(list.size(), 8);
        QCOMPARE(list.count(u"10.0.0.7"_s), 1);
    }

    void statusText_firstMatchByState_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("circuitOpen");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("text");
        using S = WsConnectionState;
        // The rows follow the order of precedence. An open circuit wins even over a connected
        // state with an error set.
        QTest::newRow("pause over everything") << int(S::connected) << true << u"x"_s << u"网络不稳定，暂停重连中..."_s;
        QTest::newRow("connected") << int(S::connected) << false << u"x"_s << u"已连接"_s;
        QTest::newRow("connecting") << int(S::connecting) << false << QString() << u"连接中..."_s;
        QTest::newRow("reconnecting") << int(S::reconnecting) << false << u"x"_s << u"重连中..."_s;
        // An error message is shown word for word, but only when disconnected; the connected and
        // reconnecting rows carry one and ignore it.
        QTest::newRow("error") << int(S::disconnected) << false << u"连接超时，请检查服务器地址和网络"_s
                               << u"连接超时，请检查服务器地址和网络"_s;
        QTest::newRow("disconnected") << int(S::disconnected) << false << QString() << u"未连接"_s;
    }
    void statusText_firstMatchByState()
    {
        QFETCH(int, state);
        QFETCH(bool, circuitOpen);
        QFETCH(QString, error);
        QFETCH(QString, text);
        KdsConnectionState s;
        s.connectionState = WsConnectionState(state);
        s.circuitOpen = circuitOpen;
        // A null string in the table means no error, so the field keeps its default.
        if (!error.isNull())
            s.errorMessage = error;
        QCOMPARE(connectionStatusText(s, zh()), text);
    }

    void homeRoute_byMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("split");
        QTest::addColumn<QString>("route");
        QTest::newRow("kds normal") << int(SysModelType::kds) << false << u"/kds/normal"_s;
        QTest::newRow("kds split") << int(SysModelType::kds) << true << u"/kds/split"_s;
        QTest::newRow("tn") << int(SysModelType::tn) << false << u"/kds/take-number"_s;
        // The split flag counts only in kds mode: it is set here and the route is still the mode's
        // own.
        QTest::newRow("tv") << int(SysModelType::tv) << true << u"/kds/call-number"_s;
        QTest::newRow("kqd") << int(SysModelType::kqd) << false << u"/kds/fast-foods"_s;
        QTest::newRow("kdm") << int(SysModelType::kdm) << false << u"/kds/screen-menus"_s;
        QTest::newRow("ksm") << int(SysModelType::ksm) << false << u"/kds/dish-monitor"_s;
    }
    void homeRoute_byMode()
    {
        QFETCH(int, mode);
        QFETCH(bool, split);
        QFETCH(QString, route);
        // Starting from the initial configuration leaves the mode and the split setting as the
        // only things that vary between rows.
        KdsConfig config = KdsConfig::initial();
        config.sysModelType = SysModelType(mode);
        config.outModelType = split ? OutModelType::split : OutModelType::normal;
        QCOMPARE(homeRouteOf(config), route);
    }
};

// The moc include has to stay below the class, since Q_OBJECT is used in a source file and the
// generated code needs the full definition.
KDS_TEST_CLASS(LoginRulesTest)
#include "login_rules_test.moc"
