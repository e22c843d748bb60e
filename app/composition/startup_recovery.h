#pragma once

#include "core/app_export.h"

#include "merrow/core/task.h"
#include <QDateTime>
#include <QObject>
#include <QString>

namespace kds {

class AppContainer;

// What the start-up error page's buttons do after the crash handler's own resets. The start-up runs
// once per process, so both start the program afresh: a new instance, told to wait for this one to
// end, is started and this one ends. Clearing the data first empties the preferences (configuration,
// login, server address, consent) and moves the database files into a dated folder beside them, so that
// a damaged file cannot stop the next start and nothing is destroyed; logs and crash files stay.
class KDS_APP_EXPORT StartupRecovery : public QObject
{
    Q_OBJECT
public:
    explicit StartupRecovery(AppContainer &container, QObject *parent = nullptr);

    // Gives the crash handler the two actions.
    void install();

    [[nodiscard]] merrow::Task<void> retryStart();
    [[nodiscard]] merrow::Task<void> clearDataAndRetry();

    // The folder that holds the databases: "databases" beside the program (or in the container's
    // folder).
    QString databaseFolder() const;
    // Moves every file of the folder into its sub-folder "cleared-yyyyMMdd-HHmmss"; returns that
    // sub-folder, or an empty text when there was nothing to move. Files that cannot be moved stay and
    // are listed in failed.
    static QString setFilesAside(const QString &folder, const QDateTime &now, QStringList *failed = nullptr);

private:
    AppContainer &m_container;
};

} // namespace kds
