#pragma once

#include "core/app_export.h"
#include "link/frame_limits.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace kds {

// Payload compression of the cashier link: gzip bytes carried as a text of one character per byte
// (U+0000 to U+00FF), or as base64 of the gzip bytes.

// Largest payload the display inflates, the frame limits' text bound: a larger one (a decompression bomb) is
// not inflated.
inline constexpr qint64 kMaxInflatedPayloadBytes = FrameLimits().textBytes;

// gzip of the UTF-8 text (level 6, window 15 bits, memory level 8, default strategy), one character per byte.
KDS_APP_EXPORT QString gzipCompress(const QString &text);
// The compressed text form (one character per byte, else base64) back to text; the input unchanged when
// it cannot be inflated, is not UTF-8 or would exceed maxBytes (logged).
KDS_APP_EXPORT QString gzipInflate(const QString &text, qint64 maxBytes = kMaxInflatedPayloadBytes);
// The compressed text form (one character per byte, else base64) inflated to its bytes, unchecked as text;
// nothing when it is not compressed or cannot be inflated, with tooLarge set when it would exceed maxBytes.
// Logs nothing (it runs where a frame is read).
KDS_APP_EXPORT std::optional<QByteArray> inflateText(const QString &text, qint64 maxBytes, bool *tooLarge = nullptr);

KDS_APP_EXPORT QByteArray gzipBytes(const QByteArray &data);
enum class InflateError { none, corrupt, tooLarge };
// gunzips one gzip member; nothing when the bytes are not gzip, are damaged or inflate beyond maxBytes.
KDS_APP_EXPORT std::optional<QByteArray> gunzipBytes(const QByteArray &gzip, qint64 maxBytes,
                                                     InflateError *error = nullptr);
// Each byte as the character of the same code (U+0000 to U+00FF).
KDS_APP_EXPORT QString bytesAsLatin1Text(const QByteArray &bytes);

struct KDS_APP_EXPORT CryptoUtils
{
    static bool isGzipData(const QString &text);
    // At least 2 characters, the first two 0x1F and 0x8B.
    static bool isGzipLatin1(const QString &text);
    // Base64 that decodes to at least 2 bytes, the first two 0x1F and 0x8B.
    static bool isGzipBase64(const QString &text);
};

// Compares version texts part by part as numbers, after dropping every character but digits and dots
// (missing parts count 0): "V0.01.100" is newer than "V0.01.63". Negative, zero or positive.
KDS_APP_EXPORT int compareVersions(const QString &a, const QString &b);
// Whether payloads are compressed with a cashier PC of this version: a known version of at least V0.01.63.
KDS_APP_EXPORT bool cashierCompresses(const std::optional<QString> &pcDeviceVersion);

} // namespace kds
