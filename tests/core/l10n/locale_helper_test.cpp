// The configured language, the locale it stands for, the language pickers and the follow-system rule.
#include "core/l10n/kds_locale_helper.h"
#include "l10n_test_support.h"
#include "test_registry.h"

#include <QTest>

using namespace kds;
using namespace l10ntest;
using namespace Qt::StringLiterals;

// Checks the path from a configured language tag to a locale and on to its text table, along with
// the labels that language pickers show. fromLangset turns the tag into an optional locale,
// resolve fills an empty result from the device's QLocale, and KdsLocalizations::lookup finds the
// table. Functions ending in _data fill rows that Qt Test feeds to the function of the same name,
// once per row, so column names and types must match the QFETCH lines.
class L10nLocaleHelperTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // An empty tag yields no locale at all, whereas a tag that is present but not understood
    // yields Simplified Chinese. The prefix rule needs a hyphen: en-US gives en, but the bare en
    // gives zh, and zh_Hant, written with an underscore, gives plain zh. Two blanks are not empty,
    // so they also end at zh.
    void fromLangset_data()
    {
        QTest::addColumn<QString>("langset");
        QTest::addColumn<bool>("none");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("table"); // locale code of the table loaded for it
        QTest::newRow("empty follows the device") << "" << true << ""
                                                  << ""
                                                  << "";
        QTest::newRow("traditional") << "zh-cmn-Hant" << false << "zh"
                                     << "Hant"
                                     << "zh_Hant";
        QTest::newRow("simplified") << "zh-cmn-Hans" << false << "zh"
                                    << ""
                                    << "zh";
        QTest::newRow("table entry") << "pt-BR" << false << "pt"
                                     << ""
                                     << "pt";
        QTest::newRow("known prefix") << "en-US" << false << "en"
                                      << ""
                                      << "en";
        QTest::newRow("known prefix, long") << "fr-CA-x-y" << false << "fr"
                                            << ""
                                            << "fr";
        QTest::newRow("unknown prefix") << "xx-YY" << false << "zh"
                                        << ""
                                        << "zh";
        QTest::newRow("bare code") << "en" << false << "zh"
                                   << ""
                                   << "zh";
        QTest::newRow("locale code as langset") << "zh_Hant" << false << "zh"
                                                << ""
                                                << "zh";
        QTest::newRow("blank") << "  " << false << "zh"
                               << ""
                               << "zh";
    }
    void fromLangset()
    {
        QFETCH(QString, langset);
        QFETCH(bool, none);
        QFETCH(QString, language);
        QFETCH(QString, script);
        QFETCH(QString, table);
        const std::optional<KdsLocale> locale = KdsLocaleHelper::fromLangset(langset);
        QCOMPARE(!locale.has_value(), none);
        // Rows without a locale stop here, because the checks below dereference the optional.
        if (none)
            return;
        QCOMPARE(locale->languageCode, language);
        QCOMPARE(locale->scriptCode, script);
        // The region of a tag is dropped, so pt-BR gives pt with an empty country.
        QCOMPARE(locale->countryCode, QString());
        // Calls lookup directly because the fetched string named table hides the l10ntest helper
        // in this function.
        QCOMPARE(KdsLocalizations::lookup(*locale).localeCode(), table);
    }

    // Unlike a tag, a locale code is split at underscores and trimmed: the blanks around de
    // vanish, zh_ leaves an empty script, and zh_Hant_TW yields zh and Hant. An absent or blank
    // code gives zh.
    void parseLocale_data()
    {
        QTest::addColumn<std::optional<QString>>("code");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("script");
        QTest::newRow("absent") << std::optional<QString>() << "zh"
                                << "";
        QTest::newRow("blanks") << std::optional<QString>(u" \t "_s) << "zh"
                                << "";
        QTest::newRow("plain") << std::optional<QString>(u"ja"_s) << "ja"
                               << "";
        QTest::newRow("trimmed") << std::optional<QString>(u" de "_s) << "de"
                                 << "";
        QTest::newRow("script") << std::optional<QString>(u"zh_Hant"_s) << "zh"
                                << "Hant";
        QTest::newRow("empty script") << std::optional<QString>(u"zh_"_s) << "zh"
                                      << "";
        QTest::newRow("further parts ignored") << std::optional<QString>(u"zh_Hant_TW"_s) << "zh"
                                               << "Hant";
    }
    void parseLocale()
    {
        QFETCH(std::optional<QString>, code);
        QFETCH(QString, language);
        QFETCH(QString, script);
        const KdsLocale locale = KdsLocaleHelper::parseLocale(code);
        QCOMPARE(locale.languageCode, language);
        QCOMPARE(locale.scriptCode, script);
    }

    void codesAndOptions_inTableOrder()
    {
        QCOMPARE(KdsLocaleHelper::languageCodes(), localeCodes());
        // The leading empty option stands for following the system, so there is one more option
        // than there are codes. The rest follow the order of localeCodes(); for instance en maps
        // to en-GB.
        const QStringList expected{"",      "ar-SA", "de-DE", "en-GB", "es-ES", "fr-FR", "it-IT",       "ja-JP",
                                   "ko-KR", "pt-BR", "ru-RU", "th-TH", "tr-TR", "vi-VN", "zh-cmn-Hans", "zh-cmn-Hant"};
        QCOMPARE(KdsLocaleHelper::langsetOptions(), expected);
        QCOMPARE(KdsLocaleHelper::toLangset(u"zh_Hant"_s), u"zh-cmn-Hant"_s);
        QCOMPARE(KdsLocaleHelper::toLangset(u"nl"_s), u"nl"_s);
        // Every option leads back to its own locale.
        for (const QString &code : localeCodes())
            QCOMPARE(KdsLocaleHelper::fromLangset(KdsLocaleHelper::toLangset(code))->code(), code);
    }

    // Tags in the table show the language's own name. Others with a known prefix borrow it, as
    // fr-CA shows Français; an unknown prefix is shown itself, as xx for xx-YY, and a tag without
    // a hyphen is shown whole.
    void pickerLabels_data()
    {
        QTest::addColumn<QString>("langset");
        QTest::addColumn<QString>("label");
        QTest::newRow("traditional") << "zh-cmn-Hant" << u"繁體中文"_s;
        QTest::newRow("simplified") << "zh-cmn-Hans" << u"简体中文"_s;
        QTest::newRow("arabic") << "ar-SA" << u"العربية"_s;
        QTest::newRow("vietnamese") << "vi-VN" << u"Tiếng Việt"_s;
        QTest::newRow("outside the table, known prefix") << "fr-CA" << u"Français"_s;
        QTest::newRow("outside the table, unknown prefix") << "xx-YY" << u"xx"_s;
        QTest::newRow("no hyphen") << "klingon" << u"klingon"_s;
    }
    void pickerLabels()
    {
        QFETCH(QString, langset);
        QFETCH(QString, label);
        // Both entry points must give the same label, one with no table and one with the English
        // table, since a language's own name does not depend on the language of the screen.
        QCOMPARE(KdsLocaleHelper::langsetDisplayName(langset, nullptr), label);
        QCOMPARE(KdsLocaleHelper::langsetLabel(QVariant(langset), &table(u"en"_s)), label);
    }

    void followSystemLabel_dependsOnAScreen()
    {
        QCOMPARE(KdsLocaleHelper::followSystemLabel(nullptr), u"Follow System (Default)"_s);
        QCOMPARE(KdsLocaleHelper::followSystemLabel(&table(u"zh"_s)), u"随系统语言"_s);
        QCOMPARE(KdsLocaleHelper::followSystemLabel(&table(u"en"_s)), u"Follow System"_s);
        // A null QVariant and an empty string both mean following the system.
        QCOMPARE(KdsLocaleHelper::langsetLabel(QVariant(), nullptr), u"Follow System (Default)"_s);
        QCOMPARE(KdsLocaleHelper::langsetLabel(QVariant(), &table(u"zh"_s)), u"随系统语言"_s);
        QCOMPARE(KdsLocaleHelper::langsetDisplayName(QString(), &table(u"zh"_s)), u"随系统语言"_s);
        // Any value counts by its text form.
        QCOMPARE(KdsLocaleHelper::langsetLabel(QVariant(42), nullptr), u"42"_s);
    }

    // The configured language wins; without one the device's locale applies, and a device language
    // without a table falls back to Simplified Chinese.
    void resolve_data()
    {
        // An empty langset lets the device decide. zh_TW and zh_HK name no script, yet they lead
        // to the Hant table, while nl_NL and C have no table and end at zh. In the last row xx-YY
        // is already zh after fromLangset, so the Japanese device does not count.
        QTest::addColumn<QString>("langset");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("expected");
        QTest::newRow("device Taiwan") << ""
                                       << "zh_TW"
                                       << "zh_Hant";
        QTest::newRow("device Hong Kong") << ""
                                          << "zh_HK"
                                          << "zh_Hant";
        QTest::newRow("device mainland") << ""
                                         << "zh_CN"
                                         << "zh";
        QTest::newRow("device German") << ""
                                       << "de_AT"
                                       << "de";
        QTest::newRow("device Dutch") << ""
                                      << "nl_NL"
                                      << "zh";
        QTest::newRow("device C") << ""
                                  << "C"
                                  << "zh";
        QTest::newRow("configured wins") << "en-GB"
                                         << "ja_JP"
                                         << "en";
        QTest::newRow("configured traditional") << "zh-cmn-Hant"
                                                << "en_US"
                                                << "zh_Hant";
        QTest::newRow("configured unknown") << "xx-YY"
                                            << "ja_JP"
                                            << "zh";
    }
    void resolve()
    {
        QFETCH(QString, langset);
        QFETCH(QString, device);
        QFETCH(QString, expected);
        const KdsLocale locale = KdsLocaleHelper::resolve(KdsLocaleHelper::fromLangset(langset), QLocale(device));
        QCOMPARE(locale.code(), expected);
        // code() leaves out the country, so this also requires the locale to equal an entry of the
        // supported list, whose entries carry none.
        QVERIFY(KdsLocalizations::supportedLocales().contains(locale));
    }

    void localeCodes_andTextForm()
    {
        // The members are given in the order language, script, country. code() joins the first two
        // and toString() all three, skipping empty parts, so pt with BR gives pt_BR.
        const KdsLocale full{u"zh"_s, u"Hant"_s, u"TW"_s};
        QCOMPARE(full.code(), u"zh_Hant"_s);
        QCOMPARE(full.toString(), u"zh_Hant_TW"_s);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE((KdsLocale{u"pt"_s, {}, u"BR"_s}).toString(), u"pt_BR"_s);
        // QLocale supplies the script that zh_TW does not spell out, which is how a Taiwan device
        // can reach Hant.
        QCOMPARE(KdsLocale::fromQLocale(QLocale(u"zh_TW"_s)), full);
        QCOMPARE(full.toQLocale().script(), QLocale::TraditionalChineseScript);
        QCOMPARE((KdsLocale{u"de"_s, {}, {}}).toQLocale().language(), QLocale::German);
    }
};

KDS_TEST_CLASS(L10nLocaleHelperTest)
#include "locale_helper_test.moc"
