/*
 * Builds the screens that show the kitchen voice settings panel. Each scene first sets the
 * configuration it needs on the rig, then signs in, goes to the settings route and lays the panel
 * over it through showVoicePanel. The scenes ending in _end finally scroll down, which works only
 * once the panel is on the stage.
 */
#include "audio_fakes/voice_scenes.h"

#include "core/router/route_paths.h"
#include "features/settings/voice/kds_voice_panel_controller.h"
#include "merrow/core/exception_text.h"

#include <QQuickItem>

using namespace Qt::StringLiterals;

namespace kdstest {

namespace {

// The controller is a required property, so it must be handed over when the page is created. The
// 48 added to the height is the 24 offset above plus the same space below. The width leaves 24 on
// each side up to a limit: a 1000 wide host gives 952, a 1200 wide one gives 960.
// scrollVoicePanelToEnd finds the Flickable by its objectName, so the two must change together.
const QByteArray kPanelHost = "import QtQuick\n"
                              "import QtQuick.Controls.Basic\n"
                              "import Kds\n"
                              "Page {\n"
                              "    id: host\n"
                              "    required property KdsVoicePanelController controller\n"
                              "    anchors.fill: parent\n"
                              "    background: Rectangle { color: Theme.pageBackground }\n"
                              "    header: KdsTitleBar { title: Texts.t(\"drawer_system_settings\") }\n"
                              "    Flickable {\n"
                              "        objectName: \"voicePanelScroll\"\n"
                              "        anchors.fill: parent\n"
                              "        clip: true\n"
                              "        contentHeight: panel.implicitHeight + 48\n"
                              "        KdsVoicePanel {\n"
                              "            id: panel\n"
                              "            x: 24\n"
                              "            y: 24\n"
                              "            width: Math.min(host.width - 48, 960)\n"
                              "            controller: host.controller\n"
                              "        }\n"
                              "    }\n"
                              "}\n";

// Every optional block on: urge and called-dish templates, the timeout alert by voice.
void everyBlockOn(ShellRig &rig)
{
    // Changing a copy of the current state keeps the fields not named here, so this and english
    // can be applied in either order.
    kds::KdsConfig c = rig.config->state();
    c.kdsUrgeVoiceEnabled = true;
    c.kdsCalledVoiceEnabled = true;
    c.kdsTimeoutEnabled = true;
    c.kdsTimeoutAlertMode = kds::KdsTimeoutAlertMode::voice;
    c.kdsTimeoutAlarmCount = 3;
    c.kdsVoiceRate = 1.2;
    c.kdsVoiceVolume = 0.8;
    rig.config->setState(c);
}

void english(ShellRig &rig)
{
    kds::KdsConfig c = rig.config->state();
    c.langset = u"en-GB"_s;
    rig.config->setState(c);
}

} // namespace

kds::KdsVoicePanelController *showVoicePanel(ShellRig &rig, ShellStage &stage)
{
    // The error callback holds the rig by reference, so the rig must outlive the controller.
    auto *controller = new kds::KdsVoicePanelController(
        *rig.config, rig.container.audio(), rig.texts, rig.dialogs,
        [&rig](std::exception_ptr e) { rig.uncaught.append(merrow::exceptionText(e)); });
    rig.settle(); // the voice service's deferred start
    QQuickItem *host = stage.overlay(kPanelHost, {{u"controller"_s, QVariant::fromValue(controller)}});
    // Until the host exists nothing owns the controller, so it is deleted by hand when the overlay
    // fails.
    if (!host) {
        delete controller;
        return nullptr;
    }
    // From here the host owns the controller and deletes it when it is destroyed itself.
    controller->setParent(host);
    return controller;
}

void scrollVoicePanelToEnd(ShellStage &stage)
{
    stage.grab(); // lays the panel out
    for (QObject *found : stage.find(u"voicePanelScroll"_s)) {
        // The furthest scroll position is the content height less the visible height: 1500 in a
        // view of 700 gives 800. Content shorter than the view would give a negative value, so it
        // is held at 0.
        const qreal end = found->property("contentHeight").toReal() - found->property("height").toReal();
        found->setProperty("contentY", std::max<qreal>(0, end));
    }
}

const QList<ShellScene> &voiceScenes()
{
    // Built on the first call and kept, so the returned reference stays valid. The lambdas capture
    // nothing and work only on the rig and stage they are given.
    static const QList<ShellScene> scenes = {
        {u"voice_panel_zh"_s,
         [](ShellRig &rig, ShellStage &stage) {
             rig.setAuthenticated(true);
             rig.router->go(kds::routes::kdsSettings);
             showVoicePanel(rig, stage);
         }},
        {u"voice_panel_zh_end"_s,
         [](ShellRig &rig, ShellStage &stage) {
             everyBlockOn(rig);
             rig.setAuthenticated(true);
             rig.router->go(kds::routes::kdsSettings);
             showVoicePanel(rig, stage);
             scrollVoicePanelToEnd(stage);
         }},
        {u"voice_panel_en"_s,
         [](ShellRig &rig, ShellStage &stage) {
             // Language and optional blocks are set before the panel is made, so the controller is
             // created with them already in place.
             english(rig);
             everyBlockOn(rig);
             rig.setAuthenticated(true);
             rig.router->go(kds::routes::kdsSettings);
             showVoicePanel(rig, stage);
         }},
        {u"voice_panel_en_end"_s,
         [](ShellRig &rig, ShellStage &stage) {
             english(rig);
             everyBlockOn(rig);
             rig.setAuthenticated(true);
             rig.router->go(kds::routes::kdsSettings);
             showVoicePanel(rig, stage);
             scrollVoicePanelToEnd(stage);
         }},
    };
    return scenes;
}

} // namespace kdstest
