// The shipped locale files: same keys everywhere, same placeholders, the Simplified Chinese and English
// texts as the catalogue gives them, and the keys that some locales must leave in English.
#include "l10n_test_support.h"
#include "test_registry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

using namespace kds;
using namespace l10ntest;
using namespace Qt::StringLiterals;

namespace {

// Collects the distinct numbered tokens of a text, braces included. Being a set, it ignores order
// and repeats: "{1} of {0}, {1}" gives the same result as "{0} {1}", so a translation may reorder
// or repeat its arguments without failing the comparisons below.
QSet<QString> placeholders(const QString &text)
{
    // Only digits between braces match, so a template name such as ${tableName} is not counted as
    // a placeholder.
    static const QRegularExpression pattern(u"\\{(\\d+)\\}"_s);
    QSet<QString> found;
    // The loop header has no increment because next() both returns the match and moves the
    // iterator on.
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        found.insert(it.next().captured(0));
    return found;
}

// Does not report errors: JSON that is missing, malformed or not an object comes back as an empty
// object. A caller that must tell these cases apart has to check for emptiness or parse the file
// itself.
QJsonObject parsedFile(const QString &code)
{
    return QJsonDocument::fromJson(localeFile(code)).object();
}

// Keys that only the two Chinese locales translate.
const QStringList &chineseOnlyKeys()
{
    // A key listed here must equal the English text in each locale of otherLocaleCodes(). Once one
    // of those locales translates it, keysThatStayEnglish_showTheEnglishText fails until the list
    // is adapted.
    static const QStringList keys{"takeout_filter_all",
                                  "kds_confirm_clear_table",
                                  "settings_add_dish_window",
                                  "settings_add_dish_window_desc",
                                  "settings_dish_status_filter",
                                  "clear_cache_restart_hint",
                                  "restart_now",
                                  "step_cut"};
    return keys;
}

// Texts of the cashier link, split board and print-job states that only zh, zh_Hant and en have.
const QStringList &linkAndSplitBoardKeys()
{
    // Joined with chineseOnlyKeys() into one list by keysThatStayEnglish_showTheEnglishText, so
    // the same rule holds: a translation added to another locale has to be matched by a change
    // here.
    static const QStringList keys{"conn_status_circuit_open",
                                  "conn_status_connected",
                                  "conn_status_connecting",
                                  "conn_status_reconnecting",
                                  "conn_status_disconnected",
                                  "unknown",
                                  "selfcheck_cat_offline",
                                  "selfcheck_cat_cover_open",
                                  "selfcheck_cat_paper_out",
                                  "selfcheck_cat_over_temp",
                                  "selfcheck_cat_cutter_error",
                                  "selfcheck_cat_other",
                                  "print_job_status_success",
                                  "print_job_status_failed",
                                  "print_job_status_printing",
                                  "kds_empty_no_dishes",
                                  "kds_empty_no_area",
                                  "kds_uncategorized",
                                  "kds_no_area_name",
                                  "kds_filter_all",
                                  "kds_channel_fallback",
                                  "kds_channel_other",
                                  "kds_gift_short",
                                  "kds_waiting_count",
                                  "kds_empty_panel_hint",
                                  "kds_empty_no_details",
                                  "kds_cancel_table_short",
                                  "kds_batch_call",
                                  "kds_mark_gift",
                                  "kds_mark_addon",
                                  "kds_mark_returned",
                                  "kds_addon_prefix",
                                  "kds_remark_prefix",
                                  "kds_pack_box",
                                  "kds_more",
                                  "kds_make_to_out",
                                  "kds_no_print_make",
                                  "kds_no_print_out",
                                  "kds_select_all_toggle",
                                  "kds_select_all",
                                  "kds_deselect_all",
                                  "kds_call_all",
                                  "kds_make_selected",
                                  "kds_out_selected"};
    return keys;
}

// Expected word for word in each locale of otherLocaleCodes(), Japanese and Korean included. The
// key is therefore left out of the general comparison with English and checked on its own.
const QString kShortDishStatusFilterDesc = u"Show All/Wait/Called/Urge filter on the production UI."_s;

} // namespace

// Qt Test runs each private slot as a test and takes its rows from the slot of the same name with
// _data appended, so the two must be renamed together. Because the Q_OBJECT class is defined in a
// .cpp file, its moc output has to be included at the end.
class L10nCatalogueTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // One row per locale, named after its code so that a failure shows which file is wrong. Two
    // other tests below borrow these rows by calling this slot.
    void localeFile_hasExactlyTheKeysOfZh_data()
    {
        QTest::addColumn<QString>("code");
        for (const QString &code : localeCodes())
            QTest::newRow(qPrintable(code)) << code;
    }
    // The checks go from coarse to fine: the file exists, it parses, no key is repeated, the key
    // set equals that of zh, and each value is a non-empty string. A failed check returns from the
    // function at once, so later ones can rely on the earlier ones.
    void localeFile_hasExactlyTheKeysOfZh()
    {
        QFETCH(QString, code);
        // The raw bytes are kept beside the parsed object because the count of entries needs text
        // that the parser has not yet merged.
        const QByteArray raw = localeFile(code);
        QVERIFY2(!raw.isEmpty(), "the locale file is missing from the resources");
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(raw, &error);
        // A top-level array is valid JSON but is refused here too, since the catalogue has to be
        // an object.
        QVERIFY2(document.isObject(), qPrintable(error.errorString()));
        const QJsonObject object = document.object();

        // A key written twice would silently lose one of its texts: count the entries in the raw text.
        static const QRegularExpression entry(u"^\\s*\"[^\"]+\"\\s*:"_s, QRegularExpression::MultilineOption);
        // The pattern is anchored to line starts, so the files must keep one entry per line. Three
        // lines of which two share a key give 3 entries but an object of size 2, and the
        // comparison fails. Two entries on one line would count as one and fail as well.
        qsizetype entries = 0;
        // The result of next() is discarded, but the call is needed to advance the iterator;
        // without it the loop would not end.
        for (auto it = entry.globalMatch(QString::fromUtf8(raw)); it.hasNext(); it.next())
            ++entries;
        QCOMPARE(entries, object.size());

        const QStringList zhKeys = parsedFile(u"zh"_s).keys();
        // The differences are gathered first, so that one failing run names all the missing keys
        // instead of just the first.
        QStringList missing, extra;
        for (const QString &key : zhKeys) {
            if (!object.contains(key))
                missing.append(key);
        }
        for (const QString &key : object.keys()) {
            if (!zhKeys.contains(key))
                extra.append(key);
        }
        QVERIFY2(missing.isEmpty(), qPrintable(u"missing: "_s + missing.join(u", "_s)));
        QVERIFY2(extra.isEmpty(), qPrintable(u"not in zh: "_s + extra.join(u", "_s)));
        for (auto it = object.begin(); it != object.end(); ++it) {
            // The type is checked before the content because toString() turns a number, null or
            // nested object into an empty string, which would hide the real cause.
            QVERIFY2(it.value().isString(), qPrintable(it.key()));
            QVERIFY2(!it.value().toString().isEmpty(), qPrintable(it.key()));
        }
    }

    void messages_keepThePlaceholdersOfZh_data() { localeFile_hasExactlyTheKeysOfZh_data(); }
    // Compares sets, not positions: every placeholder of the zh text must occur in the
    // translation, and the translation may not bring in one that zh lacks.
    void messages_keepThePlaceholdersOfZh()
    {
        QFETCH(QString, code);
        const QJsonObject zh = parsedFile(u"zh"_s);
        const QJsonObject texts = parsedFile(code);
        // Stops at an unreadable file here, rather than with a misleading placeholder mismatch on
        // some key.
        QVERIFY(!texts.isEmpty());
        for (auto it = zh.begin(); it != zh.end(); ++it) {
            const QSet<QString> expected = placeholders(it.value().toString());
            // A key absent from this locale reads as an empty string with no placeholders, so it
            // passes if the zh text has none either. Absent keys are left to
            // localeFile_hasExactlyTheKeysOfZh.
            const QSet<QString> actual = placeholders(texts.value(it.key()).toString());
            QVERIFY2(actual == expected, qPrintable(it.key() + u": "_s + texts.value(it.key()).toString()));
        }
    }

    // The generated constants describe the zh file: every key, and the argument count of each message.
    void generatedKeys_matchTheZhFile()
    {
        const QJsonObject zh = parsedFile(u"zh"_s);
        // Equal counts, together with the lookup of each zh key below, also rule out a generated
        // key that the file no longer has. The cast gives both sides of QCOMPARE the same type.
        QCOMPARE(tk::keyCount, int(zh.size()));
        for (auto it = zh.begin(); it != zh.end(); ++it) {
            const int index = tk::indexOf(it.key());
            QVERIFY2(index >= 0, qPrintable(it.key()));
            // Looking up the name again from the index proves that indexOf() found this very key
            // and that no two keys share an index.
            QCOMPARE(tk::keyName(index), QStringView(it.key()));
            // Arity is the number of distinct placeholders: a message that uses {0} twice takes
            // one argument.
            QCOMPARE(tk::keyArity(index), int(placeholders(it.value().toString()).size()));
        }
        // The loop only goes through the string lookup; these two lines check the named constants
        // themselves. The arity is read from the constant's type, so it is known at compile time.
        QCOMPARE(tk::keyName(tk::print_job_empty.index), u"print_job_empty");
        QCOMPARE(decltype(tk::kds_confirm_all_dishes)::arity, 2);
    }

    // Texts as shown, for the cases where a character is easy to get wrong.
    void zhAndEn_showTheCatalogueTexts_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected");
        // Keeps the rows short. The values must be streamed in the order in which the columns were
        // added, with matching types. Code and key are plain ASCII, while the expected text is
        // UTF-16 because it holds Chinese characters and symbols.
        const auto row = [](const char *name, const char *code, const char *key, QStringList args,
                            const QString &expected) {
            QTest::newRow(name) << QString::fromLatin1(code) << QString::fromLatin1(key) << args << expected;
        };
        row("wait minutes zh", "zh", "kds_wait_minutes", {"0"}, u"等0分"_s);
        row("wait minutes en", "en", "kds_wait_minutes", {"0"}, u"Wait 0m"_s);
        row("max value zh", "zh", "kds_max_value", {"12"}, u"最大: 12"_s);
        // The Chinese separator is the single mark 、 with no space after it, whereas the English
        // one is a comma plus a space.
        row("separator zh", "zh", "hw_status_separator", {}, u"、"_s);
        row("separator en", "en", "hw_status_separator", {}, u", "_s);
        row("clear table zh", "zh", "clear_table_content", {"A1"}, u"确定要撤台「A1」吗？该操作将清空整单。"_s);
        row("clear table en", "en", "clear_table_content", {"A1"},
            u"Clear table \"A1\"? This will clear the entire order."_s);
        row("resume stand zh", "zh", "kds_resume_stand_confirm", {"鱼"}, u"将【鱼】退回排队中？"_s);
        row("resume stand en", "en", "kds_resume_stand_confirm", {"Fish"}, u"Send [Fish] back to queue?"_s);
        row("switch mode zh", "zh", "sel_model_confirm_content", {"取号模式"}, u"确认切换到「取号模式」模式？"_s);
        row("switch mode en", "en", "sel_model_confirm_content", {"TN"}, u"Switch to \"TN\" mode?"_s);
        row("returned zh", "zh", "retreat_item_summary", {"鱼", "2"}, u"退菜：鱼 x2"_s);
        row("retry after zh", "zh", "conn_auto_retry_after", {"0"}, u"0 秒后自动重试"_s);
        row("retry after en", "en", "conn_auto_retry_after", {"0"}, u"Auto retry in 0 seconds"_s);
        row("pack box zh", "zh", "kds_pack_box", {"2"}, u"(打包盒x2)"_s);
        row("pack box en", "en", "kds_pack_box", {"2"}, u"(Box x2)"_s);
        // Arguments are strings, so a fractional count appears exactly as the caller wrote it.
        row("waiting count zh", "zh", "kds_waiting_count", {"1.5"}, u"1.5份等"_s);
        // Only the skew and the server time are arguments; the 3 minutes are part of the catalogue
        // text. The adjacent literals are joined before the _s suffix applies, so they form one
        // string.
        row("time skew en", "en", "time_skew_hint", {"5 min ahead", "2024-05-01 12:00:00"},
            u"The time difference between this device and the server is about 5 min ahead (threshold 3 minutes). "
            "The server time is 2024-05-01 12:00:00. Please sync your device time and try again."_s);
        row("call all zh", "zh", "kds_call_all", {}, u"全部\n叫起"_s);
        row("select toggle en", "en", "kds_select_all_toggle", {}, u"All/\nNone"_s);
        row("lan switch zh", "zh", "lan_detected_switch", {"192.168.1.9"},
            u"探测到局域网服务器\n192.168.1.9\n是否切换到该地址？"_s);
        row("back to login zh", "zh", "conn_back_to_login_confirm", {},
            u"确认返回登录界面？\n\n你可以在登录界面变更服务器 IP 后重新连接。"_s);
        // Chinese uses the single ellipsis character here and English three full stops.
        row("scanning zh", "zh", "scanning_lan", {}, u"正在探测…"_s);
        row("scanning en", "en", "scanning_lan", {}, u"Scanning..."_s);
        row("not connected zh", "zh", "conn_not_connected", {}, u"尚未连接到服务器，请先点击\"连接\"按钮"_s);
        row("not connected en", "en", "conn_not_connected", {},
            u"Not connected to the server yet. Please click the \"Connect\" button first."_s);
        row("ts item 1 zh", "zh", "ts_item1", {"10.0.0.2"},
            u"1. 确认服务器设备已开机且网络连接正常（当前设备 IP：10.0.0.2）。"_s);
        // The trailing space belongs to the text, so trimming the catalogue value would break this
        // row.
        row("recv prefix zh", "zh", "cmd_recv_prefix", {}, u"← 收到: "_s);
        row("recv prefix en", "en", "cmd_recv_prefix", {}, u"← Received: "_s);
        row("target en", "en", "cmd_target", {}, u"Target: "_s);
        row("countdown zh", "zh", "countdown_seconds", {"15"}, u"剩余 15 秒"_s);
        row("countdown en", "en", "countdown_seconds", {"15"}, u"15 seconds remaining"_s);
        row("copies zh", "zh", "copies_count", {"2"}, u"2 份"_s);
        row("feed lines zh", "zh", "step_feed_lines", {"3"}, u"走纸3行"_s);
        row("delete printer zh", "zh", "delete_confirm_content", {"P1"}, u"确定删除「P1」吗？"_s);
        row("delete printer en", "en", "delete_confirm_content", {"P1"}, u"Delete \"P1\"?"_s);
        row("format error zh", "zh", "cmd_format_error", {}, u"⚠ 指令格式错误：请输入 00~FF 的十六进制（空格分隔）"_s);
        // The multiplication sign × is not the letter x used in the returned-dish row, and the
        // spacing around the number differs between the two languages.
        row("job copies zh", "zh", "print_job_copies", {"2"}, u"×2 份"_s);
        row("job copies en", "en", "print_job_copies", {"2"}, u"× 2 copies"_s);
        row("reprinted zh", "zh", "print_job_reprinted_count", {"3"}, u"已重印 3 次"_s);
        row("restore zh", "zh", "restore", {}, u"恢复出品"_s);
        row("restore en", "en", "restore", {}, u"Restore"_s);
        // This key and template_name differ in English only by the capital N.
        row("template name hint en", "en", "template_name_hint", {}, u"Template name"_s);
        row("template name en", "en", "template_name", {}, u"Template Name"_s);
        row("line hint en", "en", "template_select_line_hint", {},
            u"Tap a line in the preview\nto view and edit its properties"_s);
        row("times zh", "zh", "settings_times", {"3"}, u"3 次"_s);
        row("times en", "en", "settings_times", {"3"}, u"3 times"_s);
        row("sys mode zh", "zh", "settings_switch_sys_mode_confirm", {"取号模式"},
            u"确认切换到「取号模式」模式？\n\n切换后将跳转到登录界面，需要重新登录。"_s);
        row("quick actions zh", "zh", "cat_quick_actions", {}, u"快速操作: "_s);
        row("category saved en", "en", "cat_save_success", {}, u"Settings saved"_s);
        row("category saved zh", "zh", "cat_save_success", {}, u"设置保存成功"_s);
        row("files zh", "zh", "file_count", {"0"}, u"0 个文件"_s);
        row("files en", "en", "file_count", {"0"}, u"0 files"_s);
        row("sampling hint zh", "zh", "enable_sampling_hint", {},
            u"请先在「定时采样配置」中启用采样，数据将自动写入 logs 库。"_s);
        // Chinese shows the second argument before the first, and English the other way round.
        // With "出品" and "3" the 3 comes first here, which is why arguments are matched by number
        // and not by position in the text.
        row("all dishes zh", "zh", "kds_confirm_all_dishes", {"出品", "3"}, u"确认将【3】个菜品全部出品？"_s);
        row("all dishes en", "en", "kds_confirm_all_dishes", {"Serve", "3"}, u"Apply \"Serve\" to all 3 items?"_s);
        row("print failed zh", "zh", "print_fail_count", {"12"}, u"打印失败 12"_s);
        row("title table zh", "zh", "title_suffix_table", {"A12"}, u"A12(桌)"_s);
        row("title table en", "en", "title_suffix_table", {"A12"}, u"A12(Table)"_s);
        row("remark zh", "zh", "remark_prefix", {"少辣"}, u"备注: 少辣"_s);
        // An empty argument still replaces its placeholder, leaving empty brackets rather than a
        // visible token.
        row("resume empty zh", "zh", "resume_content", {""}, u"确认取消【】的出品？"_s);
        row("volume zh", "zh", "voice_volume", {"跟随系统"}, u"音量（跟随系统）"_s);
        row("volume en", "en", "voice_volume", {"Follow System"}, u"Volume (Follow System)"_s);
        // The first argument itself contains braces and must come out unchanged.
        row("insert tooltip zh", "zh", "voice_insert_tooltip", {"${tableName}", "A12"},
            u"插入 ${tableName}，示例：A12"_s);
        row("mode name zh", "zh", "sys_model_desc_kds", {}, u"改变传统的厨打小票形式,使用电子厨打代替"_s);
        row("privacy en", "en", "privacy_tip_content", {},
            u"This device cannot exit the app directly. If you do not agree to this privacy policy, you can close "
            "the system process directly. We apologize for any inconvenience."_s);
    }
    void zhAndEn_showTheCatalogueTexts()
    {
        QFETCH(QString, code);
        QFETCH(QString, key);
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        QCOMPARE(table(code).format(key, args), expected);
    }

    void keysThatStayEnglish_showTheEnglishText_data()
    {
        QTest::addColumn<QString>("code");
        for (const QString &code : otherLocaleCodes())
            QTest::newRow(qPrintable(code)) << code;
    }
    // Builds the list of keys for this locale and requires each one to read exactly as in en. It
    // fails when a locale translates such a key, not only when a text is wrong.
    void keysThatStayEnglish_showTheEnglishText()
    {
        QFETCH(QString, code);
        // These two locales are exempt from the settings_ rule below but not from the two fixed
        // lists.
        const bool japaneseOrKorean = code == u"ja"_s || code == u"ko"_s;
        const KdsLocalizations &texts = table(code);
        const KdsLocalizations &en = table(u"en"_s);
        // The sum is a new list, so the keys appended below do not leak into the static lists or
        // into the next row.
        QStringList english = chineseOnlyKeys() + linkAndSplitBoardKeys();
        if (!japaneseOrKorean) {
            for (int i = 0; i < tk::keyCount; ++i) {
                const QString key = tk::keyName(i).toString();
                // Some settings_ keys are already in chineseOnlyKeys(); they are simply compared
                // twice.
                if (key.startsWith(u"settings_"_s) && key != u"settings_dish_status_filter_desc"_s)
                    english.append(key);
            }
        }
        for (const QString &key : english)
            QVERIFY2(texts.text(key) == en.text(key), qPrintable(key + u": "_s + texts.text(key)));
        QCOMPARE(texts.text(tk::settings_dish_status_filter_desc), kShortDishStatusFilterDesc);
    }

    void everyLocale_keepsTheSharedTexts_data() { localeFile_hasExactlyTheKeysOfZh_data(); }
    void everyLocale_keepsTheSharedTexts()
    {
        QFETCH(QString, code);
        const KdsLocalizations &texts = table(code);
        QCOMPARE(texts.text(tk::link_prefix_ble), u"BLE"_s);
        // Each of these pairs must read the same within one locale, whatever the wording, so a new
        // translation of one key has to be copied to the other.
        QCOMPARE(texts.text(tk::printer_btn_enable), texts.text(tk::field_enable));
        QCOMPARE(texts.text(tk::field_beep), texts.text(tk::step_beep));
        QCOMPARE(texts.text(tk::remote_assist_title), texts.text(tk::drawer_remote_assist));
    }

    // Both Chinese locales translate every key but the one that reads the same everywhere.
    void chineseLocales_translateEveryKey_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("zh") << u"zh"_s;
        QTest::newRow("zh_Hant") << u"zh_Hant"_s;
    }
    // The reverse of the English check above: it covers the whole key table, so a new key needs
    // both Chinese texts at once.
    void chineseLocales_translateEveryKey()
    {
        QFETCH(QString, code);
        const KdsLocalizations &texts = table(code);
        const KdsLocalizations &en = table(u"en"_s);
        for (int i = 0; i < tk::keyCount; ++i) {
            const QString key = tk::keyName(i).toString();
            // everyLocale_keepsTheSharedTexts fixes this text as BLE, so it cannot differ from
            // English.
            if (key == u"link_prefix_ble"_s)
                continue;
            // Any difference is enough, even in punctuation: the separator passes because 、 is not
            // ", ".
            QVERIFY2(texts.text(key) != en.text(key), qPrintable(key));
        }
        // The two spellings differ only in 超时 and 超時, the Simplified and Traditional forms. Either
        // is accepted for both rows, and the list of filters must appear complete and in this
        // order.
        QCOMPARE(
            texts.text(tk::settings_dish_status_filter_desc).contains(u"「全部/超时/等叫/叫起/催菜/加菜」"_s)
                || texts.text(tk::settings_dish_status_filter_desc).contains(u"「全部/超時/等叫/叫起/催菜/加菜」"_s),
            true);
    }
};

KDS_TEST_CLASS(L10nCatalogueTest)
#include "catalogue_test.moc"
