/*
 * Reads the machine's identity, starts and looks up processes, and checks code signatures, with a
 * Windows branch and a general one chosen at compile time. The create functions at the end hand
 * the classes out as interfaces, so callers do not depend on the platform. The classes hold no
 * state, so their methods can be called in any order. Failures come back as values: an identity
 * text that cannot be read is empty, and start and signature results carry an error text.
 */
#include "system_services.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QProcess>
#include <QSysInfo>

#ifdef Q_OS_WIN
#include "win32/win32_platform.h"
#else
#include <cerrno>
#include <csignal>
#include <unistd.h>
#endif

namespace merrow {

QString platformName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("windows");
#else
    return QSysInfo::kernelType();
#endif
}

// The prefix includes the equals sign, so the key VERSION does not match a VERSION_ID line. For
// VERSION_ID="22.04" the result is 22.04 without quotes. The first matching line wins, and a
// missing key gives an empty string, just as an empty value does.
QString osReleaseValue(const QString &osReleaseText, const QString &key)
{
    const QString prefix = key + u'=';
    for (const QString &raw : osReleaseText.split(u'\n')) {
        const QString line = raw.trimmed();
        if (!line.startsWith(prefix))
            continue;
        QString value = line.mid(prefix.size()).trimmed();
        // The size test comes first because front() and back() need a non-empty string, and the
        // minimum of two keeps a lone quote from counting as both ends. Unmatched quotes are left
        // as they are.
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return QString();
}

namespace {

QString readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // Reads at most 65,536 bytes; anything beyond that is cut off.
    return QString::fromUtf8(file.read(64 * 1024));
}

class SystemMachineIdentity final : public MachineIdentity
{
public:
#ifdef Q_OS_WIN
    QString machineId() const override
    {
        return registry(L"SOFTWARE\\Microsoft\\SQMClient", L"MachineId");
    }
    QString releaseId() const override
    {
        return registry(L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", L"ReleaseId");
    }
    QString buildNumber() const override
    {
        return registry(L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", L"CurrentBuildNumber");
    }

private:
    static QString registry(const wchar_t *key, const wchar_t *name)
    {
        std::wstring value;
        // A value that cannot be read becomes an empty string, so callers cannot tell it from one
        // that is stored empty.
        return win32::readMachineRegistryString(key, name, value) ? QString::fromStdWString(value) : QString();
    }
#else
    QString machineId() const override
    {
        return readSmallFile(QStringLiteral("/etc/machine-id")).trimmed();
    }
    QString releaseId() const override
    {
        QString text = readSmallFile(QStringLiteral("/etc/os-release"));
        // The second path is tried only when the first file is missing or empty, not when it
        // merely lacks VERSION_ID. A distribution that sets no VERSION_ID gives an empty release.
        if (text.isEmpty())
            text = readSmallFile(QStringLiteral("/usr/lib/os-release"));
        return osReleaseValue(text, QStringLiteral("VERSION_ID"));
    }
    QString buildNumber() const override
    {
        // This describes the running kernel, not the distribution's release.
        return QSysInfo::kernelVersion();
    }
#endif
};

class SystemProcessStarter final : public ProcessStarter
{
public:
    StartResult startDetached(const QString &program, const QStringList &arguments, const QString &workingDir) override
    {
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        process.setWorkingDirectory(workingDir);
        StartResult r;
        // The started program is independent of this QProcess and keeps running after the object
        // is destroyed on return. Success means that it was started, not that it did its work.
        r.ok = process.startDetached(&r.pid);
        if (!r.ok)
            r.error = process.errorString();
        return r;
    }

    bool openWithSystemHandler(const QUrl &url) override { return QDesktopServices::openUrl(url); }

    StartResult startElevated(const QString &path, const QString &workingDir) override
    {
        StartResult r;
#ifdef Q_OS_WIN
        std::string error;
        r.ok = win32::shellExecuteRunAs(path.toStdWString(), workingDir.toStdWString(), error);
        r.error = QString::fromStdString(error);
#else
        // Nothing is started on this branch: only the error is filled in, and ok keeps the value
        // StartResult begins with.
        Q_UNUSED(path);
        Q_UNUSED(workingDir);
        r.error = QStringLiteral("elevation is not available on this system");
#endif
        return r;
    }

    bool isProcessRunning(qint64 pid) const override
    {
        // Must come before the kill below, where 0 and negative numbers address groups of
        // processes: kill(0, 0) would succeed and report a process that is not there.
        if (pid <= 0)
            return false;
#ifdef Q_OS_WIN
        return win32::isProcessRunning(static_cast<unsigned long>(pid));
#else
        // Signal 0 delivers nothing and only checks that the process can be reached. EPERM means
        // it exists but belongs to another user, so it counts as running. Systems reuse process
        // numbers, so true says only that some process has this one now.
        return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#endif
    }

    qint64 currentProcessId() const override
    {
        return QCoreApplication::applicationPid();
    }

    QString applicationFilePath() const override
    {
        return QCoreApplication::applicationFilePath();
    }
};

class SystemCodeSignatureVerifier final : public CodeSignatureVerifier
{
public:
    SignatureCheck verify(const QString &path) override
    {
        SignatureCheck check;
#ifdef Q_OS_WIN
        std::string error;
        check.trusted = win32::verifyAuthenticode(path.toStdWString(), error);
        check.error = QString::fromStdString(error);
#else
        Q_UNUSED(path);
        // The path is not examined on this branch; trusted keeps the initial value of
        // SignatureCheck, and the error gives the reason.
        check.error = QStringLiteral("no code-signature trust check on this system");
#endif
        return check;
    }
};

} // namespace

std::unique_ptr<MachineIdentity> createSystemMachineIdentity()
{
    return std::make_unique<SystemMachineIdentity>();
}

std::unique_ptr<ProcessStarter> createSystemProcessStarter()
{
    return std::make_unique<SystemProcessStarter>();
}

std::unique_ptr<CodeSignatureVerifier> createSystemCodeSignatureVerifier()
{
    return std::make_unique<SystemCodeSignatureVerifier>();
}

} // namespace merrow
