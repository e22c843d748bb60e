// The rules of the board's cards, headless: levels and the fallback timeout, frames, footer and line
// buttons, titles by priority, channel badges, times and wait texts.
#include "core/l10n/kds_localizations.h"
#include "features/board_kit/cards/kds_card_rows.h"
#include "kds_lines.h"
#include "test_registry.h"

#include <QTest>

using namespace kds;
using namespace kdstest;
using namespace Qt::StringLiterals;

namespace {

// 2024-05-01 12:00:00 local time (the tests run in Asia/Shanghai).
const QDateTime kNow(QDate(2024, 5, 1), QTime(12, 0), Qt::LocalTime);

// Gives an age in the stored text form, so a row can say how old a line is: minutesBefore(25) is
// 2024-05-01 11:35:00. The text carries no zone and is read as local time, like kNow itself.
QString minutesBefore(int minutes)
{
    return kNow.addSecs(-60 * minutes).toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

// The labels expected below are Chinese, so the card functions are handed the texts looked up for
// the locale parsed from zh.
const KdsLocalizations &zh()
{
    return KdsLocalizations::lookup(KdsLocaleHelper::parseLocale(u"zh"_s));
}

// A line of `qty` with `out` sent out and `making` in making.
SalesDetail cardLineOf(double qty, double out = 0, double making = 0)
{
    // Whatever is not set here keeps its default, above all the times and the timeout level, so a
    // test that needs them sets them itself. The id is L1 on every call; orderCard gives its
    // further lines ids of their own.
    SalesDetail d;
    d.id = u"L1"_s;
    d.salesId = u"S1"_s;
    d.itemName = u"宫保鸡丁"_s;
    d.salesQty = qty;
    d.crossoutNum = out;
    d.productionNum = making;
    return d;
}

// Joins action and label, as in "retreat:退菜", so that one list comparison checks the order, the
// action and the wording of the buttons together.
QStringList actionsOf(const QList<KdsButtonView> &buttons)
{
    QStringList out;
    for (const KdsButtonView &b : buttons)
        out.append(b.action + u':' + b.label);
    return out;
}

// Keeps the order of the tags, which is part of what is compared; their colours are checked apart.
QStringList textsOf(const QList<KdsTagView> &tags)
{
    QStringList out;
    for (const KdsTagView &t : tags)
        out.append(t.text);
    return out;
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus _data, and QFETCH
// finds a column by its name and type, so both sides must change together. Tests that need
// settings build their own KdsConfig, which keeps a change in one test from reaching the next.
class CardRulesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void timeoutColours()
    {
        KdsConfig c;
        // Level 0 and anything below it share one grey; the timeout colours begin at 1.
        QCOMPARE(kdsTimeoutColor(c, 0), QColor::fromRgba(0xFF9E9E9E));
        QCOMPARE(kdsTimeoutColor(c, -1), QColor::fromRgba(0xFF9E9E9E));
        QCOMPARE(kdsTimeoutColor(c, 1), QColor::fromRgba(0xFFFF8C00));
        // Levels above the last colour fall back to it: 4 looks like 3.
        QCOMPARE(kdsTimeoutColor(c, 4), kdsTimeoutColor(c, 3));
        QCOMPARE(kdsTimeoutBgColor(c, 0), QColor(Qt::white));
        QCOMPARE(kdsTimeoutBgColor(c, 0, true), QColor::fromRgba(0xFF303030));
        // The tolerance leaves room for rounding: 0.08 held in eight bits is 20/255, about 0.078.
        QVERIFY(qAbs(kdsTimeoutBgColor(c, 2).alphaF() - 0.08f) < 0.01f);
        QVERIFY(qAbs(kdsTimeoutBgColor(c, 2, true).alphaF() - 0.28f) < 0.01f);
        // A changed setting shows on the next build: nothing is cached.
        c.timeoutColorL2 = 0xFF00FF00;
        // Qt::green is pure 0xFF00FF00, the value just set for level 2.
        QCOMPARE(kdsTimeoutColor(c, 2), QColor(Qt::green));
    }

    void times_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("stored") << u"2024-05-01 09:05:30"_s << u"09:05"_s;
        QTest::newRow("iso T") << u"2024-05-01T23:59:00"_s << u"23:59"_s;
        // A zone designator is shown in the kitchen's local time (UTC+8 here).
        QTest::newRow("zulu") << u"2024-05-01T01:30:00Z"_s << u"09:30"_s;
        // Text that is no time and too short to cut comes back unchanged.
        QTest::newRow("short junk") << u"abc"_s << u"abc"_s;
        // Longer text that is no time is cut by position instead: ten characters are skipped and
        // the next nine, index 10 to 18, are shown.
        QTest::newRow("long junk") << u"xxxxxxxxxx12:34:56789abc"_s << u"12:34:567"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void times()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        // A null text in the row stands for a line with no time at all and is passed as nullopt.
        // The result is then empty, which QString compares equal to the null text expected.
        QCOMPARE(formatKdsTime(text.isNull() ? std::nullopt : std::optional(text)), shown);
    }

    void waitMinutesAndFontSizes()
    {
        const qint64 now = kNow.toMSecsSinceEpoch();
        SalesDetail d = cardLineOf(1);
        // With neither a created time nor minutes from the engine the wait is 0.
        QCOMPARE(kdsWaitMinutes(d, now), 0);
        d.createdTime = kNow.addSecs(-90).toString(u"yyyy-MM-dd HH:mm:ss"_s);
        // Only whole minutes count: 90 seconds are 1 minute, not 2.
        QCOMPARE(kdsWaitMinutes(d, now), 1);
        d.createdTime = kNow.addSecs(600).toString(u"yyyy-MM-dd HH:mm:ss"_s);
        // A created time ten minutes ahead of now gives 0, not -10, so clocks that disagree never
        // show a negative wait.
        QCOMPARE(kdsWaitMinutes(d, now), 0);
        d.outMinutes = 7;
        // Minutes set on the line win over the created time, which still lies in the future here
        // and alone would give 0.
        QCOMPARE(kdsWaitMinutes(d, now), 7);
        QCOMPARE(kdsTimeFontSize(24), 12.0);
        QCOMPARE(kdsWaitBadgeFontSize(24), 11.0);
        QCOMPARE(kdsDetailTimeFontSize(24), 10.0);
        QCOMPARE(kdsWaitBadgeDetailFontSize(24), 9.0);
        // The size is not simply half of the base: 24 gives 12, but 60 gives 24 rather than 30.
        QCOMPARE(kdsTimeFontSize(60), 24.0);
    }

    // The time text and the wait text of a line: shown, hidden by NO_DETAIL_TIME or by no time, coloured
    // by the level.
    void timeAndWaitTexts_data()
    {
        QTest::addColumn<bool>("noDetailTime");
        QTest::addColumn<QString>("time");
        // Qt Test checks the type of each value against its column, so the rows write 0LL and
        // 42LL; a plain int would not match qint64.
        QTest::addColumn<qint64>("outMinutes");
        QTest::addColumn<qint64>("level");
        QTest::addColumn<QString>("timeText");
        QTest::addColumn<QString>("waitText");
        // From 11:50:10 to noon is 9 minutes 50 seconds, cut to 9.
        QTest::newRow("plain") << false << u"2024-05-01 11:50:10"_s << 0LL << 0LL << u"11:50"_s << u"等9分"_s;
        // The 42 minutes of the line are shown, not the 60 that have passed since 11:00.
        QTest::newRow("overdue") << false << u"2024-05-01 11:00:00"_s << 42LL << 2LL << u"11:00"_s << u"等42分"_s;
        // 02:00 in UTC is 10:00 here, 120 minutes before noon. The time and the wait must both
        // respect the zone; reading the text as local would give 02:00 and 600 minutes.
        QTest::newRow("zone shown locally")
            << false << u"2024-05-01T02:00:00Z"_s << 0LL << 0LL << u"10:00"_s << u"等120分"_s;
        // The setting hides both texts even at the highest level. The rows of an order card
        // differ: their wait badge stays, as orderRows checks.
        QTest::newRow("no detail time") << true << u"2024-05-01 11:00:00"_s << 42LL << 3LL << QString() << QString();
        QTest::newRow("no time") << false << QString() << 0LL << 0LL << QString() << QString();
        // The two texts are hidden independently: 30 seconds make 0 whole minutes, so the wait
        // goes while the time stays.
        QTest::newRow("under a minute") << false << u"2024-05-01 11:59:30"_s << 0LL << 0LL << u"11:59"_s << QString();
    }
    void timeAndWaitTexts()
    {
        QFETCH(bool, noDetailTime);
        QFETCH(QString, time);
        QFETCH(qint64, outMinutes);
        QFETCH(qint64, level);
        QFETCH(QString, timeText);
        QFETCH(QString, waitText);
        KdsConfig c;
        c.noDetailTime = noDetailTime;
        SalesDetail d = cardLineOf(1);
        // A null time in the row leaves createdTime unset, which is not the same input as an empty
        // text.
        if (!time.isNull())
            d.createdTime = time;
        d.outMinutes = outMinutes;
        d.outTimeFlag = level;
        const KdsTimeTextView t = kdsTimeText(c, d.createdTime, level);
        QCOMPARE(t.visible, !timeText.isEmpty());
        // The time text is compared only while visible, but the wait text on every row, so a
        // hidden wait badge must also have an empty text.
        if (t.visible)
            QCOMPARE(t.text, timeText);
        const KdsWaitBadgeView w = kdsWaitBadge(c, zh(), d, kNow.toMSecsSinceEpoch());
        QCOMPARE(w.visible, !waitText.isEmpty());
        QCOMPARE(w.text, waitText);
        // The colours are checked even when the texts are hidden, as in the row with level 3 and
        // no detail time. From level 1 the text, the icon and the badge share the timeout colour;
        // below it each has its own grey.
        const QColor levelColour = level >= 1 ? kdsTimeoutColor(c, level) : QColor();
        QCOMPARE(t.textColor, level >= 1 ? levelColour : QColor::fromRgba(0xFF757575));
        QCOMPARE(t.iconColor, level >= 1 ? levelColour : QColor::fromRgba(0xFF9E9E9E));
        QCOMPARE(w.color, level >= 1 ? levelColour : QColor::fromRgba(0xFF616161));
        // Dark surfaces: the not-overdue texts turn white at their opacities.
        c.bgBlack = true;
        if (level < 1) {
            QVERIFY(qAbs(kdsTimeText(c, d.createdTime, level).textColor.alphaF() - 0.54f) < 0.01f);
            QVERIFY(qAbs(kdsWaitBadge(c, zh(), d, kNow.toMSecsSinceEpoch()).color.alphaF() - 0.70f) < 0.01f);
        }
    }

    void channelBadges()
    {
        // No code, an empty code and an unknown code all give no badge, so callers must test the
        // optional before using it.
        QVERIFY(!kdsChannelBadge(std::nullopt));
        QVERIFY(!kdsChannelBadge(u""_s));
        QVERIFY(!kdsChannelBadge(u"NOPE"_s));
        QCOMPARE(kdsChannelBadge(u"WX"_s)->color, QColor::fromRgba(0xFF07C160));
        // QCOMPARE allows floats only a tiny relative difference. An alpha rounded to eight bits,
        // 222/255 or about 0.8706, would fail here, so the colour has to keep its finer alpha.
        QCOMPARE(kdsChannelBadge(u"MT"_s)->textColor.alphaF(), 0.87f);
        QCOMPARE(kdsChannelBadge(u"WEB"_s)->color, QColor::fromRgba(0xFF757575));
        QCOMPARE(kdsChannelBadge(u"CS"_s)->textColor, QColor(Qt::white));
    }

    void statusTags()
    {
        QVERIFY(kdsDishStatusTags(zh(), false, false, 0, false).isEmpty());
        const QList<KdsTagView> all = kdsDishStatusTags(zh(), true, true, 2, true);
        // The order is fixed and the urge tag comes last, which is why last() below picks it.
        QCOMPARE(textsOf(all), (QStringList{u"等"_s, u"起"_s, u"催"_s}));
        QCOMPARE(all.last().color, QColor::fromRgba(0xFFC62828));
        // The final flag chooses between the two reds of the urge tag: the deeper one when true,
        // the ordinary one when false. An urge count of 1 is enough for the tag.
        QCOMPARE(kdsDishStatusTags(zh(), false, false, 1, false).last().color, QColor::fromRgba(0xFFE53935));
    }

    void footer_data()
    {
        QTest::addColumn<bool>("makeMode");
        QTest::addColumn<int>("stage");
        QTest::addColumn<bool>("cancelTable");
        QTest::addColumn<bool>("allOut");
        QTest::addColumn<bool>("anyRemaining");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("plain") << false << 0 << false << false << true
                               << QStringList{u"primary:出品"_s, u"retreat:退菜"_s};
        QTest::newRow("queue tab") << true << 0 << false << false << true
                                   << QStringList{u"primary:制作"_s, u"retreat:退菜"_s};
        // On the making tab the main button reads 出品 again, although make mode is on. It stays
        // while allOut is false, even with nothing remaining, whereas the return button is gone.
        QTest::newRow("making tab") << true << 1 << true << false << false
                                    << QStringList{u"primary:出品"_s, u"cancelTable:撤台"_s};
        // Everything sent out: only the badge row, the return button following what remains alone.
        QTest::newRow("all out") << false << 0 << true << true << false << QStringList{};
    }
    void footer()
    {
        QFETCH(bool, makeMode);
        QFETCH(int, stage);
        QFETCH(bool, cancelTable);
        QFETCH(bool, allOut);
        QFETCH(bool, anyRemaining);
        QFETCH(QStringList, buttons);
        // Filled by position, so the order of the fields matters. The two fixed trues are the same
        // for every row; only the mode, the tab and the three flags vary.
        KdsFooterInput in{makeMode, stage, true, true, cancelTable, allOut, anyRemaining, 2.7, 0};
        const KdsFooterView f = kdsFooterActions(zh(), in);
        QCOMPARE(actionsOf(f.buttons), buttons);
        // Checked on every row, also the one without buttons: the counts depend on neither the
        // mode nor allOut.
        QCOMPARE(f.pendingOut, 2); // 2.7 cut toward zero
        QCOMPARE(f.pendingMake, 0);
    }

    // Dish card level: the engine's level unless sent out, else the fallback after MAXTIME minutes; a
    // MAXTIME of 0 means no fallback.
    void dishLevels_data()
    {
        // The line is always sold 2, so 2.0 in this column means wholly sent out and 2.0 in the
        // next wholly in making.
        QTest::addColumn<double>("out");
        QTest::addColumn<double>("making");
        QTest::addColumn<int>("engineLevel");
        QTest::addColumn<int>("maxtime");
        QTest::addColumn<QString>("updated");
        QTest::addColumn<int>("level");
        QTest::addColumn<QColor>("border");
        QTest::addColumn<int>("width");
        const QColor orange = QColor::fromRgba(0xFFFF8C00), green = QColor::fromRgba(0xFF4CAF50);
        const QColor grey = QColor::fromRgba(0xFFE0E0E0), blue = QColor::fromRgba(0xFF2196F3);
        // Both reasons for a timeout are present, level 3 and 60 minutes against a limit of 20,
        // yet a line wholly sent out stays at level 0 with the thin green border.
        QTest::newRow("sent out beats engine level") << 2.0 << 0.0 << 3 << 20 << minutesBefore(60) << 0 << green << 1;
        // The level set on the line needs no limit to count: MAXTIME is 0 and there is no update
        // time.
        QTest::newRow("engine level") << 0.0 << 0.0 << 2 << 0 << QString() << 2 << QColor::fromRgba(0xFFE53935) << 2;
        // 25 minutes exceed the limit of 20. The fallback gives level 1, and with a level above 0
        // the border grows from 1 to 2 pixels.
        QTest::newRow("past maxtime") << 0.0 << 0.0 << 0 << 20 << minutesBefore(25) << 1 << orange << 2;
        QTest::newRow("within maxtime") << 0.0 << 0.0 << 0 << 30 << minutesBefore(25) << 0 << grey << 1;
        // Same age and limit as the row above; only the quantity in making turns the border from
        // grey to blue.
        QTest::newRow("within maxtime, making") << 0.0 << 2.0 << 0 << 30 << minutesBefore(25) << 0 << blue << 1;
        QTest::newRow("maxtime 0 is no timeout") << 0.0 << 0.0 << 0 << 0 << minutesBefore(600) << 0 << grey << 1;
        // A text that cannot be read gives no age, so even a limit of one minute does not raise
        // the level.
        QTest::newRow("unparseable") << 0.0 << 0.0 << 0 << 1 << u"soon"_s << 0 << grey << 1;
    }
    void dishLevels()
    {
        QFETCH(double, out);
        QFETCH(double, making);
        QFETCH(int, engineLevel);
        QFETCH(int, maxtime);
        QFETCH(QString, updated);
        QFETCH(int, level);
        QFETCH(QColor, border);
        QFETCH(int, width);
        KdsConfig c;
        c.maxtime = maxtime;
        SalesDetail d = cardLineOf(2, out, making);
        d.outTimeFlag = engineLevel;
        // A null text in the row means the line has no update time at all.
        if (!updated.isNull())
            d.lastUpdateTime = updated;
        const KdsCardContext ctx{c, zh(), false, 0, kNow.toMSecsSinceEpoch()};
        const KdsDishCardView v = kdsDishCard(ctx, d, u"A1(桌)"_s);
        QCOMPARE(v.frame.level, level);
        QCOMPARE(v.frame.border, border);
        QCOMPARE(v.frame.borderWidth, width);
    }

    void dishBackgrounds()
    {
        KdsConfig c;
        // The context refers to c instead of copying it: bgBlack is set after this line and still
        // changes the next card. So c must outlive the context, and a test can change settings
        // without building a new one.
        const KdsCardContext ctx{c, zh(), false, 0, kNow.toMSecsSinceEpoch()};
        QCOMPARE(kdsDishCard(ctx, cardLineOf(2, 2), {}).frame.background, QColor::fromRgba(0xFFE8F5E9));
        c.bgBlack = true;
        // Dark: grey 850 at level 0 whatever the quantities.
        QCOMPARE(kdsDishCard(ctx, cardLineOf(2, 2), {}).frame.background, QColor::fromRgba(0xFF303030));
        SalesDetail late = cardLineOf(2);
        late.outTimeFlag = 1;
        // Once overdue, the dark card no longer has the plain grey but a see-through colour at 0.4
        // alpha.
        QCOMPARE(kdsDishCard(ctx, late, {}).frame.background.alphaF(), 0.4f);
    }

    void dishButtons_data()
    {
        QTest::addColumn<bool>("isOut");
        QTest::addColumn<bool>("isRetreat");
        QTest::addColumn<bool>("makeMode");
        QTest::addColumn<int>("stage");
        QTest::addColumn<bool>("resume");
        // Out of 2 sold: 2.0 leaves nothing to send, 0.0 leaves everything.
        QTest::addColumn<double>("out");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("tap");
        // With sending out enabled its button comes first and the return second; two rows below
        // the order turns round.
        QTest::newRow("out first") << true << true << false << 0 << false << 0.0
                                   << QStringList{u"crossout:出品"_s, u"retreat:退菜"_s} << u"crossout"_s;
        // No button is left, but the card still names crossout as its tap action, so the buttons
        // do not decide what a tap does.
        QTest::newRow("no out, no return, nothing left")
            << false << false << false << 0 << false << 2.0 << QStringList{} << u"crossout"_s;
        // 出品 is offered with both settings off as long as something is left to send.
        QTest::newRow("no out, something left")
            << false << false << false << 0 << false << 0.0 << QStringList{u"crossout:出品"_s} << u"crossout"_s;
        QTest::newRow("out off, return on") << false << true << false << 0 << false << 0.0
                                            << QStringList{u"retreat:退菜"_s, u"crossout:出品"_s} << u"crossout"_s;
        // In make mode the return button is missing although returns are enabled, and the tap
        // follows the tab's own action.
        QTest::newRow("queue tab") << true << true << true << 0 << false << 0.0 << QStringList{u"crossoutStend:制作"_s}
                                   << u"crossoutStend"_s;
        QTest::newRow("making tab without resume")
            << true << true << true << 1 << false << 0.0 << QStringList{u"crossoutMake:出品"_s} << u"crossoutMake"_s;
        // Resuming adds 回退 in front, but a tap still means crossoutMake: the tap action is not
        // simply the first button.
        QTest::newRow("making tab with resume")
            << true << true << true << 1 << true << 0.0 << QStringList{u"resumeStand:回退"_s, u"crossoutMake:出品"_s}
            << u"crossoutMake"_s;
    }
    void dishButtons()
    {
        QFETCH(bool, isOut);
        QFETCH(bool, isRetreat);
        QFETCH(bool, makeMode);
        QFETCH(int, stage);
        QFETCH(bool, resume);
        QFETCH(double, out);
        QFETCH(QStringList, buttons);
        QFETCH(QString, tap);
        KdsConfig c;
        c.isOut = isOut;
        c.isRetreat = isRetreat;
        const KdsCardContext ctx{c, zh(), makeMode, stage, kNow.toMSecsSinceEpoch(), resume};
        const KdsDishCardView v = kdsDishCard(ctx, cardLineOf(2, out), {});
        QCOMPARE(actionsOf(v.buttons), buttons);
        QCOMPARE(v.tapAction, tap);
    }

    void dishTexts()
    {
        KdsConfig c;
        SalesDetail d = cardLineOf(2.5);
        d.orderType = u"C"_s;
        d.urgeCount = 1;
        d.outTimeFlag = 1;
        d.outMinutes = 0;
        d.remark = u"少辣"_s;
        // The comma between attributes is shown as 、 and the text gets a label in front: 口味:
        // 微辣、大份.
        d.itemAttr = u"微辣,大份"_s;
        d.tmpAddText = u""_s;
        d.channel = u"EL"_s;
        const KdsCardContext ctx{c, zh(), false, 0, kNow.toMSecsSinceEpoch()};
        KdsDishCardView v = kdsDishCard(ctx, d, u"A1(桌)"_s);
        QCOMPARE(v.deliveryTag->text, u"外卖"_s);
        QCOMPARE(textsOf(v.tags), QStringList{u"催"_s});
        QCOMPARE(v.tags.first().color, QColor::fromRgba(0xFFC62828)); // level exactly 1
        QCOMPARE(v.waitText, u"等0分"_s); // shown also at 0
        // A fractional quantity keeps its decimals.
        QCOMPARE(v.qtyText, u"x2.5"_s);
        QCOMPARE(v.attrText, u"口味: 微辣、大份"_s);
        QCOMPARE(v.remarkText, u"备注: 少辣"_s);
        QVERIFY(v.addText.isEmpty());
        QVERIFY(v.channel.has_value());
        // No created time was set, so there is no time row at all, unlike the unreadable text
        // further down.
        QVERIFY(!v.hasTime);
        // Seen through the existing context; the view is a finished result and has to be built
        // again to show it.
        c.noRemark = true;
        d.createdTime = u"bad time text"_s;
        v = kdsDishCard(ctx, d, {});
        QVERIFY(v.remarkText.isEmpty());
        QVERIFY(v.hasTime); // an unparseable time shows an empty text
        QVERIFY(v.timeText.isEmpty());
    }

    void orderTitles_data()
    {
        // Cast to PriorityMode in the test, so the rows rest on the numeric values of the
        // enumerators: 0 puts the table first, 2 the serial number.
        QTest::addColumn<int>("priority");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("meal");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("title");
        QTest::newRow("table first") << 0 << u"A1"_s << u"18"_s << u"5"_s << u"A1(桌)"_s;
        // The suffix follows the number really used, 牌 here, not the one preferred. The meal
        // number is taken before the serial number.
        QTest::newRow("table missing") << 0 << u""_s << u"18"_s << u"5"_s << u"18(牌)"_s;
        // The fallback goes to the table, not on to the serial number 5.
        QTest::newRow("meal empty gives table") << 1 << u"A1"_s << u""_s << u"5"_s << u"A1(桌)"_s;
        QTest::newRow("serial first") << 2 << u"A1"_s << u"18"_s << u"5"_s << u"5(流水)"_s;
        // With nothing to show the title is empty, without a lone suffix.
        QTest::newRow("nothing") << 1 << u""_s << u""_s << u""_s << u""_s;
    }
    void orderTitles()
    {
        QFETCH(int, priority);
        QFETCH(QString, table);
        QFETCH(QString, meal);
        QFETCH(QString, serial);
        QFETCH(QString, title);
        KdsConfig c;
        c.priority = PriorityMode(priority);
        Salesh o;
        o.showTableName = table;
        o.mealNo = meal;
        o.serialNum = serial;
        QCOMPARE(kdsOrderDisplayTitle(c, zh(), o), title);
    }

    void orderCard()
    {
        KdsConfig c;
        c.isRetreat = true;
        c.maxtime = 0;
        Salesh o;
        o.id = u"S1"_s;
        o.orderType = u"W"_s;
        o.createdTime = minutesBefore(500);
        // One value, two readings: the footer cuts it to 2, the count badge of the card without
        // rows shows 2.7.
        o.outNum = 2.7;
        SalesDetail a = cardLineOf(1), b = cardLineOf(2), r = cardLineOf(1);
        a.outTimeFlag = 0;
        b.id = u"L2"_s;
        b.outTimeFlag = 2;
        b.urgeCount = 1;
        r.id = u"L3"_s;
        r.outTimeFlag = 1;
        r.relatedType = u"G"_s; // a returned line never offers a return
        const KdsCardContext ctx{c, zh(), false, 0, kNow.toMSecsSinceEpoch()};
        KdsGroupCardView v = kdsOrderCard(ctx, o, toLines({a, b, r}));
        // The highest level among the lines decides: 0, 2 and 1 give 2, whatever their order.
        QCOMPARE(v.frame.level, 2);
        // Level 2: the header's urge tag keeps the ordinary red, even if a line is at level 1.
        QCOMPARE(v.tags.last().color, QColor::fromRgba(0xFFE53935));
        QCOMPARE(v.typeTag->text, u"外"_s);
        QCOMPARE(v.rows.size(), 3);
        // Returns are enabled and the line is still unsent, so only its related type removes the
        // return button; the line before it has both.
        QCOMPARE(actionsOf(v.rows[2].buttons), QStringList{u"itemCrossout:出品"_s});
        QCOMPARE(actionsOf(v.rows[1].buttons), (QStringList{u"itemCrossout:出品"_s, u"itemRetreat:退菜"_s}));
        QCOMPARE(v.footer.pendingOut, 2);
        // No lines: green (every line of none is sent out), no_items, no primary button; MAXTIME 0 keeps
        // an old order at level 0.
        v = kdsOrderCard(ctx, o, {});
        QCOMPARE(v.frame.border, QColor::fromRgba(0xFF4CAF50));
        QCOMPARE(v.frame.level, 0);
        QCOMPARE(v.emptyText, u"暂无菜品"_s);
        QVERIFY(actionsOf(v.footer.buttons).isEmpty());
        c.maxtime = 20;
        // The order is 500 minutes old, so a limit of 20 lifts it to level 1 even without lines.
        QCOMPARE(kdsOrderCard(ctx, o, {}).frame.level, 1);
        // Selected: orange 2 px whatever the level, background ignoring it.
        v = kdsOrderCard(ctx, o, toLines({b}), {true, false, false});
        // The line passed in is at level 2, which would otherwise colour the border.
        QCOMPARE(v.frame.border, QColor::fromRgba(0xFFFF9800));
        QCOMPARE(v.frame.background, QColor::fromRgba(0xFFFFF3E0));
        // With the first two options set to true and false this form lists no rows; the count
        // badge takes their place.
        QVERIFY(v.rows.isEmpty());
        QCOMPARE(v.countBadge->text, u"2.7"_s);
    }

    void orderRows()
    {
        KdsConfig c;
        c.noDetailTime = true;
        SalesDetail d = cardLineOf(2, 0, 2); // fully in making
        d.createdTime = minutesBefore(3);
        d.remark = u"加辣"_s;
        Salesh o;
        o.id = u"S1"_s;
        o.createdTime = minutesBefore(3);
        // Make mode on the first tab, the queue.
        const KdsCardContext queue{c, zh(), true, 0, kNow.toMSecsSinceEpoch()};
        KdsGroupCardView v = kdsOrderCard(queue, o, toLines({d}));
        QVERIFY(!v.hasTime);
        QVERIFY(!v.rows[0].hasTime);
        QCOMPARE(v.rows[0].waitText, u"3分"_s); // the wait badge ignores NO_DETAIL_TIME
        // Being wholly in making colours the name and the quantity in two different blues.
        QCOMPARE(v.rows[0].nameColor, QColor::fromRgba(0xFF2196F3));
        QCOMPARE(v.rows[0].qty.textColor, QColor::fromRgba(0xFF1565C0));
        QCOMPARE(v.rows[0].remarkText, u"备注: 加辣"_s);
        QVERIFY(actionsOf(v.rows[0].buttons).isEmpty()); // fully in making: no make button on the queue tab
        c.noRemark = true;
        QVERIFY(kdsOrderCard(queue, o, toLines({d})).rows[0].remarkText.isEmpty());
        // Compact with makeMode and nothing in making: no count badge.
        QVERIFY(!kdsOrderCard(queue, o, toLines({d}), {false, false, false}).countBadge);
    }

    void tableCard()
    {
        KdsConfig c;
        c.isCancelTable = true;
        SalesTable t;
        t.salesId = u"S1"_s;
        t.showTableName = u"A1"_s;
        t.areaName = u""_s;
        const KdsCardContext ctx{c, zh(), false, 0, kNow.toMSecsSinceEpoch()};
        KdsGroupCardView v = kdsTableCard(ctx, t);
        // The order card differs here: without lines it turns green.
        QCOMPARE(v.frame.border, QColor::fromRgba(0xFFE0E0E0)); // grey: an empty table was not served
        QCOMPARE(v.emptyText, u"暂无菜品"_s);
        // Clearing the table is enabled, yet an empty table offers no button for it.
        QVERIFY(v.footer.buttons.isEmpty());
        // Two lines share a channel and the last has none, so four lines must give two badges, WX
        // before MT.
        SalesDetail w1 = cardLineOf(1), m = cardLineOf(1), w2 = cardLineOf(1), none = cardLineOf(1);
        w1.channel = u"WX"_s;
        m.channel = u"MT"_s;
        w2.channel = u"WX"_s;
        m.remark = u"不要葱"_s;
        t.salesDetailList = toLines({w1, m, w2, none});
        v = kdsTableCard(ctx, t);
        QCOMPARE(textsOf(v.channels), (QStringList{channelInfo(Channel::WX).badge, channelInfo(Channel::MT).badge}));
        QVERIFY(v.rows[1].remarkText.isEmpty()); // never on the table card
        QCOMPARE(actionsOf(v.footer.buttons), (QStringList{u"primary:出品"_s, u"cancelTable:撤台"_s}));
        QVERIFY(!kdsTableCard(ctx, t, {false, false, false}).areaChip); // empty area: no chip
    }
};

// The class is declared in a .cpp file, so the moc output has to be included below it; without
// that the members declared by Q_OBJECT would have no definitions and linking would fail.
KDS_TEST_CLASS(CardRulesTest)
#include "card_rules_test.moc"
