#include "fake_printer_links.h"

#include <stdexcept>

namespace kdstest {

namespace {
// Suspends the awaiting coroutine and leaves its handle in the given list. It goes on only if
// someone resumes that handle, as releaseHeld() does for m_held.
struct Forever
{
    std::vector<std::coroutine_handle<>> &parked;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) { parked.push_back(h); }
    void await_resume() const noexcept { }
};
} // namespace

merrow::Task<void> FakeWirelessLink::send(QString address, QByteArray bytes, qint64 connectMs)
{
    Q_UNUSED(connectMs)
    ++attempts;
    Outcome outcome = Outcome::accept;
    if (!script.empty()) {
        outcome = script.front();
        script.pop_front();
    }
    if (outcome == Outcome::refuse)
        throw merrow::PrinterIoError("fake link refused");
    if (outcome == Outcome::hang)
        co_await Forever{m_hung};
    if (outcome == Outcome::hold)
        co_await Forever{m_held};
    sent.append({address, bytes});
}

void FakeWirelessLink::releaseHeld()
{
    std::vector<std::coroutine_handle<>> held;
    // Emptying the member first lets a resumed coroutine start another held send without changing
    // the list being walked.
    held.swap(m_held);
    for (std::coroutine_handle<> h : held)
        h.resume();
}

merrow::Task<QList<merrow::PeripheralDevice>> FakeWirelessLink::scan()
{
    ++scans;
    if (scanFails)
        throw merrow::PrinterIoError("no Bluetooth adapter");
    // A copy: QCoro moves from a named value that is co_returned, and the script must stay.
    co_return QList<merrow::PeripheralDevice>(devices);
}

merrow::Task<QStringList> FakeSpooler::listPrinters()
{
    ++listings;
    co_return QStringList(printers);
}

merrow::Task<void> FakeSpooler::printRaw(QString name, QByteArray bytes)
{
    if (printFails || !printers.contains(name))
        throw std::runtime_error("no such printer queue");
    jobs.append({name, bytes});
    // Makes this function a coroutine, so the exception above reaches the caller through the task
    // when it is awaited.
    co_return;
}

} // namespace kdstest
