// The queue-calling board and its settings page in the application's window offscreen: the board shows its
// queues and the call; any QML warning fails (the route sweep renders every scene at every size).
#include "guest_fakes/tv_scenes.h"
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
};

KDS_TEST_CLASS(TvQmlTest)

#include "tv_qml_test.moc"
