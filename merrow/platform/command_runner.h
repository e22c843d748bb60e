#pragma once

#include "merrow/core/task.h"
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

namespace merrow {

class Clock;

// One child program, started directly with an argument vector (never through a shell), so that no
// argument is ever parsed as command text.
struct CommandRequest
{
    QString program;
    QStringList arguments;
    // Longest wait for the program to end, in milliseconds; 0 waits as long as it runs. The limit ends
    // the wait, not the program.
    qint64 timeoutMs = 0;
};

struct CommandResult
{
    bool started = false;
    bool timedOut = false;
    int exitCode = -1;
    QString output; // standard output, decoded in the system's code page
    QString error; // why it did not start or did not finish

    bool succeeded() const { return started && !timedOut && exitCode == 0; }
};

// Runs system commands (PowerShell, wmic, ipconfig, ping, ...) for the device collectors.
class CommandRunner
{
public:
    virtual ~CommandRunner() = default;
    virtual merrow::Task<CommandResult> run(CommandRequest request) = 0;
};

// The real runner over QProcess; the limit is measured on the given clock.
class ProcessCommandRunner final : public CommandRunner
{
public:
    explicit ProcessCommandRunner(Clock &clock);
    // Programs still running are killed. Their waiting callers are never resumed: they belong to the
    // runner's owner, which is going away with it.
    ~ProcessCommandRunner() override;
    merrow::Task<CommandResult> run(CommandRequest request) override;

private:
    Clock &m_clock;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QPointer<QObject> m_processes;
};

} // namespace merrow
