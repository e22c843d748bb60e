#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace merrow {

// Turns a termination request of the system (SIGTERM from a service manager or `kill`) into a call on the
// UI thread, so that the program can say why it ends and end through its event loop. The signal handler
// only writes the signal's number to a pipe that a socket notifier watches. One at a time; the default
// action comes back when it is destroyed. Nothing on Windows, which has no such signal.
class TerminationSignalWatcher final : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignalWatcher(std::function<void(int signal)> onSignal, QObject *parent = nullptr);
    ~TerminationSignalWatcher() override;

    // False when the pipe or the handler could not be set up.
    bool isActive() const { return m_notifier != nullptr; }

private:
    std::function<void(int)> m_onSignal;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace merrow
