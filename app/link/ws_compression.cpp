/*
 * Packs text into gzip bytes with zlib, unpacks it again, and compares version texts to decide
 * whether a cashier PC gets compressed payloads. All unpacking runs through GunzipStream, which
 * inflates into one reused 64 KiB buffer and counts the output against the caller's limit. The
 * whole-buffer functions gather its pieces, while GunzipBuffer feeds them to a stream reader. Text
 * payloads are tried as one character per byte first, then as base64. Failures come back as empty
 * values or error codes; nothing here throws on its own account.
 */
#include "link/ws_compression.h"

#include "core/log/log.h"

#include <QStringDecoder>
#include <QStringList>
#include <zlib.h>

using namespace Qt::StringLiterals;

namespace kds {

// An empty result means failure, since even empty input compresses to a gzip header and trailer.
QByteArray gzipBytes(const QByteArray &data)
{
    z_stream zs{};
    // Adding 16 to the 15 window bits makes zlib write a gzip wrapper instead of its own.
    if (deflateInit2(&zs, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    QByteArray out;
    // deflateBound depends on the parameters set by deflateInit2, so it comes after it. A buffer
    // of that size lets the single Z_FINISH call complete.
    out.resize(qsizetype(deflateBound(&zs, uLong(data.size()))));
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    const qsizetype written = qsizetype(zs.total_out);
    deflateEnd(&zs);
    if (rc != Z_STREAM_END)
        return QByteArray();
    out.resize(written);
    return out;
}

// Owns the zlib state. open is set only once inflateInit2 has succeeded, so that inflateEnd never
// runs on a state that was not set up.
struct GunzipStream::Inflater
{
    z_stream zs{};
    bool open = false;
    ~Inflater()
    {
        if (open)
            inflateEnd(&zs);
    }
};

GunzipStream::GunzipStream(const QByteArray &gzip, qint64 maxBytes)
    : m_inflater(std::make_unique<Inflater>())
    , m_gzip(gzip)
    , m_maxBytes(maxBytes)
{
    // The size test comes first because the two magic bytes are indexed after it. A refused input
    // leaves the stream already ended, so next() returns false at once and error() tells why.
    if (gzip.size() < 2 || quint8(gzip[0]) != 0x1F || quint8(gzip[1]) != 0x8B
        || inflateInit2(&m_inflater->zs, 15 + 16) != Z_OK) {
        m_ended = true;
        m_error = InflateError::corrupt;
        return;
    }
    m_inflater->open = true;
    // zlib keeps this pointer between calls, so it must point into the member m_gzip, not the
    // caller's array. zlib only reads through it.
    m_inflater->zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(m_gzip.constData()));
    m_inflater->zs.avail_in = uInt(m_gzip.size());
    m_piece.resize(64 * 1024);
}

// Defaulted here because unique_ptr needs the complete Inflater type to delete it.
GunzipStream::~GunzipStream() = default;

// The input position carries on in zs from call to call, while the output restarts at the
// beginning of m_piece and overwrites the previous piece.
bool GunzipStream::next(std::string_view &piece)
{
    if (m_ended)
        return false;
    const auto fail = [this](InflateError e) {
        m_ended = true;
        m_error = e;
        return false;
    };
    z_stream &zs = m_inflater->zs;
    zs.next_out = reinterpret_cast<Bytef *>(m_piece.data());
    zs.avail_out = uInt(m_piece.size());
    const int rc = inflate(&zs, Z_NO_FLUSH);
    // Truncated input can end here too: with no input left and no progress made, inflate returns
    // Z_BUF_ERROR.
    if (rc != Z_OK && rc != Z_STREAM_END)
        return fail(InflateError::corrupt);
    const qint64 produced = qint64(m_piece.size() - zs.avail_out);
    // Checked before the piece is handed over, so the caller never receives more than maxBytes.
    // With a limit of 100000, a first piece of 65536 passes and a second full one, making 131072,
    // fails.
    if (m_produced + produced > m_maxBytes)
        return fail(InflateError::tooLarge);
    m_produced += produced;
    if (rc == Z_OK && zs.avail_in == 0 && produced == 0)
        return fail(InflateError::corrupt); // input ended before the gzip trailer
    // The last piece is handed over with the end; the next call says it ended.
    if (rc == Z_STREAM_END)
        m_ended = true;
    piece = std::string_view(m_piece.data(), size_t(produced));
    return true;
}

// Empty pieces are skipped, since an empty get area would read as the end. to_int_type keeps a
// 0xFF byte distinct from eof.
GunzipBuffer::int_type GunzipBuffer::underflow()
{
    std::string_view piece;
    while (m_stream.next(piece)) {
        if (piece.empty())
            continue;
        char *begin = const_cast<char *>(piece.data());
        setg(begin, begin, begin + piece.size());
        return traits_type::to_int_type(*begin);
    }
    return traits_type::eof();
}

// Gathers the pieces and drops them all on failure, so no partial data is returned. error is also
// written on success, as none.
std::optional<QByteArray> gunzipBytes(const QByteArray &gzip, qint64 maxBytes, InflateError *error)
{
    GunzipStream stream(gzip, maxBytes);
    QByteArray out;
    std::string_view piece;
    while (stream.next(piece))
        out.append(piece.data(), qsizetype(piece.size()));
    if (error)
        *error = stream.error();
    if (stream.error() != InflateError::none)
        return std::nullopt;
    return out;
}

QString bytesAsLatin1Text(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes);
}

QString gzipCompress(const QString &text)
{
    return bytesAsLatin1Text(gzipBytes(text.toUtf8()));
}

namespace {

std::optional<QString> strictUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Assigning to a QString runs the conversion, so hasError() is meaningful only afterwards.
    // Stateless makes a sequence cut off at the end count as an error.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Checks first because toLatin1 does not preserve characters above U+00FF.
std::optional<QByteArray> latin1Bytes(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() > 0xFF)
            return std::nullopt;
    return text.toLatin1();
}

std::optional<QByteArray> base64Bytes(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() > 0x7F)
            return std::nullopt;
    // The abort option refuses a text with illegal characters, which the default would skip.
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(),
                                                  QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}

bool startsWithGzipMagic(const QByteArray &bytes)
{
    return bytes.size() >= 2 && quint8(bytes[0]) == 0x1F && quint8(bytes[1]) == 0x8B;
}

// Strips leading zeros so that digit texts of any length compare as numbers.
QString numberPart(const QString &digits)
{
    // A part of zeros only becomes empty, the same as a missing part.
    qsizetype i = 0;
    while (i < digits.size() && digits[i] == u'0')
        ++i;
    return digits.mid(i);
}

// "V0.01.63" gives "0", "01" and "63"; an empty text gives one empty part.
QStringList versionParts(const QString &version)
{
    QString kept;
    for (QChar c : version)
        if (c.isDigit() || c == u'.')
            kept += c;
    return kept.split(u'.');
}

} // namespace

// A base64 text such as "H4sI..." also converts as Latin-1, so begin() runs, the magic check fails
// and the second form follows with another begin(). A text with the magic in Latin-1 holds U+008B,
// which base64Bytes refuses, so tooLarge set by the first form stands.
std::optional<QByteArray> inflateTextPieces(const QString &text, qint64 maxBytes, const std::function<void()> &begin,
                                            const std::function<void(std::string_view)> &piece, bool *tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    auto attempt = [&](std::optional<QByteArray> packed) -> std::optional<QByteArray> {
        if (!packed)
            return std::nullopt;
        begin();
        GunzipStream stream(*packed, maxBytes);
        std::string_view next;
        while (stream.next(next))
            piece(next);
        if (stream.error() == InflateError::tooLarge && tooLarge)
            *tooLarge = true;
        if (stream.error() != InflateError::none)
            return std::nullopt;
        return packed;
    };
    // One form after the other: a large payload is not held twice.
    if (std::optional<QByteArray> packed = attempt(latin1Bytes(text)))
        return packed;
    return attempt(base64Bytes(text));
}

std::optional<QByteArray> inflateText(const QString &text, qint64 maxBytes, bool *tooLarge)
{
    QByteArray plain;
    // Clearing at each begin drops what a form damaged midway had already delivered.
    if (!inflateTextPieces(
            text, maxBytes, [&plain] { plain.clear(); },
            [&plain](std::string_view piece) { plain.append(piece.data(), qsizetype(piece.size())); }, tooLarge))
        return std::nullopt;
    return plain;
}

QString gzipInflate(const QString &text, qint64 maxBytes)
{
    bool tooLarge = false;
    if (const std::optional<QByteArray> plain = inflateText(text, maxBytes, &tooLarge))
        if (std::optional<QString> t = strictUtf8(*plain))
            return *t;
    // Only the limit is logged; text that is not compressed, damaged or not UTF-8 comes back
    // silently.
    if (tooLarge)
        Log::warning(u"[WS] 压缩数据解压后超出上限，按原文保留"_s,
                     Json{{"limitBytes", maxBytes}, {"compressedChars", text.size()}});
    return text;
}

// Looks at the magic bytes only, so true does not promise that the text inflates.
bool CryptoUtils::isGzipData(const QString &text)
{
    return isGzipLatin1(text) || isGzipBase64(text);
}

bool CryptoUtils::isGzipLatin1(const QString &text)
{
    return text.size() >= 2 && text[0].unicode() == 0x1F && text[1].unicode() == 0x8B;
}

bool CryptoUtils::isGzipBase64(const QString &text)
{
    auto bytes = base64Bytes(text);
    return bytes && startsWithGzipMagic(*bytes);
}

// For "V0.01.100" against "V0.01.63" the first two parts are equal, then "100" is longer than
// "63", so the result is 1.
int compareVersions(const QString &a, const QString &b)
{
    const QStringList pa = versionParts(a);
    const QStringList pb = versionParts(b);
    const qsizetype n = qMax(pa.size(), pb.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QString x = numberPart(i < pa.size() ? pa[i] : QString());
        const QString y = numberPart(i < pb.size() ? pb[i] : QString());
        if (x.size() != y.size())
            return x.size() < y.size() ? -1 : 1;
        // With equal lengths and no leading zeros, character order is numeric order.
        if (const int c = x.compare(y); c != 0)
            return c < 0 ? -1 : 1;
    }
    return 0;
}

// The bound is inclusive, and "V0.1.63" meets it too because leading zeros are dropped.
bool cashierCompresses(const std::optional<QString> &pcDeviceVersion)
{
    return pcDeviceVersion && !pcDeviceVersion->isEmpty() && compareVersions(*pcDeviceVersion, u"V0.01.63"_s) >= 0;
}

} // namespace kds
