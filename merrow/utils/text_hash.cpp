#include "merrow/utils/text_hash.h"

#include <cstring>

namespace merrow {

namespace {
// The 64-bit finalizer of MurmurHash3: every input bit reaches every output bit.
constexpr quint64 mix(quint64 h) noexcept
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}
} // namespace

size_t hashText(QStringView text, size_t seed) noexcept
{
    constexpr qsizetype shortLength = 8; // below this Qt's hash takes its slow path
    if (text.size() >= shortLength)
        return qHash(text, seed);
    // Up to 14 bytes in two words, zero-padded; the length goes in with the seed, so that "a" and "a\0" differ.
    quint64 words[2] = {0, 0};
    std::memcpy(words, text.data(), size_t(text.size()) * sizeof(QChar));
    quint64 h = mix(words[0] ^ quint64(seed) ^ (quint64(text.size()) * 0x9e3779b97f4a7c15ULL));
    h = mix(h ^ words[1] ^ (quint64(seed) >> 17 | quint64(seed) << 47));
    return size_t(h);
}

} // namespace merrow
