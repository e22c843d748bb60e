#pragma once

#include "merrow/platform/command_runner.h"

#include <QList>
#include <functional>

namespace merrow {
class Clock;
}

namespace kdstest {

// A command runner answering from a script. A rule matches when the program is equal and every given
// argument fragment occurs in the joined arguments. Unmatched commands fail to start. The time limit
// is measured on the clock, exactly as the real runner does, so a command that never answers ends at
// its limit when the test advances the clock.
class FakeCommandRunner final : public merrow::CommandRunner
{
public:
    explicit FakeCommandRunner(merrow::Clock &clock);

    struct Rule
    {
        QString program;
        QString argumentFragment;
        int exitCode = 0;
        QString output;
        qint64 delayMs = 0; // answers after this much clock time
        bool never = false; // never answers
        bool notStarted = false;
    };

    // Later rules win over earlier ones.
    void answer(const QString &program, const QString &fragment, const QString &output, int exitCode = 0);
    void answerAfter(const QString &program, const QString &fragment, qint64 delayMs, const QString &output);
    void neverAnswer(const QString &program, const QString &fragment = QString());
    void failToStart(const QString &program, const QString &fragment = QString());

    merrow::Task<merrow::CommandResult> run(merrow::CommandRequest request) override;

    const QList<merrow::CommandRequest> &calls() const { return m_calls; }
    // Calls whose program equals program and whose arguments contain fragment.
    int callCount(const QString &program, const QString &fragment = QString()) const;

private:
    const Rule *find(const merrow::CommandRequest &request) const;
    merrow::Clock &m_clock;
    QList<Rule> m_rules;
    QList<merrow::CommandRequest> m_calls;
};

} // namespace kdstest
