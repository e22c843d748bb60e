#pragma once

#include <QString>
#include <exception>

namespace merrow {

// The message of a caught exception ("unknown error" for one that is no std::exception).
QString exceptionText(std::exception_ptr error);

} // namespace merrow
