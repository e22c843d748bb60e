// Choosing the table of a locale, falling back for missing keys, and filling in message arguments.
#include "core/l10n/kds_localizations.h"
#include "l10n_test_support.h"
#include "records/sys_model_type_l10n.h"
#include "test_registry.h"

#include <QRegularExpression>
#include <QTest>

using namespace kds;
using namespace l10ntest;
using namespace Qt::StringLiterals;

// Checks how a locale leads to its text table and how a text comes out of it. lookup picks a table
// by language, plus the Hant script for Chinese, and throws for a language without one. text
// returns a key's wording, falling back to another table or finally to the key's name; format also
// puts arguments into the numbered placeholders. SysModelTypeL10n takes its names and descriptions
// from a table passed in. Tables from lookup are shared between the tests, which only read them.
class L10nLookupTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The country plays no part in the choice, so pt_PT and pt_BR share one table. The script
    // counts for Chinese alone: de with Hant stays German, and zh_TW without a script gets the
    // Simplified table, because lookup does not infer Hant from the country.
    void lookup_picksTheTableByLanguageAndHantScript_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("expected"); // table's locale code
        QTest::newRow("zh Hant") << "zh"
                                 << "Hant"
                                 << ""
                                 << "zh_Hant";
        QTest::newRow("zh Hant TW") << "zh"
                                    << "Hant"
                                    << "TW"
                                    << "zh_Hant";
        QTest::newRow("zh") << "zh"
                            << ""
                            << ""
                            << "zh";
        QTest::newRow("zh TW without script") << "zh"
                                              << ""
                                              << "TW"
                                              << "zh";
        QTest::newRow("zh Hans CN") << "zh"
                                    << "Hans"
                                    << "CN"
                                    << "zh";
        QTest::newRow("pt BR") << "pt"
                               << ""
                               << "BR"
                               << "pt";
        QTest::newRow("pt PT") << "pt"
                               << ""
                               << "PT"
                               << "pt";
        QTest::newRow("en US") << "en"
                               << ""
                               << "US"
                               << "en";
        QTest::newRow("de Hant is still German") << "de"
                                                 << "Hant"
                                                 << ""
                                                 << "de";
        // Plain languages whose code, row name and expected table are one string. With the rows
        // above they reach all fifteen tables.
        for (const char *language : {"ar", "es", "fr", "it", "ja", "ko", "ru", "th", "tr", "vi"})
            QTest::newRow(language) << language << ""
                                    << "" << language;
    }
    void lookup_picksTheTableByLanguageAndHantScript()
    {
        QFETCH(QString, language);
        QFETCH(QString, script);
        QFETCH(QString, country);
        QFETCH(QString, expected);
        const KdsLocale locale{language, script, country};
        QVERIFY(KdsLocalizations::isSupported(locale));
        // Binds a reference so that the address can be compared below; a copy would have an
        // address of its own.
        const KdsLocalizations &texts = KdsLocalizations::lookup(locale);
        QCOMPARE(texts.localeCode(), expected);
        // The same table every time: a loaded table is kept.
        QCOMPARE(&KdsLocalizations::lookup(locale), &texts);
    }

    // The quoted column is the locale's text form with the closing quote and full stop included,
    // so nothing may follow the last part inside the quotes. Empty parts are skipped: nb with NO
    // gives nb_NO.
    void lookup_ofAnUnsupportedLanguage_throws_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("nl") << "nl"
                            << ""
                            << ""
                            << "\"nl\".";
        QTest::newRow("all parts") << "xx"
                                   << "Hant"
                                   << "YY"
                                   << "\"xx_Hant_YY\".";
        QTest::newRow("country only") << "nb"
                                      << ""
                                      << "NO"
                                      << "\"nb_NO\".";
    }
    void lookup_ofAnUnsupportedLanguage_throws()
    {
        QFETCH(QString, language);
        QFETCH(QString, script);
        QFETCH(QString, country);
        QFETCH(QString, quoted);
        const KdsLocale locale{language, script, country};
        // isSupported and lookup must agree, so that a caller can ask first instead of catching
        // the error.
        QVERIFY(!KdsLocalizations::isSupported(locale));
        try {
            KdsLocalizations::lookup(locale);
            QFAIL("no error raised");
        } catch (const UnsupportedLocaleError &error) {
            const QString message = QString::fromStdString(error.what());
            QVERIFY2(message.startsWith(u"KdsLocalizations.delegate failed to load unsupported locale "_s + quoted),
                     qPrintable(message));
        }
    }

    void supportedLocales_inTheirOrder()
    {
        QStringList codes;
        for (const KdsLocale &locale : KdsLocalizations::supportedLocales()) {
            QVERIFY(locale.countryCode.isEmpty());
            codes.append(locale.code());
        }
        QCOMPARE(codes, localeCodes());
    }

    // A key that a file lacks: Traditional Chinese inherits the Simplified text, the others show English,
    // English shows the key's name.
    void missingKey_fallsBack()
    {
        const KdsLocalizations &zh = table(u"zh"_s);
        const KdsLocalizations &en = table(u"en"_s);
        // The last argument is the table to fall back on. cancel comes from the JSON given here,
        // confirm from zh, and the inherited save_failed pattern still takes its argument.
        const KdsLocalizations hant = KdsLocalizations::fromJson(u"zh_Hant"_s, R"({"cancel": "取消!"})", &zh);
        QCOMPARE(hant.localeCode(), u"zh_Hant"_s);
        QCOMPARE(hant.text(tk::cancel), u"取消!"_s);
        QCOMPARE(hant.text(tk::confirm), u"确认"_s);
        QCOMPARE(hant.format(tk::save_failed, u"磁盘已满"_s), u"保存失败：磁盘已满"_s);

        // A value that is not a string, such as 5 or null, counts as missing rather than being
        // converted or shown as empty.
        const KdsLocalizations thai = KdsLocalizations::fromJson(u"th"_s, R"({"cancel": 5, "confirm": null})", &en);
        QCOMPARE(thai.text(tk::cancel), u"Cancel"_s);
        QCOMPARE(thai.text(tk::confirm), u"Confirm"_s);

        // Unparsable JSON does not throw here; the table has no text of its own for the key and
        // the fallback supplies it.
        const KdsLocalizations broken = KdsLocalizations::fromJson(u"th"_s, "{ not json", &en);
        QCOMPARE(broken.text(tk::print_job_empty), u"No print jobs"_s);

        // With no fallback the chain ends at the key's own name, so a missing text stays visible
        // instead of turning blank.
        const KdsLocalizations root = KdsLocalizations::fromJson(u"en"_s, "{}", nullptr);
        QCOMPARE(root.text(tk::print_job_empty), u"print_job_empty"_s);
    }

    // A key that a locale does not translate shows English: Thai leaves the settings page in English.
    void untranslatedKey_showsEnglish()
    {
        QCOMPARE(table(u"th"_s).text(tk::settings_server_ip), u"Server IP"_s);
        // The key does have a Chinese text, so the Thai result shows that the fallback is English
        // and not Simplified Chinese, the default locale.
        QCOMPARE(table(u"zh"_s).text(tk::settings_server_ip), u"服务器IP"_s);
    }

    void typedMessages_showIntegersInPlainDecimal()
    {
        const KdsLocalizations &zh = table(u"zh"_s);
        const KdsLocalizations &en = table(u"en"_s);
        // Zero, negative, unsigned and 64-bit values print as bare digits with a sign where
        // needed; 1234567 gets no separators.
        QCOMPARE(zh.format(tk::kds_wait_minutes, 0), u"等0分"_s);
        QCOMPARE(en.format(tk::print_fail_count, 1234567), u"Print Failed 1234567"_s);
        QCOMPARE(en.format(tk::print_job_copies, qint64(-2)), u"× -2 copies"_s);
        // Argument 0 is the action and argument 1 the count. The Chinese sentence puts the count
        // first and the English one the action, so the order in the call stays fixed while the
        // patterns number their placeholders.
        QCOMPARE(zh.format(tk::kds_confirm_all_dishes, zh.text(tk::kds_action_out), 3),
                 u"确认将【3】个菜品全部出品？"_s);
        QCOMPARE(en.format(tk::kds_confirm_all_dishes, en.text(tk::kds_action_out), 3u),
                 u"Apply \"Serve\" to all 3 items?"_s);
        QCOMPARE(zh.format(tk::retreat_item_summary, u"鱼香肉丝", u"1.5"), u"退菜：鱼香肉丝 x1.5"_s);
    }

    // Inserted text is not searched again. With the arguments {1} and b, {0}-{1} gives {1}-b;
    // replacing one index after another would turn the inserted {1} into b and give b-b.
    void formatMessage_fillsEachPlaceholderOnce_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected");
        QTest::newRow("in order") << "{0}-{1}" << QStringList{"a", "b"} << "a-b";
        QTest::newRow("reversed") << "【{1}】{0}" << QStringList{"出品", "3"} << "【3】出品";
        QTest::newRow("argument not rescanned") << "{0}-{1}" << QStringList{"{1}", "b"} << "{1}-b";
        QTest::newRow("repeated") << "{0}{0}" << QStringList{"x"} << "xx";
        QTest::newRow("missing argument kept") << "{0} {1}" << QStringList{"a"} << "a {1}";
        // Braces that are empty, hold a name or are not closed stay as they are, even with an
        // argument at hand.
        QTest::newRow("not a placeholder") << "${tableName} {} {x} {0" << QStringList{"a"} << "${tableName} {} {x} {0";
        // Twenty digits of 9 exceed even an unsigned 64-bit integer, so the index must be refused
        // and the text kept, not wrapped round to a valid argument.
        QTest::newRow("huge index") << "{99999999999999999999}" << QStringList{"a"} << "{99999999999999999999}";
        QTest::newRow("no arguments") << "暂无打印任务" << QStringList{} << "暂无打印任务";
    }
    void formatMessage_fillsEachPlaceholderOnce()
    {
        QFETCH(QString, pattern);
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        QCOMPARE(KdsLocalizations::formatMessage(pattern, args), expected);
    }

    void lookupByName_ofAnUnknownKey_givesTheKeyAndWarns()
    {
        const KdsLocalizations &zh = table(u"zh"_s);
        QCOMPARE(zh.text(u"print_job_empty"), u"暂无打印任务"_s);
        // The key is misspelled and has to stay so, or it would be a known one. ignoreMessage must
        // come before the call that warns, and Qt Test fails the test if the message does not
        // arrive.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"unknown text key.*print_job_emtpy"_s));
        QCOMPARE(zh.text(u"print_job_emtpy"), u"print_job_emtpy"_s);
        // A surplus argument draws a warning but the text is still filled: 3 goes into the only
        // placeholder and 4 is dropped.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"kds_wait_minutes.*takes 1 arguments, given 2"_s));
        QCOMPARE(zh.format(u"kds_wait_minutes", {u"3"_s, u"4"_s}), u"等3分"_s);
    }

    void sysModelNames_followTheLocale_data()
    {
        QTest::addColumn<SysModelType>("mode");
        QTest::addColumn<QString>("zhName");
        QTest::addColumn<QString>("enName");
        QTest::addColumn<QString>("enDesc");
        QTest::newRow("KDS") << SysModelType::kds << u"出品模式"_s << u"Production Mode"_s
                             << u"Replaces paper kitchen tickets with electronic kitchen printing"_s;
        QTest::newRow("TN") << SysModelType::tn << u"取号模式"_s << u"Ticket Number Mode"_s
                            << u"Replaces the self-service ticket dispenser"_s;
        QTest::newRow("TV") << SysModelType::tv << u"排队取号"_s << u"Queue Ticketing"_s
                            << u"Shows taken-number status and notifies customers by voice announcement"_s;
        QTest::newRow("KQD") << SysModelType::kqd << u"排队取餐"_s << u"Queue for Pickup"_s
                             << u"Notifies customers to collect orders at the counter, enhancing store image"_s;
        QTest::newRow("KDM") << SysModelType::kdm << u"电子菜单"_s << u"Digital Menu"_s
                             << u"Replaces traditional counter menus with digital menus"_s;
        QTest::newRow("KSM") << SysModelType::ksm << u"厨房管理"_s << u"Kitchen Management"_s
                             << u"Unified management standards to speed up service"_s;
    }
    void sysModelNames_followTheLocale()
    {
        QFETCH(SysModelType, mode);
        QFETCH(QString, zhName);
        QFETCH(QString, enName);
        QFETCH(QString, enDesc);
        const KdsLocalizations &zh = table(u"zh"_s);
        const KdsLocalizations &en = table(u"en"_s);
        QCOMPARE(SysModelTypeL10n::nameOf(mode, zh), zhName);
        QCOMPARE(SysModelTypeL10n::nameOf(mode, en), enName);
        QCOMPARE(SysModelTypeL10n::descOf(mode, en), enDesc);
        // The display name is the mode's name followed by its code in ASCII parentheses, the same
        // code in both languages.
        QCOMPARE(SysModelTypeL10n::displayNameOf(mode, zh), zhName + u'(' + toCode(mode) + u')');
        QCOMPARE(SysModelTypeL10n::displayNameOf(mode, en), enName + u'(' + toCode(mode) + u')');
    }

    void sysModelDisplayName_inChinese()
    {
        // Spells the result out in full, so a wrong code from toCode shows here, whereas the test
        // above builds its expected value with toCode itself.
        QCOMPARE(SysModelTypeL10n::displayNameOf(SysModelType::kds, table(u"zh"_s)), u"出品模式(KDS)"_s);
        QCOMPARE(SysModelTypeL10n::descOf(SysModelType::ksm, table(u"zh"_s)), u"管理实现统一标准,提高服务速度"_s);
    }
};

KDS_TEST_CLASS(L10nLookupTest)
#include "lookup_test.moc"
