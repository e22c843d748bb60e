/*
 * Sets up a running announcement service for tests, with time in the test's hands. The constructor
 * builds the settings holders over in-memory preferences, hands the service factories for a fake
 * engine and a fake alarm player, runs the clock's due work and then loads one order line, its
 * order and a staff member. A test edits settings or state, moves the shared clock and reads back
 * what was spoken or played and when, counted from the rig's start.
 */
#pragma once

#include "audio_fakes/fake_tts_engine.h"
#include "engine/audio/kds_audio_service.h"
#include "engine/boards/tv_call_settings_notifier.h"
#include "engine/config/kds_config_notifier.h"
#include "engine/state/kds_state_notifier.h"
#include "log_capture.h"
#include "manual_clock.h"
#include "merrow/device/device_info_service.h"
#include "merrow/platform/preferences_store.h"
#include "orders_turn.h"
#include "platform_fakes/fake_system.h"

#include <functional>
#include <memory>

namespace kdstest {

using namespace Qt::StringLiterals;
using kds::CallInfo;
using kds::KdsAudioService;
using kds::KdsConfig;
using kds::KdsConfigNotifier;
using kds::KdsStateNotifier;
using kds::SalesDetail;
using kds::Salesh;
using kds::Staff;
using kds::TvCallSettings;
using kds::TvCallSettingsNotifier;

// Device information that is there at once.
class AudioRigDeviceInfo final : public merrow::DeviceInfoSource
{
public:
    merrow::Task<merrow::DeviceInfo> collectAll() override
    {
        merrow::DeviceInfo info;
        info.deviceId = u"a1b2c3d4e5f60718"_s;
        co_return info;
    }
};

// The announcement service over a fake engine, a fake alarm player and real holders, on one manual clock.
struct AudioRig
{
    ManualClock clock;
    std::shared_ptr<LogCapture> logs = LogCapture::install();
    merrow::MemoryPreferencesStore prefs;
    FakeProtectedStore protection;
    AudioRigDeviceInfo deviceInfo;
    std::unique_ptr<KdsConfigNotifier> config;
    std::unique_ptr<TvCallSettingsNotifier> tv;
    KdsStateNotifier state;
    // Borrowed pointers: the factories fill them in as they hand the fakes over, so they are null
    // before that and must not be used once the service is gone.
    FakeTtsEngine *engine = nullptr;
    FakeAlarmPlayer *alarm = nullptr;
    std::unique_ptr<KdsAudioService> audio;
    std::function<void(FakeTtsEngine &)> script;
    qint64 origin = clock.monotonicMs(); // times below are counted from here

    explicit AudioRig(std::function<void(FakeTtsEngine &)> engineScript = {})
        : script(std::move(engineScript))
    {
        KdsConfigNotifier::Hooks hooks;
        hooks.screenSize = [] { return std::optional<QSizeF>(QSizeF(1920, 1080)); };
        config = std::make_unique<KdsConfigNotifier>(prefs, protection, clock, deviceInfo, hooks);
        tv = std::make_unique<TvCallSettingsNotifier>(prefs);
        KdsAudioService::Platform platform;
        // The pointer is noted and the script run before the engine is handed over, so the script
        // can set the fake up before the service first uses it. The lambda captures this, so the
        // rig must stay where it is.
        platform.ttsEngine = [this] {
            auto fake = std::make_unique<FakeTtsEngine>(clock);
            engine = fake.get();
            if (script)
                script(*engine);
            return fake;
        };
        platform.alarmPlayer = [this] {
            auto fake = std::make_unique<FakeAlarmPlayer>(clock);
            alarm = fake.get();
            return fake;
        };
        audio = std::make_unique<KdsAudioService>(*config, *tv, state, clock, platform);
        clock.runDue(); // the deferred start

        SalesDetail line;
        line.id = u"d1"_s;
        line.salesId = u"s1"_s;
        line.itemId = u"i1"_s;
        line.tableName = u"A12"_s;
        line.itemName = u"宫保鸡丁"_s;
        line.channel = u"MT"_s;
        line.areaName = u"大厅"_s;
        line.salesNo = u"202612140001"_s;
        kdstest::inOrdersTurn(state, [&] { state.updateSalesDetailList({kds::share(line)}); });
        Salesh head;
        // The same id as the line's salesId, which ties this order of four people to the line.
        head.id = u"s1"_s;
        head.personNum = 4;
        kdstest::inOrdersTurn(state, [&] { state.updateSaleshList({kds::share(head)}); });
        Staff staff;
        staff.staffName = u"李四"_s;
        state.updateStaff(staff);
    }
    // script and origin are declared after audio and would otherwise be destroyed first; the reset
    // ends the service while all that its factories reach still exists.
    ~AudioRig() { audio.reset(); }

    // Returns a copy, and needs a list that is not empty.
    SalesDetail line() const { return *state.state().salesDetailList.first(); }
    // Edits a copy and sets it whole, so the holder sees one change however many fields the edit
    // touches.
    void change(const std::function<void(KdsConfig &)> &edit)
    {
        KdsConfig c = config->state();
        edit(c);
        config->setState(c);
    }
    void changeTv(const std::function<void(TvCallSettings &)> &edit)
    {
        TvCallSettings s = tv->state();
        edit(s);
        (void)tv->update(s);
    }
    std::optional<CallInfo> callInfo() const { return state.state().callInfo; }
    QStringList spoken() const { return engine->spokenTexts(); }
    // A text spoken at 1500 on a clock that stood at 1000 when the rig was made is reported as
    // 500; alarmAt() counts the same way, so the two can be compared.
    QList<qint64> spokenAt() const
    {
        QList<qint64> at;
        for (const auto &s : engine->spoken)
            at.append(s.atMs - origin);
        return at;
    }
    QList<qint64> alarmAt() const
    {
        QList<qint64> at;
        for (qint64 ms : alarm->playedAtMs)
            at.append(ms - origin);
        return at;
    }
};

} // namespace kdstest
