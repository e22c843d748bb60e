// A datagram from the local network as the LAN search reads it: the DNS message, and the TXT text of each
// record it holds.
#include "fuzz_support.h"
#include "link/discovery/dns_packet.h"
#include "link/discovery/mdns_scanner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray datagram = kdsfuzz::bytes(data, size);
    kdsfuzz::refusalsAllowed([&] {
        const kds::mdns::DnsDecodeResult decoded = kds::mdns::decodeDnsMessage(datagram);
        if (!decoded.message)
            return;
        for (const auto *section : {&decoded.message->answers, &decoded.message->additionals})
            for (const kds::mdns::DnsRecord &record : *section)
                (void)kds::mdns::parseTxtData(record.txt);
        (void)kds::mdns::encodeDnsMessage(*decoded.message);
    });
    // The TXT reader on its own: the whole input as one record's data.
    kdsfuzz::refusalsAllowed([&] { (void)kds::mdns::parseTxtData(datagram.left(kds::mdns::dnslimits::maxTxtBytes)); });
    return 0;
}
