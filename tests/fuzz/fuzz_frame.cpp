// The cashier link's frames as the link reads them: the JSON text, the envelope, the typed push, and a
// compressed payload (the input taken as gzip bytes, and as the link's text form of them). A frame read with a
// sales push's lists straight into records, and the quick reading of a text's events, must read as the parser does,
// or leave the text to it: any difference stops the process, a finding.
#include "fuzz_support.h"
#include "json_tree_events.h"
#include "link/cashier_messages.h"
#include "link/json_text_events.h"
#include "link/kds_ws_message.h"
#include "link/kds_ws_service.h"
#include "link/streamed_push.h"
#include "link/ws_compression.h"
#include "link/ws_message.h"
#include "merrow/utils/json.h"

#include <cstdlib>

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
    // The input's bytes as they stand, not made valid UTF-8 first.
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    kdsfuzz::refusalsAllowed([&] {
        if (!merrow::jsonDepthWithin(bytes))
            return;
        kdstest::TreeEvents events;
        if (kds::readJsonEvents(bytes, events) != kds::JsonEventsRead::read)
            return;
        const Json parsed = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
        if (parsed.is_discarded() || kdstest::kindsAndValues(parsed) != kdstest::kindsAndValues(events.tree))
            std::abort(); // read a text the parser refuses, or read it otherwise
    });
    kdsfuzz::refusalsAllowed([&] {
        if (!merrow::jsonDepthWithin(bytes))
            return;
        const std::optional<kds::WsMessage> read = kds::readFrameWithPushText(bytes);
        if (!read)
            return;
        std::optional<Json> parsed = merrow::jsonParse(bytes);
        if (!parsed)
            std::abort(); // read what the parser refuses
        const Json whole = *parsed;
        kds::WsMessage tree = kds::WsMessage::fromJson(std::move(*parsed));
        kds::readCashierFrame(tree, {});
        using PushHandle = std::shared_ptr<const kds::CashierPush>;
        const PushHandle *push = std::any_cast<PushHandle>(&read->typed);
        const PushHandle *treePush = std::any_cast<PushHandle>(&tree.typed);
        if (push && (!treePush || !(**push == **treePush) || read->data != tree.data))
            std::abort(); // a push that differs from the parsed frame's
        if (!push && read->data != whole)
            std::abort(); // a frame that differs from the parsed one
    });
    kdsfuzz::refusalsAllowed([&] {
        constexpr qint64 limit = 1 << 20;
        if (const std::optional<QByteArray> inflated = kds::gunzipBytes(kdsfuzz::bytes(data, size), limit))
            (void)merrow::jsonParse(QString::fromUtf8(*inflated));
        (void)kds::gzipInflate(kds::bytesAsLatin1Text(kdsfuzz::bytes(data, size)), limit);
    });
    return 0;
}
