// AES-256-GCM protection with a per-user key file (every system but Windows).
#include "protected_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

namespace merrow {

namespace {
constexpr int keySize = 32;
constexpr int nonceSize = 12;
constexpr int tagSize = 16;
// Written as the first byte by protect and compared by unprotect, so changing it makes values
// stored earlier be refused as "not a protected value".
constexpr char formatVersion = 1;

// Frees the context on each early return. The allocation can fail, so users test ctx before the
// first call; freeing a null context does nothing. It must not be copied, or two owners would free
// the same context.
struct CipherContext
{
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

const unsigned char *bytes(const QByteArray &b)
{
    return reinterpret_cast<const unsigned char *>(b.constData());
}
unsigned char *bytes(QByteArray &b)
{
    return reinterpret_cast<unsigned char *>(b.data());
}
} // namespace

std::unique_ptr<ProtectedStore> createSystemProtectedStore()
{
    return std::make_unique<KeyFileProtectedStore>(KeyFileProtectedStore::defaultKeyFilePath());
}

KeyFileProtectedStore::KeyFileProtectedStore(QString keyFilePath)
    : m_keyFilePath(std::move(keyFilePath))
{ }

QString KeyFileProtectedStore::defaultKeyFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/protected_store.key");
}

// Tries the cached key, then the key file, then creates a file if allowed. Once a key is cached
// the file is not looked at again, so later changes to it go unnoticed by this object. Failures
// are not cached, so the next call starts over.
std::optional<QByteArray> KeyFileProtectedStore::key(bool createWhenMissing)
{
    if (m_key.size() == keySize)
        return m_key;
    // The POSIX calls further down need the path in the file system's 8-bit encoding.
    const QByteArray path = QFile::encodeName(m_keyFilePath);
    QFile existing(m_keyFilePath);
    if (existing.exists()) {
        // A key that others can read protects nothing: refuse it rather than use it.
        const QFileDevice::Permissions perms = existing.permissions();
        if (perms
            & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther)) {
            m_lastError = QStringLiteral("key file %1 is accessible to other users").arg(m_keyFilePath);
            return std::nullopt;
        }
        if (!existing.open(QIODevice::ReadOnly)) {
            m_lastError = existing.errorString();
            return std::nullopt;
        }
        const QByteArray k = existing.readAll();
        // A file of the wrong length, say 31 bytes, is refused and left in place: replacing it
        // with a new key would make the values protected so far unreadable for good.
        if (k.size() != keySize) {
            m_lastError = QStringLiteral("key file %1 is damaged").arg(m_keyFilePath);
            return std::nullopt;
        }
        m_key = k;
        return m_key;
    }
    if (!createWhenMissing) {
        m_lastError = QStringLiteral("no key file");
        return std::nullopt;
    }
    // The result is not checked here, because a folder that could not be made shows up as a failed
    // open below.
    QDir().mkpath(QFileInfo(m_keyFilePath).absolutePath());
    QByteArray k(keySize, Qt::Uninitialized);
    if (RAND_bytes(bytes(k), keySize) != 1) {
        m_lastError = QStringLiteral("no random bytes for a key");
        return std::nullopt;
    }
    // Created exclusively with mode 0600, so the key is never readable by others, not even briefly.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    // O_EXCL also fails when another process created the file after the exists() test. This call
    // then reports an error, and a later one finds that file and reads it.
    if (fd < 0) {
        m_lastError = QStringLiteral("cannot create key file %1").arg(m_keyFilePath);
        return std::nullopt;
    }
    // A short write counts as failure. The fsync comes before the key is used, so that a value is
    // not encrypted under a key that was never flushed to disk.
    const bool written = ::write(fd, k.constData(), keySize) == keySize && ::fsync(fd) == 0;
    ::close(fd);
    // A partial file has to go, otherwise later calls would find it and report a damaged key each
    // time.
    if (!written) {
        ::unlink(path.constData());
        m_lastError = QStringLiteral("cannot write key file %1").arg(m_keyFilePath);
        return std::nullopt;
    }
    m_key = k;
    return m_key;
}

std::optional<QByteArray> KeyFileProtectedStore::protect(const QByteArray &plain)
{
    const std::optional<QByteArray> k = key(true);
    if (!k)
        return std::nullopt;
    // GCM ciphertext is as long as its plain text, so 10 bytes of input give 1 + 12 + 10 + 16 = 39
    // bytes, with the tag starting at cipherText + 10.
    QByteArray out(1 + nonceSize + plain.size() + tagSize, Qt::Uninitialized);
    out[0] = formatVersion;
    unsigned char *nonce = bytes(out) + 1;
    unsigned char *cipherText = nonce + nonceSize;
    // Each call needs a fresh nonce, since GCM loses its protection when one repeats under the
    // same key. Protecting the same text twice therefore gives different values.
    if (RAND_bytes(nonce, nonceSize) != 1) {
        m_lastError = QStringLiteral("no random bytes for a nonce");
        return std::nullopt;
    }
    CipherContext c;
    int len = 0;
    // The order matters: the cipher is chosen first, then the nonce length, and only then are key
    // and nonce set. The tag exists only after the final step, which adds no bytes in GCM. The
    // chain stops at the first call that fails.
    if (!c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, nonceSize, nullptr) != 1
        || EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, bytes(*k), nonce) != 1
        || EVP_EncryptUpdate(c.ctx, cipherText, &len, bytes(plain), int(plain.size())) != 1
        || EVP_EncryptFinal_ex(c.ctx, cipherText + len, &len) != 1
        || EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, tagSize, cipherText + plain.size()) != 1) {
        m_lastError = QStringLiteral("encryption failed");
        return std::nullopt;
    }
    return out;
}

std::optional<QByteArray> KeyFileProtectedStore::unprotect(const QByteArray &data)
{
    // The shortest accepted value is 1 + 12 + 16 = 29 bytes, which holds an empty text. Testing
    // the size first keeps data[0] within the array and textSize from going negative.
    if (data.size() < 1 + nonceSize + tagSize || data[0] != formatVersion) {
        m_lastError = QStringLiteral("not a protected value");
        return std::nullopt;
    }
    // No key is created here, because a new one could not open a value made with another.
    const std::optional<QByteArray> k = key(false);
    if (!k)
        return std::nullopt;
    const int textSize = int(data.size()) - 1 - nonceSize - tagSize;
    const unsigned char *nonce = bytes(data) + 1;
    const unsigned char *cipherText = nonce + nonceSize;
    // A copy, because the control call takes a non-const pointer and data is const.
    QByteArray tag = data.right(tagSize);
    QByteArray plain(textSize, Qt::Uninitialized);
    CipherContext c;
    int len = 0;
    // The update step writes text that is not yet verified. Only the final step compares the tag,
    // which must be set before it, so plain is returned only once the whole chain has succeeded.
    if (!c.ctx || EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, nonceSize, nullptr) != 1
        || EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, bytes(*k), nonce) != 1
        || EVP_DecryptUpdate(c.ctx, bytes(plain), &len, cipherText, textSize) != 1
        || EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, tagSize, tag.data()) != 1
        || EVP_DecryptFinal_ex(c.ctx, bytes(plain) + len, &len) != 1) {
        m_lastError = QStringLiteral("the protected value does not verify");
        return std::nullopt;
    }
    return plain;
}

} // namespace merrow
