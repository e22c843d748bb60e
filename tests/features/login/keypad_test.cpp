// The on-screen keypad's rules: keys, typed text, the side it opens on and its width.
#include "core/ui/kds_keyboard_logic.h"
#include "test_registry.h"

#include <QTest>

using namespace kds;
using namespace kds::keypad;
using namespace Qt::StringLiterals;

namespace {

// The arguments follow the field order of KeypadRules. A std::nullopt max means no upper limit,
// and both flags default to off, so a test names just the rules it is about.
KeypadRules rules(std::optional<double> max, bool decimal = false, bool address = false)
{
    return KeypadRules{max, decimal, address};
}

// Presses the keys one after another from an empty text; ignored keys leave the text as it was.
QString press(const KeypadRules &r, const QStringList &keys)
{
    // Each result is the input for the next key. With max 3, "2" turns the empty text into "2";
    // "5" would make 25, so applyKey gives no value and value_or keeps "2".
    QString text;
    for (const QString &k : keys)
        text = applyKey(r, k, text).value_or(text);
    return text;
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus _data. The key and
// typing tables go straight to the keypad's free functions; the side and QML tests go through
// KdsKeyboardLogic, which must apply the same rules.
class KeypadTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keys_data()
    {
        QTest::addColumn<QVariant>("max"); // invalid: none
        QTest::addColumn<bool>("decimal");
        QTest::addColumn<bool>("address");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("text");
        // A double column could not say "no limit", so the column is a QVariant and this invalid
        // one becomes std::nullopt in keys().
        const QVariant none;
        // A digit that would pass the limit is refused, not cut down to it: 25 is above 3, so "2"
        // stays. All replaces the text instead of adding to it, so "1" then All gives "3" and not
        // "13".
        QTest::newRow("max 3: 2 then 5 leaves 2")
            << QVariant(3.0) << false << false << QStringList{u"2"_s, u"5"_s} << u"2"_s;
        QTest::newRow("max 3: All") << QVariant(3.0) << false << false << QStringList{u"1"_s, u"All"_s} << u"3"_s;
        QTest::newRow("max 2.5 decimal: All") << QVariant(2.5) << true << false << QStringList{u"All"_s} << u"2.5"_s;
        QTest::newRow("dot on empty gives 0.") << QVariant(2.5) << true << false << QStringList{u"."_s} << u"0."_s;
        QTest::newRow("second dot ignored")
            << QVariant(2.5) << true << false << QStringList{u"1"_s, u"."_s, u"."_s, u"5"_s} << u"1.5"_s;
        // 2.6 is above 2.5, so the 6 is refused and the text keeps its trailing dot, ready for a
        // smaller digit.
        QTest::newRow("decimal digit above max")
            << QVariant(2.5) << true << false << QStringList{u"2"_s, u"."_s, u"6"_s} << u"2."_s;
        // The last key is refused too: with the dot ignored, "2" would make 12, which is above 5.
        QTest::newRow("no decimals: dot does nothing")
            << QVariant(5.0) << false << false << QStringList{u"1"_s, u"."_s, u"2"_s} << u"1"_s;
        QTest::newRow("no max: digits go on")
            << none << false << false << QStringList{u"9"_s, u"9"_s, u"9"_s} << u"999"_s;
        QTest::newRow("no max: All ignored") << none << false << false << QStringList{u"4"_s, u"All"_s} << u"4"_s;
        QTest::newRow("backspace and clear")
            << none << false << false << QStringList{u"1"_s, u"2"_s, u"Backspace"_s} << u"1"_s;
        QTest::newRow("backspace on empty") << none << false << false << QStringList{u"Backspace"_s} << QString();
        QTest::newRow("clear") << none << false << false << QStringList{u"7"_s, u"Clear"_s} << QString();
        // An address field takes its three dots from the keypad.
        QTest::newRow("address") << none << false << true << QStringList{u"1"_s, u"9"_s, u"2"_s, u"."_s, u"1"_s, u"6"_s,
                                                                         u"8"_s, u"."_s, u"1"_s, u"."_s, u"2"_s}
                                 << u"192.168.1.2"_s;
        QTest::newRow("unknown key") << none << false << false << QStringList{u"1"_s, u"x"_s, u"Esc"_s} << u"1"_s;
    }
    void keys()
    {
        QFETCH(QVariant, max);
        QFETCH(bool, decimal);
        QFETCH(bool, address);
        QFETCH(QStringList, keys);
        QFETCH(QString, text);
        const std::optional<double> m = max.isValid() ? std::optional<double>(max.toDouble()) : std::nullopt;
        QCOMPARE(press(rules(m, decimal, address), keys), text);
    }

    void typed_data()
    {
        QTest::addColumn<QVariant>("max");
        QTest::addColumn<bool>("decimal");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // Typed or pasted text arrives whole, so a value above the limit is replaced by the limit,
        // where a pressed key would be ignored.
        QTest::newRow("pasted 12 with max 3") << QVariant(3.0) << false << u"12"_s << u"3"_s;
        QTest::newRow("1.2.3 becomes 1.23") << QVariant() << true << u"1.2.3"_s << u"1.23"_s;
        // Without its second dot the text is 1.23, still above 1.2, so the limit is what remains.
        QTest::newRow("1.2.3 above max 1.2") << QVariant(1.2) << true << u"1.2.3"_s << u"1.2"_s;
        QTest::newRow("within max") << QVariant(3.0) << false << u"2"_s << u"2"_s;
        QTest::newRow("not a number stays") << QVariant(3.0) << false << u"abc"_s << u"abc"_s;
        // With neither a limit nor decimals the text passes untouched, even with two dots.
        QTest::newRow("no rules") << QVariant() << false << u"1.2.3"_s << u"1.2.3"_s;
    }
    void typed()
    {
        QFETCH(QVariant, max);
        QFETCH(bool, decimal);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        const std::optional<double> m = max.isValid() ? std::optional<double>(max.toDouble()) : std::nullopt;
        QCOMPARE(filterTyped(rules(m, decimal), typed), kept);
    }

    void inputPatterns()
    {
        // Decimal and address rules both let the dot through, a limit alone allows digits, and no
        // rule gives an empty pattern. The pattern checks characters, not form: "1.2.3" matches it
        // too, which is why filterTyped handles extra dots.
        QCOMPARE(inputPattern(rules(std::nullopt, true)), u"[0-9.]*"_s);
        QCOMPARE(inputPattern(rules(std::nullopt, false, true)), u"[0-9.]*"_s);
        QCOMPARE(inputPattern(rules(3.0)), u"[0-9]*"_s);
        QCOMPARE(inputPattern(rules(std::nullopt)), QString());
    }

    void side_data()
    {
        QTest::addColumn<int>("placement");
        QTest::addColumn<QRectF>("field");
        QTest::addColumn<QString>("side");
        const int right = int(KdsKeyboardPlacement::right);
        const int automatic = int(KdsKeyboardPlacement::automatic);
        // Screen 1280 × 720; fields 40 high.
        QTest::newRow("right, 304 free") << right << QRectF(576, 100, 400, 40) << u"right"_s;
        // One pixel more than the row above: 577 + 400 = 977 leaves 303 of 1280, too little for
        // the right side, so the keypad goes below.
        QTest::newRow("right, 303 free, room below") << right << QRectF(577, 100, 400, 40) << u"below"_s;
        // The field ends at 1080 across and 640 down, leaving 200 beside it and 80 under it, so
        // above is what remains.
        QTest::newRow("right, 200 free, no room below") << right << QRectF(680, 600, 400, 40) << u"above"_s;
        QTest::newRow("auto never right") << automatic << QRectF(10, 100, 200, 40) << u"below"_s;
        // 372 + 40 = 412 leaves 308 of 720 under the field, which is enough. The next row starts 8
        // lower, and its 300 is not.
        QTest::newRow("bottom 308 above the edge") << automatic << QRectF(10, 372, 200, 40) << u"below"_s;
        QTest::newRow("bottom 300 above the edge") << automatic << QRectF(10, 380, 200, 40) << u"above"_s;
        // An empty rectangle has 1280 free to its right, yet the answer is below: a field without
        // a size gets the default side.
        QTest::newRow("unmeasured") << right << QRectF() << u"below"_s;
    }
    void side()
    {
        QFETCH(int, placement);
        QFETCH(QRectF, field);
        QFETCH(QString, side);
        KdsKeyboardLogic logic;
        logic.setPlacement(placement == int(KdsKeyboardPlacement::right) ? u"right"_s : u"auto"_s);
        QCOMPARE(logic.sideFor(field.x(), field.y(), field.width(), field.height(), 1280, 720), side);
    }

    void width_isClamped()
    {
        // The result is the screen width less 24, held between 200 and 760: 300 gives 276 and 1024
        // would give 1000, so 760. At 100 the lower bound wins, although it is wider than the
        // screen.
        QCOMPARE(maxWidth(300), 276.0);
        QCOMPARE(maxWidth(2000), 760.0);
        QCOMPARE(maxWidth(100), 200.0);
        QCOMPARE(maxWidth(1024), 760.0);
        QCOMPARE(maxWidth(500), 476.0);
    }

    // The QML face: rules from properties, undefined for an ignored key.
    void logic_forQml()
    {
        KdsKeyboardLogic logic;
        QVERIFY(!logic.showAll());
        logic.setMaxValue(3);
        QVERIFY(logic.showAll());
        QVERIFY(!logic.keyResult(u"5"_s, QString()).isValid());
        QCOMPARE(logic.keyResult(u"2"_s, QString()), QVariant(u"2"_s));
        QVERIFY(!logic.keyResult(u"5"_s, u"2"_s).isValid());
        QCOMPARE(logic.filterTyped(u"12"_s), u"3"_s);
        // An invalid QVariant takes the limit away again, so All disappears and "12", cut to "3"
        // just before, is now kept.
        logic.setMaxValue(QVariant());
        QVERIFY(!logic.showAll());
        QCOMPARE(logic.filterTyped(u"12"_s), u"12"_s);
    }
};

KDS_TEST_CLASS(KeypadTest)
#include "keypad_test.moc"
