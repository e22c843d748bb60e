// The stored configuration as the settings holder reads it at start: the settings file's own reader, its
// soundness check, and the record read from the map.
#include "fuzz_support.h"
#include "records/kds_config.h"
#include "records/kds_config_codec.h"
#include "records/kds_grid_adaptive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = kdsfuzz::text(data, size);
    kdsfuzz::refusalsAllowed([&] {
        (void)kds::JsonDecoder::isWhole(text);
        const std::optional<Json> map = kds::JsonDecoder::parse(text);
        if (!map || !map->is_object())
            return;
        const kds::KdsConfig config = kds::KdsConfig::fromMap(*map, kds::KdsGridAdaptive::unknownScreenLayout());
        // What is read is written back as the next save would.
        (void)kds::JsonEncoder::convert(config.toMap());
    });
    return 0;
}
