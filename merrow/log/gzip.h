#pragma once

#include <QByteArray>
#include <optional>

namespace merrow {

// gzip (RFC 1952) at zlib's default level 6; nullopt when zlib fails.
std::optional<QByteArray> gzipCompress(const QByteArray &data);
// The content of a gzip stream; nullopt when it is not one or is cut short.
std::optional<QByteArray> gzipDecompress(const QByteArray &data);

} // namespace merrow
