#pragma once

#include "merrow/utils/json.h"

#include <QString>
#include <QTest>
#include <QVariant>

class QAbstractItemModel;
class QObject;

// Golden snapshots of view models: a controller's properties and its model rows as ordered JSON, compared
// with a file kept in the test target's folder (<test folder>/expected/<name>.json; kds_add_test gives each
// target its folder as KDS_TEST_SOURCE_DIR).
//
//   KDS_VERIFY_GOLDEN(u"select_model"_s, kdstest::snapshot(&controller));
//
// On a mismatch the test fails with a line diff and writes <name>.json.actual beside the expected file.
// To accept the new output, run the tests with KDS_UPDATE_GOLDEN=1 in the environment: every compared
// snapshot then rewrites its expected file (review the change before committing it).
namespace kdstest {

// The object's own properties in declaration order (QObject's objectName left out). Lists and maps become
// arrays and objects, colours "#aarrggbb", enumerations their key names, item models arrays of rows and
// other objects the snapshot of their properties (an object met again inside itself is "<cycle>").
Json snapshot(const QObject *object);
// The top-level rows of a model, each an object of role name → value in role order.
Json snapshotModel(const QAbstractItemModel *model);
Json snapshotValue(const QVariant &value);

struct GoldenResult
{
    bool matches = false;
    QString message; // the diff or the error, empty on a match
};

// Compares actual with the expected file (see above).
GoldenResult compareWithGolden(const QString &expectedFile, const Json &actual);
// <testFolder>/expected/<name>.json
QString goldenPath(const char *testFolder, const QString &name);
// The environment variable that turns comparisons into rewrites of the expected files.
inline constexpr const char *updateGoldenVariable = "KDS_UPDATE_GOLDEN";

} // namespace kdstest

#define KDS_VERIFY_GOLDEN(name, actual)                                                                                \
    do {                                                                                                               \
        const ::kdstest::GoldenResult kdsGolden_ =                                                                     \
            ::kdstest::compareWithGolden(::kdstest::goldenPath(KDS_TEST_SOURCE_DIR, name), actual);                    \
        QVERIFY2(kdsGolden_.matches, qPrintable(kdsGolden_.message));                                                  \
    } while (false)
