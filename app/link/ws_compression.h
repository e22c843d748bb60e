#pragma once

#include "core/app_export.h"
#include "link/frame_limits.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <streambuf>
#include <string_view>
#include <vector>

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
// The same, the text handed to piece as it is inflated instead of gathered (begin() comes before each form that is
// tried: a form damaged midway has handed over part of its text); returns the gzip bytes of the form that inflated
// whole, to inflate again with GunzipStream. piece may throw to stop the inflation there.
KDS_APP_EXPORT std::optional<QByteArray> inflateTextPieces(const QString &text, qint64 maxBytes,
                                                           const std::function<void()> &begin,
                                                           const std::function<void(std::string_view)> &piece,
                                                           bool *tooLarge = nullptr);

KDS_APP_EXPORT QByteArray gzipBytes(const QByteArray &data);
enum class InflateError { none, corrupt, tooLarge };
// gunzips one gzip member; nothing when the bytes are not gzip, are damaged or inflate beyond maxBytes.
KDS_APP_EXPORT std::optional<QByteArray> gunzipBytes(const QByteArray &gzip, qint64 maxBytes,
                                                     InflateError *error = nullptr);
// One gzip member inflated a piece at a time, so that its text need not stand whole: each piece is valid until
// the next is asked for.
class KDS_APP_EXPORT GunzipStream
{
public:
    GunzipStream(const QByteArray &gzip, qint64 maxBytes);
    ~GunzipStream();
    GunzipStream(const GunzipStream &) = delete;
    GunzipStream &operator=(const GunzipStream &) = delete;
    // The next piece (possibly empty); false once the member has ended or failed (see error()).
    bool next(std::string_view &piece);
    // Why it failed; none while it goes on, and when it ended whole.
    InflateError error() const { return m_error; }

private:
    struct Inflater;
    std::unique_ptr<Inflater> m_inflater;
    QByteArray m_gzip;
    std::vector<char> m_piece;
    qint64 m_maxBytes = 0;
    qint64 m_produced = 0;
    bool m_ended = false;
    InflateError m_error = InflateError::none;
};

// A GunzipStream read as a stream of characters (for a parser that reads a stream); it ends where the member
// ends or fails.
class KDS_APP_EXPORT GunzipBuffer : public std::streambuf
{
public:
    explicit GunzipBuffer(GunzipStream &stream)
        : m_stream(stream)
    { }

protected:
    int_type underflow() override;

private:
    GunzipStream &m_stream;
};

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
