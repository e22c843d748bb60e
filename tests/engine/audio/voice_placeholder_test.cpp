/*
 * Checks how announcement templates are split into parts and filled with values, how call numbers
 * are spelled for speech, and the table of known placeholders. Filling and spelling run from data
 * rows, each holding an input and the exact text expected. The rows also fix when the clean-up of
 * spaces and punctuation runs: only after a placeholder came out empty. The remaining tests cover
 * the parser, the time value and the lookup between keys and enum values.
 */
#include "engine/audio/voice_placeholder.h"
#include "test_registry.h"

#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

// Makes the variable map known to Qt's metatype system, through which the test table stores and
// fetches its column.
Q_DECLARE_METATYPE(kds::VoiceVariables)

class VoicePlaceholderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fillsTemplates_data()
    {
        QTest::addColumn<QString>("voiceTemplate");
        QTest::addColumn<VoiceVariables>("vars");
        QTest::addColumn<QString>("expected");

        const VoiceVariables full{{u"tableName"_s, u"A12"_s}, {u"itemName"_s, u"宫保鸡丁"_s}};
        QTest::newRow("nothing empty, no clean-up")
            << u"${tableName} 加菜了，${itemName}"_s << full << u"A12 加菜了，宫保鸡丁"_s;
        // The empty value leaves " 加菜了，宫保鸡丁", and the clean-up takes off the space at the front. A
        // key with an empty value and a key that is absent, as in the next row, both count as
        // empty.
        QTest::newRow("empty table: leading space removed")
            << u"${tableName} 加菜了，${itemName}"_s
            << VoiceVariables{{u"tableName"_s, u""_s}, {u"itemName"_s, u"宫保鸡丁"_s}} << u"加菜了，宫保鸡丁"_s;
        QTest::newRow("missing item: trailing comma removed")
            << u"${tableName} 加菜了，${itemName}"_s << VoiceVariables{{u"tableName"_s, u"A12"_s}} << u"A12 加菜了"_s;
        // With the remark empty, two commas meet between "A12" and the dish; one of them has to go
        // or the speech gets a double pause.
        QTest::newRow("comma pair becomes one")
            << u"${tableName}，${remark}，${itemName}"_s
            << VoiceVariables{{u"tableName"_s, u"A12"_s}, {u"remark"_s, u""_s}, {u"itemName"_s, u"宫保鸡丁"_s}}
            << u"A12，宫保鸡丁"_s;
        QTest::newRow("dollar optional") << u"{itemName}"_s << full << u"宫保鸡丁"_s;
        QTest::newRow("spaces inside") << u"${ itemName }"_s << full << u"宫保鸡丁"_s;
        QTest::newRow("tab inside") << u"${\titemName\t}"_s << full << u"宫保鸡丁"_s;
        // Keys are tried from left to right and the first value that is not empty wins: mealNo is
        // empty, so serial gives "001".
        QTest::newRow("alternatives") << u"${mealNo|serial}"_s
                                      << VoiceVariables{{u"mealNo"_s, u""_s}, {u"serial"_s, u"001"_s}} << u"001"_s;
        QTest::newRow("callTarget falls back to the table")
            << u"${callTarget}"_s << VoiceVariables{{u"queueNo"_s, u""_s}, {u"tableName"_s, u"A12"_s}} << u"A12"_s;
        QTest::newRow("callTarget prefers the number")
            << u"${callTarget}"_s << VoiceVariables{{u"queueNo"_s, u"018"_s}, {u"tableName"_s, u"A12"_s}} << u"018"_s;
        QTest::newRow("timeoutSubject falls back to the dish")
            << u"${timeoutSubject}超时了"_s << VoiceVariables{{u"itemName"_s, u"宫保鸡丁"_s}} << u"宫保鸡丁超时了"_s;
        // The placeholder's own key comes first, and an empty value there passes on to mealNo.
        QTest::newRow("orderLabel falls back to the meal number")
            << u"${orderLabel}"_s << VoiceVariables{{u"orderLabel"_s, u""_s}, {u"mealNo"_s, u"18"_s}} << u"18"_s;
        QTest::newRow("unknown key looked up unchanged")
            << u"${foo}"_s << VoiceVariables{{u"foo"_s, u"bar"_s}} << u"bar"_s;
        // A key that does not fit the pattern leaves the whole text untouched, dollar sign and
        // braces included, and does not count as an empty value.
        QTest::newRow("Chinese inside braces is literal") << u"${桌台}"_s << full << u"${桌台}"_s;
        QTest::newRow("punctuation inside braces is literal") << u"{a-b}"_s << full << u"{a-b}"_s;
        // The leading commas stay because nothing was filled, so the clean-up does not run.
        QTest::newRow("no placeholder, no clean-up") << u"，，A"_s << full << u"，，A"_s;
        // Filling leaves "，。", which is nothing but leading punctuation, so the whole text goes.
        QTest::newRow("leading run takes everything")
            << u"，${remark}。"_s << VoiceVariables{{u"remark"_s, u""_s}} << u""_s;
        // The spaces belong to the value. No placeholder came out empty, so they are kept.
        QTest::newRow("value not trimmed")
            << u"[${remark}]"_s << VoiceVariables{{u"remark"_s, u" 少辣 "_s}} << u"[ 少辣 ]"_s;
        QTest::newRow("ideographic space trimmed after an empty value")
            << u"\u3000${remark}好"_s << VoiceVariables{} << u"好"_s;
        QTest::newRow("empty template") << u""_s << full << u""_s;
    }
    void fillsTemplates()
    {
        QFETCH(QString, voiceTemplate);
        QFETCH(VoiceVariables, vars);
        QFETCH(QString, expected);
        QCOMPARE(replaceVoicePlaceholders(voiceTemplate, vars), expected);
    }

    // A value that looks like a placeholder is spoken as it is, never filled again.
    void fillsInOnePass()
    {
        // The remark's value is itself a placeholder. Filling the result a second time would turn
        // "${tableName}/A12" into "A12/A12".
        const VoiceVariables vars{{u"remark"_s, u"${tableName}"_s}, {u"tableName"_s, u"A12"_s}};
        QCOMPARE(replaceVoicePlaceholders(u"${remark}/${tableName}"_s, vars), u"${tableName}/A12"_s);
    }

    void partsOfATemplate()
    {
        // A part holds its source text, whether it is a placeholder, and its keys. The keys lose
        // the blanks around them while the text keeps them. "{桌}" is no valid placeholder, so it
        // joins the comma before it in one literal part.
        const QList<VoiceTemplatePart> parts = parseVoiceTemplate(u"请{queueNo}号${ queueName | tableName }，{桌}"_s);
        const QList<VoiceTemplatePart> expected = {
            {u"请"_s, false, {}},     {u"{queueNo}"_s, true, {u"queueNo"_s}},
            {u"号"_s, false, {}},     {u"${ queueName | tableName }"_s, true, {u"queueName"_s, u"tableName"_s}},
            {u"，{桌}"_s, false, {}},
        };
        QCOMPARE(parts, expected);
    }

    void spellsCallNumbers_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("spoken");
        // Digits are spelled one at a time, so the leading zero is spoken and 018 does not become
        // eighteen.
        QTest::newRow("ascii digits") << u"018"_s << u"〇一八"_s;
        QTest::newRow("full-width digits") << u"０１８"_s << u"〇一八"_s;
        QTest::newRow("inner space dropped, letters kept") << u"A 12"_s << u"A一二"_s;
        QTest::newRow("trimmed first") << u"  9 "_s << u"九"_s;
        QTest::newRow("empty stays empty") << u""_s << u""_s;
    }
    void spellsCallNumbers()
    {
        QFETCH(QString, number);
        QFETCH(QString, spoken);
        QCOMPARE(spellCallNoForSpeech(number), spoken);
    }

    void addsTheTimeOnlyWhenMissing()
    {
        // The seconds are cut off, not rounded: 09:05:59 gives "09:05", with the hour padded to
        // two digits.
        const QDateTime now(QDate(2026, 12, 14), QTime(9, 5, 59));
        QCOMPARE(withCurrentTime({}, now).value(u"time"_s), u"09:05"_s);
        // What counts is whether the key is there, not whether it has a value, so a caller can
        // keep the time out by passing it empty.
        const VoiceVariables kept = withCurrentTime({{u"time"_s, u""_s}}, now);
        QCOMPARE(kept.value(u"time"_s), u""_s);
        // The kept empty value makes the placeholder come out empty, and the clean-up runs.
        QCOMPARE(replaceVoicePlaceholders(u"${time}，来单了"_s, kept), u"来单了"_s);
    }

    void placeholderTable()
    {
        QCOMPARE(allVoicePlaceholders().size(), 18);
        for (int i = 0; i < allVoicePlaceholders().size(); ++i) {
            const VoicePlaceholderInfo &p = allVoicePlaceholders().at(i);
            // The table must list the placeholders in the order of the enum, starting from 0, so
            // that a value can serve as an index. A new entry has to go to the same place in both.
            QCOMPARE(int(p.value), i);
            QCOMPARE(voicePlaceholderFromKey(p.key), std::optional(p.value));
        }
        // Keys are matched with their exact case.
        QCOMPARE(voicePlaceholderFromKey(u"TableName"_s), std::nullopt);
        // The list for callTarget does not contain its own key, unlike the one for timeoutSubject
        // below.
        QCOMPARE(fallbackKeys(VoicePlaceholder::callTarget), (QStringList{u"queueNo"_s, u"tableName"_s}));
        QCOMPARE(fallbackKeys(VoicePlaceholder::timeoutSubject),
                 (QStringList{u"timeoutSubject"_s, u"itemName"_s, u"tableName"_s}));
        QCOMPARE(textForm(VoicePlaceholder::staffName), u"VoicePlaceholder.staffName"_s);
        QCOMPARE(placeholderText(VoicePlaceholder::tableName), u"${tableName}"_s);
    }
};

KDS_TEST_CLASS(VoicePlaceholderTest)
#include "voice_placeholder_test.moc"
