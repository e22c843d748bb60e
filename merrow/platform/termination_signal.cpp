/*
 * Turns SIGTERM into an ordinary call made from the event loop, through a pipe that the handler
 * and the watcher share. The constructor opens the pipe, watches its read end and only then
 * installs the handler. The handler writes one byte; the notifier's slot drains the pipe and runs
 * the callback for each byte. The destructor restores the default action before it closes the
 * pipe.
 */
#include "merrow/platform/termination_signal.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace merrow {

#ifdef Q_OS_UNIX
namespace {

int g_terminationPipe[2] = {-1, -1};

void onTerminationSignal(int signal)
{
    const unsigned char number = static_cast<unsigned char>(signal);
    // Only async-signal-safe calls here; a full pipe drops the byte, which changes nothing.
    [[maybe_unused]] const ssize_t written = ::write(g_terminationPipe[1], &number, 1);
}

} // namespace
#endif

TerminationSignalWatcher::TerminationSignalWatcher(std::function<void(int)> onSignal, QObject *parent)
    : QObject(parent)
    , m_onSignal(std::move(onSignal))
{
#ifdef Q_OS_UNIX
    // A second watcher finds the pipe open and stays inactive, so its destructor leaves the first
    // one's pipe alone.
    if (g_terminationPipe[0] >= 0 || ::pipe(g_terminationPipe) != 0)
        return;
    // Non-blocking, so that the read loop ends on an empty pipe instead of hanging.
    for (const int fd : g_terminationPipe)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    m_notifier = new QSocketNotifier(g_terminationPipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        unsigned char number = 0;
        while (::read(g_terminationPipe[0], &number, 1) == 1) {
            if (m_onSignal)
                m_onSignal(int(number));
        }
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
#endif
}

TerminationSignalWatcher::~TerminationSignalWatcher()
{
#ifdef Q_OS_UNIX
    if (!m_notifier)
        return;
    ::signal(SIGTERM, SIG_DFL);
    delete m_notifier;
    m_notifier = nullptr;
    // Back to -1, which lets a later watcher pass the constructor's check.
    for (int &fd : g_terminationPipe) {
        ::close(fd);
        fd = -1;
    }
#endif
}

} // namespace merrow
