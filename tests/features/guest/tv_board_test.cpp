// The queue-calling board: its rules (popup lines, ticket details, advertisement names, limits) and the
// board over the application's screens: cards, waiting minutes, the popup's timings, the spoken call and
// the auto-scroll, on the manual clock.
#include "features/tv/tv_board_rules.h"
#include "log_capture.h"
#include "test_registry.h"
#include "tv_test_support.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

// Makes the enum known to QVariant, which carries it through the data column of popup_timings.
Q_DECLARE_METATYPE(kds::TvCallPopupEffect)

namespace {

// Flattens the pieces into one comparable string: pieces are joined with "|" and highlighted ones
// stand in brackets, so "请到" followed by a highlighted "取餐" reads 请到|[取餐].
QString piecesText(const QList<TvPopupPiece> &pieces)
{
    QStringList parts;
    for (const TvPopupPiece &p : pieces)
        parts.append(p.highlight ? u"[" + p.text + u"]" : p.text);
    return parts.join(u'|');
}

// Builds the call through fromMap, from the same kind of keyed data the board's calls are parsed
// from. The phone number is fixed so that the logging test can search the records for it.
QueueCall call(const QString &no, const QString &queueName = u"小桌"_s, const QString &persons = u"2"_s)
{
    return QueueCall::fromMap(
        Json{{"queueNo", no}, {"queueName", queueName}, {"personNum", persons}, {"phone", "13800138000"}});
}

} // namespace

// Checks the board's rules as plain functions, with no board or clock, so a failure here points at
// the rule itself and not at timing or state.
class TvBoardRulesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void popupLines_data()
    {
        QTest::addColumn<QString>("callTemplate");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("default") << u"请{queueNo}号顾客取餐"_s << u"请"_s << u"号顾客取餐"_s;
        // The speech's other spelling gives the same popup, without a stray "$".
        QTest::newRow("dollar braces") << u"请${queueNo}号顾客取餐"_s << u"请"_s << u"号顾客取餐"_s;
        QTest::newRow("name then number") << u"{queueName}{queueNo}"_s << u"小桌"_s << QString();
        // The number splits the template at its first placeholder, and the second line ends at the
        // next one. Here nothing precedes the first, "号" lies between the two, and the rest is
        // dropped.
        QTest::newRow("number twice") << u"{queueNo}号{queueNo}后面不显示"_s << QString() << u"号"_s;
        // Without a number placeholder the whole text goes to the first line and the second stays
        // empty.
        QTest::newRow("no number") << u"欢迎光临"_s << u"欢迎光临"_s << QString();
        // A known placeholder is filled in, while one the popup does not know, {tableName}, stays
        // as literal text. The spaces on both sides of the number are kept.
        QTest::newRow("persons and others")
            << u"{personNum}位 {queueNo} {tableName}"_s << u"2位 "_s << u" {tableName}"_s;
        QTest::newRow("empty") << QString() << QString() << QString();
    }
    void popupLines()
    {
        QFETCH(QString, callTemplate);
        QFETCH(QString, first);
        QFETCH(QString, second);
        // The lines come without the call's number, which the popup shows separately; only the
        // queue name and the persons are passed in.
        const TvPopupLines lines = tvPopupLines(callTemplate, u"小桌"_s, u"2"_s);
        QCOMPARE(lines.first, first);
        QCOMPARE(lines.second, second);
    }

    void popupPieces_highlightEveryQueueName()
    {
        // The queue name is matched wherever it occurs, so a name that is also an ordinary word of
        // the sentence is highlighted twice here.
        QCOMPARE(piecesText(tvPopupPieces(u"请到取餐区取餐"_s, u"取餐"_s)), u"请到|[取餐]|区|[取餐]"_s);
        // A text that is nothing but the name gives a single piece, without empty neighbours
        // before or after it.
        QCOMPARE(piecesText(tvPopupPieces(u"取餐"_s, u"取餐"_s)), u"[取餐]"_s);
        // An empty queue name must match nothing; the text comes back as one plain piece, just as
        // it does for a name that does not occur.
        QCOMPARE(piecesText(tvPopupPieces(u"请取餐"_s, QString())), u"请取餐"_s);
        QCOMPARE(piecesText(tvPopupPieces(u"请取餐"_s, u"大桌"_s)), u"请取餐"_s);
        QVERIFY(tvPopupPieces(QString(), u"大桌"_s).isEmpty());
    }

    void ticketDetails_data()
    {
        QTest::addColumn<QString>("persons");
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<bool>("hideWaiting");
        QTest::addColumn<QString>("details");
        QTest::newRow("persons and minutes") << u"3"_s << qint64(7) << false << u"(3人 已等7分钟)"_s;
        // Zero whole minutes reads as "less than one minute" and not as a wait of 0.
        QTest::newRow("under a minute") << u"3"_s << qint64(0) << false << u"(3人 少于1分钟)"_s;
        QTest::newRow("no persons") << QString() << qint64(12) << false << u"(已等12分钟)"_s;
        QTest::newRow("waiting hidden") << u"3"_s << qint64(7) << true << u"(3人)"_s;
        // With neither part left the result is an empty string, not an empty pair of brackets.
        QTest::newRow("nothing") << QString() << qint64(7) << true << QString();
    }
    void ticketDetails()
    {
        QFETCH(QString, persons);
        QFETCH(qint64, minutes);
        QFETCH(bool, hideWaiting);
        QFETCH(QString, details);
        QCOMPARE(tvTicketDetails(persons, minutes, hideWaiting), details);
    }

    void advertName_refusedUnlessAPlainAssetPath_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << u"ad.png"_s << true;
        QTest::newRow("in a folder") << u"tv/ad.png"_s << true;
        QTest::newRow("parent") << u"../secret.png"_s << false;
        // The ".." is refused inside a path as well: tv/../../x.png starts in a harmless folder
        // but climbs above the asset root.
        QTest::newRow("parent inside") << u"tv/../../x.png"_s << false;
        QTest::newRow("absolute") << u"/etc/passwd"_s << false;
        QTest::newRow("drive letter") << u"C:/ads/a.png"_s << false;
        QTest::newRow("drive backslash") << u"C:\\ads\\a.png"_s << false;
        QTest::newRow("backslash") << u"ads\\a.png"_s << false;
        QTest::newRow("web") << u"http://example.com/a.png"_s << false;
        QTest::newRow("file url") << u"file:///etc/passwd"_s << false;
        QTest::newRow("resource url") << u"qrc:/qt/qml/Kds/assets/a.png"_s << false;
        // "." and empty segments are refused too, although they would not leave the folder; an
        // accepted name is made of ordinary segments only.
        QTest::newRow("dot") << u"./a.png"_s << false;
        QTest::newRow("empty segment") << u"tv//a.png"_s << false;
    }
    void advertName_refusedUnlessAPlainAssetPath()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(isSafeTvAssetName(name), safe);
    }

    void advertSource_firstEntryOnly_insideTheAssets()
    {
        auto logs = kdstest::LogCapture::install();
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(u"tv"_s));
        // An empty file is enough, because the lookup only needs the asset to exist and the
        // picture is not decoded here.
        QFile file(dir.filePath(u"tv/ad.png"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The first member is the folder on disk, where the file created above is found; the
        // second is the prefix of the address handed back. That is why tv/ad.png comes out as
        // qrc:/assets/tv/ad.png.
        const TvAssets assets{dir.path() + u"/"_s, u"qrc:/assets/"_s};

        // Blank entries are dropped, but the others are not trimmed: " other.png" keeps its
        // leading space.
        QCOMPARE(tvAdvertEntries(u" ,tv/ad.png, other.png"_s), (QStringList{u"tv/ad.png"_s, u" other.png"_s}));
        // The blank entry before the comma does not count as the first one, so tv/ad.png is used.
        QCOMPARE(tvAdvertSource(u" ,tv/ad.png"_s, assets), std::optional<QUrl>(QUrl(u"qrc:/assets/tv/ad.png"_s)));
        // No such asset: nothing, and nothing reported.
        QCOMPARE(tvAdvertSource(u"missing.png,tv/ad.png"_s, assets), std::nullopt);
        QVERIFY(logs->matching(u"广告"_s).isEmpty());
        // A web address first draws nothing even when a later entry names an asset; the refusal is logged.
        QCOMPARE(tvAdvertSource(u"http://example.com/a.png,tv/ad.png"_s, assets), std::nullopt);
        QCOMPARE(tvAdvertSource(u"../tv/ad.png"_s, assets), std::nullopt);
        // One record for the web address and one for the parent path. The missing asset above
        // added none, so a refused name can be told from an absent file in the log.
        QCOMPARE(logs->matching(u"广告图片名称"_s).size(), 2);
        // No setting at all and a setting of only blanks both mean no advertisement.
        QCOMPARE(tvAdvertSource(std::nullopt, assets), std::nullopt);
        QCOMPARE(tvAdvertSource(u" , "_s, assets), std::nullopt);
    }

    void settingsForUse_holdsNumbersInTheirLimits()
    {
        // Each value lies outside its range, so that the copy for use shows the limit: a stay of 0
        // becomes 1 second, a blink of -5 becomes 50 ms, a font size of 1000 becomes 300 and one
        // of 2 becomes 8.
        TvCallSettings s;
        s.popupStaySeconds = 0;
        s.popupBlinkDurationMs = -5;
        s.popupBlinkCount = -1;
        s.popupNumberFontSize = 1000;
        s.popupTextFontSize = 2;
        s.calledListFontSize = 0;
        const TvCallSettings used = tvCallSettingsForUse(s);
        QCOMPARE(used.popupStaySeconds, 1);
        QCOMPARE(used.popupBlinkDurationMs, 50);
        QCOMPARE(used.popupBlinkCount, 0);
        QCOMPARE(used.popupNumberFontSize, 300.0);
        QCOMPARE(used.popupTextFontSize, 8.0);
        QCOMPARE(used.calledListFontSize, 8.0);
        // The defaults must lie within all limits; otherwise an untouched configuration would be
        // altered on use.
        QCOMPARE(tvCallSettingsForUse(TvCallSettings::defaults()), TvCallSettings::defaults());
    }
};

// Runs the real board controller on a TvRig. Queues, calls and settings are changed through the
// rig's state, time moves only through the rig's clock, and the results are read back from the
// controller.
class TvBoardTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cards_flattenPages_colouredByPosition()
    {
        kdstest::TvRig tv;
        auto *board = tv.openBoard();
        QVERIFY(board);
        // The board is opened before any data arrives, so the checks further down also prove that
        // it follows later changes of the state.
        QVERIFY(board->queueEmpty());
        QCOMPARE(board->queueEmptyText(), u"暂无排队信息"_s);
        QCOMPARE(board->calledLines(), QStringList());
        QCOMPARE(board->title(), u"排队叫号"_s);

        QList<QueueOrder> queues;
        // Seven queues, so that the colours can be checked at the first position and beyond the
        // fourth. Each gets one ticket.
        for (int i = 0; i < 7; ++i)
            queues.append(
                kdstest::TvRig::queue(u"Q%1"_s.arg(i), u"队列%1"_s.arg(i),
                                      {kdstest::TvRig::ticket(u"A00%1"_s.arg(i), u"2"_s, u"2026-12-15 11:55:00"_s)}));
        // A second ticket for the first queue only: no persons, an unreadable time and the status
        // 1, which the board shows as called.
        queues[0].queueDetailList.append(kdstest::TvRig::ticket(u"A100"_s, QString(), u"not a time"_s, 1));
        tv.setQueues(queues);
        tv.kqd.updateCallNumberList({{u"A001"_s, u"2"_s}, {u"B002"_s, QString()}});

        QCOMPARE(board->cards().size(), 7);
        // The number in the heading is the queue's count of tickets, called ones included: two
        // here, one in the other queues.
        QCOMPARE(board->cards().at(0).heading, u"队列0(2道)"_s);
        QCOMPARE(board->cards().at(6).heading, u"队列6(1道)"_s);
        // Colours depend on the card's position in the list, not on the queue's data. The values
        // are ARGB with full opacity.
        QCOMPARE(board->cards().at(0).background, QColor::fromRgba(0xFFFDF0DD));
        QCOMPARE(board->cards().at(4).ink, QColor::fromRgba(0xFF769D01));
        QCOMPARE(board->cards().at(5).background, QColor::fromRgba(0xFFFFE1D6));
        const QVariantMap waiting = board->cards().at(0).tickets.at(0).toMap();
        QCOMPARE(waiting.value(u"number"_s).toString(), u"A000"_s);
        QCOMPARE(waiting.value(u"status"_s).toString(), u"排队中"_s);
        QCOMPARE(waiting.value(u"called"_s).toBool(), false);
        const QVariantMap called = board->cards().at(0).tickets.at(1).toMap();
        QCOMPARE(called.value(u"status"_s).toString(), u"已叫号"_s);
        QCOMPARE(called.value(u"called"_s).toBool(), true);
        // An unreadable creation time leaves the ticket without minutes.
        QCOMPARE(called.value(u"details"_s).toString(), u"(少于1分钟)"_s);
        // A call without persons is listed by its number alone, without brackets.
        QCOMPARE(board->calledLines(), (QStringList{u"A001(2人)"_s, u"B002"_s}));
        QVERIFY(!board->queueEmpty());
    }

    void waitingMinutes_afterLoadAndEvery30s_hiddenByConfiguration()
    {
        kdstest::TvRig tv;
        tv.setQueues({kdstest::TvRig::queue(u"Q1"_s, u"小桌"_s,
                                            {kdstest::TvRig::ticket(u"A001"_s, u"3"_s, u"2026-12-15 11:55:00"_s)})});
        auto *board = tv.openBoard();
        // The key joins number and creation time.
        const QString key = tvTicketKey(u"A001"_s, u"2026-12-15 11:55:00"_s);
        // The rig's clock starts at 12:00:00, so a ticket from 11:55:00 has waited five minutes as
        // soon as the board opens.
        QCOMPARE(board->waitingMinutes(key), std::optional<qint64>(5));
        // Reads the cards afresh on each call; a copy kept from before would hide the change after
        // a tick.
        const auto details = [board] {
            return board->cards().at(0).tickets.at(0).toMap().value(u"details"_s).toString();
        };
        QCOMPARE(details(), u"(3人 已等5分钟)"_s);
        // One second short of the first 30-second tick, so the text cannot have changed.
        tv.rig.clock.advance(29'000);
        QCOMPARE(details(), u"(3人 已等5分钟)"_s);
        tv.rig.clock.advance(31'000); // 12:01:00, the second tick
        QCOMPARE(details(), u"(3人 已等6分钟)"_s);

        KdsConfig config = tv.rig.config->state();
        // Setting this flag to true hides the waiting time. The persons stay, and the text changes
        // at once, without a tick.
        config.callnoTime = true;
        tv.rig.config->setState(config);
        QCOMPARE(details(), u"(3人)"_s);
    }

    void popup_timings_data()
    {
        QTest::addColumn<TvCallPopupEffect>("effect");
        QTest::addColumn<qint64>("blinkCount");
        QTest::addColumn<qint64>("staySeconds");
        // (ms after the call, popup shown, content shown) in time order
        QTest::addColumn<QList<QList<qint64>>>("checks");
        // The popup is still up at 14,999 ms and gone at exactly 15,000. The last number of a row
        // has no effect once the popup is hidden.
        QTest::newRow("short stay 15 s") << TvCallPopupEffect::shortStay << qint64(3) << qint64(15)
                                         << QList<QList<qint64>>{{0, 1, 1}, {14'999, 1, 1}, {15'000, 0, 1}};
        // The stay passes through the limits first, so 0 behaves as 1 second and the popup does
        // not vanish at once.
        QTest::newRow("stay 0 s held to 1 s") << TvCallPopupEffect::shortStay << qint64(3) << qint64(0)
                                              << QList<QList<qint64>>{{999, 1, 1}, {1000, 0, 1}};
        QTest::newRow("until next") << TvCallPopupEffect::stayUntilNext << qint64(3) << qint64(15)
                                    << QList<QList<qint64>>{{0, 1, 1}, {600'000, 1, 1}};
        // Content switches every 500 ms: off at 500, 1500 and 2500, on at 1000, 2000 and 3000,
        // which makes three blinks. The popup then closes after one more interval, at 3500, and
        // the 15-second stay plays no part.
        QTest::newRow("blink then disappear")
            << TvCallPopupEffect::blinkThenDisappear << qint64(3) << qint64(15)
            << QList<QList<qint64>>{{499, 1, 1},  {500, 1, 0},  {1000, 1, 1}, {1500, 1, 0}, {2000, 1, 1},
                                    {2500, 1, 0}, {3000, 1, 1}, {3499, 1, 1}, {3500, 0, 1}};
        // After its single blink the content is back at 1000 and no longer switches; the popup is
        // still up a minute later.
        QTest::newRow("blink then stay") << TvCallPopupEffect::blinkThenStay << qint64(1) << qint64(15)
                                         << QList<QList<qint64>>{
                                                {500, 1, 0}, {1000, 1, 1}, {1500, 1, 1}, {60'000, 1, 1}};
        // With no blinks only the final 500 ms interval is left before the popup closes.
        QTest::newRow("no blinks") << TvCallPopupEffect::blinkThenDisappear << qint64(0) << qint64(15)
                                   << QList<QList<qint64>>{{499, 1, 1}, {500, 0, 1}};
        QTest::newRow("none") << TvCallPopupEffect::none << qint64(3) << qint64(15) << QList<QList<qint64>>{{0, 0, 1}};
    }
    void popup_timings()
    {
        QFETCH(TvCallPopupEffect, effect);
        QFETCH(qint64, blinkCount);
        QFETCH(qint64, staySeconds);
        QFETCH(QList<QList<qint64>>, checks);
        kdstest::TvRig tv;
        // Settings are in place before the call, which is when the popup starts. The blink
        // duration is left at its default, and the times in the blink rows depend on that.
        tv.editSettings([&](TvCallSettings &s) {
            s.popupEffect = effect;
            s.popupBlinkCount = blinkCount;
            s.popupStaySeconds = staySeconds;
        });
        auto *board = tv.openBoard();
        tv.kqd.notifyCall(call(u"A018"_s));
        qint64 at = 0;
        for (const QList<qint64> &check : checks) {
            // Times in a row count from the call while the clock moves by differences, so the
            // checks must be in ascending order.
            tv.rig.clock.advance(check.at(0) - at);
            at = check.at(0);
            QVERIFY2(board->popupShown() == bool(check.at(1)), qPrintable(u"shown at %1"_s.arg(at)));
            // Content has meaning only while the popup is up, so it is not compared after closing.
            if (board->popupShown())
                QVERIFY2(board->popupContentShown() == bool(check.at(2)), qPrintable(u"content at %1"_s.arg(at)));
        }
    }

    void popup_secondCallRestartsTheStay_noneClearsAStayingPopup()
    {
        kdstest::TvRig tv;
        auto *board = tv.openBoard();
        tv.kqd.notifyCall(call(u"A001"_s));
        tv.rig.clock.advance(2000);
        tv.kqd.notifyCall(call(u"A002"_s));
        QCOMPARE(board->popupNumber(), u"A002"_s);
        // 16,999 ms after the first call and 14,999 after the second. Had the first call's timer
        // survived, the popup would have closed at 15,000, two seconds too early.
        tv.rig.clock.advance(14'999);
        QVERIFY(board->popupShown());
        tv.rig.clock.advance(1);
        QVERIFY(!board->popupShown());

        tv.editSettings([](TvCallSettings &s) { s.popupEffect = TvCallPopupEffect::stayUntilNext; });
        tv.kqd.notifyCall(call(u"A003"_s));
        QVERIFY(board->popupShown());
        tv.editSettings([](TvCallSettings &s) { s.popupEffect = TvCallPopupEffect::none; });
        // A call under the effect "none" shows no popup of its own and also takes down the one
        // left standing by the previous call.
        tv.kqd.notifyCall(call(u"A004"_s));
        QVERIFY(!board->popupShown());
    }

    void popup_content_fromTemplateAndCall()
    {
        kdstest::TvRig tv;
        auto *board = tv.openBoard();
        tv.kqd.notifyCall(call(u"018"_s));
        QCOMPARE(board->popupNumber(), u"018"_s);
        QCOMPARE(piecesText(board->firstLinePieces()), u"请"_s);
        QCOMPARE(piecesText(board->secondLinePieces()), u"号顾客取餐"_s);

        // Mixes both placeholder spellings and names the queue on both sides of the number, so one
        // call checks filling, splitting and highlighting together.
        tv.editSettings([](TvCallSettings &s) {
            s.callTemplate = u"请${queueName}的{personNum}位${queueNo}号到{queueName}取餐"_s;
            s.popupLayout = TvCallPopupLayout::topBanner;
            s.popupSize = TvCallPopupSize::large;
        });
        // The number arrives as a JSON integer, and name and persons under their tmp keys; the
        // popup must read them like the usual form and show "7".
        tv.kqd.notifyCall(QueueCall::fromMap(Json{{"queueNo", 7}, {"tmpQueueName", "大桌"}, {"tmpPersonNum", "6"}}));
        QCOMPARE(board->popupNumber(), u"7"_s);
        QCOMPARE(piecesText(board->firstLinePieces()), u"请|[大桌]|的6位"_s);
        QCOMPARE(piecesText(board->secondLinePieces()), u"号到|[大桌]|取餐"_s);
        // The layout is exposed as a plain integer, so reordering the enum would break whoever
        // compares against it; topBanner is 2.
        QCOMPARE(board->popupLayout(), 2);
        QCOMPARE(board->popupMaxWidth(), 1100);
        QCOMPARE(board->popupInsetV(), 40);
    }

    void calls_countedFromTheBoardsStart_resetShowsNothing()
    {
        kdstest::TvRig tv;
        // A call made before the board opens belongs to the past: the board takes the count it
        // finds as its start and neither shows nor speaks it.
        tv.kqd.notifyCall(call(u"OLD"_s));
        auto *board = tv.openBoard();
        QVERIFY(!board->popupShown());
        QVERIFY(tv.spoken().isEmpty());

        // Two equal calls are two events.
        tv.kqd.notifyCall(call(u"A001"_s));
        // Longer than the default stay of 15 seconds, so the popup is gone and the equal call that
        // follows has to bring it back.
        tv.rig.clock.advance(16'000);
        QVERIFY(!board->popupShown());
        tv.kqd.notifyCall(call(u"A001"_s));
        QVERIFY(board->popupShown());
        // Lets the second popup run out before the reset, so a popup seen after it could only come
        // from the reset itself.
        tv.rig.clock.advance(16'000);

        tv.kqd.reset();
        QVERIFY(!board->popupShown());
        // After a reset the count starts again, and the next call shows.
        tv.kqd.notifyCall(call(u"A002"_s));
        QVERIFY(board->popupShown());
        QCOMPARE(board->popupNumber(), u"A002"_s);
    }

    void call_spokenThroughTheVoiceService_repeatedEvery3s_loggedWithoutThePhone()
    {
        kdstest::TvRig tv;
        // audioCount is the total number of times a call is spoken, not the number of repeats
        // after the first.
        tv.editSettings([](TvCallSettings &s) { s.audioCount = 2; });
        auto *board = tv.openBoard();
        QVERIFY(tv.rig.tts);
        tv.kqd.notifyCall(call(u"A018"_s));
        tv.rig.clock.advance(100);
        QCOMPARE(tv.spoken().size(), 1);
        // Only the ending is compared, so the check does not depend on how the number before it is
        // spoken.
        QVERIFY2(tv.spoken().at(0).endsWith(u"号顾客取餐"_s), qPrintable(tv.spoken().at(0)));
        // 2.9 seconds after the call, just short of the 3-second repeat.
        tv.rig.clock.advance(2800);
        QCOMPARE(tv.spoken().size(), 1);
        // Now 6.1 seconds after the call, enough for the repeat. The ten seconds that follow show
        // that no third one comes.
        tv.rig.clock.advance(3200);
        QCOMPARE(tv.spoken().size(), 2);
        tv.rig.clock.advance(10'000);
        QCOMPARE(tv.spoken().size(), 2);

        const QList<merrow::LogRecord> lines = tv.rig.logs->matching(u"[TV] callEventNonce 变化"_s);
        // Exactly one record for the call, although it was spoken twice: the log follows the call
        // and not the speech.
        QCOMPARE(lines.size(), 1);
        const Json logged = lines.first().data.value_or(Json());
        QCOMPARE(logged.at("call").value("queueNo", std::string()), std::string("A018"));
        QVERIFY(!logged.at("call").contains("phone"));
        // Looks through the data of all records, not just the call's own, since the phone number
        // could also be written by another part of the call's path.
        for (const merrow::LogRecord &r : tv.rig.logs->records())
            QVERIFY2(!r.data || !merrow::jsonDump(*r.data).contains(u"13800138000"_s), qPrintable(r.message));

        // A call without a number pops up but is not spoken.
        tv.kqd.notifyCall(QueueCall::fromMap(Json{{"queueName", "小桌"}}));
        tv.rig.clock.advance(100);
        QCOMPARE(tv.spoken().size(), 2);
        QVERIFY(board->popupShown());
        QCOMPARE(board->popupNumber(), QString());
    }

    void autoScroll_every10s_onlyWhenTheStripOverflows()
    {
        kdstest::TvRig tv;
        auto *board = tv.openBoard();
        // Catches each scroll request with its argument; the signal is the only trace of a scroll
        // here, as no view is attached.
        QSignalSpy scrolls(board, &TvCallNumberController::scrollRequested);
        tv.rig.clock.advance(10'000);
        QCOMPARE(scrolls.count(), 0); // the strip fits
        // Stands in for the view reporting 400 of hidden length. Until then the range is zero and
        // the timer's ticks ask for nothing.
        board->setScrollRange(400);
        tv.rig.clock.advance(10'000);
        tv.rig.clock.advance(10'000);
        tv.rig.clock.advance(10'000);
        QCOMPARE(scrolls.count(), 3);
        // The direction alternates: to one end, back, and there again, starting with true.
        QCOMPARE(scrolls.at(0).at(0).toBool(), true);
        QCOMPARE(scrolls.at(1).at(0).toBool(), false);
        QCOMPARE(scrolls.at(2).at(0).toBool(), true);

        // In fit-screen mode scrolling stops although the range of 400 is still set.
        tv.editSettings([](TvCallSettings &s) { s.queueOverflowMode = TvQueueOverflowMode::fitScreen; });
        tv.rig.clock.advance(10'000);
        QCOMPARE(scrolls.count(), 3);
        QVERIFY(board->fitScreen());
    }

    void cardExtent_followsTheWindow()
    {
        kdstest::TvRig tv;
        auto *board = tv.openBoard();
        // The usual width is 0.28 of the window, held between 240 and 440: 1920 gives 537.6 and is
        // cut to 440, 1280 gives 358.4 and stays, 600 gives 168 and is raised to 240.
        QCOMPARE(board->queueCardExtent(1920, 1080), 440.0);
        QCOMPARE(board->queueCardExtent(1280, 720), 0.28 * 1280);
        QCOMPARE(board->queueCardExtent(600, 400), 240.0);
        tv.editSettings([](TvCallSettings &s) { s.queueAreaLayout = TvQueueAreaLayout::vertical; });
        // In the vertical layout the height counts instead, at 0.24: 1080 gives 259.2, while a
        // height of 1920 gives 460.8 and is cut to 320.
        QCOMPARE(board->queueCardExtent(1920, 1080), 0.24 * 1080);
        QCOMPARE(board->queueCardExtent(1080, 1920), 320.0);
    }

    // A strip too short for all its cards shows whole ones, filling it exactly at rest and at the end of a
    // scroll, never below the least size; cards that all fit keep the usual size.
    void cardExtentIn_showsWholeCards_data()
    {
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<qreal>("strip");
        QTest::addColumn<int>("count");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<qreal>("extent");
        // 1280x720 with the called list: a strip of 942; the usual card is 358.4.
        QTest::newRow("two fit as usual") << false << 942.0 << 2 << QSize(1280, 720) << 0.28 * 1280;
        // Three usual cards with two gaps of 8 need 1091.2, more than 942. The gaps are taken off
        // and the rest shared, about 308.7 each.
        QTest::newRow("three share the strip") << false << 942.0 << 3 << QSize(1280, 720) << (942.0 - 16) / 3;
        QTest::newRow("five: three in view") << false << 942.0 << 5 << QSize(1280, 720) << (942.0 - 16) / 3;
        // 1920x1080: a strip of 1422, usual 440; three fit, five show four of 349.5.
        QTest::newRow("wide, three fit") << false << 1422.0 << 3 << QSize(1920, 1080) << 440.0;
        // Three cards would be 468.7 wide, above the usual 440, so a fourth comes into view at
        // 349.5. Five of 278 would also clear the least width of 240, but the cards shrink no
        // further than needed.
        QTest::newRow("wide, five") << false << 1422.0 << 5 << QSize(1920, 1080) << (1422.0 - 24) / 4;
        // Two cards would be below 240: one card of the whole strip.
        QTest::newRow("narrow strip") << false << 400.0 << 3 << QSize(600, 400) << 400.0;
        // Even one card does not fit, and the least width wins over the strip: the card is 240 and
        // overflows.
        QTest::newRow("shorter than a card") << false << 200.0 << 3 << QSize(600, 400) << 240.0;
        // A count of zero gives the usual size and must not lead to a division by it.
        QTest::newRow("no cards") << false << 942.0 << 0 << QSize(1280, 720) << 0.28 * 1280;
        // In a column the least card is 160 high: 560 of strip holds three of 181.3 rather than two of 276.
        QTest::newRow("column") << true << 560.0 << 4 << QSize(1280, 720) << (560.0 - 16) / 3;
    }
    void cardExtentIn_showsWholeCards()
    {
        QFETCH(bool, vertical);
        QFETCH(qreal, strip);
        QFETCH(int, count);
        QFETCH(QSize, window);
        QFETCH(qreal, extent);
        kdstest::TvRig tv;
        auto *board = tv.openBoard();
        if (vertical)
            tv.editSettings([](TvCallSettings &s) { s.queueAreaLayout = TvQueueAreaLayout::vertical; });
        const qreal got = board->queueCardExtentIn(strip, count, window.width(), window.height());
        // The comparison is relative because the expected values are computed fractions; it suits
        // them since none is zero.
        QVERIFY2(qFuzzyCompare(got, extent), qPrintable(QString::number(got)));
    }

    void settingsIcon_pushesTheSettings_changesApplyAtOnce()
    {
        kdstest::TvRig tv;
        auto *board = tv.openBoard();
        QSignalSpy changed(board, &TvCallNumberController::changed);
        board->openSettings();
        // Lets the navigation finish; the location and the current controller are read only after
        // that.
        tv.rig.settle();
        QCOMPARE(tv.rig.router->currentLocation(), u"/kds/call-settings"_s);
        // The settings page lies on top of the board instead of replacing it, so the board pointer
        // stays valid for the checks below.
        QCOMPARE(tv.rig.router->depth(), 2);
        auto *page = qobject_cast<TvCallSettingsController *>(tv.rig.router->current()->controller());
        QVERIFY(page);
        kdstest::editField(page, u"calledEmptyText"_s, u"还没有叫号"_s);
        kdstest::editField(page, u"layout"_s, 1);
        QCOMPARE(board->calledEmptyText(), u"还没有叫号"_s);
        QVERIFY(board->verticalLayout());
        // At least one signal per edit. The exact number is left open, since an edit may notify
        // more than once.
        QVERIFY(changed.count() >= 2);
    }
};

// Both classes use Q_OBJECT inside a .cpp file, so the moc include at the very end has to stay, or
// their slots and meta-objects would be undefined.
KDS_TEST_CLASS(TvBoardRulesTest)
KDS_TEST_CLASS(TvBoardTest)

#include "tv_board_test.moc"
