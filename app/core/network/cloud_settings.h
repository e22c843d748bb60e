#pragma once

#include "core/app_export.h"

#include <QString>

namespace kds {

// Where the maker's cloud lives and how this build identifies itself there: deployment settings, read
// from a small JSON file beside the executable ({"apiBaseUrl", "userCenterUrl", "clientCredential",
// "ossUploadUrl"}).
// Nothing is built in: without the file every value is empty and the cloud calls fail as unconfigured.
struct KDS_APP_EXPORT CloudSettings
{
    QString apiBaseUrl; // base of the cloud API (https)
    QString userCenterUrl; // base of the user centre that issues tokens (https)
    QString clientCredential; // the client credential of the token request (16 base64 characters)
    QString ossUploadUrl; // the diagnostics bucket's form-upload address (https)

    static QString defaultFilePath(); // <executable folder>/cloud_settings.json
    // The values of the file; empty ones for a missing or unreadable file or key.
    static CloudSettings load(const QString &filePath);
};

} // namespace kds
