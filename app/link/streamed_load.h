#pragma once

#include "link/cashier_messages.h"

#include <istream>
#include <optional>
#include <string_view>

namespace kds {

// The sales load read straight from its data's JSON text: each row of its tables is built as a small value,
// read into its record and let go before the next, so the whole reply never stands as one tree beside the
// records (a peak day's reply is about 15 MB of text, several times that as a tree). It reads what
// decodeSalesLoad reads from the parsed data, failures included; nothing when the text is not JSON, nests
// deeper than the parser allows, or its data is not a map (the caller then reads it the usual way).
struct StreamedSalesLoad
{
    SalesLoad load;
    // The data's parts where the reply's envelope looks for its message text (KdsWsMessage::headOf), the rest
    // left out: read with the envelope in place of the data, they give the text the whole data gives.
    Json messageTexts;
};
KDS_APP_EXPORT std::optional<StreamedSalesLoad> decodeSalesLoadText(std::string_view utf8);
// The same from a stream of the text (a compressed reply being inflated), which then never stands whole.
KDS_APP_EXPORT std::optional<StreamedSalesLoad> decodeSalesLoadText(std::istream &utf8);

} // namespace kds
