#pragma once

#include "merrow/core/toolkit_bridge.h"
#include "merrow/log/log_service.h"

#include "merrow/core/task.h"
#include <functional>
#include <memory>

namespace merrow {

// What the application's start-up hands to the toolkit start-up.
struct MerrowConfig
{
    std::shared_ptr<LogDirProvider> logDirProvider; // folder of the daily log files
    bool enableFileLog = false;
    LogLevel logLevel = LogLevel::debug;
    int maxFileSizeMB = 100; // a log segment is rotated at this many MiB
    int logRetentionDays = 15; // log files older than this are purged at start-up
    DbEncryptionConfig dbEncryption;
    // Whether log records are also printed on the console.
    bool enableConsoleLog = true;
};

// The toolkit's one start-up: fills the bridge, installs the log outputs and starts the device summary.
class Merrow
{
public:
    // Runs once; a caller that arrives while another start-up is under way waits for it and gets its
    // outcome, the failure included. After a failure a later call runs the whole start-up again.
    static merrow::Task<void> init(MerrowConfig config);
    static bool isInitialized();

    // Started without waiting once the toolkit is initialised: the device-information summary in the
    // log. Whoever wires the device information service installs it.
    static void setDeviceSummaryLogger(std::function<void()> logDeviceSummary);

    static void resetForTests();
};

} // namespace merrow
