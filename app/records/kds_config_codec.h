#pragma once

#include "core/app_export.h"
#include "merrow/utils/json.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kds {

// The writer of the settings file. Its rules are part of the file format, so it is not a general JSON
// writer: keys are written as they are, texts escape only backslashes and double quotes (line breaks and
// control characters are written raw), reals always carry a fraction or exponent, and no white space is
// written anywhere.
class KDS_APP_EXPORT JsonEncoder
{
public:
    // {"KEY":value,...} in the map's order.
    static QString convert(const Json &map);
    static QString encodeValue(const Json &value);
};

// The reader of the settings file: splits at top-level commas with a quote toggle (a quote preceded by an
// odd number of backslashes does not toggle) and bracket depth. It knows no escapes but \" and \\.
class KDS_APP_EXPORT JsonDecoder
{
public:
    // An object, a list or nothing (a text that starts with neither "{" nor "[").
    static std::optional<Json> parse(const QString &text);

    // True when the text is an object that the reader takes in whole: closed texts and brackets, every
    // member a quoted key with a value the writer could have written. The reader itself is lenient and
    // reads a damaged or cut-off text in part; this tells such a text from a sound one.
    static bool isWhole(const QString &text);

    static QStringList splitTopLevel(const QString &text);
    static Json parseValue(const QString &text);
    static QString unquote(const QString &text);
};

} // namespace kds
