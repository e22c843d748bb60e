#pragma once
// Precompiled header of the application library.
#include "merrow/core/task.h"
#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
