#pragma once

#include "core/app_export.h"
#include "merrow/utils/json.h"

#include <QString>
#include <QtGlobal>
#include <optional>
#include <string_view>
#include <vector>

namespace kds {

// What one frame of the cashier link may cost before a value of it is built. The largest real load, a peak
// day's sales load (3,052 orders with 9,164 dish lines, every field filled: bench/peak_orders.h), is 15.7 MB of
// JSON (0.65 MB compressed) holding 0.74 million values, its longest list 9,164 entries, its largest entry
// 1.4 KB: it passes each bound with room to spare (twice the text, about three times the values and entries).
// Together the bounds bound what one frame can take from the display: its text, about 100 bytes a value while
// it is parsed, and about 2 KB a dish line once read.
struct FrameLimits
{
    // The frame's text, and a compressed payload once inflated (UTF-8 bytes).
    qint64 textBytes = 32LL * 1024 * 1024;
    // The values of the whole frame (every text, number, list and map).
    qint64 values = 2'000'000;
    // The entries of any one list.
    qint64 listEntries = 25'000;
    // One entry of a list (a dish line, an order, a menu), as JSON text.
    qint64 entryBytes = 64LL * 1024;

    bool operator==(const FrameLimits &) const = default;
};

// What a compressed reply read straight from its text as it is inflated (the day's sales load) may hold. It never
// stands whole nor as a tree, so its values cost the display what its records take (about 2 KB a dish line), not a
// tree's 100 bytes each. A long day (10,000 orders with 30,000 dish lines, every field filled) is 52 MB of JSON
// holding 2.4 million values, its longest list 30,000 entries: it passes each bound with room to spare.
inline constexpr FrameLimits kStreamedLoadLimits{128LL * 1024 * 1024, 6'000'000, 75'000, 64LL * 1024};

// Why the text is past a bound, read in one pass over it before anything is parsed; nothing when it is
// within all of them. It says nothing of whether the text is JSON.
KDS_APP_EXPORT std::optional<QString> frameOverLimits(std::string_view utf8, const FrameLimits &limits);

// The text under key at the top level of a JSON object's text, found in one pass without parsing the rest (the
// correlation id of a frame refused before it is read); nothing when it is absent or not a text. A key given twice
// counts as the parser counts it: the last one.
KDS_APP_EXPORT std::optional<QString> topLevelText(std::string_view utf8, std::string_view key);

// Where the value under key at the top level of a JSON object's text stands in it (its first and one past its last
// byte), in the same pass: a large frame's one large part read apart from the rest. Nothing when it is absent; a
// key given twice counts as the parser counts it, the last one.
struct TextSpan
{
    size_t begin = 0;
    size_t end = 0;
};
KDS_APP_EXPORT std::optional<TextSpan> topLevelValue(std::string_view utf8, std::string_view key);

// The same pass over a text that arrives in pieces (a payload being inflated), so that the text need never stand
// whole: the pieces are fed in order, and what the pass found is read at the end. The text's size is the feeder's
// to bound. It also follows how deep the text nests (as merrow::jsonDepthWithin does).
class KDS_APP_EXPORT FrameScan
{
public:
    explicit FrameScan(const FrameLimits &limits);
    void feed(std::string_view piece);
    // The first bound the text went past, nothing while it is within all of them.
    const std::optional<QString> &overLimits() const { return m_over; }
    bool tooDeep() const { return m_tooDeep; }

private:
    // A list or map still open at the scan's position.
    struct OpenLevel
    {
        bool list = false;
        qint64 entries = 0;
        qint64 entryStart = -1; // where the list's current entry began; -1 between entries
    };
    void scan(char c, qint64 at);

    FrameLimits m_limits;
    std::vector<OpenLevel> m_open;
    qint64 m_values = 1; // the frame itself
    qint64 m_offset = 0; // of the next piece in the whole text
    int m_depth = 0;
    bool m_tooDeep = false;
    std::optional<QString> m_over;
    merrow::JsonTextTracker m_inTexts;
};

} // namespace kds
