#pragma once

#include "records/kds_config.h"

#include <QMetaType>

// Value types that several tests of one program put in their data tables: declared once, since a unity build
// compiles those tests as one source.
Q_DECLARE_METATYPE(kds::SysModelType)
Q_DECLARE_METATYPE(kds::OutModelType)
