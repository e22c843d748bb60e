// A whole LAN search over a sequence of datagrams from the local network: the scanner asks, and each datagram
// of the input arrives in turn, some time after the one before, until the search ends. Each datagram is given
// as a byte of delay (in tenths of a second), two bytes of length (big-endian) and the datagram itself.
#include "fuzz_support.h"
#include "link/discovery/mdns_scanner.h"
#include "manual_clock.h"
#include "mdns_fakes/fake_mdns_transport.h"
#include "merrow/core/awaitables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    kdstest::ManualClock clock;
    kdstest::FakeMdnsTransport::Shared lan;
    kds::mdns::MdnsScanner scanner(
        clock, [&lan] { return std::make_unique<kdstest::FakeMdnsTransport>(lan); },
        [] { return QList<merrow::NetInterface>{}; });
    merrow::OneShot<QList<kds::mdns::MdnsService>> found =
        merrow::shotOf(scanner.scan(), [](std::exception_ptr) { std::abort(); });
    size_t at = 0;
    while (at + 3 <= size && !found.isCompleted()) {
        const qint64 delayMs = qint64(data[at]) * 100;
        const size_t length = std::min(size - at - 3, size_t(data[at + 1]) << 8 | data[at + 2]);
        const QByteArray datagram = kdsfuzz::bytes(data + at + 3, length);
        at += 3 + length;
        clock.advance(delayMs);
        if (lan.current)
            lan.current->feed(datagram);
    }
    // The search ends by itself within its time, whatever came.
    for (qint64 waited = 0; !found.isCompleted() && waited <= kds::mdns::MdnsScanner::kScanMs; waited += 1000)
        clock.advance(1000);
    if (!found.isCompleted())
        std::abort();
    for (const kds::mdns::MdnsService &service : found.value())
        (void)service.text();
    return 0;
}
