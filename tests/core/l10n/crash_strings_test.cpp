// The crash screens' texts that the application hands to the crash handler.
#include "core/crash/kds_crash_strings.h"
#include "l10n_test_support.h"
#include "test_registry.h"

#include <QTest>

using namespace kds;
using namespace l10ntest;
using namespace Qt::StringLiterals;

// Checks how the texts for the crash screens are built from an optional localization table.
// Without a table the result must equal a default-constructed merrow::CrashStrings, whose texts
// are Chinese; with one, eight fields come from the table and the other eight keep fixed Chinese
// texts. The tests share no state of their own and can run in any order.
class CrashStringsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void withoutAScreen_theFixedChineseTexts()
    {
        const merrow::CrashStrings strings = kdsCrashStringsOf(nullptr);
        QCOMPARE(strings.clearDataRetry, u"清除数据后重试"_s);
        QCOMPARE(strings.copyAll, u"复制全部"_s);
        QCOMPARE(strings.retryStart, u"重试启动"_s);
        // The three checks above pin literal texts; this one compares the whole struct with its
        // defaults.
        QVERIFY(strings == merrow::CrashStrings{});
    }

    void withAScreen_eightTextsFollowTheLocale()
    {
        // The table's wording differs from the fixed one by a single character, 并 here against 后
        // without a table, so this check fails if the table is ignored.
        const merrow::CrashStrings zh = kdsCrashStringsOf(&table(u"zh"_s));
        QCOMPARE(zh.clearDataRetry, u"清除数据并重试"_s);
        QCOMPARE(zh.close, u"关闭"_s);

        const merrow::CrashStrings en = kdsCrashStringsOf(&table(u"en"_s));
        QCOMPARE(en.copyAll, u"Copy All"_s);
        QCOMPARE(en.copiedToClipboard, u"Copied to clipboard"_s);
        QCOMPARE(en.uploadLogs, u"Upload Logs"_s);
        QCOMPARE(en.close, u"Close"_s);
        QCOMPARE(en.backPrevPage, u"Back to Previous Page"_s);
        QCOMPARE(en.retryStart, u"Retry Startup"_s);
        QCOMPARE(en.clearDataRetry, u"Clear Data and Retry"_s);
        QCOMPARE(en.copyDetails, u"Copy Details"_s);
        // The other eight stay Chinese in every locale.
        QCOMPARE(en.runtimeErrorTitle, u"应用遇到异常"_s);
        QCOMPARE(en.details, u"详情"_s);
        QCOMPARE(en.detailTitle, u"异常详情"_s);
        QCOMPARE(en.renderErrorTitle, u"界面渲染出错"_s);
        QCOMPARE(en.startupFailedTitle, u"应用启动失败"_s);
        QCOMPARE(en.safeModeTitle, u"应用连续崩溃 — 安全模式"_s);
        QCOMPARE(
            en.safeModeAdvice,
            u"检测到连续 3 次启动崩溃，建议：\n1. 清除应用数据后重试\n2. 联系技术支持\n3. 查看 crashes 目录下的崩溃日志"_s);
        QCOMPARE(en.stackHeader, u"堆栈（前 40 行）："_s);
    }
};

KDS_TEST_CLASS(CrashStringsTest)
#include "crash_strings_test.moc"
