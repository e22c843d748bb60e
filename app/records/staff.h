#pragma once

#include "records/map_read.h"

namespace kds {

// The logged-in staff member or the cashier named in the login reply.
struct KDS_APP_EXPORT Staff
{
    std::optional<QString> id;
    std::optional<QString> staffCode;
    std::optional<QString> staffName;

    // From the login reply's keys of the same names (texts through their text form).
    static Staff fromMap(const Json &map);
    // {"id", "staffCode", "staffName"}, nulls for missing values.
    Json toMap() const;
    bool operator==(const Staff &) const = default;
};

} // namespace kds
