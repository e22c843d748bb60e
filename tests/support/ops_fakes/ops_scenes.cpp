/*
 * Builds the scenes for the ops page, its diagnostics dialogs, cache clearing and remote
 * assistance, each in the rig's starting language and in English. A scene sets the language first,
 * then signs in, navigates and settles the rig before it starts a dialog. Scenes on the ops page
 * go through openOps(), which also fills a fresh samples table and refreshes the assistant before
 * navigating. The dialog flows run detached, so the rig is settled again after starting them.
 */
#include "ops_fakes/ops_scenes.h"

#include "await.h"
#include "core/router/route_paths.h"
#include "engine/ops/metric_sampler.h"
#include "features/shared/diagnostics/diagnostics_dialogs.h"
#include "merrow/database/multi_database_manager.h"
#include "shell_fakes/shell_fixture.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kdstest {

namespace {

void inLanguage(ShellRig &rig, bool english)
{
    // The rig's starting language is left as it is for the _zh scenes.
    if (!english)
        return;
    kds::KdsConfig c = rig.config->state();
    c.langset = u"en-GB"_s;
    rig.config->setState(c);
}

// The samples table of the scene, open until the next scene.
ShellDatabases &sceneDatabases()
{
    static std::unique_ptr<ShellDatabases> databases;
    // Destroys the old databases before the new ones are built; the assignment alone would
    // construct the second set while the first still existed.
    databases.reset();
    databases = std::make_unique<ShellDatabases>();
    return *databases;
}

// Two drives, sampling on, and a day of samples every 15 minutes.
void prepareOps(ShellRig &rig)
{
    rig.environment.commands.answer(u"powershell"_s, u"Win32_LogicalDisk"_s,
                                    u"C:,255987462144,41875931136,NTFS\r\nD:,1000186310656,52613349376,NTFS\r\n"_s);
    rig.setStaff(u"1001"_s, u"王师傅"_s);
    rig.state.updateStore(kds::StoreInfo::fromMap(Json{{"storeName", "南京路店"}, {"userName", "nanjing01"}}));
    auto dao = std::make_shared<kds::MetricSampleDao>(sceneDatabases().adapter(merrow::DatabaseCategory::log));
    // Taken from the rig's clock, so the samples line up with the time the rig goes by.
    const qint64 now = rig.clock.now().toMSecsSinceEpoch();
    for (int i = 0; i < 96; ++i) {
        kds::MetricSample s;
        // Oldest first: i = 0 lies 95 * 15 = 1425 minutes back, i = 95 falls on now.
        s.sampleTime = now - qint64(95 - i) * 15 * 60000;
        // Eight samples make a two-hour block, and the first of every three blocks is peak: i 0 to
        // 7 is peak, 8 to 23 offpeak, 24 to 31 peak again. The labels do not follow the peak
        // periods configured below.
        s.period = (i / 8) % 3 == 0 ? u"peak"_s : u"offpeak"_s;
        // Computed from i alone, so each run draws the same curves. Memory stays within 35 to 79
        // percent and processor load within 18 to 48.
        s.memPercent = 55 + 20 * std::sin(i / 9.0) + (i % 5);
        s.cpuPercent = 18 + 30 * std::abs(std::sin(i / 5.0));
        // Agrees with drive C: above, where 41875931136 of 255987462144 bytes are free, so 83.6
        // percent is used.
        s.diskPercent = 83.6;
        s.netLatencyMs = 3 + (i % 7);
        awaitTask(dao->insert(s));
    }
    kds::MetricSamplerController &sampler = rig.container.metricSampler();
    sampler.setDao(dao);
    Json entries = Json::object();
    // The settings are JSON text stored under the key, not a nested object.
    entries[kds::MetricSamplerConfig::jsonKey] =
        R"({"enabled":true,"peakPeriods":[{"start":"10:00","end":"14:00"},{"start":"17:00","end":"20:30"}],"peakIntervalMin":10,"offpeakIntervalMin":60,"maxSamples":2000})";
    const kds::MetricSamplerConfig settings = kds::MetricSamplerConfig::fromMap(entries);
    awaitTask(rig.config->edit([settings](kds::KdsConfig &c) { c.metricSampler = settings; }));
    // Comes last, once the samples, the sampler's table and its settings are all in place.
    finishTask(rig.clock, rig.container.opsAssistant().refresh());
}

void openOps(ShellRig &rig, bool english)
{
    inLanguage(rig, english);
    prepareOps(rig);
    rig.setAuthenticated(true);
    rig.router->go(kds::routes::kdsOps);
    rig.settle();
}

QString suffix(bool english)
{
    return english ? u"_en"_s : u"_zh"_s;
}

} // namespace

const QList<ShellScene> &opsScenes()
{
    // Built on first use by a lambda called at once. The scenes capture english by value because
    // they run after the loop variable is gone.
    static const QList<ShellScene> scenes = [] {
        QList<ShellScene> list;
        for (bool english : {false, true}) {
            list.append({u"ops_assistant"_s + suffix(english),
                         [english](ShellRig &rig, ShellStage &) { openOps(rig, english); }});
            // Scrolled to its end: the folder sizes, the sampler's settings, the history and the adapters.
            list.append({u"ops_assistant_end"_s + suffix(english), [english](ShellRig &rig, ShellStage &stage) {
                             openOps(rig, english);
                             stage.grab();
                             for (QObject *scroll : stage.find(u"opsScroll"_s)) {
                                 // The furthest offset is the content height less the visible
                                 // height: 1500 in a view of 600 gives 900. Content shorter than
                                 // the view gives a negative number, which the max below holds at
                                 // 0.
                                 const qreal end =
                                     scroll->property("contentHeight").toReal() - scroll->property("height").toReal();
                                 scroll->setProperty("contentY", std::max<qreal>(0, end));
                             }
                         }});
            list.append({u"ops_upload_choice"_s + suffix(english), [english](ShellRig &rig, ShellStage &) {
                             openOps(rig, english);
                             // The QPointer turns null if the page's controller is destroyed while
                             // the detached run is still going.
                             merrow::runDetached(rig.assembly.diagnostics().handleUploadLogWithDialog(
                                                     QPointer<QObject>(rig.router->current()->controller())),
                                                 merrow::logErrors(u"scene"_s));
                             rig.settle();
                         }});
            list.append({u"ops_upload_progress"_s + suffix(english), [english](ShellRig &rig, ShellStage &) {
                             openOps(rig, english);
                             // The bucket is not configured in the rig: the run ends failed, with its hint.
                             merrow::runDetached(rig.assembly.diagnostics().uploadDiagnosticsAndShow(
                                                     QPointer<QObject>(rig.router->current()->controller()), 1, true),
                                                 merrow::logErrors(u"scene"_s));
                             // The detached run leaves nothing to await here, so the rig is
                             // settled repeatedly until a dialog is seen open.
                             driveUntil([&rig] { return rig.dialogs.openCount() > 0; }, [&rig] { rig.settle(); }, 50,
                                        10);
                             rig.settle();
                         }});
            list.append({u"ops_clear_cache"_s + suffix(english), [english](ShellRig &rig, ShellStage &) {
                             // Starts from the settings page and skips openOps(), so no samples
                             // are prepared and the previous scene's databases stay open.
                             inLanguage(rig, english);
                             rig.setAuthenticated(true);
                             rig.router->go(kds::routes::kdsSettings);
                             rig.settle();
                             merrow::runDetached(rig.assembly.diagnostics().handleClearCacheWithDialog(
                                                     QPointer<QObject>(rig.router->current()->controller())),
                                                 merrow::logErrors(u"scene"_s));
                             rig.settle();
                         }});
            list.append({u"remote_assist"_s + suffix(english), [english](ShellRig &rig, ShellStage &) {
                             inLanguage(rig, english);
                             rig.setAuthenticated(true);
                             rig.router->go(kds::routes::kdsRemoteAssist);
                             rig.settle();
                             rig.settle();
                         }});
        }
        return list;
    }();
    return scenes;
}

} // namespace kdstest
