/*
 * Turns objects, models and variants into JSON and compares the result with a stored text file.
 * The snapshot functions each start a fresh Dumper, whose methods call one another until only
 * plain JSON values are left. compareWithGolden() then either rewrites the expected file or
 * compares the texts, and on a difference leaves the actual output beside it and reports a line
 * diff.
 */
#include "golden/golden.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJSValue>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QSaveFile>
#include <QSet>
#include <QSizeF>
#include <QUrl>
#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace kdstest {

namespace {

// object(), rows() and value() recurse into each other, so nested objects and lists are followed
// to any depth.
class Dumper
{
public:
    Json object(const QObject *object)
    {
        if (!object)
            return nullptr;
        // A model is dumped as its rows, and its own properties are left out.
        if (auto *model = qobject_cast<const QAbstractItemModel *>(object))
            return rows(model);
        // m_open holds only the objects on the path down to here. If a leads to b and b back to a,
        // the inner a becomes "<cycle>", but an object reached by two separate properties is
        // dumped in full both times.
        if (m_open.contains(object))
            return "<cycle>";
        m_open.insert(object);
        Json map = Json::object();
        const QMetaObject *meta = object->metaObject();
        // Property indices begin with the inherited ones, so starting at QObject's count leaves
        // out its objectName.
        for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            if (property.isReadable())
                map[property.name()] = value(property.read(object));
        }
        m_open.remove(object);
        return map;
    }

    Json rows(const QAbstractItemModel *model)
    {
        const QHash<int, QByteArray> names = model->roleNames();
        QList<int> roles = names.keys();
        // QHash returns its keys in no fixed order; sorting the role numbers makes every row read
        // its roles in the same sequence.
        std::sort(roles.begin(), roles.end());
        Json list = Json::array();
        // Covers the top-level rows and their first column; children of a tree model are not
        // visited.
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            Json entry = Json::object();
            for (int role : roles)
                entry[names.value(role).toStdString()] = value(model->data(index, role));
            list.push_back(std::move(entry));
        }
        return list;
    }

    Json value(const QVariant &v)
    {
        if (!v.isValid() || v.isNull())
            return nullptr;
        const QMetaType type = v.metaType();
        switch (type.id()) {
        case QMetaType::Bool:
            return v.toBool();
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::Long:
        case QMetaType::LongLong:
            return v.toLongLong();
        // Unsigned types have a branch of their own so that values above the signed 64-bit maximum
        // do not turn negative.
        case QMetaType::UInt:
        case QMetaType::UShort:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            return v.toULongLong();
        case QMetaType::Double:
        case QMetaType::Float:
            return v.toDouble();
        case QMetaType::QString:
        case QMetaType::QByteArray:
        case QMetaType::QChar:
            return v.toString();
        case QMetaType::QUrl:
            return v.toUrl().toString();
        case QMetaType::QDateTime:
            return v.toDateTime().toString(Qt::ISODateWithMs);
        case QMetaType::QDate:
            return v.toDate().toString(Qt::ISODate);
        case QMetaType::QTime:
            return v.toTime().toString(Qt::ISODateWithMs);
        case QMetaType::QColor:
            return v.value<QColor>().name(QColor::HexArgb);
        case QMetaType::QSize:
        case QMetaType::QSizeF: {
            const QSizeF size = v.toSizeF();
            return Json{{"width", size.width()}, {"height", size.height()}};
        }
        case QMetaType::QStringList:
        case QMetaType::QVariantList: {
            Json list = Json::array();
            for (const QVariant &item : v.toList())
                list.push_back(value(item));
            return list;
        }
        case QMetaType::QVariantMap:
        case QMetaType::QVariantHash: {
            // Sorted by key: a hash has no order of its own.
            const QVariantMap map = v.toMap();
            Json object = Json::object();
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                object[it.key().toStdString()] = value(it.value());
            return object;
        }
        default:
            break;
        }
        // The types from here on have no built-in id to use as a case label, so they are
        // recognised by comparing meta types or flags. These checks come before the general
        // conversions further down, which could claim the same values.
        if (type == QMetaType::fromType<QJSValue>())
            return value(v.value<QJSValue>().toVariant());
        if (type == QMetaType::fromType<QList<QObject *>>()) {
            Json list = Json::array();
            for (QObject *item : v.value<QList<QObject *>>())
                list.push_back(object(item));
            return list;
        }
        if (type.flags().testFlag(QMetaType::PointerToQObject))
            return object(v.value<QObject *>());
        // Handled before the conversion to text, so that an enum value without a known key comes
        // out as a number and not as a string.
        if (type.flags().testFlag(QMetaType::IsEnumeration))
            return enumeration(v);
        // Other sequences, such as a QList<int>, become a QVariantList and go through value()
        // again, where the switch handles it, so this recurses once per level.
        if (v.canConvert<QVariantList>() && type.id() != QMetaType::QString)
            return value(QVariant(v.value<QVariantList>()));
        if (v.canConvert<QString>())
            return v.toString();
        // With no conversion left, only the type's name is dumped; a change inside such a value
        // does not show in the snapshot.
        return "<" + std::string(type.name()) + ">";
    }

private:
    static Json enumeration(const QVariant &v)
    {
        const QMetaType type = v.metaType();
        const qlonglong number = v.toLongLong();
        if (const QMetaObject *scope = type.metaObject()) {
            QByteArray name = type.name();
            // indexOfEnumerator() wants the bare name, so "Printer::Health" is cut to "Health".
            // Without a colon lastIndexOf() gives -1 and the whole name is kept.
            name = name.mid(name.lastIndexOf(':') + 1);
            const int index = scope->indexOfEnumerator(name.constData());
            if (index >= 0) {
                // valueToKey() returns null for a number that no key has, and the number itself is
                // then used.
                if (const char *key = scope->enumerator(index).valueToKey(int(number)))
                    return key;
            }
        }
        return number;
    }

    QSet<const QObject *> m_open;
};

QStringList linesOf(const QString &text)
{
    QStringList lines = text.split(u'\n');
    // A closing newline leaves an empty last piece, which is no line: "a\nb\n" gives a and b. Only
    // one such piece is dropped.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A line diff of the two texts ("-" expected, "+" actual) with two lines of context around each change,
// cut after 200 lines.
QString lineDiff(const QStringList &expected, const QStringList &actual)
{
    qsizetype head = 0;
    while (head < expected.size() && head < actual.size() && expected.at(head) == actual.at(head))
        ++head;
    // The tail may not reach into the head already matched. For expected a, a against actual a,
    // the head takes one line and the tail none, leaving n = 1 and m = 0: one line removed.
    qsizetype tail = 0;
    while (tail < expected.size() - head && tail < actual.size() - head
           && expected.at(expected.size() - 1 - tail) == actual.at(actual.size() - 1 - tail))
        ++tail;
    const qsizetype n = expected.size() - head - tail;
    const qsizetype m = actual.size() - head - tail;

    // Each entry: ' ', '-' or '+' and the line.
    QList<std::pair<QChar, QString>> ops;
    // The table needs about n times m entries, so its size is bounded: 2000 by 2000 changed lines
    // just fit. Beyond that the expected lines are listed as removed, then the actual ones as
    // added.
    if (n * m <= 4'000'000) {
        // lcs[i][j] is the length of the longest common subsequence of the expected lines from i
        // and the actual lines from j. The extra row and column of zeros stand for the ends, and
        // filling backwards has the needed neighbours ready.
        std::vector<std::vector<int>> lcs(size_t(n + 1), std::vector<int>(size_t(m + 1), 0));
        for (qsizetype i = n - 1; i >= 0; --i) {
            for (qsizetype j = m - 1; j >= 0; --j) {
                lcs[i][j] = expected.at(head + i) == actual.at(head + j) ? lcs[i + 1][j + 1] + 1
                                                                         : std::max(lcs[i + 1][j], lcs[i][j + 1]);
            }
        }
        qsizetype i = 0;
        qsizetype j = 0;
        // Walks forward, taking the step that keeps the longer common rest. On a tie the added
        // line goes first: expected a against actual b gives "+ b", then "- a".
        while (i < n || j < m) {
            if (i < n && j < m && expected.at(head + i) == actual.at(head + j)) {
                ops.append({u' ', expected.at(head + i)});
                ++i;
                ++j;
            } else if (j < m && (i == n || lcs[i][j + 1] >= lcs[i + 1][j])) {
                ops.append({u'+', actual.at(head + j++)});
            } else {
                ops.append({u'-', expected.at(head + i++)});
            }
        }
    } else {
        for (qsizetype i = 0; i < n; ++i)
            ops.append({u'-', expected.at(head + i)});
        for (qsizetype j = 0; j < m; ++j)
            ops.append({u'+', actual.at(head + j)});
    }

    QStringList out;
    out.append(u"@@ from line %1 @@"_s.arg(head + 1));
    // The header is the first entry in out, so the loop stops after 200 diff lines.
    for (qsizetype k = 0; k < ops.size() && out.size() <= 200; ++k) {
        bool nearChange = ops.at(k).first != u' ';
        for (qsizetype d = -2; d <= 2 && !nearChange; ++d) {
            if (k + d >= 0 && k + d < ops.size() && ops.at(k + d).first != u' ')
                nearChange = true;
        }
        if (nearChange)
            out.append(QString(ops.at(k).first) + u' ' + ops.at(k).second);
    }
    if (out.size() > 200)
        out.append(u"… (diff cut)"_s);
    return out.join(u'\n');
}

bool writeText(const QString &path, const QString &text, QString *error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit(), so a failed write leaves the previous file
    // as it was. error is set only on failure and must not be null.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        *error = u"cannot write %1: %2"_s.arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace

Json snapshot(const QObject *object)
{
    return Dumper().object(object);
}

Json snapshotModel(const QAbstractItemModel *model)
{
    // rows() dereferences its model, so null is dealt with here.
    return model ? Dumper().rows(model) : Json(nullptr);
}

Json snapshotValue(const QVariant &value)
{
    return Dumper().value(value);
}

GoldenResult compareWithGolden(const QString &expectedFile, const Json &actual)
{
    const QString actualText = QString::fromStdString(actual.dump(2)) + u'\n';
    const QString actualFile = expectedFile + u".actual"_s;
    GoldenResult result;
    // An unset or non-numeric variable counts as 0. In update mode nothing is compared: the result
    // depends only on whether the file could be written.
    if (qEnvironmentVariableIntValue(updateGoldenVariable) != 0) {
        result.matches = writeText(expectedFile, actualText, &result.message);
        QFile::remove(actualFile);
        return result;
    }

    QFile file(expectedFile);
    if (!file.open(QIODevice::ReadOnly)) {
        writeText(actualFile, actualText, &result.message);
        result.message = u"no expected snapshot %1 (the output is in %2; run with %3=1 to accept it)"_s.arg(
            expectedFile, actualFile, QString::fromLatin1(updateGoldenVariable));
        return result;
    }
    const QString expectedText = QString::fromUtf8(file.readAll());
    if (expectedText == actualText) {
        // Clears away the output that an earlier failing run may have left.
        QFile::remove(actualFile);
        result.matches = true;
        return result;
    }
    QString error;
    writeText(actualFile, actualText, &error);
    // All places are filled by one arg() call, so a "%1" in the diffed text is not taken for a
    // placeholder.
    result.message = u"snapshot differs from %1 (written to %2; run with %3=1 to accept it)%4\n%5"_s.arg(
        expectedFile, actualFile, QString::fromLatin1(updateGoldenVariable),
        error.isEmpty() ? QString() : u" ("_s + error + u')', lineDiff(linesOf(expectedText), linesOf(actualText)));
    return result;
}

QString goldenPath(const char *testFolder, const QString &name)
{
    // Folder /t and name menu give /t/expected/menu.json.
    return QDir(QString::fromLocal8Bit(testFolder)).filePath(u"expected/"_s + name + u".json"_s);
}

} // namespace kdstest
