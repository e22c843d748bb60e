#pragma once
// Precompiled header shared by every test target (built once with kds_test_support, reused by the
// others): Qt Test and the heavy headers that nearly every test includes.
#include "merrow/core/task.h"
#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
