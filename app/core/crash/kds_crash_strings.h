#pragma once

#include "core/app_export.h"
#include "merrow/crash/crash_strings.h"

namespace kds {

class KdsLocalizations;

// The crash handler's text provider. Without a table (no screen to take a locale from) it gives the
// toolkit's fixed Chinese texts. With the table of a screen, the eight button and confirmation texts
// follow its locale and the other eight stay fixed Chinese in every locale.
KDS_APP_EXPORT merrow::CrashStrings kdsCrashStringsOf(const KdsLocalizations *texts);

} // namespace kds
