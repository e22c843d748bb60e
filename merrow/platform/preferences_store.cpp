#include "preferences_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace merrow {

namespace {
std::string keyOf(const QString &key)
{
    return key.toStdString();
}
} // namespace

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
        if (!item.is_string())
            return std::nullopt;
        list.append(item.get<QString>());
    }
    return list;
}

bool JsonPreferencesStore::change(Json values)
{
    if (!persist(values))
        return false;
    m_values = std::move(values);
    m_lastError.clear();
    return true;
}

bool JsonPreferencesStore::setString(const QString &key, const QString &value)
{
    Json next = m_values;
    next[keyOf(key)] = value;
    return change(std::move(next));
}

bool JsonPreferencesStore::setBool(const QString &key, bool value)
{
    Json next = m_values;
    next[keyOf(key)] = value;
    return change(std::move(next));
}

bool JsonPreferencesStore::setInt(const QString &key, qint64 value)
{
    Json next = m_values;
    next[keyOf(key)] = value;
    return change(std::move(next));
}

bool JsonPreferencesStore::setStringList(const QString &key, const QStringList &value)
{
    Json list = Json::array();
    for (const QString &s : value)
        list.push_back(s);
    Json next = m_values;
    next[keyOf(key)] = std::move(list);
    return change(std::move(next));
}

bool JsonPreferencesStore::remove(const QString &key)
{
    if (!contains(key))
        return true;
    Json next = m_values;
    next.erase(keyOf(key));
    return change(std::move(next));
}

bool JsonPreferencesStore::clear()
{
    return change(Json::object());
}

bool JsonPreferencesStore::contains(const QString &key) const
{
    return jsonFind(m_values, keyOf(key)) != nullptr;
}

// ---- File --------------------------------------------------------------------------------------------

FilePreferencesStore::FilePreferencesStore(QString filePath)
    : m_filePath(std::move(filePath))
{
    QFile file(m_filePath);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        m_loadError = file.errorString();
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    Json parsed = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        // Keep what cannot be read instead of overwriting it with the next change.
        m_loadError = QStringLiteral("not a JSON object");
        const QString aside = m_filePath + QStringLiteral(".unreadable");
        QFile::remove(aside);
        QFile::copy(m_filePath, aside);
        return;
    }
    m_values = std::move(parsed);
}

QString FilePreferencesStore::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/preferences.json");
}

bool FilePreferencesStore::persist(const Json &values)
{
    const QFileInfo info(m_filePath);
    if (!QDir().mkpath(info.absolutePath())) {
        m_lastError = QStringLiteral("cannot create folder %1").arg(info.absolutePath());
        return false;
    }
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        m_lastError = file.errorString();
        return false;
    }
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
    if (m_failWrites) {
        m_lastError = QStringLiteral("writes refused");
        return false;
    }
    ++m_writeCount;
    return true;
}

} // namespace merrow
