/*
 * Checks the settings record of a TV that shows called queue numbers: its JSON form, the codes of
 * its enumerations, and the holder that keeps it in the preferences store. A holder reads the
 * stored text when it is constructed, field by field with defaults for what it cannot use; an
 * update changes the state in memory, writes the whole record back and signals if the record
 * differs. The last test covers a separate function that reduces a called ticket to what may be
 * logged.
 */
#include "engine/boards/tv_call_settings_notifier.h"
#include "log_capture.h"
#include "merrow/platform/preferences_store.h"
#include "records/queue_call_log.h"
#include "records/tv_call_settings.h"
#include "test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

class TvCallSettingsTest : public QObject
{
    Q_OBJECT

    static Json parsed(const char *text) { return Json::parse(text); }

private Q_SLOTS:
    // A fresh capture for each test, so that counts of log lines start anew.
    void init() { logs = kdstest::LogCapture::install(); }

    void writesEveryFieldInOrder()
    {
        const QString json = TvCallSettings::defaults().toJson();
        // The text itself is compared, not a parsed form, because the order of the fields and the
        // way numbers are written are part of what is kept stable.
        QVERIFY(json.startsWith(u"{\"layout\":\"horizontal\",\"autoScrollWhenOverflow\":true,"_s));
        QVERIFY(json.endsWith(u"\"enableVoice\":true,\"speechRate\":0.0,\"audioCount\":1}"_s));
        // Colours as decimal integers, sizes as reals with a fraction, counts as integers.
        QVERIFY(json.contains(u"\"calledListBackgroundColor\":4293588987,"_s));
        // Both colours lie above 2147483647, so passing through a signed 32-bit integer would
        // write them as negative numbers.
        QVERIFY(json.contains(u"\"popupBackgroundColor\":3707764736,"_s));
        QVERIFY(json.contains(u"\"calledListFontSize\":20.0,"_s));
        QVERIFY(json.contains(u"\"popupStaySeconds\":15,"_s));
        QVERIFY(json.contains(u"\"popupEffect\":\"short_stay\",\"popupStaySeconds\""_s));
        QVERIFY(json.contains(u"\"callTemplate\":\"请{queueNo}号顾客取餐\""_s));

        QStringList keys;
        const Json map = TvCallSettings::defaults().toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            keys.append(QString::fromStdString(it.key()));
        QCOMPARE(keys.size(), 27);
        // Together with the checks on the start and the end, this pins the order in the middle: a
        // field added or moved ahead of these three shifts their positions.
        QCOMPARE(keys.mid(21, 3), (QStringList{u"popupIconColor"_s, u"callTemplate"_s, u"ttsEngine"_s}));
    }

    void roundTripsEveryField()
    {
        TvCallSettings s;
        s.layout = TvCallLayout::vertical;
        s.showCalledList = false;
        // Another colour beyond the signed 32-bit range, here on the way back in as well.
        s.calledListTextColor = 0x80123456;
        s.calledListFontSize = 22.5;
        // An empty text and, further down, a stay of 0 seconds are values in their own right and
        // must not be read back as missing.
        s.calledEmptyText = u""_s;
        s.queueAreaLayout = TvQueueAreaLayout::vertical;
        s.queueOverflowMode = TvQueueOverflowMode::fitScreen;
        s.popupEffect = TvCallPopupEffect::blinkThenDisappear;
        s.popupStaySeconds = 0;
        s.popupLayout = TvCallPopupLayout::fullScreen;
        s.popupSize = TvCallPopupSize::large;
        // The template is plain text to the record; the dollar sign and braces come back
        // untouched.
        s.callTemplate = u"请${queueNo}号"_s;
        s.ttsEngine = u"zh-CN - Voice B"_s;
        s.enableVoice = false;
        s.speechRate = 1.2;
        s.audioCount = 3;
        QStringList bad;
        QCOMPARE(TvCallSettings::fromJson(s.toJson(), &bad), s);
        QVERIFY(bad.isEmpty());
    }

    void readsKeyByKey_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expectedJson");
        QTest::addColumn<QStringList>("badKeys");

        // Builds the expected text from a default record with one change, so a row also fails if
        // reading disturbs some other field.
        const auto with = [](auto change) {
            TvCallSettings s;
            change(s);
            return s.toJson();
        };
        QTest::newRow("one enum") << u"{\"popupEffect\":\"blink_then_stay\"}"_s
                                  << with([](TvCallSettings &s) { s.popupEffect = TvCallPopupEffect::blinkThenStay; })
                                  << QStringList();
        // A code that is a string but unknown gives the default and is not reported: the list of
        // bad keys is for values of the wrong type.
        QTest::newRow("unknown size code")
            << u"{\"popupSize\":\"huge\"}"_s << TvCallSettings::defaults().toJson() << QStringList();
        QTest::newRow("codes are case-sensitive")
            << u"{\"layout\":\"Vertical\"}"_s << TvCallSettings::defaults().toJson() << QStringList();
        // Null counts as not given. The field keeps its default without being reported, and the
        // fields after it are still read.
        QTest::newRow("null layout") << u"{\"layout\":null,\"audioCount\":2}"_s
                                     << with([](TvCallSettings &s) { s.audioCount = 2; }) << QStringList();
        // Real fields take whole numbers, but integer fields do not take reals, as the row with
        // 15.0 shows.
        QTest::newRow("integer real accepted")
            << u"{\"calledListFontSize\":24}"_s << with([](TvCallSettings &s) { s.calledListFontSize = 24.0; })
            << QStringList();
        QTest::newRow("null real") << u"{\"speechRate\":null}"_s << TvCallSettings::defaults().toJson()
                                   << QStringList();
        // Empty is not the same as missing: the default template does not come back.
        QTest::newRow("empty template kept")
            << u"{\"callTemplate\":\"\"}"_s << with([](TvCallSettings &s) { s.callTemplate = u""_s; }) << QStringList();
        // Values are stored as given, without a range check, so whoever uses them has to cope with
        // a negative duration.
        QTest::newRow("no clamping") << u"{\"popupBlinkDurationMs\":-5}"_s
                                     << with([](TvCallSettings &s) { s.popupBlinkDurationMs = -5; }) << QStringList();
        // One value of the wrong type costs only its own field.
        QTest::newRow("real in an integer field")
            << u"{\"popupStaySeconds\":15.0,\"popupEffect\":\"none\",\"audioCount\":4}"_s
            << with([](TvCallSettings &s) {
                   // popupStaySeconds is not changed here. Its 15.0 is reported as a bad key
                   // although it equals the default of 15, because the type decides and not the
                   // value.
                   s.popupEffect = TvCallPopupEffect::none;
                   s.audioCount = 4;
               })
            << QStringList{u"popupStaySeconds"_s};
        // The unknown key is passed over in silence, whereas the four known ones are reported, in
        // an order the comparison also checks.
        QTest::newRow("wrong kinds everywhere")
            << u"{\"layout\":1,\"showCalledList\":\"no\",\"calledListFontSize\":\"24\",\"ttsEngine\":7,"
               u"\"enableVoice\":false,\"unknown\":[1]}"_s
            << with([](TvCallSettings &s) { s.enableVoice = false; })
            << QStringList{u"layout"_s, u"showCalledList"_s, u"calledListFontSize"_s, u"ttsEngine"_s};
    }
    void readsKeyByKey()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expectedJson);
        QFETCH(QStringList, badKeys);
        QStringList bad;
        // Compared as text, so a difference in number form, such as 24 for 24.0, would show too.
        QCOMPARE(TvCallSettings::fromJson(stored, &bad).toJson(), expectedJson);
        QCOMPARE(bad, badKeys);
    }

    void refusesTextsThatAreNoObject()
    {
        // Broken JSON and valid JSON that is no object end in the same exception type, so a caller
        // has one to catch. The list of bad keys may be left out.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, TvCallSettings::fromJson(u"not json"_s));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, TvCallSettings::fromJson(u"[1,2]"_s));
    }

    void enumerations()
    {
        // Three texts per value: the code that is stored, the label for people, and a form with
        // the type's name in front.
        QCOMPARE(toCode(TvQueueOverflowMode::autoScroll), u"auto_scroll"_s);
        QCOMPARE(labelOf(TvCallPopupEffect::stayUntilNext), u"一直停留(直到下一个叫号)"_s);
        QCOMPARE(textForm(TvCallLayout::horizontal), u"TvCallLayout.horizontal"_s);
        QCOMPARE(tvEnumFromCode<TvCallPopupLayout>(u"top_banner"_s), TvCallPopupLayout::topBanner);
        QCOMPARE(tvEnumFromCode<TvCallPopupSize>(std::nullopt), TvCallPopupSize::medium);
        // Codes match as a whole. The beginning of a longer code such as blink_then_stay is
        // unknown and gives the default, as a missing code does in the line above.
        QCOMPARE(tvEnumFromCode<TvCallPopupEffect>(u"blink"_s), TvCallPopupEffect::shortStay);
        QCOMPARE(tvEnumValues<TvCallPopupEffect>().size(), 5);
    }

    // A stored record with one unreadable value loads every other field, logs the key only, and the next
    // update writes the kept fields back instead of the defaults.
    void holderKeepsTheReadableFields()
    {
        merrow::MemoryPreferencesStore prefs;
        // Stored before the holder is built, because the holder reads the store in its
        // constructor. The unreadable value is a string of digits in an integer field, so that the
        // test can search the logs for it.
        prefs.setString(
            u"tv_call_settings"_s,
            u"{\"callTemplate\":\"请{queueNo}号\",\"audioCount\":3,\"popupStaySeconds\":\"13800138000\"}"_s);
        TvCallSettingsNotifier holder(prefs);
        QCOMPARE(holder.state().callTemplate, u"请{queueNo}号"_s);
        QCOMPARE(holder.state().audioCount, 3);
        // The digits are not converted to a number; this is the default.
        QCOMPARE(holder.state().popupStaySeconds, 15);
        const auto lines = logs->matching(u"[TV] 叫号设置字段类型不符，使用默认值"_s);
        QCOMPARE(lines.size(), 1);
        // The logged data is compared whole, so any further detail beside the key would fail.
        QCOMPARE(lines.first().data->dump(), std::string(R"({"key":"popupStaySeconds"})"));
        QVERIFY(!logs->anywhere(u"13800138000"_s));

        TvCallSettings next = holder.state();
        next.popupEffect = TvCallPopupEffect::none;
        QVERIFY(holder.update(next));
        const TvCallSettings stored = TvCallSettings::fromJson(*prefs.getString(u"tv_call_settings"_s));
        QCOMPARE(stored.callTemplate, u"请{queueNo}号"_s);
        QCOMPARE(stored.audioCount, 3);
        QCOMPARE(stored.popupEffect, TvCallPopupEffect::none);
    }

    void holderUpdatesAndResets()
    {
        merrow::MemoryPreferencesStore prefs;
        // This text cannot be parsed at all. The holder starts from the defaults without throwing,
        // and loading alone does not write to the store.
        prefs.setString(u"tv_call_settings"_s, u"{not json"_s);
        TvCallSettingsNotifier holder(prefs);
        QCOMPARE(holder.state(), TvCallSettings::defaults());
        QCOMPARE(prefs.getString(u"tv_call_settings"_s), std::optional(u"{not json"_s)); // left as it was
        QSignalSpy changed(&holder, &TvCallSettingsNotifier::changed);

        TvCallSettings a = holder.state();
        a.audioCount = 2;
        // Differs from the record before it in one field, so both updates are real changes and the
        // second one has to win in the store.
        TvCallSettings b = a;
        b.audioCount = 5;
        QVERIFY(holder.update(a));
        QVERIFY(holder.update(b));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(TvCallSettings::fromJson(*prefs.getString(u"tv_call_settings"_s)).audioCount, 5);
        QVERIFY(holder.update(b)); // the same record: stored again, nobody told
        QCOMPARE(changed.count(), 2);

        prefs.setFailWrites(true);
        TvCallSettings c = b;
        c.enableVoice = false;
        // The result carries a flag and a message; a failed write is returned to the caller, not
        // thrown.
        const TvCallSettingsResult failed = holder.update(c);
        QVERIFY(!failed.ok);
        QVERIFY(!failed.error.isEmpty());
        QCOMPARE(holder.state().enableVoice, false); // changed in memory all the same

        prefs.setFailWrites(false);
        // Reset removes the key instead of writing the defaults out. It also clears up the split
        // left by the failed write, where memory had voice switched off and the store still held
        // the earlier record.
        QVERIFY(holder.reset());
        QCOMPARE(holder.state(), TvCallSettings::defaults());
        QVERIFY(!prefs.contains(u"tv_call_settings"_s));
        TvCallSettingsNotifier fresh(prefs);
        QCOMPARE(fresh.state(), TvCallSettings::defaults());
    }

    // A called ticket reaches the logs with its number, queue name and person count only.
    void queueCallForLog_data()
    {
        QTest::addColumn<QString>("ticket");
        QTest::addColumn<QString>("logged");
        // Three keys are picked and the rest is left behind, so a field not thought of does not
        // reach the log. The output has its own order: personNum comes last here although it
        // precedes queueName in the ticket.
        QTest::newRow("kiosk ticket")
            << uR"({"id":7,"queueNo":"A018","phone":"13800138000","personNum":"4","queueName":"小桌","callNum":1})"_s
            << uR"({"queueNo":"A018","queueName":"小桌","personNum":"4"})"_s;
        // Numbers stay numbers, and a key the ticket lacks is left out, not written as null.
        QTest::newRow("values kept as they came")
            << uR"({"personNum":3,"queueNo":18,"tel":"13800138000"})"_s << uR"({"queueNo":18,"personNum":3})"_s;
        QTest::newRow("nothing to show") << uR"({"phone":"13800138000"})"_s << u"{}"_s;
        // A ticket that is not an object gives an empty one and does not throw.
        QTest::newRow("no map") << u"null"_s << u"{}"_s;
    }
    void queueCallForLog()
    {
        QFETCH(QString, ticket);
        QFETCH(QString, logged);
        // The namespace has to be written out: inside this slot the bare name would find the slot
        // itself.
        QCOMPARE(QString::fromStdString(kds::queueCallForLog(Json::parse(ticket.toStdString())).dump()), logged);
    }

private:
    std::shared_ptr<kdstest::LogCapture> logs;
};

KDS_TEST_CLASS(TvCallSettingsTest)
#include "tv_call_settings_test.moc"
