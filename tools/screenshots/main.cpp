// Renders every shell screen, the voice settings panel, the kitchen board, the disk alert, the manager screens
// (the sold-out list and the dish settings over the demo cashier's store among them) and the screens'
// crowded states offscreen to PNG at 1280x720 and 1920x1080 (the login screen also at 480x800), for review.
//   kds_screenshots [output folder] [name prefix]      (default: ./screenshots, every scene)
#include "audio_fakes/voice_scenes.h"
#include "guest_fakes/tv_scenes.h"
#include "history_fakes/history_scenes.h"
#include "ops_fakes/disk_alert_scenes.h"
#include "ops_fakes/ops_scenes.h"
#include "printer_fakes/printer_scenes.h"
#include "printing_fakes/printing_scenes.h"
#include "scope_fakes/scope_scenes.h"
#include "settings_fakes/settings_scenes.h"
#include "shell_fakes/shell_stage.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QStandardPaths>
#include <cstdio>

// Quick compression (zlib level 1): these pictures are for review, and the default level took a quarter of
// the run.
constexpr int kPngQuality = 80;

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);

    const QString folder = app.arguments().size() > 1 ? app.arguments().at(1) : QStringLiteral("screenshots");
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
        return 1;
    }
    const QList<kdstest::ShellScene> scenes = kdstest::shellScenes() + kdstest::voiceScenes() + kdstest::tvScenes()
        + kdstest::boardScenes() + kdstest::splitDebugScenes() + kdstest::diskAlertScenes() + kdstest::settingsScenes()
        + kdstest::printerScenes() + kdstest::itemTraceScenes() + kdstest::opsScenes() + kdstest::printingScenes()
        + kdstest::scopeScenes() + kdstest::historyScenes() + kdstest::demoStoreScenes() + kdstest::fitScenes();
    int failures = 0;
    // Every screen at both sizes; the login screen also in a narrow window.
    QList<std::pair<QSize, kdstest::ShellScene>> shots;
    for (const QSize size : {QSize(1280, 720), QSize(1920, 1080)}) {
        for (const kdstest::ShellScene &scene : scenes + kdstest::loginScenes())
            shots.append({size, scene});
    }
    for (const kdstest::ShellScene &scene : kdstest::loginScenes())
        shots.append({QSize(480, 800), scene});
    // The template editor's medium and narrow layouts.
    for (const kdstest::ShellScene &scene : kdstest::printingScenes())
        if (scene.name.startsWith(QStringLiteral("template_editor")))
            for (const QSize size : {QSize(900, 700), QSize(480, 800)})
                shots.append({size, scene});
    // A television may stand upright.
    for (const kdstest::ShellScene &scene : kdstest::tvScenes())
        shots.append({QSize(1080, 1920), scene});
    // An optional second argument keeps only the scenes whose names start with it ("history_").
    const QString prefix = app.arguments().size() > 2 ? app.arguments().at(2) : QString();
    for (const auto &[size, scene] : shots) {
        if (!scene.name.startsWith(prefix))
            continue;
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, size);
        if (stage.error().isEmpty())
            scene.act(rig, stage);
        const QImage frame = stage.grab();
        rig.drain();
        const QString path =
            QDir(folder).filePath(QStringLiteral("%1_%2x%3.png").arg(scene.name).arg(size.width()).arg(size.height()));
        if (!stage.error().isEmpty() || frame.isNull() || !frame.save(path, "PNG", kPngQuality)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(stage.error()));
            ++failures;
            continue;
        }
        std::printf("%s\n", qPrintable(path));
    }
    return failures == 0 ? 0 : 1;
}
