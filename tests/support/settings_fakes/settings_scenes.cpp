/*
 * Builds the pictures of the settings screen, one for each group, and of the two quick settings
 * screens. A scene writes language, mode and background into the configuration before it signs in
 * and opens the route, then lets the rig settle. The group pictures need one more step, because
 * the group is chosen on the controller of the page once it is open.
 */
#include "settings_fakes/settings_scenes.h"

#include "core/router/route_paths.h"
#include "features/settings/kds_settings_controller.h"

using namespace Qt::StringLiterals;

namespace kdstest {

namespace {

// For Chinese it changes nothing, so those scenes show the language the rig already has.
void inLanguage(ShellRig &rig, bool english)
{
    if (!english)
        return;
    kds::KdsConfig c = rig.config->state();
    c.langset = u"en-GB"_s;
    rig.config->setState(c);
}

// Group and language make the name, so group 3 in English is settings_group3_en. The values are
// captured by copy because the scene runs later.
ShellScene settingsGroup(int group, bool english)
{
    return {u"settings_group%1_%2"_s.arg(group).arg(english ? u"en"_s : u"zh"_s),
            [group, english](ShellRig &rig, ShellStage &) {
                inLanguage(rig, english);
                rig.setAuthenticated(true);
                rig.router->go(kds::routes::kdsSettings);
                rig.settle();
                // The group can only be chosen on the open page's controller, hence the settle
                // before this. The second settle lets the newly selected group finish its layout.
                if (auto *c = qobject_cast<kds::KdsSettingsController *>(rig.router->current()->controller()))
                    c->selectGroup(group);
                rig.settle();
            }};
}

// dark: a kitchen that runs on black (BG_BLACK).
ShellScene quickSettings(const QString &name, const QString &route, kds::SysModelType mode, bool english,
                         bool dark = false)
{
    return {name + (dark ? u"_dark"_s : QString()) + (english ? u"_en"_s : u"_zh"_s),
            [route, mode, english, dark](ShellRig &rig, ShellStage &) {
                inLanguage(rig, english);
                // Read after inLanguage has written its change; a copy taken earlier would put the
                // old language back.
                kds::KdsConfig c = rig.config->state();
                c.sysModelType = mode;
                c.bgBlack = dark;
                rig.config->setState(c);
                rig.setAuthenticated(true);
                rig.router->go(route);
                rig.settle();
            }};
}

} // namespace

// Ten groups and four quick settings pictures in each language make 28 scenes. The quick screens
// differ in mode as well as route: fast_setting runs as kqd, table_set as kds.
const QList<ShellScene> &settingsScenes()
{
    static const QList<ShellScene> scenes = [] {
        QList<ShellScene> list;
        for (bool english : {false, true}) {
            for (int group = 0; group < 10; ++group)
                list.append(settingsGroup(group, english));
            list.append(quickSettings(u"fast_setting"_s, kds::routes::kdsFastSetting, kds::SysModelType::kqd, english));
            list.append(quickSettings(u"table_set"_s, kds::routes::kdsTableSet, kds::SysModelType::kds, english));
            list.append(
                quickSettings(u"fast_setting"_s, kds::routes::kdsFastSetting, kds::SysModelType::kqd, english, true));
            list.append(quickSettings(u"table_set"_s, kds::routes::kdsTableSet, kds::SysModelType::kds, english, true));
        }
        return list;
    }();
    return scenes;
}

} // namespace kdstest
