// The fake cashier as a person runs it: it refuses what it does not know instead of feigning success.
#include "fake_cashier/fake_restaurant.h"
#include "manual_clock.h"
#include "test_registry.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>

using namespace Qt::StringLiterals;

class FakeCashierProgramTest : public QObject
{
    Q_OBJECT

    // Sends one request and returns the reply frame (null when none came).
    static Json ask(QWebSocket &socket, const Json &request)
    {
        // The spy is made before the request goes out, so a quick reply is not missed. The first
        // text frame to arrive is taken as the reply, and one that cannot be parsed gives null as
        // well.
        QSignalSpy replies(&socket, &QWebSocket::textMessageReceived);
        socket.sendTextMessage(merrow::jsonDump(request));
        if (!replies.wait(5000))
            return Json();
        return merrow::jsonParse(replies.first().first().toString()).value_or(Json());
    }

private Q_SLOTS:
    void unknownBusinessType_isRefusedWithAMessage()
    {
        kdstest::ManualClock clock;
        kdstest::FakeCashier cashier(clock);
        kdstest::FakeRestaurant restaurant(clock);
        restaurant.install(cashier);
        QVERIFY(cashier.listen());
        QWebSocket socket;
        QSignalSpy connected(&socket, &QWebSocket::connected);
        socket.open(QUrl(u"ws://127.0.0.1:%1/?deviceType=KDS"_s.arg(cashier.port())));
        QVERIFY(connected.wait(5000));

        const Json misspelt =
            ask(socket, Json{{"bizType", "LOADDATE"}, {"uniqueSwapId", "17"}, {"data", Json{{"content", "*"}}}});
        // The defaults in these checks are the wrong answers, so a reply that lacks the field
        // fails too. The swap id must come back as sent, since a display matches replies to
        // requests by it.
        QCOMPARE(misspelt.value("success", true), false);
        QCOMPARE(misspelt.value("msg", std::string()), std::string("未知的业务类型: LOADDATE"));
        QCOMPARE(misspelt.value("uniqueSwapId", std::string()), std::string("17"));

        // What the restaurant knows is still answered.
        const Json known =
            ask(socket, Json{{"bizType", "LOADDATA"}, {"uniqueSwapId", "18"}, {"data", Json{{"content", "*"}}}});
        QCOMPARE(known.value("success", false), true);
    }

    void portOption_refusesWhatIsNotAPort_data()
    {
        QTest::addColumn<QString>("port");
        // Values that a careless conversion would let through: 65536 cut to 16 bits is 0, which
        // the program accepts as "any free port", and 4294967297 is 2^32 + 1, which cut to 32 bits
        // is port 1.
        QTest::newRow("above 65535") << u"65536"_s;
        QTest::newRow("far above") << u"4294967297"_s;
        QTest::newRow("negative") << u"-1"_s;
        QTest::newRow("a word") << u"port"_s;
        QTest::newRow("empty") << u""_s;
        QTest::newRow("a real number") << u"80.5"_s;
    }
    void portOption_refusesWhatIsNotAPort()
    {
        QFETCH(QString, port);
        QProcess program;
        program.start(QStringLiteral(KDS_FAKE_CASHIER_PROGRAM), {u"--port"_s, port, u"--push-every"_s, u"0"_s});
        // A program that took the value and began to listen would not end by itself, so it would
        // fail here at the time limit.
        QVERIFY(program.waitForFinished(15000));
        QCOMPARE(program.exitCode(), 2);
        QVERIFY(QString::fromLocal8Bit(program.readAllStandardError())
                    .contains(u"--port must be a number from 0 to 65535"_s));
    }

    void portOption_zeroListensOnAFreePort()
    {
        QProcess program;
        program.start(QStringLiteral(KDS_FAKE_CASHIER_PROGRAM), {u"--port"_s, u"0"_s, u"--push-every"_s, u"0"_s});
        QVERIFY(program.waitForStarted());
        // The picture host's line may come first.
        const QString listening = u"fake_cashier: listening on ws://127.0.0.1:"_s;
        bool found = false;
        QVERIFY(QTest::qWaitFor(
            [&] {
                // Only whole lines are read, so a line that has come in part waits for the next
                // poll. The loop stops at the first match, or a later line would set found back to
                // false.
                while (!found && program.canReadLine())
                    found = QString::fromLocal8Bit(program.readLine()).startsWith(listening);
                return found;
            },
            15000));
        // The program goes on listening until it is killed.
        program.kill();
        program.waitForFinished(5000);
    }
};

KDS_TEST_CLASS(FakeCashierProgramTest)
#include "fake_cashier_program_test.moc"
