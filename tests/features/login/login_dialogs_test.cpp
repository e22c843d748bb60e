// The login screen's dialogs as the application opens them through the dialog service: what each shows,
// how it may be closed, and what each answer means to the flow.
#include "core/l10n/kds_texts.h"
#include "core/ui/dialog_service.h"
#include "features/login/kds_login_dialogs_service.h"
#include "manual_clock.h"
#include "test_registry.h"

#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {
// Keeps what a dialog call gives, once it has closed.
template <typename T> merrow::Task<void> keepAnswer(merrow::Task<T> task, std::optional<T> &answer)
{
    answer = co_await std::move(task);
}
} // namespace

class LoginDialogsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Switch server: confirm → true, cancel → false, a tap outside → no answer.
    void switchServer_answers_data()
    {
        QTest::addColumn<int>("press"); // -1: a tap outside
        QTest::addColumn<std::optional<bool>>("result");
        QTest::newRow("confirm") << 1 << std::optional<bool>(true);
        QTest::newRow("cancel") << 0 << std::optional<bool>(false);
        QTest::newRow("outside") << -1 << std::optional<bool>();
    }
    void switchServer_answers()
    {
        QFETCH(int, press);
        QFETCH(std::optional<bool>, result);
        KdsTexts texts(QLocale(QLocale::Chinese, QLocale::China));
        kdstest::ManualClock clock;
        DialogService service(clock);
        KdsServiceLoginDialogs dialogs(service, texts);
        std::optional<std::optional<bool>> answer;
        auto task = keepAnswer(dialogs.showReconnectDialog(u"10.0.0.1:10002"_s, u"10.0.0.2:10002"_s), answer);
        DialogRequest *open = service.current();
        QVERIFY(open);
        QCOMPARE(open->title(), u"切换服务器"_s);
        QCOMPARE(open->text(),
                 u"当前连接：10.0.0.1:10002\n即将连接：10.0.0.2:10002\n\n确认切换后将断开当前连接并连接新地址。"_s);
        QCOMPARE(open->buttonTexts(), (QStringList{u"取消"_s, u"确认切换"_s}));
        QVERIFY(open->dismissible());
        press < 0 ? open->dismiss() : open->answer(press);
        QVERIFY(task.isReady());
        QCOMPARE(answer, std::optional<std::optional<bool>>(result));
    }

    // The LAN switch and the exit question: only the second button says yes; closing otherwise is no.
    void yesNoQuestions()
    {
        KdsTexts texts(QLocale(QLocale::Chinese, QLocale::China));
        kdstest::ManualClock clock;
        DialogService service(clock);
        KdsServiceLoginDialogs dialogs(service, texts);

        std::optional<bool> lan, lanYes, exit;
        auto lanTask = keepAnswer(dialogs.confirmSwitchIp(u"192.168.1.9"_s), lan);
        QCOMPARE(service.current()->text(), u"探测到局域网服务器\n192.168.1.9\n是否切换到该地址？"_s);
        QCOMPARE(service.current()->buttonTexts(), (QStringList{u"保持当前"_s, u"切换服务器"_s}));
        service.current()->dismiss();
        QCOMPARE(lan, std::optional<bool>(false));
        auto lanYesTask = keepAnswer(dialogs.confirmSwitchIp(u"192.168.1.9"_s), lanYes);
        service.current()->answer(1);
        QCOMPARE(lanYes, std::optional<bool>(true));

        auto exitTask = keepAnswer(dialogs.confirmExitApp(), exit);
        QCOMPARE(service.current()->title(), u"退出程序"_s);
        QCOMPARE(service.current()->text(), u"确定要退出 KDS 程序吗？"_s);
        QCOMPARE(service.current()->buttonTexts(), (QStringList{u"取消"_s, u"退出"_s}));
        service.current()->answer(0);
        QCOMPARE(exit, std::optional<bool>(false));
    }

    // The troubleshooting list: the cause, then the eight numbered items, the first with the address.
    void troubleshoot_listsTheEightChecks()
    {
        KdsTexts texts(QLocale(QLocale::Chinese, QLocale::China));
        kdstest::ManualClock clock;
        DialogService service(clock);
        KdsServiceLoginDialogs dialogs(service, texts);
        auto task = dialogs.showConnectionTroubleshoot(u"192.168.1.10"_s, u"连接超时，请检查网络或服务器状态"_s);
        DialogRequest *open = service.current();
        QCOMPARE(open->title(), u"连接失败，请排查以下问题"_s);
        QVERIFY(open->scrollable());
        const QStringList lines = open->text().split(u'\n');
        QCOMPARE(lines.size(), 10);
        QCOMPARE(lines.at(0), u"原因：连接超时，请检查网络或服务器状态"_s);
        QCOMPARE(lines.at(2), u"1. 确认服务器设备已开机且网络连接正常（当前设备 IP：192.168.1.10）。"_s);
        QCOMPARE(lines.at(9), u"8. 联系网络管理员或厂商技术支持。"_s);
        QCOMPARE(open->buttonTexts(), QStringList{u"知道了"_s});
        open->dismiss(); // a tap outside closes it too
        QVERIFY(task.isReady());
    }

    // The clock warning cannot be closed by a tap outside; only its button ends it.
    void timeSkew_onlyItsButtonCloses()
    {
        KdsTexts texts(QLocale(QLocale::Chinese, QLocale::China));
        kdstest::ManualClock clock;
        DialogService service(clock);
        KdsServiceLoginDialogs dialogs(service, texts);
        auto task = dialogs.showTimeSkew(u"快 4 分钟"_s, u"2026-03-01 12:00:05"_s);
        DialogRequest *open = service.current();
        QCOMPARE(open->title(), u"设备时间偏差提醒"_s);
        QCOMPARE(
            open->text(),
            u"当前设备时间与服务器时间相差约 快 4 分钟（阈值 3 分钟），服务器时间为 2026-03-01 12:00:05，请同步设备时间后重试。"_s);
        open->dismiss();
        QVERIFY(!task.isReady());
        open->answer(0);
        QVERIFY(task.isReady());
    }

    // The connecting dialog: its Cancel reaches the flow once; the flow's own close is not a cancel, and
    // nothing else closes it.
    void connecting_cancelAndClose()
    {
        KdsTexts texts(QLocale(QLocale::Chinese, QLocale::China));
        kdstest::ManualClock clock;
        DialogService service(clock);
        KdsServiceLoginDialogs dialogs(service, texts);
        int cancels = 0;
        dialogs.openConnecting(u"192.168.1.10"_s, [&] { ++cancels; });
        DialogRequest *open = service.current();
        QVERIFY(open);
        QCOMPARE(open->title(), u"正在连接服务器..."_s);
        QCOMPARE(open->text(), u"服务器IP: 192.168.1.10\n请稍候，正在建立连接..."_s);
        QVERIFY(!open->dismissible());
        open->dismiss();
        QCOMPARE(service.openCount(), 1);
        dialogs.closeConnecting();
        QCOMPARE(service.openCount(), 0);
        QCOMPARE(cancels, 0);

        dialogs.openConnecting(u"192.168.1.10"_s, [&] { ++cancels; });
        service.current()->answer(0);
        QCOMPARE(cancels, 1);
        dialogs.closeConnecting(); // already closed: nothing more
        QCOMPARE(cancels, 1);
    }

    // Several cashier PCs: the index picked, nothing for the cancel at the end.
    void pickServer()
    {
        KdsTexts texts(QLocale(QLocale::Chinese, QLocale::China));
        kdstest::ManualClock clock;
        DialogService service(clock);
        KdsServiceLoginDialogs dialogs(service, texts);
        mdns::MdnsService a;
        a.displayName = u"前台收银"_s;
        a.ip = u"192.168.1.10"_s;
        mdns::MdnsService b = a;
        b.displayName = u"二楼收银"_s;
        b.ip = u"192.168.1.11"_s;
        std::optional<std::optional<int>> picked, cancelled;
        auto pickedTask = keepAnswer(dialogs.pickServer({a, b}), picked);
        QCOMPARE(service.current()->buttonTexts(),
                 (QStringList{u"前台收银  192.168.1.10"_s, u"二楼收银  192.168.1.11"_s, u"取消"_s}));
        service.current()->answer(1);
        QCOMPARE(picked, std::optional<std::optional<int>>(1));
        auto cancelledTask = keepAnswer(dialogs.pickServer({a, b}), cancelled);
        service.current()->answer(2);
        QCOMPARE(cancelled, std::optional<std::optional<int>>(std::optional<int>()));
    }
};

KDS_TEST_CLASS(LoginDialogsTest)
#include "login_dialogs_test.moc"
