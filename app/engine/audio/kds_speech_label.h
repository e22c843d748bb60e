#pragma once

#include "core/app_export.h"
#include "records/kds_config.h"
#include "records/sales_detail.h"

#include <QString>
#include <optional>

namespace kds {

// How a channel is said aloud: its spoken label, the code itself for an unknown channel or one without a
// spoken label, empty for no code.
KDS_APP_EXPORT QString spokenChannelLabel(const std::optional<QString> &channelCode);

// The label an announcement gives an order: the first non-empty of table, meal number and serial number in
// the order the priority sets (each its shown form first), else the order's spoken channel; empty for no
// line.
KDS_APP_EXPORT QString kdsOrderLabelForSpeech(const std::optional<SalesDetail> &line, PriorityMode priority);

// True for a called number; false for nothing, an empty text and the markers announcements leave behind
// ("new_order", "new_item", "timeout", "urge", "called_dish", "rush_order").
KDS_APP_EXPORT bool isRealCallNo(const std::optional<QString> &queueNo);

} // namespace kds
