#pragma once

#include "merrow/core/task.h"
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace merrow {

class Clock;

// One clean-up task: its name (shown in the log) and a run that gives how many items it removed.
class DailyMaintenanceTask
{
public:
    virtual ~DailyMaintenanceTask() = default;
    virtual QString name() const = 0;
    virtual merrow::Task<int> run() = 0;
};

// A task made of a name and a function.
class FuncDailyMaintenanceTask final : public DailyMaintenanceTask
{
public:
    FuncDailyMaintenanceTask(QString name, std::function<merrow::Task<int>()> run)
        : m_name(std::move(name))
        , m_run(std::move(run))
    { }
    QString name() const override { return m_name; }
    merrow::Task<int> run() override { return m_run(); }

private:
    QString m_name;
    std::function<merrow::Task<int>()> m_run;
};

// Runs its tasks at most once per local calendar day. Where the date of the last run is kept is the
// owner's business (read and write functions); it is written only when every task succeeded, so a
// day with a failed task is tried again at the next call.
class DailyMaintenanceScheduler
{
public:
    using ReadLastDate = std::function<merrow::Task<std::optional<QString>>()>;
    using WriteLastDate = std::function<merrow::Task<void>(QString)>;

    DailyMaintenanceScheduler(ReadLastDate readLastDate, WriteLastDate writeLastDate, Clock &clock);

    // Tasks run in the order in which they were added.
    void addTask(std::shared_ptr<DailyMaintenanceTask> task);
    const QList<std::shared_ptr<DailyMaintenanceTask>> &tasks() const { return m_tasks; }

    // Runs the day's maintenance when it is due; returns at once while a run is under way.
    merrow::Task<void> runIfNeeded();
    bool isRunning() const { return m_running; }

    // "yyyy-MM-dd" of the clock's local date.
    QString todayText() const;

private:
    ReadLastDate m_readLastDate;
    WriteLastDate m_writeLastDate;
    Clock &m_clock;
    QList<std::shared_ptr<DailyMaintenanceTask>> m_tasks;
    bool m_running = false;
};

} // namespace merrow
