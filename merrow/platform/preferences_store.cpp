/*
 * Keeps preferences as one JSON object in memory and writes the whole object out on each change.
 * Getters read only the memory copy. Setters edit a copy and hand it to change(), which calls the
 * subclass's persist() and adopts the copy only if that succeeds, so memory never runs ahead of
 * storage. The file store loads its object once at construction and sets unreadable content aside
 * as a dated copy; the memory store just counts or refuses writes.
 */
#include "preferences_store.h"

#include "merrow/log/log_service.h"
#include "merrow/utils/clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>

namespace merrow {

namespace {
std::string keyOf(const QString &key)
{
    return key.toStdString();
}
} // namespace

// A value of another type gives the same answer as a missing key, so callers need a single
// fallback. The other typed getters follow this rule.
std::optional<QString> JsonPreferencesStore::getString(const QString &key) const
{
    const Json *v = jsonFind(m_values, keyOf(key));
    if (!v || !v->is_string())
        return std::nullopt;
    return v->get<QString>();
}

std::optional<bool> JsonPreferencesStore::getBool(const QString &key) const
{
    const Json *v = jsonFind(m_values, keyOf(key));
    if (!v || !v->is_boolean())
        return std::nullopt;
    return v->get<bool>();
}

std::optional<qint64> JsonPreferencesStore::getInt(const QString &key) const
{
    const Json *v = jsonFind(m_values, keyOf(key));
    // Only JSON integers pass: 5 is returned, while 5.0 is a floating-point number and gives
    // nothing.
    if (!v || !v->is_number_integer())
        return std::nullopt;
    return v->get<qint64>();
}

std::optional<QStringList> JsonPreferencesStore::getStringList(const QString &key) const
{
    const Json *v = jsonFind(m_values, keyOf(key));
    if (!v || !v->is_array())
        return std::nullopt;
    QStringList list;
    for (const Json &item : *v) {
        // One item that is not a text rejects the whole list: ["a", 1] gives nothing, not ["a"].
        // An empty array is valid and gives an empty list.
        if (!item.is_string())
            return std::nullopt;
        list.append(item.get<QString>());
    }
    return list;
}

void PreferencesStore::reportWriteFailure(const QString &key, const QString &error)
{
    LogService::instance().warning(QStringLiteral("[Preferences] 偏好设置保存失败: ") + key + QStringLiteral(" (")
                                   + error + u')');
    // exchange sets the flag and returns its old value, so the callback runs for the first failure
    // only, while each failure is logged. The flag is already set when the callback runs, so a
    // write failing inside it does not call it again.
    if (!std::exchange(m_writeFailed, true) && m_onFirstWriteFailure)
        m_onFirstWriteFailure(error);
}

// The one path by which setters, remove and clear alter the values. Persisting comes first: on
// failure m_values keeps its old content and m_lastError holds the reason; success clears that
// reason.
bool JsonPreferencesStore::change(Json values, const QString &key)
{
    if (!persist(values)) {
        reportWriteFailure(key, m_lastError);
        return false;
    }
    m_values = std::move(values);
    m_lastError.clear();
    return true;
}

bool JsonPreferencesStore::setString(const QString &key, const QString &value)
{
    Json next = m_values;
    next[keyOf(key)] = value;
    return change(std::move(next), key);
}

bool JsonPreferencesStore::setBool(const QString &key, bool value)
{
    Json next = m_values;
    next[keyOf(key)] = value;
    return change(std::move(next), key);
}

bool JsonPreferencesStore::setInt(const QString &key, qint64 value)
{
    Json next = m_values;
    next[keyOf(key)] = value;
    return change(std::move(next), key);
}

bool JsonPreferencesStore::setStringList(const QString &key, const QStringList &value)
{
    // Starts as an explicit array so that an empty list is stored as [], which getStringList reads
    // back as an empty list; a default Json would be null.
    Json list = Json::array();
    for (const QString &s : value)
        list.push_back(s);
    Json next = m_values;
    next[keyOf(key)] = std::move(list);
    return change(std::move(next), key);
}

bool JsonPreferencesStore::remove(const QString &key)
{
    // Removing an absent key succeeds without writing, so it cannot fail on a store that refuses
    // writes.
    if (!contains(key))
        return true;
    Json next = m_values;
    next.erase(keyOf(key));
    return change(std::move(next), key);
}

bool JsonPreferencesStore::clear()
{
    // Writes even when the store is already empty. The text stands in for a key in the failure
    // log.
    return change(Json::object(), QStringLiteral("(全部)"));
}

bool JsonPreferencesStore::contains(const QString &key) const
{
    return jsonFind(m_values, keyOf(key)) != nullptr;
}

std::optional<QString> JsonPreferencesStore::valueText(const QString &key) const
{
    const Json *v = jsonFind(m_values, keyOf(key));
    if (!v)
        return std::nullopt;
    // A text is returned bare, other values as JSON: the text abc gives abc without quotes, the
    // boolean gives true.
    return v->is_string() ? v->get<QString>() : jsonDump(*v);
}

// ---- File --------------------------------------------------------------------------------------------

FilePreferencesStore::FilePreferencesStore(QString filePath, Clock &clock)
    : m_filePath(std::move(filePath))
{
    QFile file(m_filePath);
    // A missing file is the normal first start: the store stays empty and no load error is set.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        // What cannot be read cannot be kept aside either: leave it as it is rather than replace it.
        m_loadError = file.errorString();
        // From here on persist() refuses each write, so setters return false and the values stay
        // empty for this run.
        m_writeProtected = true;
        LogService::instance().warning(QStringLiteral("[Preferences] 偏好设置文件无法打开，本次运行不写入: ")
                                       + m_filePath + QStringLiteral(" (") + m_loadError + u')');
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    std::optional<Json> parsed = jsonParse(std::string_view(bytes.constData(), size_t(bytes.size())));
    // Valid JSON of another kind, such as [1, 2], is treated like broken text, because the store
    // needs an object to look keys up in.
    if (!parsed || !parsed->is_object()) {
        m_loadError = QStringLiteral("not a JSON object");
        keepUnreadableCopy(clock);
        return;
    }
    m_values = std::move(*parsed);
}

void FilePreferencesStore::keepUnreadableCopy(Clock &clock)
{
    // Keep what cannot be read before the next change writes over it. The name says when, so that an
    // earlier copy is never replaced.
    const QFileInfo info(m_filePath);
    const QString prefix = info.fileName() + QStringLiteral(".unreadable-");
    const QString stamp = clock.now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QDir dir = info.absoluteDir();
    QString name = prefix + stamp;
    // The first copy of a second has no number; the next ones get -2, -3 and so on until a name is
    // free.
    for (int n = 2; dir.exists(name); ++n)
        name = prefix + stamp + u'-' + QString::number(n);
    const bool copied = QFile::copy(m_filePath, dir.filePath(name));
    if (copied)
        m_unreadableCopy = dir.filePath(name);

    // Only the newest copies stay; the dated names sort in time order.
    // Oldest first: by the stamp, then by the number a second copy of the same second carries.
    QStringList copies = dir.entryList({prefix + u'*'}, QDir::Files);
    // The stamp itself contains one dash, so the first two parts form it and a third part is the
    // number, taken as 1 when absent. Comparing it as a number puts -10 after -2, where comparing
    // names as text would put it before.
    const auto order = [&prefix](const QString &name) {
        const QStringList parts = name.mid(prefix.size()).split(u'-');
        return std::pair(parts.mid(0, 2).join(u'-'), parts.size() > 2 ? parts.at(2).toInt() : 1);
    };
    std::sort(copies.begin(), copies.end(),
              [&order](const QString &a, const QString &b) { return order(a) < order(b); });
    // The list is sorted oldest first, so removing from the front keeps the newest ones.
    while (copies.size() > keptUnreadableCopies)
        dir.remove(copies.takeFirst());

    // The file's name only: its text may hold what must not reach a log.
    LogService::instance().warning(
        QStringLiteral("[Preferences] 偏好设置文件无法读取，以空设置启动: ") + m_filePath
        + (copied ? QStringLiteral("，原文件已备份为 ") + name : QStringLiteral("，备份失败")));
}

QString FilePreferencesStore::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/preferences.json");
}

bool FilePreferencesStore::persist(const Json &values)
{
    if (m_writeProtected) {
        m_lastError = QStringLiteral("the file %1 could not be read at start and is left as it is").arg(m_filePath);
        return false;
    }
    const QFileInfo info(m_filePath);
    if (!QDir().mkpath(info.absolutePath())) {
        m_lastError = QStringLiteral("cannot create folder %1").arg(info.absolutePath());
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the real one only in commit(). A failed or
    // incomplete write therefore leaves the previous file as it was.
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        m_lastError = file.errorString();
        return false;
    }
    // The replace handler substitutes invalid UTF-8 instead of throwing, so one bad text cannot
    // stop the others from being saved.
    const std::string text = values.dump(1, '\t', false, Json::error_handler_t::replace);
    if (file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit()) {
        m_lastError = file.errorString();
        return false;
    }
    return true;
}

// ---- Memory ------------------------------------------------------------------------------------------

bool MemoryPreferencesStore::persist(const Json &)
{
    // A refused write returns before the counter, which therefore counts accepted changes only.
    // The values need no storing here because change() keeps them in memory.
    if (m_failWrites) {
        m_lastError = QStringLiteral("writes refused");
        return false;
    }
    ++m_writeCount;
    return true;
}

} // namespace merrow
