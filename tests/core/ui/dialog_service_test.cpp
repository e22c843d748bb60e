// The dialog service: how controllers' awaits are answered, dismissed and stacked; dialogs that carry their
// own component and controller; the confirm helper; notices.
#include "await.h"
#include "core/ui/dialog_service.h"
#include "manual_clock.h"
#include "platform_fakes/fake_system.h"
#include "test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {
// The button order matters to the tests below: an answer is the button's position in this list, so
// 0 is the cancel button and 1 the confirm button.
DialogOptions twoButtons(bool dismissible)
{
    DialogOptions options;
    options.title = u"标题"_s;
    options.text = u"内容"_s;
    options.buttons = {{u"取消"_s, DialogButtonStyle::text}, {u"确认"_s, DialogButtonStyle::danger}};
    options.dismissible = dismissible;
    return options;
}

// A quantity pad as later screens make them: the content chooses, the caller reads the choice.
class PadController : public DialogContentController
{
    Q_OBJECT
public:
    // The limit is fixed per pad, and press() applies it after each digit, so quantity() never
    // reads above it once a key has been pressed.
    explicit PadController(int max)
        : m_max(max)
    { }
    int quantity() const { return m_quantity; }
    // Appends a decimal digit by shifting the number one place left, then caps the result. With a
    // limit of 50, pressing 1 and 2 gives 1 and then 12; a further 3 would make 123 and be held at
    // 50.
    void press(int digit) { m_quantity = std::min(m_max, m_quantity * 10 + digit); }
    // "OK" on the pad itself: the same answer as the dialog's confirm button.
    void enter() { Q_EMIT closeRequested(1); }
    // Sends -1, which matches no button position. askQuantity() accepts 1 and nothing else, so a
    // cancel reaches its caller as an empty result whatever number had been typed.
    void cancel() { Q_EMIT closeRequested(-1); }

private:
    int m_max;
    int m_quantity = 0;
};

// The pad arrives as a shared pointer by value and is moved into the options, so the dialog shares
// ownership of the same object that the caller later reads the quantity from.
DialogOptions padDialog(std::shared_ptr<PadController> pad)
{
    DialogOptions options;
    options.kind = u"QuantityPad"_s;
    options.title = u"数量"_s;
    options.component = QUrl(u"qrc:/test/Pad.qml"_s);
    options.controller = std::move(pad);
    options.buttons = {{u"取消"_s, DialogButtonStyle::text}, {u"确认"_s, DialogButtonStyle::filledOrange}};
    // Limits dismiss() alone. The dialog can still be closed by its buttons or by closeRequested
    // from its controller.
    options.dismissible = false;
    return options;
}

// What the caller of a pad dialog does: the chosen quantity, or nothing.
merrow::Task<std::optional<int>> askQuantity(DialogService &dialogs, std::shared_ptr<PadController> pad)
{
    // A copy of the pad pointer goes into the options while the coroutine frame keeps its own, so
    // the pad can still be read after the dialog has closed. The service is held by reference and
    // must outlive the task.
    const std::optional<int> answer = co_await dialogs.open(padDialog(pad));
    // An empty optional also compares unequal to 1, so a dismissal and the cancel button (0) take
    // the same way out.
    if (answer != 1)
        co_return std::nullopt;
    co_return pad->quantity();
}
} // namespace

// Qt Test runs the private slots as test functions, and a slot ending in _data supplies the rows
// for the slot it is named after. Since Q_OBJECT classes are declared in this source file, its
// .moc has to be included at the end.
class DialogServiceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void answer_resumesTheCallerWithTheButton()
    {
        kdstest::ManualClock clock;
        DialogService dialogs(clock);
        QSignalSpy opened(&dialogs, &DialogService::dialogOpened);
        QSignalSpy closed(&dialogs, &DialogService::dialogClosed);
        auto task = dialogs.open(twoButtons(true));
        // open() has already run up to its wait when it returns: the signal is counted and the
        // request is current without an event loop having turned.
        QVERIFY(!task.isReady());
        QCOMPARE(opened.count(), 1);
        DialogRequest *request = dialogs.current();
        QVERIFY(request);
        QCOMPARE(request->buttonList().at(1).toMap().value(u"style"_s).toString(), u"danger"_s);
        request->answer(7); // no such button: still open
        QVERIFY(!task.isReady());
        request->answer(1);
        QVERIFY(task.isReady());
        // The answer stays in the task until it is awaited, so awaiting after the dialog has
        // closed still yields 1.
        QCOMPARE(kdstest::awaitTask(std::move(task)), std::optional<int>(1));
        QCOMPARE(closed.count(), 1);
        QCOMPARE(dialogs.openCount(), 0);
        // The request is still alive after its answer, because its deletion is only queued. That
        // is why a guard pointer can be taken from the raw pointer here.
        QPointer<DialogRequest> gone(request);
        // Delivers the queued deleteLater at once, as no event loop is running between these lines
        // to do it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!gone);
    }

    void dismiss_onlyWhereAllowed()
    {
        kdstest::ManualClock clock;
        DialogService dialogs(clock);
        auto open = dialogs.open(twoButtons(true));
        dialogs.current()->dismiss();
        // A dismissal gives an empty optional, distinct from 0, which means that the first button
        // was pressed.
        QCOMPARE(kdstest::awaitTask(std::move(open)), std::optional<int>());

        auto fixed = dialogs.open(twoButtons(false));
        dialogs.current()->dismiss();
        QVERIFY(!fixed.isReady());
        // The refused dismiss left the request open and usable, so its buttons still work and the
        // caller receives 0.
        dialogs.current()->answer(0);
        QCOMPARE(kdstest::awaitTask(std::move(fixed)), std::optional<int>(0));
    }

    void stacked_topIsCurrent_andEachAnswersItsOwnCaller()
    {
        kdstest::ManualClock clock;
        DialogService dialogs(clock);
        // Counts one change for each open and one for each close, so the two dialogs below add up
        // to 4.
        QSignalSpy changed(&dialogs, &DialogService::openDialogsChanged);
        DialogOptions first = twoButtons(true);
        first.title = u"first"_s;
        DialogOptions second = twoButtons(true);
        second.title = u"second"_s;
        auto a = dialogs.open(first);
        auto b = dialogs.open(second);
        QCOMPARE(dialogs.openDialogs().size(), 2);
        QCOMPARE(dialogs.current()->title(), u"second"_s);
        // The later dialog is answered first, which uncovers the earlier one. The tasks are then
        // awaited in the opposite order, showing that each holds its own result: 0 for the first
        // dialog and 1 for the second.
        dialogs.current()->answer(1);
        QCOMPARE(dialogs.current()->title(), u"first"_s);
        dialogs.current()->answer(0);
        QCOMPARE(kdstest::awaitTask(std::move(a)), std::optional<int>(0));
        QCOMPARE(kdstest::awaitTask(std::move(b)), std::optional<int>(1));
        QCOMPARE(changed.count(), 4);
        QVERIFY(!dialogs.current());
    }

    void contentDialog_answersThroughItsController_andTheCallerReadsIt()
    {
        kdstest::ManualClock clock;
        DialogService dialogs(clock);
        // Declared outside the block so that it can tell whether the pad still exists after the
        // shared pointers in the block have gone.
        QPointer<PadController> watched;
        {
            auto pad = makeDialogController<PadController>(50);
            watched = pad.get();
            auto task = askQuantity(dialogs, pad);
            // Drops the test's own reference. If neither the coroutine nor the dialog held the
            // pad, the controller read below would already be on its way out.
            pad.reset(); // the caller's frame and the dialog hold it now
            DialogRequest *request = dialogs.current();
            QVERIFY(request);
            QVERIFY(request->hasComponent());
            QCOMPARE(request->component(), QUrl(u"qrc:/test/Pad.qml"_s));
            // The style text given to the content is its own vocabulary and not the enumerator's
            // name: filledOrange is handed over as "filled".
            QCOMPARE(request->buttonList().at(1).toMap().value(u"style"_s).toString(), u"filled"_s);
            // A test answers the dialog through its controller, as the QML content would.
            auto *controller = qobject_cast<PadController *>(request->controller());
            QVERIFY(controller);
            // The two digits make 0 * 10 + 1 = 1 and then 1 * 10 + 2 = 12. This is below the limit
            // of 50, so 12 is what askQuantity() returns after enter() has answered 1.
            controller->press(1);
            controller->press(2);
            controller->enter();
            QVERIFY(task.isReady());
            QCOMPARE(kdstest::awaitTask(std::move(task)), std::optional<int>(12));
            QCOMPARE(dialogs.openCount(), 0);
        }
        // Gone once both let go, through the event loop.
        QVERIFY(watched);
        // Two passes are made so that a deletion still queued after the first one, such as one
        // posted while another object was being destroyed, is delivered as well.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!watched);
    }

    void contentDialog_cancelledByItsController_evenWhereATapOutsideMayNot()
    {
        kdstest::ManualClock clock;
        DialogService dialogs(clock);
        // The test keeps its reference this time, because it still calls the pad after the dialog
        // has closed.
        auto pad = makeDialogController<PadController>(9);
        auto task = askQuantity(dialogs, pad);
        dialogs.current()->dismiss(); // not dismissible
        QVERIFY(!task.isReady());
        // A quantity of 7 is typed first, so the empty result below shows that a cancel discards a
        // number and not merely that none was entered.
        pad->press(7);
        pad->cancel();
        QCOMPARE(kdstest::awaitTask(std::move(task)), std::optional<int>());
        // The confirm button after a cancel changes nothing: the dialog is closed.
        pad->enter();
        QCOMPARE(dialogs.openCount(), 0);
    }

    // Each row names an action and not a button index, since a tap outside has no index. The test
    // function maps the names to answer(1), answer(0) and dismiss().
    void confirm_isTrueOnlyForTheConfirmButton_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("expected");
        QTest::newRow("confirm") << u"confirm"_s << true;
        QTest::newRow("cancel") << u"cancel"_s << false;
        QTest::newRow("tap outside") << u"dismiss"_s << false;
    }
    void confirm_isTrueOnlyForTheConfirmButton()
    {
        QFETCH(QString, action);
        QFETCH(bool, expected);
        kdstest::ManualClock clock;
        DialogService dialogs(clock);
        // The spy has to exist before confirm() is called, because dialogOpened is emitted during
        // that call.
        QSignalSpy opened(&dialogs, &DialogService::dialogOpened);
        auto task = dialogs.confirm(u"确认退出登录"_s, u"确定要退出登录吗？"_s, u"取消"_s, u"退出登录"_s,
                                    DialogButtonStyle::danger, u"LogoutConfirm"_s);
        DialogRequest *request = dialogs.current();
        QVERIFY(request);
        // The first argument of the first emission is the dialog's kind. QList::value() gives an
        // empty entry when nothing was emitted, so a missing signal fails the comparison instead
        // of reading out of range.
        QCOMPARE(opened.value(0).value(0).toString(), u"LogoutConfirm"_s);
        QCOMPARE(request->title(), u"确认退出登录"_s);
        QCOMPARE(request->text(), u"确定要退出登录吗？"_s);
        QCOMPARE(request->buttonTexts(), (QStringList{u"取消"_s, u"退出登录"_s}));
        QCOMPARE(request->buttonList().at(0).toMap().value(u"style"_s).toString(), u"text"_s);
        QCOMPARE(request->buttonList().at(1).toMap().value(u"style"_s).toString(), u"danger"_s);
        // confirm() is given no option for this, so its dialogs can be dismissed by default; the
        // "tap outside" row depends on that.
        QVERIFY(request->dismissible());
        if (action == u"confirm"_s)
            request->answer(1);
        else if (action == u"cancel"_s)
            request->answer(0);
        else
            request->dismiss();
        QVERIFY(task.isReady());
        // The task gives a plain bool: the cancel button and a dismissal both become false, and
        // the caller cannot tell them apart.
        QCOMPARE(kdstest::awaitTask(std::move(task)), expected);
    }

    void notice_showsForItsDuration_andANewOneTakesItsPlace()
    {
        kdstest::ManualClock clock;
        DialogService dialogs(clock);
        QSignalSpy changed(&dialogs, &DialogService::noticeChanged);
        QVERIFY(!dialogs.isNoticeShown());
        dialogs.showNotice({.text = u"呼叫:成功"_s});
        QVERIFY(dialogs.isNoticeShown());
        QCOMPARE(dialogs.noticeText(), u"呼叫:成功"_s);
        QVERIFY(!dialogs.noticeIsError());
        // The manual clock moves time by hand, so the limits are tested to the millisecond. The
        // second notice starts at 1500 and lasts 3000, which puts its end at 4500; the steps below
        // stop at 4499 and then at 4500.
        clock.advance(1500);
        dialogs.showNotice(
            {.text = u"操作失败"_s, .tone = NoticeTone::error, .icon = u"print_disabled"_s, .durationMs = 3000});
        QCOMPARE(dialogs.noticeText(), u"操作失败"_s);
        QVERIFY(dialogs.noticeIsError());
        QCOMPARE(dialogs.noticeIcon(), u"print_disabled"_s);
        // The first notice's time does not cut the second one short.
        clock.advance(2999);
        QVERIFY(dialogs.isNoticeShown());
        clock.advance(1);
        QVERIFY(!dialogs.isNoticeShown());
        // The text is cleared when the notice expires, not just hidden.
        QCOMPARE(dialogs.noticeText(), QString());
        // One change for the first notice, one for its replacement and one for the expiry. A
        // separate hide between the two notices would make it 4.
        QCOMPARE(changed.count(), 3);
    }
};

KDS_TEST_CLASS(DialogServiceTest)
#include "dialog_service_test.moc"
