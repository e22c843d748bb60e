/*
 * Edits a copy of the job list and publishes it through replace, which signals only when the list
 * really differs, so repeating an identical update is silent.
 */
#include "engine/printing/print_job_provider.h"

namespace kds {

void PrintJobListNotifier::replace(QList<PrintJob> jobs)
{
    if (jobs == m_jobs)
        return;
    m_jobs = std::move(jobs);
    Q_EMIT changed();
}

void PrintJobListNotifier::add(PrintJob job)
{
    QList<PrintJob> jobs = m_jobs;
    jobs.prepend(std::move(job));
    // Cutting the tail drops the entries furthest from the front, where new jobs enter.
    if (jobs.size() > kLimit)
        jobs.resize(kLimit);
    replace(std::move(jobs));
}

void PrintJobListNotifier::update(PrintJob job)
{
    for (qsizetype i = 0; i < m_jobs.size(); ++i) {
        if (m_jobs.at(i).id == job.id) {
            QList<PrintJob> jobs = m_jobs;
            jobs[i] = std::move(job);
            replace(std::move(jobs));
            return;
        }
    }
    add(std::move(job));
}

void PrintJobListNotifier::setAll(QList<PrintJob> jobs)
{
    if (jobs.size() > kLimit)
        jobs.resize(kLimit);
    replace(std::move(jobs));
}

void PrintJobListNotifier::clear()
{
    replace({});
}

} // namespace kds
