#pragma once

#include "records/print_job.h"
#include "records/printer.h"

#include <QDateTime>

namespace kdstest {

// A kitchen-ticket job of the given id, stamped at ms (epoch milliseconds).
inline kds::PrintJob printJobAt(qint64 ms, const QString &id)
{
    kds::PrintJob job;
    job.id = id;
    job.time = QDateTime::fromMSecsSinceEpoch(ms);
    job.docType = QStringLiteral("出品单");
    return job;
}

// A local printer saved by an earlier version: it names its kitchen template and has no paper width.
inline kds::Printer printerWithoutPaperWidth(const QString &id, const QString &kitchenTemplate)
{
    kds::Printer printer;
    printer.id = id;
    printer.name = QStringLiteral("旧打印机");
    printer.templateConfig = Json{{"kitchen", kitchenTemplate}};
    return printer;
}

} // namespace kdstest
