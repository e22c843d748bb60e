#pragma once

#include "merrow/core/task.h"
#include <QString>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace merrow {

class Clock;

struct DownloadProgress
{
    qint64 received = 0;
    qint64 total = -1; // not positive when the server announces no size
};

struct DownloadResult
{
    QString path; // empty on failure
    bool ok = false;
    QString error; // on failure only
};

// Fetches a file into the temporary folder with progress. Only over https (or from this machine's own
// loopback address): a downloaded program must not be swapped on the way. Never throws.
class DownloadService
{
public:
    static constexpr qint64 connectTimeoutMs = 30000;
    static constexpr qint64 receiveTimeoutMs = 600000; // longest silence between two pieces of data

    // targetFolder: where files land (the system's temporary folder unless given).
    explicit DownloadService(Clock &clock, QString targetFolder = QString());
    ~DownloadService();

    QString targetFolder() const { return m_targetFolder; }

    // Saves url under targetFolder/fileName, replacing an older file of that name.
    merrow::Task<DownloadResult> download(QString fileName, std::function<void(DownloadProgress)> onProgress,
                                          QString url);

private:
    Clock &m_clock;
    QString m_targetFolder;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

} // namespace merrow
