#pragma once

#include "core/app_export.h"

#include <QString>

namespace kds {

// The sale-type filter of the boards.
enum class TakeoutFilter { all, dineIn, takeout, packing };
// The dish-status filter of the boards.
enum class DishStatusFilter { all, overdue, waiting, called, urged, addDish };
KDS_APP_EXPORT QString textForm(TakeoutFilter filter); // "TakeoutFilter.all", ...
KDS_APP_EXPORT QString textForm(DishStatusFilter filter); // "DishStatusFilter.all", ...

} // namespace kds
