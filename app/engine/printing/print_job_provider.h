#pragma once

#include "core/app_export.h"
#include "records/print_job.h"

#include <QList>
#include <QObject>

namespace kds {

// The newest print jobs in memory (newest first, at most 200), which the print-job page shows and
// updates live. Each change replaces the list as a whole.
class KDS_APP_EXPORT PrintJobListNotifier : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype kLimit = 200;

    using QObject::QObject;

    const QList<PrintJob> &state() const { return m_jobs; }

    // The job becomes the first entry; entries beyond 200 drop off the end.
    void add(PrintJob job);
    // Replaces the entry of the same id in place, or adds the job when it is not there.
    void update(PrintJob job);
    // The first 200 of the given jobs.
    void setAll(QList<PrintJob> jobs);
    void clear();

Q_SIGNALS:
    void changed();

private:
    void replace(QList<PrintJob> jobs);

    QList<PrintJob> m_jobs;
};

} // namespace kds
