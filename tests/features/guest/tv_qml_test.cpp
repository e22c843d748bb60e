// The queue-calling board and its settings page in the application's window offscreen: the board shows its
// queues and the call; any QML warning fails (the route sweep renders every scene at every size).
#include "core/l10n/kds_text_keys.h"
#include "core/router/route_paths.h"
#include "features/settings/kds_settings_controller.h"
#include "guest_fakes/tv_scenes.h"
#include "merrow/crash/crash_handler.h"
#include "test_registry.h"

#include <QQuickItem>
#include <QRegularExpression>
#include <QSGRendererInterface>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QStringList textsOf(kdstest::ShellStage &stage, const QString &objectName)
{
    QStringList texts;
    for (QObject *o : stage.find(objectName))
        if (auto *item = qobject_cast<QQuickItem *>(o); item && item->isVisible())
            texts.append(o->property("text").toString());
    return texts;
}

} // namespace

class TvQmlTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }
    void init() { QTest::failOnWarning(QRegularExpression(u".*"_s)); }

    void board_showsItsQueuesAndTheCall()
    {
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, QSize(1920, 1080));
        kdstest::tvScenes().at(0).act(rig, stage);
        stage.grab();
        QCOMPARE(textsOf(stage, u"tvTitle"_s), QStringList{u"排队叫号"_s});
        QCOMPARE(textsOf(stage, u"tvQueueHeading"_s).value(0), u"小桌(1-2人)(3道)"_s);
        QVERIFY(textsOf(stage, u"tvQueueEmpty"_s).isEmpty());
        QVERIFY(textsOf(stage, u"tvPopupNumber"_s).isEmpty());
        rig.container.kqdState().notifyCall(kds::QueueCall::fromMap(Json{{"queueNo", "A018"}}));
        stage.grab();
        QVERIFY(textsOf(stage, u"tvPopupNumber"_s).contains(u"A018"_s));
        // The settings icon opens the settings over the board.
        QMetaObject::invokeMethod(stage.find(u"tvSettingsButton"_s).value(0), "clicked");
        stage.grab();
        QCOMPARE(rig.router->currentLocation(), u"/kds/call-settings"_s);
    }

    // The board left for another mode as a manager does it: the settings over the board switch the display
    // to the kiosk. The board's queues empty and the board goes without a warning, so no crash notice shows
    // on the guests' screen.
    void board_leftForTheKiosk_raisesNoWarning()
    {
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, QSize(1920, 1080));
        merrow::CrashHandler::attachEngine(qmlEngine(stage.window()));
        kdstest::showTvBoard(rig);
        stage.grab();
        rig.router->push(kds::routes::kdsSettings);
        stage.grab();
        auto *settings = qobject_cast<kds::KdsSettingsController *>(rig.router->current()->controller());
        QVERIFY(settings);
        const kds::KdsLocalizations &t = rig.texts.current();
        const QVariantList groups = settings->groups();
        for (int i = 0; i < groups.size(); ++i)
            if (groups.at(i).toMap().value(u"title"_s).toString() == t.text(kds::tk::settings_display_config))
                settings->selectGroup(i);
        kds::FormModel *form = nullptr;
        for (QObject *o : settings->sections())
            if (auto *f = qobject_cast<kds::FormModel *>(o); f && f->row(u"SYS_MODEL_TYPE"_s))
                form = f;
        QVERIFY(form);
        form->edit(u"SYS_MODEL_TYPE"_s, 1); // the kiosk
        QVERIFY(rig.answer(t.text(kds::tk::settings_confirm_switch)));
        stage.grab();
        QCOMPARE(rig.config->state().sysModelType, kds::SysModelType::tn);
        QCOMPARE(rig.router->currentLocation(), kds::routes::kdsLogin);
        rig.setAuthenticated(true);
        rig.router->go(kds::routes::kdsTakeNumber);
        stage.grab();
        QVERIFY(!merrow::CrashHandler::currentNotice());
        QVERIFY(rig.uncaught.isEmpty());
    }
};

KDS_TEST_CLASS(TvQmlTest)

#include "tv_qml_test.moc"
