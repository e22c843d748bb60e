// Time to the splash screen's first frame: the root window with the router and the splash over the
// shell's fakes (no database, no toolkit start), measured from the start of the process and from main().
//   splash_first_frame_bench [runs]
#include "shell_fakes/shell_stage.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

// Milliseconds since the kernel started this process (Linux; -1 elsewhere).
double msSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    QFile uptime(QStringLiteral("/proc/uptime"));
    if (!stat.open(QIODevice::ReadOnly) || !uptime.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray statText = stat.readAll();
    // The fields after the command name (which may hold spaces) start after the last ')'.
    const QList<QByteArray> fields = statText.mid(statText.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 20)
        return -1;
    const double startTicks = fields.at(19).toDouble();
    const double upSeconds = uptime.readAll().split(' ').value(0).toDouble();
    return (upSeconds - startTicks / double(sysconf(_SC_CLK_TCK))) * 1000.0;
}

} // namespace

int main(int argc, char *argv[])
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int runs = app.arguments().size() > 1 ? std::max(1, app.arguments().at(1).toInt()) : 1;

    for (int run = 0; run < runs; ++run) {
        QElapsedTimer sinceStage;
        sinceStage.start();
        kdstest::ShellRig rig;
        kdstest::ShellStage stage(rig, QSize(1280, 720));
        if (!stage.error().isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(stage.error()));
            return 1;
        }
        rig.router->start();
        bool drawn = false;
        QObject::connect(stage.window(), &QQuickWindow::frameSwapped, &app, [&] { drawn = true; });
        stage.window()->show();
        stage.window()->requestUpdate();
        QTimer limit;
        limit.start(10000);
        while (!drawn && limit.isActive())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        if (!drawn)
            stage.grab(); // platforms that never swap: render once by hand
        if (run == 0) {
            std::printf("first splash frame: %.0f ms after process start, %lld ms after main()\n",
                        msSinceProcessStart(), qint64(sinceMain.elapsed()));
        }
        std::printf("run %d: window, router and splash to first frame: %lld ms%s\n", run + 1,
                    qint64(sinceStage.elapsed()), drawn ? "" : " (rendered by hand)");
    }
    return 0;
}
