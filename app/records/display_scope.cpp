/*
 * Converts display scope rows between their JSON map form and DisplayScope, and scope types to and
 * from one-letter codes. Each row tells whether one target is shown. displayScopeMirrorText
 * condenses a list of rows into a JSON text of the hidden targets, and displayScopeMirrors ties
 * each scope type to a key and a KdsConfig member.
 */
#include "records/display_scope.h"

#include "records/kds_config_codec.h"
#include "records/map_read.h"

namespace kds {

QString displayScopeTypeCode(DisplayScopeType type)
{
    switch (type) {
    case DisplayScopeType::category:
        return QStringLiteral("C");
    case DisplayScopeType::table:
        return QStringLiteral("T");
    case DisplayScopeType::item:
        return QStringLiteral("I");
    }
    return {};
}

// Compares against displayScopeTypeCode, so the codes are written down once. The match is exact:
// "c" gives nothing. A new type must also join this list.
std::optional<DisplayScopeType> displayScopeTypeFromCode(const QString &code)
{
    for (const DisplayScopeType t : {DisplayScopeType::category, DisplayScopeType::table, DisplayScopeType::item})
        if (displayScopeTypeCode(t) == code)
            return t;
    return std::nullopt;
}

QString textForm(DisplayScopeType type)
{
    switch (type) {
    case DisplayScopeType::category:
        return QStringLiteral("DisplayScopeType.category");
    case DisplayScopeType::table:
        return QStringLiteral("DisplayScopeType.table");
    case DisplayScopeType::item:
        return QStringLiteral("DisplayScopeType.item");
    }
    return {};
}

// The last entry of each row is a pointer to member, to be applied to a KdsConfig object. The list
// is built on first use and lives until the program ends.
const QList<DisplayScopeMirror> &displayScopeMirrors()
{
    static const QList<DisplayScopeMirror> mirrors = {
        {"DW_CATEGORY_ISSHOW_MAP", DisplayScopeType::category, &KdsConfig::dwCategoryIsshowMap},
        {"DW_TABLE_ISSHOW_MAP", DisplayScopeType::table, &KdsConfig::dwTableIsshowMap},
        {"DW_SKU_ISSHOW_MAP", DisplayScopeType::item, &KdsConfig::dwSkuIsshowMap},
    };
    return mirrors;
}

DisplayScope DisplayScope::fromMap(const Json &row)
{
    DisplayScope s;
    s.id = strict::truncatedOpt(row, "id");
    s.type = lenient::text(row, "type").value_or(QString());
    s.targetId = lenient::text(row, "target_id").value_or(QString());
    s.targetName = lenient::text(row, "target_name");
    s.targetCode = lenient::text(row, "target_code");
    const std::optional<qint64> show = strict::truncatedOpt(row, "is_show");
    // A row without is_show counts as shown; only 0 hides it.
    s.isShow = !show || *show != 0;
    s.createdTime = lenient::text(row, "created_time");
    s.lastUpdateTime = lenient::text(row, "last_update_time");
    return s;
}

Json DisplayScope::toMap() const
{
    Json m = Json::object();
    m["type"] = type;
    m["target_id"] = targetId;
    m["target_name"] = toJson(targetName);
    m["target_code"] = toJson(targetCode);
    m["is_show"] = isShow ? 1 : 0;
    m["created_time"] = toJson(createdTime);
    m["last_update_time"] = toJson(lastUpdateTime);
    // A row without an id gets no "id" key at all, rather than a null one.
    if (id)
        m["id"] = *id;
    return m;
}

// Both times are replaced, not merged: passing nullopt clears a time instead of keeping the old
// one.
DisplayScope DisplayScope::copyWith(std::optional<QString> created, std::optional<QString> lastUpdate) const
{
    DisplayScope c = *this;
    c.createdTime = std::move(created);
    c.lastUpdateTime = std::move(lastUpdate);
    return c;
}

QString DisplayScope::toString() const
{
    return QStringLiteral("DisplayScope(type=") + type + QStringLiteral(", targetId=") + targetId
        + QStringLiteral(", name=") + targetName.value_or(QStringLiteral("null")) + QStringLiteral(", code=")
        + targetCode.value_or(QStringLiteral("null")) + QStringLiteral(", isShow=")
        + (isShow ? QStringLiteral("true") : QStringLiteral("false")) + u')';
}

// Rows "A" shown and "B" hidden give an object with just "B" set to 1; with nothing hidden the
// object is empty. The row's type is not looked at, so equal target ids of different types would
// share one key.
QString displayScopeMirrorText(const QList<DisplayScope> &rows)
{
    Json hidden = Json::object();
    for (const DisplayScope &row : rows)
        if (!row.isShow)
            hidden[row.targetId.toStdString()] = 1;
    return JsonEncoder::convert(hidden);
}

} // namespace kds
