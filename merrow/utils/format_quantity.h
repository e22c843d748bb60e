#pragma once

#include <QString>

namespace merrow {

// The number-to-text rule of ECMAScript: the shortest decimal that reads back as the same double,
// plain for magnitudes in [1e-6, 1e21), exponent form outside ("1e-7", "1e+21"); "NaN", "Infinity".
QString ecmaNumberToString(double value);

// A dish quantity as shown everywhere: whole values without a decimal part, others in their
// shortest form; NaN and infinities show as "0".
QString formatQuantity(double quantity);

} // namespace merrow
