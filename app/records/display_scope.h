#pragma once

#include "core/app_export.h"
#include "merrow/utils/json.h"
#include "records/kds_config.h"

#include <QList>
#include <QString>
#include <optional>

namespace kds {

// The kind of target a display-scope row hides or shows, stored by its code.
enum class DisplayScopeType { category, table, item };

KDS_APP_EXPORT QString displayScopeTypeCode(DisplayScopeType type); // "C", "T", "I"
KDS_APP_EXPORT std::optional<DisplayScopeType> displayScopeTypeFromCode(const QString &code);
KDS_APP_EXPORT QString textForm(DisplayScopeType type); // "DisplayScopeType.category"

// The configuration keys that mirror the hidden targets of each type, in their fixed order.
struct DisplayScopeMirror
{
    const char *key;
    DisplayScopeType type;
    std::optional<QString> KdsConfig::*setting;
};
KDS_APP_EXPORT const QList<DisplayScopeMirror> &displayScopeMirrors();

// One row of the display_scope table: whether this display shows a category, a table or a dish.
struct KDS_APP_EXPORT DisplayScope
{
    std::optional<qint64> id; // nothing before the row is inserted
    QString type; // a type code, "" when the column is empty
    QString targetId;
    std::optional<QString> targetName;
    std::optional<QString> targetCode;
    bool isShow = true;
    std::optional<QString> createdTime; // "yyyy-MM-dd HH:mm:ss"
    std::optional<QString> lastUpdateTime; // "yyyy-MM-dd HH:mm:ss"

    // Strict on the two numeric columns: a text in id or is_show throws TypeError.
    static DisplayScope fromMap(const Json &row);
    // The columns in table order; "id" only when the row has one.
    Json toMap() const;
    DisplayScope copyWith(std::optional<QString> createdTime, std::optional<QString> lastUpdateTime) const;
    // "DisplayScope(type=C, targetId=12, name=..., code=..., isShow=false)"
    QString toString() const;

    bool operator==(const DisplayScope &) const = default;
};

// The mirror text of a type: a JSON object whose members are the target ids of the hidden rows, in
// row order, each with the value 1 ({"101":1,"205":1}; "{}" when nothing is hidden).
KDS_APP_EXPORT QString displayScopeMirrorText(const QList<DisplayScope> &rows);

} // namespace kds
