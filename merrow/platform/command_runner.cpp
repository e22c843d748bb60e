/*
 * Runs child programs through QProcess, with a Deadline bounding each wait. The processes belong
 * to a separate QObject instead of the runner, so the destructor can kill them and leave that
 * object to the event loop until they have ended. Each run() holds its own share of m_alive and
 * reads it after the wait, before touching its process again.
 */
#include "command_runner.h"

#include "deadline.h"

#include <QProcess>
#include <coroutine>

namespace merrow {

ProcessCommandRunner::ProcessCommandRunner(Clock &clock)
    : m_clock(clock)
    , m_processes(new QObject())
{ }

ProcessCommandRunner::~ProcessCommandRunner()
{
    *m_alive = false;
    if (!m_processes)
        return;
    QObject *processes = m_processes;
    QList<QProcess *> running = processes->findChildren<QProcess *>(Qt::FindDirectChildrenOnly);
    running.removeIf([](QProcess *process) { return process->state() == QProcess::NotRunning; });
    if (running.isEmpty()) {
        delete processes;
        return;
    }
    // Killed programs are reaped by the event loop; their owner goes once the last has ended.
    auto left = std::make_shared<qsizetype>(running.size());
    for (QProcess *process : running) {
        // Cuts the link to the Deadline as well, so that the kill below does not resume the
        // waiting caller.
        process->disconnect();
        // With two programs, left goes 2, 1, 0. The owner is deleted later because this runs
        // inside a signal of one of its children.
        QObject::connect(process, &QProcess::finished, processes, [processes, left] {
            if (--*left == 0)
                processes->deleteLater();
        });
        process->kill();
    }
}

merrow::Task<CommandResult> ProcessCommandRunner::run(CommandRequest request)
{
    CommandResult result;
    const std::shared_ptr<bool> alive = m_alive;
    auto *process = new QProcess(m_processes);
    process->setProgram(request.program);
    process->setArguments(request.arguments);
    process->setStandardInputFile(QProcess::nullDevice());

    Deadline deadline(m_clock, request.timeoutMs);
    bool failedToStart = false;
    QObject::connect(process, &QProcess::finished, &deadline, &Deadline::finish);
    // A failed start emits no finished, so it has to end the wait here; a crash is followed by
    // finished and needs nothing more.
    QObject::connect(process, &QProcess::errorOccurred, &deadline,
                     [&deadline, &failedToStart](QProcess::ProcessError e) {
                         if (e == QProcess::FailedToStart) {
                             failedToStart = true;
                             deadline.finish();
                         }
                     });
    process->start();
    // The limit can still run out after the destructor has cut the process signals; the caller
    // then suspends for good.
    const bool inTime = co_await deadline.wait();
    if (!*alive)
        co_await std::suspend_always{};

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
        // The process stays a child of m_processes, so the runner's destructor still kills it if
        // it has not ended by then.
        QObject::disconnect(process, nullptr, &deadline, nullptr);
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        co_return result;
    }
    // The exit code is not meaningful after a crash, so -1 takes its place and succeeded() is
    // false.
    result.exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    result.output = QString::fromLocal8Bit(process->readAllStandardOutput());
    if (process->exitStatus() != QProcess::NormalExit)
        result.error = process->errorString();
    process->deleteLater();
    co_return result;
}

} // namespace merrow
