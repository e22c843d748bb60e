#pragma once

#include "merrow/device/device_records.h"
#include "shell_fakes/shell_stage.h"

namespace kdstest {

// A disk of totalGiB with freeGiB left, its use worked out as the collectors do.
merrow::DiskInfo diskOf(const QString &path, double totalGiB, double freeGiB, bool isSystem = false,
                        bool isAppDisk = false);

// The start-up disk alert over the login screen: one full disk with both tags, and so many that the rows
// scroll.
const QList<ShellScene> &diskAlertScenes();

} // namespace kdstest
