#include "gzip.h"

#include <zlib.h>

namespace merrow {

namespace {
constexpr int gzipWindowBits = 15 + 16; // 16 adds the gzip header and trailer
constexpr int chunkSize = 256 * 1024;
} // namespace

std::optional<QByteArray> gzipCompress(const QByteArray &data)
{
    z_stream stream{};
    if (deflateInit2(&stream, 6, Z_DEFLATED, gzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    QByteArray out;
    out.reserve(int(deflateBound(&stream, uLong(data.size()))));
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    int rc = Z_OK;
    char buffer[chunkSize];
    do {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = chunkSize;
        rc = deflate(&stream, Z_FINISH);
        if (rc == Z_STREAM_ERROR)
            break;
        out.append(buffer, chunkSize - int(stream.avail_out));
    } while (rc != Z_STREAM_END);
    deflateEnd(&stream);
    if (rc != Z_STREAM_END)
        return std::nullopt;
    return out;
}

std::optional<QByteArray> gzipDecompress(const QByteArray &data)
{
    z_stream stream{};
    if (inflateInit2(&stream, gzipWindowBits) != Z_OK)
        return std::nullopt;
    QByteArray out;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    int rc = Z_OK;
    char buffer[chunkSize];
    do {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = chunkSize;
        rc = inflate(&stream, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            break;
        out.append(buffer, chunkSize - int(stream.avail_out));
    } while (rc != Z_STREAM_END && (stream.avail_in > 0 || stream.avail_out == 0));
    inflateEnd(&stream);
    if (rc != Z_STREAM_END)
        return std::nullopt;
    return out;
}

} // namespace merrow
