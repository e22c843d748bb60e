#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

namespace merrow {

// Per-user data protection for secrets kept in settings (the saved login password). Only the same
// user on the same machine can turn a protected value back.
class ProtectedStore
{
public:
    virtual ~ProtectedStore() = default;
    // nullopt when the data could not be protected (lastError says why).
    virtual std::optional<QByteArray> protect(const QByteArray &plain) = 0;
    // nullopt when the data is not a value this store protected, or it was tampered with.
    virtual std::optional<QByteArray> unprotect(const QByteArray &protectedData) = 0;
    virtual QString lastError() const = 0;
};

// The system's protection: DPAPI on Windows; elsewhere AES-256-GCM with a per-user key file.
std::unique_ptr<ProtectedStore> createSystemProtectedStore();

#ifndef Q_OS_WIN
// AES-256-GCM (OpenSSL) with a random 256-bit key kept in a file that only its owner may read (0600),
// created on first use. A value is: version byte 1, 12-byte nonce, ciphertext, 16-byte tag.
class KeyFileProtectedStore final : public ProtectedStore
{
public:
    explicit KeyFileProtectedStore(QString keyFilePath);
    // The application data folder + "/protected_store.key".
    static QString defaultKeyFilePath();

    std::optional<QByteArray> protect(const QByteArray &plain) override;
    std::optional<QByteArray> unprotect(const QByteArray &protectedData) override;
    QString lastError() const override { return m_lastError; }

    QString keyFilePath() const { return m_keyFilePath; }

private:
    // The key, read from or created in the key file; nullopt on failure.
    std::optional<QByteArray> key(bool createWhenMissing);

    QString m_keyFilePath;
    QByteArray m_key;
    QString m_lastError;
};
#endif

} // namespace merrow
