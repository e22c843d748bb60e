#pragma once

// The order engine over in-memory holders and recording ports on a manual clock: shared by the benchmarks of
// the engine and of the link.
#include "engine_fakes/engine_over.h"
#include "frame_figures.h"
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
