// The dialog service: how controllers' awaits are answered, dismissed and stacked.
#include "core/ui/dialog_service.h"
#include "platform_fakes/fake_system.h"
#include "test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {
// The order of the buttons matters: callers get an index back, 0 for the first button and 1 for
// the second, and the tests answer with these numbers.
DialogSpec twoButtons(bool dismissible)
{
    DialogSpec spec;
    spec.title = u"标题"_s;
    spec.text = u"内容"_s;
    spec.buttons = {{u"取消"_s, DialogButtonStyle::text}, {u"确认"_s, DialogButtonStyle::danger}};
    spec.dismissible = dismissible;
    return spec;
}
} // namespace

class DialogServiceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void answer_resumesTheCallerWithTheButton()
    {
        DialogService dialogs;
        // Both spies are attached before open(), which announces the dialog during the call
        // itself.
        QSignalSpy opened(&dialogs, &DialogService::dialogOpened);
        QSignalSpy closed(&dialogs, &DialogService::dialogClosed);
        auto task = dialogs.open(twoButtons(true));
        // Asked while the task is still held here: awaitTask() takes it over by move further down.
        QVERIFY(!task.isReady());
        QCOMPARE(opened.count(), 1);
        DialogRequest *request = dialogs.current();
        QVERIFY(request);
        // The button list carries the style as its name, not as the enum's number.
        QCOMPARE(request->buttonList().at(1).toMap().value(u"style"_s).toString(), u"danger"_s);
        request->answer(7); // no such button: still open
        QVERIFY(!task.isReady());
        request->answer(1);
        QVERIFY(task.isReady());
        QCOMPARE(kdstest::awaitTask(std::move(task)), std::optional<int>(1));
        QCOMPARE(closed.count(), 1);
        QCOMPARE(dialogs.openCount(), 0);
        // Taken while the answered request still exists. Its deletion is a posted event, which the
        // next line delivers; until then the pointer stays usable, as it must for code still
        // running inside answer().
        QPointer<DialogRequest> gone(request);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!gone);
    }

    void dismiss_onlyWhereAllowed()
    {
        DialogService dialogs;
        auto open = dialogs.open(twoButtons(true));
        dialogs.current()->dismiss();
        // A dismissal gives an empty optional, which is not the same as 0, the index of the first
        // button.
        QCOMPARE(kdstest::awaitTask(std::move(open)), std::optional<int>());

        auto fixed = dialogs.open(twoButtons(false));
        // Ignored for this dialog: the caller keeps waiting until a button answers.
        dialogs.current()->dismiss();
        QVERIFY(!fixed.isReady());
        dialogs.current()->answer(0);
        QCOMPARE(kdstest::awaitTask(std::move(fixed)), std::optional<int>(0));
    }

    void stacked_topIsCurrent_andEachAnswersItsOwnCaller()
    {
        DialogService dialogs;
        QSignalSpy changed(&dialogs, &DialogService::openDialogsChanged);
        DialogSpec first = twoButtons(true);
        first.title = u"first"_s;
        DialogSpec second = twoButtons(true);
        second.title = u"second"_s;
        auto a = dialogs.open(first);
        auto b = dialogs.open(second);
        QCOMPARE(dialogs.openDialogs().size(), 2);
        QCOMPARE(dialogs.current()->title(), u"second"_s);
        // The top dialog belongs to the second caller. The two get different answers, 1 here and 0
        // below, so that a mix-up between them would show.
        dialogs.current()->answer(1);
        QCOMPARE(dialogs.current()->title(), u"first"_s);
        dialogs.current()->answer(0);
        // Awaited in the opposite order of the answers: a finished task keeps its result until it
        // is asked for.
        QCOMPARE(kdstest::awaitTask(std::move(a)), std::optional<int>(0));
        QCOMPARE(kdstest::awaitTask(std::move(b)), std::optional<int>(1));
        // Two openings and two answers, one change each.
        QCOMPARE(changed.count(), 4);
        QVERIFY(!dialogs.current());
    }
};

KDS_TEST_CLASS(DialogServiceTest)
#include "dialog_service_test.moc"
