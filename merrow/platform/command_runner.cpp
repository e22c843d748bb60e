#include "command_runner.h"

#include "deadline.h"

#include <QProcess>

namespace merrow {

ProcessCommandRunner::ProcessCommandRunner(Clock &clock)
    : m_clock(clock)
{
}

QCoro::Task<CommandResult> ProcessCommandRunner::run(CommandRequest request)
{
    CommandResult result;
    auto *process = new QProcess();
    process->setProgram(request.program);
    process->setArguments(request.arguments);
    process->setStandardInputFile(QProcess::nullDevice());

    Deadline deadline(m_clock, request.timeoutMs);
    bool failedToStart = false;
    QObject::connect(process, &QProcess::finished, &deadline, &Deadline::finish);
    QObject::connect(process, &QProcess::errorOccurred, &deadline, [&deadline, &failedToStart](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) {
            failedToStart = true;
            deadline.finish();
        }
    });
    process->start();
    const bool inTime = co_await deadline.wait();

    if (failedToStart) {
        result.error = process->errorString();
        process->deleteLater();
        co_return result;
    }
    result.started = true;
    if (!inTime) {
        // The program keeps running; it is cleaned up whenever it ends.
        result.timedOut = true;
        result.error = QStringLiteral("timed out after %1 ms").arg(request.timeoutMs);
        QObject::disconnect(process, nullptr, &deadline, nullptr);
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        co_return result;
    }
    result.exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    result.output = QString::fromLocal8Bit(process->readAllStandardOutput());
    if (process->exitStatus() != QProcess::NormalExit)
        result.error = process->errorString();
    process->deleteLater();
    co_return result;
}

} // namespace merrow
