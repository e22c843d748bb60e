#pragma once

#include "merrow/utils/json.h"

#include <QTest>

// Lets QCOMPARE print JSON values when they differ.
namespace QTest {
template <> inline char *toString(const Json &value)
{
    return qstrdup(value.dump().c_str());
}
} // namespace QTest

inline Json operator""_json_o(const char *text, std::size_t n)
{
    return Json::parse(std::string(text, n));
}

namespace QTest {
// Readable failures for the optional fields of the records.
template <typename T> char *toString(const std::optional<T> &value)
{
    if (!value)
        return qstrdup("nothing");
    return QTest::toString(*value);
}
} // namespace QTest
