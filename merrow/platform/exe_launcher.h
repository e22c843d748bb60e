#pragma once

#include "merrow/core/task.h"
#include <QString>
#include <optional>

namespace merrow {

class CodeSignatureVerifier;
class ProcessStarter;

// cmdStart is kept so stored or logged method names stay readable; the launcher no longer uses it.
enum class ExeLaunchMethod { createProcess, shellExecute, cmdStart, elevated, failed };

QString methodName(ExeLaunchMethod method); // "createProcess", ...

struct ExeLaunchResult
{
    bool success = false;
    ExeLaunchMethod method = ExeLaunchMethod::failed;
    std::optional<QString> error;

    // "ExeLaunchResult(success=true, method=createProcess, error=null)"
    QString toString() const;
};

// Starts another program detached from this one, trying the system's ways in turn until one works:
// a direct start, the system's file opener, and, for a file whose code signature the system trusts,
// an elevated start through the system's own verb. Never throws.
class ExeLauncher
{
public:
    ExeLauncher(ProcessStarter &starter, CodeSignatureVerifier &verifier);

    // tag starts every log line (for example "UpdateInstaller").
    merrow::Task<ExeLaunchResult> launch(QString path, QString tag);

private:
    ProcessStarter &m_starter;
    CodeSignatureVerifier &m_verifier;
};

} // namespace merrow
