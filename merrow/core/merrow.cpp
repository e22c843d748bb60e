/*
 * Runs the toolkit start-up until one succeeds, with one static state telling a finished start-up
 * from one under way. The first caller fills the bridge and then initialises the log service;
 * others return at once or wait on the shared outcome. The device summary is called only at the
 * end of that start-up, so it has to be installed before then.
 */
#include "merrow.h"

#include "merrow/core/awaitables.h"

#include <optional>

namespace merrow {

namespace {

struct StartState
{
    bool initialized = false;
    std::optional<SharedOutcome<void>> running; // set while a start-up is under way
    std::function<void()> deviceSummary;
};

StartState &startState()
{
    static StartState s;
    return s;
}

} // namespace

merrow::Task<void> Merrow::init(MerrowConfig config)
{
    StartState &s = startState();
    if (s.initialized)
        co_return;
    if (s.running) {
        // A copy that shares the outcome, because s.running is reset before the waiters resume.
        const SharedOutcome<void> running = *s.running;
        co_await running.wait();
        co_return;
    }
    SharedOutcome<void> outcome;
    s.running = outcome;
    try {
        ToolkitBridge::init({.logDirProvider = config.logDirProvider, .dbEncryption = config.dbEncryption});
        LogInitOptions options;
        options.enableFileLog = config.enableFileLog;
        options.minLevel = config.logLevel;
        // Widened before multiplying: 2048 MiB is 2^31 bytes, one more than a 32-bit int holds.
        options.maxFileSize = qint64(config.maxFileSizeMB) * 1024 * 1024;
        options.retentionDays = config.logRetentionDays;
        options.enableConsole = config.enableConsoleLog;
        co_await LogService::instance().initialize(options);
        s.initialized = true;
    } catch (...) {
        // Cleared before fail(), which resumes the waiters on the spot: one that calls init again
        // then starts afresh instead of joining the failed run.
        s.running.reset();
        outcome.fail(std::current_exception());
        throw;
    }
    s.running.reset();
    // initialized is already true here, so an init call made from the summary returns at once,
    // while earlier waiters resume only after it.
    if (s.deviceSummary) {
        try {
            s.deviceSummary();
        } catch (...) {
            // the summary is a courtesy line in the log; it never fails the start-up
        }
    }
    outcome.resolve();
}

bool Merrow::isInitialized()
{
    return startState().initialized;
}

void Merrow::setDeviceSummaryLogger(std::function<void()> logDeviceSummary)
{
    startState().deviceSummary = std::move(logDeviceSummary);
}

void Merrow::resetForTests()
{
    StartState &s = startState();
    s.initialized = false;
    s.running.reset();
    s.deviceSummary = {};
}

} // namespace merrow
