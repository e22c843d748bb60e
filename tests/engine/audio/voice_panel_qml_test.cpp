// The voice settings panel in the application's window offscreen: it loads without a QML warning, its
// blocks follow the configuration, and typing in an editor stores the template.
#include "audio_fakes/voice_scenes.h"
#include "core/router/route_paths.h"
#include "features/settings/voice/kds_voice_panel_controller.h"
#include "test_registry.h"

#include <QQuickItem>
#include <QRegularExpression>
#include <QSGRendererInterface>
#include <QTest>

using namespace kds;
using namespace Qt::StringLiterals;

namespace {

// Looks only at the first object with that name. isVisible() also turns false when a parent is
// hidden, and a name that is not found gives false, so a negated check passes for an item that was
// never created.
bool shown(kdstest::ShellStage &stage, const QString &objectName)
{
    const QList<QObject *> found = stage.find(objectName);
    return !found.isEmpty() && qobject_cast<QQuickItem *>(found.first())->isVisible();
}

} // namespace

class VoicePanelQmlTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The graphics API has to be chosen before the first window sets up its scene graph, and
    // initTestCase() runs ahead of the tests.
    void initTestCase() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }
    // Qt drops these patterns at the end of each test function, so they are set again before each
    // one.
    void init() { QTest::failOnWarning(QRegularExpression(u".*"_s)); }

    void blocksFollowTheSettings()
    {
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, QSize(1280, 720));
        rig.setAuthenticated(true);
        rig.router->go(routes::kdsSettings);
        KdsVoicePanelController *panel = kdstest::showVoicePanel(rig, stage);
        QVERIFY2(panel, qPrintable(stage.error()));
        stage.grab();
        QVERIFY(shown(stage, u"voiceEnabledSwitch"_s));
        QVERIFY(!shown(stage, u"urgeTemplate"_s));
        QVERIFY(!shown(stage, u"timeoutDetails"_s));
        QVERIFY(!shown(stage, u"engineWarning"_s));
        // The count includes editors in hidden blocks: urgeTemplate is not visible here, yet all
        // six are found.
        QCOMPARE(stage.find(u"templateEditor"_s).size(), 6);

        panel->setUrgeEnabled(true);
        panel->setTimeoutEnabled(true);
        rig.settle();
        stage.grab();
        QVERIFY(shown(stage, u"urgeTemplate"_s));
        QVERIFY(shown(stage, u"timeoutDetails"_s));
        QVERIFY(!shown(stage, u"timeoutTemplate"_s)); // alarm mode
        QVERIFY(!stage.find(u"alarmCountMinus"_s).first()->property("enabled").toBool());

        panel->setTimeoutVoiceMode(true);
        rig.settle();
        stage.grab();
        QVERIFY(shown(stage, u"timeoutTemplate"_s));
        QCOMPARE(stage.find(u"engineChoice"_s).first()->property("count").toInt(), 3);
        QVERIFY(rig.uncaught.isEmpty());
    }

    void typingStoresTheTemplate()
    {
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, QSize(1280, 720));
        rig.setAuthenticated(true);
        rig.router->go(routes::kdsSettings);
        QVERIFY2(kdstest::showVoicePanel(rig, stage), qPrintable(stage.error()));
        // Unlike the test above, this one checks active focus and sends keys to the window, so the
        // window has to be shown first.
        stage.window()->show();
        stage.grab();
        auto *editor = qobject_cast<QQuickItem *>(stage.find(u"templateEditor"_s).first());
        editor->forceActiveFocus();
        QVERIFY(editor->hasActiveFocus());
        // The editor starts with the stored template. With all of it selected, the first key
        // replaces it; otherwise "a1" would be mixed into the old text.
        QMetaObject::invokeMethod(editor, "selectAll");
        QTest::keyClick(stage.window(), 'a');
        QTest::keyClick(stage.window(), '1');
        rig.settle();
        QCOMPARE(rig.config->state().kdsNewOrderTemplate, u"a1"_s);
    }
};

KDS_TEST_CLASS(VoicePanelQmlTest)
#include "voice_panel_qml_test.moc"
