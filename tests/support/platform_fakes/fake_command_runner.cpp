/*
 * Plays back scripted results for commands and records the requests. The scripting methods append
 * rules to one list; run() logs the request, looks up a rule, and then fails, answers at once or
 * suspends until a clock timer or the request's time limit ends the wait. Rules must be added
 * before the matching command runs, because the lookup happens once, at its start.
 */
#include "fake_command_runner.h"

#include "merrow/platform/deadline.h"
#include "merrow/utils/clock.h"

namespace kdstest {

FakeCommandRunner::FakeCommandRunner(merrow::Clock &clock)
    : m_clock(clock)
{ }

void FakeCommandRunner::answer(const QString &program, const QString &fragment, const QString &output, int exitCode)
{
    m_rules.append({program, fragment, exitCode, output, 0, false, false});
}

void FakeCommandRunner::answerAfter(const QString &program, const QString &fragment, qint64 delayMs,
                                    const QString &output)
{
    m_rules.append({program, fragment, 0, output, delayMs, false, false});
}

void FakeCommandRunner::neverAnswer(const QString &program, const QString &fragment)
{
    // The empty output and zero exit code are never used: this rule ends only through the time
    // limit.
    m_rules.append({program, fragment, 0, QString(), 0, true, false});
}

void FakeCommandRunner::failToStart(const QString &program, const QString &fragment)
{
    m_rules.append({program, fragment, 0, QString(), 0, false, true});
}

const FakeCommandRunner::Rule *FakeCommandRunner::find(const merrow::CommandRequest &request) const
{
    // Joining with spaces lets a fragment span neighbouring arguments: "b c" matches the list a,
    // b, c. An empty fragment matches whatever the arguments are.
    const QString joined = request.arguments.join(u' ');
    for (auto it = m_rules.crbegin(); it != m_rules.crend(); ++it)
        if (it->program == request.program && joined.contains(it->argumentFragment))
            return &*it;
    return nullptr;
}

int FakeCommandRunner::callCount(const QString &program, const QString &fragment) const
{
    return int(std::count_if(m_calls.begin(), m_calls.end(), [&](const merrow::CommandRequest &r) {
        return r.program == program && r.arguments.join(u' ').contains(fragment);
    }));
}

merrow::Task<merrow::CommandResult> FakeCommandRunner::run(merrow::CommandRequest request)
{
    // Logged before the lookup, so callCount() also counts commands that fail to start.
    m_calls.append(request);
    merrow::CommandResult result;
    const Rule *found = find(request);
    if (!found || found->notStarted) {
        result.error = QStringLiteral("program not found: ") + request.program;
        co_return result;
    }
    // Copied because a test may add rules while this coroutine is suspended, and the list may then
    // move its elements and leave the pointer dangling.
    const Rule rule = *found;
    result.started = true;
    if (!rule.never && rule.delayMs == 0) {
        result.exitCode = rule.exitCode;
        result.output = rule.output;
        co_return result;
    }
    merrow::Deadline deadline(m_clock, request.timeoutMs);
    std::unique_ptr<merrow::ClockTimer> answerTimer;
    if (!rule.never) {
        answerTimer = m_clock.createTimer();
        answerTimer->setSingleShot(true);
        // The answer ends the wait early by finishing the deadline. With a delay of 5000 ms and a
        // limit of 3000 ms the deadline expires first, and the result is a timeout without the
        // scripted output.
        QObject::connect(answerTimer.get(), &merrow::ClockTimer::timeout, &deadline, &merrow::Deadline::finish);
        answerTimer->start(rule.delayMs);
    }
    const bool inTime = co_await deadline.wait();
    if (!inTime) {
        result.timedOut = true;
        result.error = QStringLiteral("timed out after %1 ms").arg(request.timeoutMs);
        co_return result;
    }
    result.exitCode = rule.exitCode;
    result.output = rule.output;
    co_return result;
}

} // namespace kdstest
