// Time from process start to the first frame of the application's root window (the splash), through the whole
// start-up (toolkit, encrypted base database, configuration, maintenance) on this machine's real
// services. Each start is a process of its own: a cold start in an empty folder (the database is created
// and migrated), then warm starts in the same folder. Run with QT_QPA_PLATFORM=offscreen when there is no
// display.
#include "composition/app_bootstrap.h"
#include "composition/app_container.h"
#include "composition/shell_assembly.h"
#include "merrow/crash/crash_guarded_application.h"
#include "merrow/log/console.h"
#include "merrow/platform/preferences_store.h"
#include "merrow/platform/protected_store.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

// Milliseconds since this process was started by the system (10 ms resolution of the process table).
double msSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble(); // field 22 of the whole line
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
    return nowMs - startTicks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// One start in the given folder; prints "<ms since process start> <ms since main>" at the first frame.
int child(int argc, char *argv[], const QString &folder)
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    merrow::setConsoleSink([](const QString &) {});
    merrow::CrashGuardedGuiApplication application(argc, argv);
    QQmlApplicationEngine engine;
    merrow::SystemClock clock;
    kds::AppContainer::Platform platform;
    platform.baseDir = folder;
    platform.clock = &clock;
    platform.preferences = [folder, &clock] {
        return std::make_unique<merrow::FilePreferencesStore>(folder + QStringLiteral("/preferences.json"), clock);
    };
    platform.protectedStore = [folder] {
        return std::make_unique<merrow::KeyFileProtectedStore>(folder + QStringLiteral("/protected.key"));
    };
    kds::AppContainer container(platform);
    kds::AppBootstrap::Options options;
    options.buildApp = &kds::ShellAssembly::buildApp;
    kds::AppBootstrap bootstrap(container, engine, std::move(options));
    QObject::connect(&bootstrap, &kds::AppBootstrap::finished, &application, [&](bool ok) {
        auto *window = ok && !engine.rootObjects().isEmpty()
            ? qobject_cast<QQuickWindow *>(engine.rootObjects().first())
            : nullptr;
        if (!window) {
            std::printf("failed\n");
            application.exit(1);
            return;
        }
        QObject::connect(
            window, &QQuickWindow::frameSwapped, &application,
            [&] {
                std::printf("%.1f %.1f\n", msSinceProcessStart(), double(sinceMain.nsecsElapsed()) / 1e6);
                std::fflush(stdout);
                application.exit(0);
            },
            Qt::SingleShotConnection);
        window->requestUpdate();
    });
    QTimer::singleShot(30000, &application, [&] { application.exit(2); });
    bootstrap.start();
    return application.exec();
}

struct Sample
{
    double fromProcessStart;
    double fromMain;
};

Sample runChild(const QString &program, const QString &folder)
{
    QProcess process;
    process.start(program, {QStringLiteral("--child"), folder});
    process.waitForFinished(60000);
    const QList<QByteArray> parts = process.readAllStandardOutput().trimmed().split(' ');
    if (process.exitCode() != 0 || parts.size() != 2)
        return {-1, -1};
    return {parts.at(0).toDouble(), parts.at(1).toDouble()};
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && QByteArray(argv[1]) == "--child")
        return child(argc, argv, QString::fromLocal8Bit(argv[2]));

    constexpr int runs = 7;
    const QString program = QString::fromLocal8Bit(argv[0]);
    QList<double> coldStart, coldMain, warmStart, warmMain;
    for (int i = 0; i < runs; ++i) {
        QTemporaryDir folder;
        const Sample cold = runChild(program, folder.path());
        const Sample warm = runChild(program, folder.path());
        if (cold.fromProcessStart < 0 || warm.fromProcessStart < 0) {
            std::printf("a start failed\n");
            return 1;
        }
        coldStart.append(cold.fromProcessStart);
        coldMain.append(cold.fromMain);
        warmStart.append(warm.fromProcessStart);
        warmMain.append(warm.fromMain);
    }
    std::printf("first frame of the root window, median of %d starts each (process start / main):\n", runs);
    std::printf("  cold start (new database):      %7.1f ms / %7.1f ms\n", median(coldStart), median(coldMain));
    std::printf("  warm start (existing database): %7.1f ms / %7.1f ms\n", median(warmStart), median(warmMain));
    return 0;
}
