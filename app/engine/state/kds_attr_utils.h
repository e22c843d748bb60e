#pragma once

#include "core/app_export.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kds {

// The attribute text of a dish (itemAttr): a JSON object, a JSON list or plain comma-separated text.
namespace KdsAttrUtils {
// The values: an object's values, a list's items (an item map's "value", else "itemName", else "name"),
// else the comma-separated pieces.
KDS_APP_EXPORT QStringList parseValues(const QString &text);
// "name:value" pairs (the value alone when the name is empty); not JSON: parseValues.
KDS_APP_EXPORT QStringList parseNameValues(const QString &text);
// The display text: the pairs, else the values, joined with "、"; else the trimmed text; "" for nothing.
KDS_APP_EXPORT QString formatText(const std::optional<QString> &text);
} // namespace KdsAttrUtils

} // namespace kds
