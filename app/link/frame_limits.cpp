#include "link/frame_limits.h"

#include "merrow/utils/json.h"

#include <vector>

using namespace Qt::StringLiterals;

namespace kds {

namespace {

// A list or map still open at the scan's position.
struct OpenLevel
{
    bool list = false;
    qint64 entries = 0;
    qint64 entryStart = -1; // where the list's current entry began; -1 between entries
};

} // namespace

std::optional<QString> frameOverLimits(std::string_view utf8, const FrameLimits &limits)
{
    const qint64 size = qint64(utf8.size());
    if (size > limits.textBytes)
        return u"frame of %1 bytes is past the bound of %2 bytes"_s.arg(size).arg(limits.textBytes);
    std::vector<OpenLevel> open;
    open.reserve(16);
    qint64 values = 1; // the frame itself
    merrow::JsonTextTracker inTexts;
    // A list's entry ends at the comma or bracket after it; blanks after the value count with it.
    const auto entryWithin = [&limits](const OpenLevel &level, qint64 end) {
        return level.entryStart < 0 || end - level.entryStart <= limits.entryBytes;
    };
    const auto tooLargeEntry = [&limits] { return u"a list entry is longer than %1 bytes"_s.arg(limits.entryBytes); };
    const char *text = utf8.data();
    for (qint64 i = 0; i < size; ++i) {
        const char c = text[i];
        const bool structural = inTexts.structural(c);
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t' || (!structural && c != '"'))
            continue;
        // A value begins here when its list awaits one (a text begins at its opening quote).
        if (!open.empty() && open.back().list && open.back().entryStart < 0 && c != ']' && c != ',') {
            OpenLevel &list = open.back();
            if (++list.entries > limits.listEntries)
                return u"a list holds more than %1 entries"_s.arg(limits.listEntries);
            if (++values > limits.values)
                return u"frame holds more than %1 values"_s.arg(limits.values);
            list.entryStart = i;
        }
        if (!structural)
            continue;
        switch (c) {
        case '[':
        case '{':
            open.push_back(OpenLevel{c == '['});
            break;
        case ']':
        case '}':
            if (open.empty())
                break; // not JSON: the parser refuses it
            if (open.back().list && !entryWithin(open.back(), i))
                return tooLargeEntry();
            open.pop_back();
            break;
        case ',':
            if (!open.empty() && open.back().list) {
                if (!entryWithin(open.back(), i))
                    return tooLargeEntry();
                open.back().entryStart = -1;
            }
            break;
        case ':':
            if (++values > limits.values) // a map's member
                return u"frame holds more than %1 values"_s.arg(limits.values);
            break;
        default:
            break;
        }
    }
    return std::nullopt;
}

} // namespace kds
