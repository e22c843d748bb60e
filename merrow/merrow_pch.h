#pragma once
// Precompiled header of the toolkit: the heavy headers nearly every file includes.
#include "merrow/core/task.h"
#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
