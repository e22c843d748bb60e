#pragma once

#include "core/app_export.h"
#include "merrow/utils/json.h"

#include <string_view>

namespace kds {

// How a text went through readJsonEvents.
enum class JsonEventsRead {
    read, // every event delivered: the text is JSON and the handler took it whole
    refused, // the handler stopped it (one of its events returned false)
    declined, // not read here: the parser's own reading must decide (the handler got some events; start it afresh)
};

// A JSON text's events, given to a handler as the parser's sax_parse gives them, for the plain texts a cashier sends:
// strings without \u escapes, numbers the standard conversions read exactly. Several times quicker than the parser's
// own reading, which goes character by character keeping a copy of each token for its error texts. Anything else (a
// \u escape, a byte order mark, a number out of range, a text that is not JSON) is declined; what it reads, it reads
// as the parser does, same values and same kinds (a non-negative integer unsigned, a negative one signed).
KDS_APP_EXPORT JsonEventsRead readJsonEvents(std::string_view utf8, nlohmann::json_sax<Json> &handler);

} // namespace kds
