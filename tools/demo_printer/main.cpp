// Adds (or updates) one local network printer in the display's database: the kitchen printer that the
// demo's fake cashier starts on loopback. The display then prints on it like on any printer added on its
// printer pages. With --out-model it also sets the kitchen board's layout (N normal, S split). Not part
// of the display: scripts/run.sh runs it in demo mode only.
#include "composition/app_container.h"
#include "composition/configure_dependencies.h"
#include "engine/config/kds_config_notifier.h"
#include "merrow/core/toolkit_bridge.h"
#include "merrow/log/log_service.h"
#include "records/kds_database.h"

#include "merrow/core/task.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const QString kDemoPrinterId = u"demo-kitchen-printer"_s;

merrow::Task<int> seedPrinter(kds::AppContainer &container, QString address, int port, QString outModel)
{
    // The console is this tool's log; started here, the log service does not hint at a file log set-up.
    co_await merrow::LogService::instance().initialize(false);
    // The display opens its databases encrypted: a file this tool wrote in the clear would not open there.
    merrow::ToolkitBridge::init({.dbEncryption = merrow::DbEncryptionConfig::enabledWithDefaultKey()});
    co_await kds::configureDependencies(container);
    if (!outModel.isEmpty()) {
        const kds::OutModelType board = kds::outModelTypeFromCode(outModel);
        const kds::KdsConfigResult set =
            co_await container.config().edit([board](kds::KdsConfig &c) { c.outModelType = board; });
        if (set.failure != kds::KdsConfigResult::Failure::none) {
            std::fprintf(stderr, "kds_demo_printer: the board layout was not set: %s\n", qPrintable(set.error));
            co_return 1;
        }
    }
    kds::KdsDatabase &db = container.database();
    kds::Printer printer;
    printer.id = kDemoPrinterId;
    printer.name = u"演示厨房打印机"_s;
    printer.connectionType = kds::PrinterConnectionType::network;
    printer.linkType = kds::PrinterLinkType::network;
    printer.address = address;
    printer.port = port;
    // Every purpose, so that taking a dish into making and sending it out both print.
    printer.printerTypes = {u"kitchen"_s, u"production"_s, u"label"_s, u"receipt"_s};
    printer.isEnabled = true;
    printer.isDefault = true;
    printer.paperWidth = 80;
    printer.paperFeed = 2;
    printer.createdBy = u"demo"_s;
    const QList<kds::Printer> existing = co_await db.getPrinters();
    const bool known =
        std::any_of(existing.begin(), existing.end(), [](const kds::Printer &p) { return p.id == kDemoPrinterId; });
    if (known)
        co_await db.updatePrinter(printer);
    else
        co_await db.insertPrinter(printer);
    std::printf("kds_demo_printer: %s printer %s:%d in %s\n", known ? "updated" : "added", qPrintable(address), port,
                qPrintable(*container.baseDir()));
    co_return 0;
}

// waitFor never returns for a task that throws: failures end here.
merrow::Task<int> seed(kds::AppContainer &container, QString address, int port, QString outModel)
{
    try {
        co_return co_await seedPrinter(container, std::move(address), port, std::move(outModel));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "kds_demo_printer: %s\n", e.what());
        co_return 1;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The board layout goes into the display's own preferences file, whose folder follows the application's
    // name: the display's, not this tool's.
    QCoreApplication::setApplicationName(u"vazzik_brolt"_s);
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Adds the demo kitchen printer to the display's printer table."_s);
    parser.addHelpOption();
    const QCommandLineOption baseOption(u"base-dir"_s, u"The display's folder (the one holding databases/)."_s,
                                        u"folder"_s);
    const QCommandLineOption addressOption(u"address"_s, u"Printer address (default 127.0.0.1)."_s, u"address"_s,
                                           u"127.0.0.1"_s);
    const QCommandLineOption portOption(u"port"_s, u"Printer port (default 9100)."_s, u"port"_s, u"9100"_s);
    const QCommandLineOption outModelOption(
        u"out-model"_s, u"The kitchen board's layout to set: N (normal) or S (split)."_s, u"code"_s);
    parser.addOptions({baseOption, addressOption, portOption, outModelOption});
    parser.process(app);
    if (!parser.isSet(baseOption)) {
        std::fprintf(stderr, "kds_demo_printer: --base-dir is required\n");
        return 2;
    }
    kds::AppContainer::Platform platform;
    platform.baseDir = QDir(parser.value(baseOption)).absolutePath();
    kds::AppContainer container(std::move(platform));
    const QString outModel = parser.value(outModelOption);
    if (!outModel.isEmpty() && outModel != u"N"_s && outModel != u"S"_s) {
        std::fprintf(stderr, "kds_demo_printer: --out-model takes N or S\n");
        return 2;
    }
    return QCoro::waitFor(seed(container, parser.value(addressOption), parser.value(portOption).toInt(), outModel));
}
