// Log records per second written to the daily file: the file output alone, and the whole service
// (memory buffer plus daily file, console off) as the application uses it.
#include "merrow/core/toolkit_bridge.h"
#include "merrow/log/console.h"
#include "merrow/log/file_log_output.h"
#include "merrow/log/log_service.h"
#include "merrow/utils/clock.h"

#include "merrow/core/task.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

using namespace merrow;

namespace {

constexpr int records = 200000;

// The order number differs in each record and the quantity cycles from 0 to 6, so the data is not
// one constant text.
Json sampleData(int i)
{
    return Json{{"orderId", "SO-20261214-" + std::to_string(i)}, {"table", "A12"}, {"qty", i % 7}};
}

// For 200,000 records in 500 ms it prints 400,000 records per second.
void report(const char *what, qint64 ns)
{
    std::printf("%-46s %9d records in %7.1f ms  = %9.0f records/s\n", what, records, ns / 1e6, records / (ns / 1e9));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // Swallows console text, so that printing does not slow the measured loops.
    setConsoleSink([](const QString &) {});
    // The directory has to be set before either output is initialized. It lies in a temporary
    // directory that is removed when main() ends.
    ToolkitBridge::init({.logDirProvider = std::make_shared<FixedDirProvider>(dir.path() + QStringLiteral("/logs"))});

    {
        // The block ends the life of this output before the service starts its own, so the two do
        // not write at the same time.
        FileLogOutput out({}, SystemClock::instance());
        QCoro::waitFor(out.init());
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < records; ++i) {
            // Building the record, with its time stamp and JSON data, is part of the measured
            // time.
            LogRecord r;
            r.timestampMicros = SystemClock::instance().nowMicros();
            r.level = LogLevel::info;
            r.message = QStringLiteral("[KDS] 出品完成");
            r.data = sampleData(i);
            (void)out.output(std::move(r));
        }
        report("FileLogOutput::output (line + flush)", timer.nsecsElapsed());
    }
    {
        LogInitOptions options;
        options.enableFileLog = true;
        options.enableConsole = false;
        QCoro::waitFor(LogService::instance().initialize(options));
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < records; ++i)
            LogService::instance().info(QStringLiteral("[KDS] 出品完成"), sampleData(i));
        // The flush belongs to the timed part: without it, records still waiting to be written
        // would count as done.
        QCoro::waitFor(LogService::instance().flush());
        report("LogService::info (memory + daily file)", timer.nsecsElapsed());
    }
    return 0;
}
