/*
 * Writes doubles as short decimal text. std::to_chars supplies the shortest digits that read back,
 * and ecmaNumberToString() only places the sign, point, zeros and exponent around them.
 * formatQuantity() settles non-finite and whole values itself and passes the rest on.
 */
#include "format_quantity.h"

#include <charconv>
#include <cmath>
#include <string>

namespace merrow {

QString ecmaNumberToString(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    if (value == 0)
        return QStringLiteral("0");

    std::string out;
    if (value < 0) {
        out += '-';
        value = -value;
    }
    // Shortest round-trip digits in scientific form: d[.ddd]e±x
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    const auto ePos = sci.find('e');
    std::string mantissa = sci.substr(0, ePos);
    const int exponent = std::stoi(sci.substr(ePos + 1));
    std::string digits;
    for (char c : mantissa)
        if (c != '.')
            digits += c;
    const int k = int(digits.size());
    // 12.5 arrives as "1.25e+01": digits "125", k = 3, exponent 1, so n = 2 and the point goes
    // after two digits.
    const int n = exponent + 1; // position of the decimal point relative to the digits

    if (k <= n && n <= 21) {
        out += digits;
        out.append(size_t(n - k), '0');
    } else if (0 < n && n <= 21) {
        out += digits.substr(0, size_t(n));
        out += '.';
        out += digits.substr(size_t(n));
    } else if (-6 < n && n <= 0) {
        // 0.05 has digits "5" and n = -1, so one zero follows "0."; 1e-7 has n = -6 and takes the
        // exponent form.
        out += "0.";
        out.append(size_t(-n), '0');
        out += digits;
    } else {
        out += digits[0];
        if (k > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'e';
        out += (n - 1) >= 0 ? '+' : '-';
        out += std::to_string(std::abs(n - 1));
    }
    return QString::fromStdString(out);
}

QString formatQuantity(double quantity)
{
    if (std::isnan(quantity) || std::isinf(quantity))
        return QStringLiteral("0");
    // The bound stays under the qint64 maximum, about 9.22e18, since casting a larger double is
    // undefined.
    if (quantity == std::round(quantity) && std::fabs(quantity) < 9.2e18)
        return QString::number(qint64(quantity));
    return ecmaNumberToString(quantity);
}

} // namespace merrow
