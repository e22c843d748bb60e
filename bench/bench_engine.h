#pragma once

// The order engine over in-memory holders and recording ports on a manual clock: shared by the benchmarks of
// the engine and of the link.
#include "engine_fakes/engine_over.h"
#include "manual_clock.h"
#include "shell_fakes/shell_fixture.h"
#include "test_pictures.h"

#include <QElapsedTimer>
#include <QTimer>

namespace kdsbench {

struct EngineHome
{
    kdstest::ManualClock clock;
    kdstest::ShellConfig configStore{clock};
    std::unique_ptr<kds::KdsConfigNotifier> config = configStore.start();
};

struct Engine : EngineHome, kdstest::EngineOver
{
    Engine()
        : kdstest::EngineOver(EngineHome::clock, *EngineHome::config)
    { }
};

// The longest time this thread's event loop was held since the probe began (a timer on it ticks every millisecond),
// and the time since then.
class HoldProbe
{
public:
    HoldProbe()
    {
        m_clock.start();
        m_probe.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_probe, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = qMax(m_longest, now - m_last);
            m_last = now;
        });
        m_probe.start(1);
    }
    double elapsedMs() const { return double(m_clock.nsecsElapsed()) / 1e6; }
    double longestHoldMs() const { return double(qMax(m_longest, m_clock.nsecsElapsed() - m_last)) / 1e6; }

private:
    QElapsedTimer m_clock;
    QTimer m_probe;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// The ticket templates (PRINT_TEMPLATE_JSON) of one kitchen template whose header holds n pictures at the pixel
// limit, each a different one (4096 wide, 4096 to 4097 - n high).
inline Json templatesWithPictures(int n)
{
    Json images = Json::array();
    for (int i = 0; i < n; ++i)
        images.push_back(Json{{"type", "image"},
                              {"data", kdstest::pictureBase64(4096, 4096 - i)},
                              {"widthMm", 40},
                              {"heightMm", 14},
                              {"align", "center"}});
    return Json{{"kitchen",
                 Json::array({Json{{"id", "k1"},
                                   {"name", "厨房"},
                                   {"paperWidth", 80},
                                   {"lines", Json::array()},
                                   {"header", Json{{"elements", images}}},
                                   {"footer", Json{{"elements", Json::array()}}}}})}};
}

} // namespace kdsbench
