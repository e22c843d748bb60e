#include "gzip.h"

#include <zlib.h>

namespace merrow {

namespace {

constexpr int gzipWindowBits = 15 + 16; // 16 adds the gzip header and trailer
constexpr int chunkSize = 256 * 1024;

// Runs a zlib stream over all of data, chunk by chunk, until the stream ends; nullopt when zlib
// reports an error or can make no more progress (input cut short).
template <typename Step> std::optional<QByteArray> drain(z_stream &stream, const QByteArray &data, Step step)
{
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    QByteArray out;
    char buffer[chunkSize];
    for (;;) {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = chunkSize;
        const int rc = step(&stream);
        if (rc != Z_OK && rc != Z_STREAM_END)
            return std::nullopt;
        out.append(buffer, chunkSize - int(stream.avail_out));
        if (rc == Z_STREAM_END)
            return out;
    }
}

} // namespace

std::optional<QByteArray> gzipCompress(const QByteArray &data)
{
    z_stream stream{};
    if (deflateInit2(&stream, 6, Z_DEFLATED, gzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    auto out = drain(stream, data, [](z_stream *s) { return deflate(s, Z_FINISH); });
    deflateEnd(&stream);
    return out;
}

std::optional<QByteArray> gzipDecompress(const QByteArray &data)
{
    z_stream stream{};
    if (inflateInit2(&stream, gzipWindowBits) != Z_OK)
        return std::nullopt;
    auto out = drain(stream, data, [](z_stream *s) { return inflate(s, Z_NO_FLUSH); });
    inflateEnd(&stream);
    return out;
}

} // namespace merrow
