// The cashier link's frames as the link reads them: the JSON text, the envelope, the typed push, and a
// compressed payload (the input taken as gzip bytes, and as the link's text form of them).
#include "fuzz_support.h"
#include "link/cashier_messages.h"
#include "link/kds_ws_message.h"
#include "link/ws_compression.h"
#include "link/ws_message.h"
#include "merrow/utils/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = kdsfuzz::text(data, size);
    kdsfuzz::refusalsAllowed([&] {
        std::optional<Json> frame = merrow::jsonParse(text);
        if (!frame || !frame->is_object())
            return;
        kds::WsMessage message = kds::WsMessage::fromJson(*frame);
        (void)merrow::jsonDump(message.data);
        const kds::CashierPush push = kds::CashierPush::decode(kds::KdsWsMessage::fromJson(std::move(message.data)));
        (void)(push == push);
    });
    kdsfuzz::refusalsAllowed([&] {
        constexpr qint64 limit = 1 << 20;
        if (const std::optional<QByteArray> inflated = kds::gunzipBytes(kdsfuzz::bytes(data, size), limit))
            (void)merrow::jsonParse(QString::fromUtf8(*inflated));
        (void)kds::gzipInflate(kds::bytesAsLatin1Text(kdsfuzz::bytes(data, size)), limit);
    });
    return 0;
}
