/*
 * Reads the cloud addresses and the credential from a JSON file into a plain struct. Each call to
 * load reads the file again, and each failure leads to empty strings instead of an error.
 */
#include "core/network/cloud_settings.h"

#include "merrow/core/toolkit_bridge.h"
#include "merrow/utils/json.h"

#include <QFile>

namespace kds {

QString CloudSettings::defaultFilePath()
{
    return merrow::executableDir() + QStringLiteral("/cloud_settings.json");
}

CloudSettings CloudSettings::load(const QString &filePath)
{
    CloudSettings settings;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return settings;
    const std::optional<Json> json = merrow::jsonParse(QString::fromUtf8(file.readAll()));
    if (!json || !json->is_object())
        return settings;
    // Yields an empty string for a missing key or a value of another type: " abc " gives "abc",
    // while the number 5 gives "". One bad value thus leaves the other settings usable.
    auto text = [&](const char *key) {
        const Json *v = merrow::jsonFind(*json, key);
        return v && v->is_string() ? v->get<QString>().trimmed() : QString();
    };
    settings.apiBaseUrl = text("apiBaseUrl");
    settings.userCenterUrl = text("userCenterUrl");
    settings.clientCredential = text("clientCredential");
    settings.ossUploadUrl = text("ossUploadUrl");
    return settings;
}

} // namespace kds
