/*
 * Caches the crash folder ahead of time, then writes each snapshot there twice: as a JSON file of
 * its own and as a block in a running log. cachePaths has to succeed before write does anything,
 * and its first call decides the folder for the whole run.
 */
#include "crash_file_writer.h"

#include "merrow/core/toolkit_bridge.h"
#include "merrow/crash/crash_handler.h"
#include "merrow/crash/crash_snapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace merrow {

namespace {
struct Paths
{
    // Set by the first try, whether or not it succeeds, so a failed one is not repeated.
    bool attempted = false;
    QString baseDir;
    QString crashDir;
};
Paths &paths()
{
    static Paths p;
    return p;
}
} // namespace

void CrashFileWriter::cachePaths()
{
    cachePaths(executableDir());
}

void CrashFileWriter::cachePaths(const QString &baseDir)
{
    Paths &p = paths();
    if (p.attempted)
        return;
    p.attempted = true;
    const QString crashDir = QDir(baseDir).filePath(QStringLiteral("crashes"));
    // An empty base would resolve to a "crashes" folder in the working folder, so it counts as
    // failure. mkpath also succeeds when the folder exists.
    if (baseDir.isEmpty() || !QDir().mkpath(crashDir))
        return;
    p.baseDir = baseDir;
    p.crashDir = crashDir;
    // Comes after both paths are stored, so they can already be read during this call.
    CrashHandler::refreshFatalRecord();
}

bool CrashFileWriter::pathsCached()
{
    return !paths().crashDir.isEmpty();
}

QString CrashFileWriter::cachedBaseDir()
{
    return paths().baseDir;
}

QString CrashFileWriter::cachedCrashDir()
{
    return paths().crashDir;
}

void CrashFileWriter::write(const CrashSnapshot &snapshot)
{
    const QString dir = paths().crashDir;
    if (dir.isEmpty())
        return;
    // A JSON file that can't be opened still leaves the log block to be written, but an exception
    // while building the JSON skips both.
    try {
        // Made again in case the folder was removed after it was cached.
        QDir().mkpath(dir);
        QFile json(QDir(dir).filePath(QStringLiteral("crash_") + snapshot.crashId + QStringLiteral(".json")));
        if (json.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            json.write(QByteArray::fromStdString(snapshot.toJson().dump(2)));
            json.close();
        }
        QFile log(QDir(dir).filePath(QStringLiteral("crash.log")));
        // Asked before opening, because opening for append creates the file and the answer would
        // then be true even for the first block.
        const bool existed = log.exists();
        if (log.open(QIODevice::WriteOnly | QIODevice::Append)) {
            QByteArray block = snapshot.toLogBlock().toUtf8();
            if (existed)
                block.prepend("\n\n");
            log.write(block);
            log.close();
        }
    } catch (...) {
        // a crash file must never cause a second failure
    }
}

void CrashFileWriter::resetForTests()
{
    // Clears attempted as well, so the next cachePaths call may choose another folder.
    paths() = Paths{};
}

} // namespace merrow
