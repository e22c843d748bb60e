// A compressed payload as the cashier link reads it where the frame is read: inflated within the frame limits,
// weighed against them, then read into the typed push or load reply its business type names. The first byte
// picks the message; the rest is the payload's JSON text, compressed here as the cashier compresses it, and
// also taken as the compressed bytes themselves. The limits are small, so that inputs reach them.
#include "fuzz_support.h"
#include "link/kds_ws_service.h"

#include <vector>

namespace {

struct Kind
{
    const char *bizType;
    int swapType;
    kds::CashierReplyReader reader; // for a reply: the load's reader
};

const std::vector<Kind> &kinds()
{
    static const std::vector<Kind> list = {
        {"UPDATESYSSETTING", 2, {}},
        {"UPDATEQUEUECALLNO", 2, {}},
        {"PUSHSALESUPDATE", 2, {}}, // never compressed: stays as it came
        {"LOADDATA", 1, kds::cashierReplyReader(kds::decodeSalesLoad)},
        {"LOADDATA", 1, kds::cashierReplyReader(kds::decodeStoreData)},
        {"LOADDATA", 1, kds::cashierReplyReader(kds::decodePickupLoad)},
        {"LOADDATA", 1, kds::cashierReplyReader(kds::decodeQueueBoard)},
        {"LOGIN", 1, kds::cashierReplyReader(kds::decodeLoginReply)},
    };
    return list;
}

// Uses what was read, as the engine would.
void touch(const kds::WsMessage &message)
{
    if (const auto *push = std::any_cast<std::shared_ptr<const kds::CashierPush>>(&message.typed)) {
        if ((*push)->sales)
            kdsfuzz::refusalsAllowed([&] { (void)(*push)->sales->sales.get().lines.size(); });
        if ((*push)->settings && (*push)->settings->entries)
            (void)merrow::jsonDump(*(*push)->settings->entries);
    }
    (void)merrow::jsonDump(message.data);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const Kind &kind = kinds()[data[0] % kinds().size()];
    const QByteArray payload = kdsfuzz::bytes(data + 1, size - 1);
    kds::FrameLimits limits;
    limits.textBytes = 64 * 1024;
    limits.values = 4000;
    limits.listEntries = 200;
    limits.entryBytes = 4 * 1024;
    QHash<QString, kds::CashierReplyReader> inFlight;
    if (kind.reader)
        inFlight.insert(QStringLiteral("7"), kind.reader);
    for (const QString &packed : {kds::gzipCompress(QString::fromUtf8(payload)), kds::bytesAsLatin1Text(payload)}) {
        kdsfuzz::refusalsAllowed([&] {
            Json frame{{"bizType", kind.bizType}, {"EVENT", kind.bizType},  {"swapType", kind.swapType},
                       {"uniqueSwapId", "7"},     {"msgType", "MobileKds"}, {"data", packed}};
            kds::WsMessage message = kds::WsMessage::fromJson(std::move(frame));
            kds::readCashierPayload(message, true, limits, inFlight);
            touch(message);
        });
    }
    return 0;
}
