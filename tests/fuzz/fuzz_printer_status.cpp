// A printer's status reply as the status poller decodes it: the first byte is the status byte the printer
// sent, the rest the status table (INI text) whose bit map decodes it, its first line the brand.
#include "fuzz_support.h"
#include "merrow/device/printer_hardware_status.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const qint64 raw = data[0];
    const QString rest = kdsfuzz::text(data + 1, size - 1);
    const qsizetype lineEnd = rest.indexOf(u'\n');
    const QString brand = lineEnd < 0 ? rest : rest.left(lineEnd);
    kdsfuzz::refusalsAllowed([&] {
        (void)merrow::PrinterHardwareStatusConfig::resolve(rest, brand).apply(raw);
        (void)merrow::PrinterHardwareStatusConfig::defaults().apply(raw);
    });
    return 0;
}
