// The queue-calling board and its settings page in the application's window offscreen: every scene
// loads without a QML warning at the television's sizes, shows its data, and is written out as PNG for
// review (beside the test program, in tv_screens/).
#include "guest_fakes/tv_scenes.h"
#include "test_registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSGRendererInterface>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Hidden items are skipped, also those hidden through a parent, so an empty list means that
// nothing of that name is on show, not that no such object exists.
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
    // The graphics API must be chosen before the first QQuickWindow is made, hence once here; the
    // software renderer needs no GPU.
    void initTestCase() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }
    // QTest drops this setting when a test function ends, so it is made again before each one and
    // each data row. The pattern matches any text.
    void init() { QTest::failOnWarning(QRegularExpression(u".*"_s)); }

    void scenes_data()
    {
        kdstest::addSceneRows(kdstest::tvScenes(), {QSize(1920, 1080), QSize(1280, 720), QSize(1080, 1920)});
    }
    void scenes()
    {
        QFETCH(int, scene);
        QFETCH(QSize, size);
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, size);
        QVERIFY2(stage.error().isEmpty(), qPrintable(stage.error()));
        const kdstest::ShellScene &s = kdstest::tvScenes().at(scene);
        s.act(rig, stage);
        const QImage frame = stage.grab();
        // Asked a second time because the scene's own steps and the drawing come after the first
        // check.
        QVERIFY2(stage.error().isEmpty(), qPrintable(stage.error()));
        QCOMPARE(frame.size(), size);
        QVERIFY(rig.uncaught.isEmpty());
        const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath(u"tv_screens"_s);
        QVERIFY(QDir().mkpath(folder));
        // Scene and size are both in the name, so rows don't overwrite each other: a scene "x" at
        // 1280 by 720 gives x_1280x720.png.
        QVERIFY(frame.save(QDir(folder).filePath(u"%1_%2x%3.png"_s.arg(s.name).arg(size.width()).arg(size.height()))));
    }

    void board_showsItsQueuesAndTheCall()
    {
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, QSize(1920, 1080));
        // The texts expected below are those of the first scene in the list, so reordering the
        // scenes breaks this test.
        kdstest::tvScenes().at(0).act(rig, stage);
        stage.grab();
        QCOMPARE(textsOf(stage, u"tvTitle"_s), QStringList{u"排队叫号"_s});
        // value(0) gives an empty string for an empty list, so a missing heading fails the
        // comparison instead of reading out of range.
        QCOMPARE(textsOf(stage, u"tvQueueHeading"_s).value(0), u"小桌(1-2人)(3道)"_s);
        QVERIFY(textsOf(stage, u"tvQueueEmpty"_s).isEmpty());
        QVERIFY(textsOf(stage, u"tvPopupNumber"_s).isEmpty());
        // No number was on show just before, so the A018 found afterwards comes from this call.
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
