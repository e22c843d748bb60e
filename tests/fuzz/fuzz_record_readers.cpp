// The record readers behind the cashier's replies and the stored rows: each list of a load, the pushes'
// bodies, a printer and a print job row, the TV call settings.
#include "fuzz_support.h"
#include "link/cashier_messages.h"
#include "merrow/utils/json.h"
#include "records/print_job.h"
#include "records/printer.h"
#include "records/tv_call_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = kdsfuzz::text(data, size);
    const std::optional<Json> value = merrow::jsonParse(text);
    if (value) {
        kdsfuzz::refusalsAllowed([&] { (void)kds::decodeSalesLoad(*value); });
        kdsfuzz::refusalsAllowed([&] { (void)kds::decodeStoreData(*value); });
        kdsfuzz::refusalsAllowed([&] { (void)kds::decodePickupLoad(*value); });
        kdsfuzz::refusalsAllowed([&] { (void)kds::decodeQueueBoard(*value); });
        kdsfuzz::refusalsAllowed([&] { (void)kds::decodeSalesUpdate(*value); });
        kdsfuzz::refusalsAllowed([&] { (void)kds::Printer::fromMap(*value); });
        kdsfuzz::refusalsAllowed([&] { (void)kds::PrintJob::fromMap(*value); });
    }
    kdsfuzz::refusalsAllowed([&] {
        QStringList badKeys;
        (void)kds::TvCallSettings::fromJson(text, &badKeys).toJson();
    });
    return 0;
}
