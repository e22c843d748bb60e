// The order engine's merge of decoded pushes: a sequence of sales updates, each read by the link into its
// typed push and handed to the push handler, which merges it into the display state and rebuilds the board.
// The first byte picks the device mode; the rest holds the pushes' contents, one after another, separated by
// lines of "---". Each input starts from a fresh engine.
#include "engine_fakes/engine_over.h"
#include "fuzz_support.h"
#include "manual_clock.h"
#include "merrow/device/device_info_service.h"
#include "merrow/platform/preferences_store.h"
#include "merrow/platform/protected_store.h"

namespace {

class PlainStore final : public merrow::ProtectedStore
{
public:
    std::optional<QByteArray> protect(const QByteArray &plain) override { return plain; }
    std::optional<QByteArray> unprotect(const QByteArray &data) override { return data; }
    QString lastError() const override { return {}; }
};

class NoDevice final : public merrow::DeviceInfoSource
{
public:
    merrow::Task<merrow::DeviceInfo> collectAll() override { co_return merrow::DeviceInfo{}; }
};

// The configuration holder in memory, and the engine over it; the link is made but never connected.
struct Home
{
    kdstest::ManualClock clock;
    merrow::MemoryPreferencesStore preferences;
    PlainStore protection;
    NoDevice device;
    kds::KdsConfigNotifier config{preferences, protection, clock, device, kds::KdsConfigNotifier::Hooks{[] {
                                      return std::optional<QSizeF>(QSizeF(1920, 1080));
                                  }}};
};

struct Engine : Home, kdstest::EngineOver
{
    Engine()
        : kdstest::EngineOver(Home::clock, Home::config)
    { }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const kds::SysModelType modes[] = {kds::SysModelType::kds, kds::SysModelType::ksm, kds::SysModelType::kqd};
    Engine e;
    kds::KdsConfig config = e.config.state();
    config.sysModelType = modes[data[0] % 3];
    e.config.setState(config);
    const QList<QByteArray> contents = kdsfuzz::bytes(data + 1, size - 1).split('\n');
    QByteArray content;
    auto pushOne = [&e](const QByteArray &text) {
        kdsfuzz::refusalsAllowed([&] {
            const std::optional<Json> parsed = merrow::jsonParse(QString::fromUtf8(text));
            if (!parsed)
                return;
            const Json frame{
                {"bizType", "PUSHSALESUPDATE"},
                {"EVENT", "PUSHSALESUPDATE"},
                {"swapType", 2},
                {"msgType", e.config.state().sysModelType == kds::SysModelType::kqd ? "MobileKqd" : "MobileKds"},
                {"data", Json{{"content", *parsed}}}};
            e.pushes.handlePush(kds::CashierPush::decode(kds::KdsWsMessage::fromJson(frame)));
        });
        // A minute between pushes: waiting times and timeouts move on.
        e.clock.advance(60'000);
    };
    for (const QByteArray &line : contents) {
        if (line.trimmed() == "---") {
            pushOne(content);
            content.clear();
        } else {
            content += line + '\n';
        }
    }
    pushOne(content);
    return 0;
}
