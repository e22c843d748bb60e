#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>

namespace merrow {

// What the operating system says identifies this machine and its release.
class MachineIdentity
{
public:
    virtual ~MachineIdentity() = default;
    // Windows: registry SOFTWARE\Microsoft\SQMClient MachineId; Linux: /etc/machine-id. "" when absent.
    virtual QString machineId() const = 0;
    // Windows: ReleaseId of the Windows version key; Linux: VERSION_ID of os-release.
    virtual QString releaseId() const = 0;
    // Windows: CurrentBuildNumber; Linux: the kernel version.
    virtual QString buildNumber() const = 0;
};

struct StartResult
{
    bool ok = false;
    QString error;
    qint64 pid = 0;
};

// Starting other programs. Programs are always started with an argument vector: nothing is ever
// turned into command-shell or PowerShell text.
class ProcessStarter
{
public:
    virtual ~ProcessStarter() = default;
    // Detached, in the given working folder (CreateProcess on Windows).
    virtual StartResult startDetached(const QString &program, const QStringList &arguments,
                                      const QString &workingDir) = 0;
    // Opens a file or address with the system's associated handler (ShellExecute "open", xdg-open).
    virtual bool openWithSystemHandler(const QUrl &url) = 0;
    // Starts the file with elevated rights through the system's own verb (ShellExecuteEx "runas");
    // not available on systems without it.
    virtual StartResult startElevated(const QString &path, const QString &workingDir) = 0;

    virtual bool isProcessRunning(qint64 pid) const = 0;
    virtual qint64 currentProcessId() const = 0;
    virtual QString applicationFilePath() const = 0;
};

// Whether the system trusts a program file's code signature.
struct SignatureCheck
{
    bool trusted = false;
    QString error;
};

class CodeSignatureVerifier
{
public:
    virtual ~CodeSignatureVerifier() = default;
    virtual SignatureCheck verify(const QString &path) = 0;
};

std::unique_ptr<MachineIdentity> createSystemMachineIdentity();
std::unique_ptr<ProcessStarter> createSystemProcessStarter();
// Windows: Authenticode through WinVerifyTrust. Elsewhere there is no system trust check for Windows
// installers, so every file is refused.
std::unique_ptr<CodeSignatureVerifier> createSystemCodeSignatureVerifier();

// "windows" on Windows, else the kernel type ("linux"): the platform named in log lines.
QString platformName();

// Reads KEY=value lines (os-release); quotes around the value are removed.
QString osReleaseValue(const QString &osReleaseText, const QString &key);

} // namespace merrow
