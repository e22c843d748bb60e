#pragma once

#include "merrow/utils/json.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace merrow {

class Clock;

// A key-value store of small settings shared by the toolkit and the application. Reads give nothing for
// a missing key or a value of another kind; writes return false (with lastError) when the value could
// not be stored.
class PreferencesStore
{
public:
    virtual ~PreferencesStore() = default;

    virtual std::optional<QString> getString(const QString &key) const = 0;
    virtual std::optional<bool> getBool(const QString &key) const = 0;
    virtual std::optional<qint64> getInt(const QString &key) const = 0;
    virtual std::optional<QStringList> getStringList(const QString &key) const = 0;

    virtual bool setString(const QString &key, const QString &value) = 0;
    virtual bool setBool(const QString &key, bool value) = 0;
    virtual bool setInt(const QString &key, qint64 value) = 0;
    virtual bool setStringList(const QString &key, const QStringList &value) = 0;

    virtual bool remove(const QString &key) = 0;
    virtual bool clear() = 0;
    virtual bool contains(const QString &key) const = 0;

    // The stored value in text form whatever its kind (a text as it is, anything else in its JSON
    // form); nothing for a missing key. For keeping a value of an unexpected kind before it is replaced.
    virtual std::optional<QString> valueText(const QString &key) const { return getString(key); }

    virtual QString lastError() const = 0;

    // Called at the first write of the process that fails (a full disk, say): what was chosen would be asked
    // again at the next start, so the application tells the person, once. Every failure is logged.
    void setFirstWriteFailureHandler(std::function<void(const QString &error)> handler)
    {
        m_onFirstWriteFailure = std::move(handler);
    }

protected:
    // Logs a write that failed (the key, never the value) and calls the handler the first time.
    void reportWriteFailure(const QString &key, const QString &error);

private:
    std::function<void(const QString &)> m_onFirstWriteFailure;
    bool m_writeFailed = false;
};

// Shared by the file-backed store and the in-memory fake: the values as one ordered JSON object.
class JsonPreferencesStore : public PreferencesStore
{
public:
    std::optional<QString> getString(const QString &key) const override;
    std::optional<bool> getBool(const QString &key) const override;
    std::optional<qint64> getInt(const QString &key) const override;
    std::optional<QStringList> getStringList(const QString &key) const override;

    bool setString(const QString &key, const QString &value) override;
    bool setBool(const QString &key, bool value) override;
    bool setInt(const QString &key, qint64 value) override;
    bool setStringList(const QString &key, const QStringList &value) override;

    bool remove(const QString &key) override;
    bool clear() override;
    bool contains(const QString &key) const override;
    std::optional<QString> valueText(const QString &key) const override;

    QString lastError() const override { return m_lastError; }

protected:
    // Makes the new values durable; on false the old values are restored.
    virtual bool persist(const Json &values) = 0;
    // key names the change for the log line of a failure.
    bool change(Json values, const QString &key);

    Json m_values = Json::object();
    QString m_lastError;
};

// Preferences kept in one JSON file, rewritten atomically (QSaveFile) on every change, so that a crash
// in the middle of a write leaves the previous file intact.
//
// A file whose text is not a JSON object is copied aside under a dated name (".unreadable-yyyyMMdd-
// HHmmss") and the store starts empty; the newest few such copies are kept, so a second corruption does
// not replace the first. A file that cannot even be opened is never written over.
class FilePreferencesStore final : public JsonPreferencesStore
{
public:
    // How many dated copies of unreadable files are kept beside the file.
    static constexpr int keptUnreadableCopies = 5;

    // The clock dates the copies of an unreadable file.
    FilePreferencesStore(QString filePath, Clock &clock);

    // The per-user file the application uses: the application data folder + "/preferences.json".
    static QString defaultFilePath();

    QString filePath() const { return m_filePath; }
    // Why the file could not be read at start; empty when it could.
    QString loadError() const { return m_loadError; }
    // The copy an unreadable file was kept under; empty when none was made.
    QString unreadableCopy() const { return m_unreadableCopy; }

protected:
    bool persist(const Json &values) override;

private:
    void keepUnreadableCopy(Clock &clock);

    QString m_filePath;
    QString m_loadError;
    QString m_unreadableCopy;
    bool m_writeProtected = false;
};

// In-memory preferences for tests; can be told to refuse writes.
class MemoryPreferencesStore final : public JsonPreferencesStore
{
public:
    void setFailWrites(bool fail) { m_failWrites = fail; }
    int writeCount() const { return m_writeCount; }
    const Json &values() const { return m_values; }

protected:
    bool persist(const Json &values) override;

private:
    bool m_failWrites = false;
    int m_writeCount = 0;
};

} // namespace merrow
