/*
 * Helpers shared by the digest tests. They format digest bytes as hex, run a one-shot digest over
 * a buffer or a string, build a reproducible byte pattern, and list each algorithm with its block
 * size, a factory and the matching command-line tool. digestHex calls init, update and finish in
 * that order on the hasher it is given, so one hasher can be reused across calls.
 */
#ifndef ORRIN_DIGEST_TEST_UTIL_H
#define ORRIN_DIGEST_TEST_UTIL_H

#include "orrin_hasher.h"
#include "orrin_md2_hasher.h"
#include "orrin_md5_hasher.h"
#include "orrin_sha1_hasher.h"
#include "orrin_sha2_hasher.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace digest_test {

inline std::string hex(const uint8_t* p, size_t n)
{
    // Each byte becomes two lowercase hex digits, high nibble first, so 0xA7 gives "a7".
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

inline std::string finishHex(orrin::Hasher& h)
{
    // 64 bytes holds the largest digest in the table, SHA512's 512 bits; only the byte count that
    // finish returns is formatted.
    uint8_t out[64];
    const uint32_t n = h.finish(out, sizeof out);
    return hex(out, n);
}

inline std::string digestHex(orrin::Hasher& h, const void* data, size_t length)
{
    // init comes first so that every call starts a fresh digest, even on a hasher used before.
    h.init();
    // The length is narrowed to uint32_t for update, so messages must stay below 2^32 bytes.
    h.update(static_cast<const uint8_t*>(data), static_cast<uint32_t>(length));
    return finishHex(h);
}

inline std::string digestHex(orrin::Hasher& h, const std::string& text)
{
    return digestHex(h, text.data(), text.size());
}

// A reproducible message in which every byte depends on its position.
inline std::vector<uint8_t> pattern(size_t length, uint32_t seed = 1)
{
    std::vector<uint8_t> v(length);
    // The seed is first passed through a multiply-add so that nearby seeds start far apart. Each
    // byte then takes the top eight bits of the state after one more multiply-add step.
    uint32_t x = seed * 2654435761u + 1;
    for (auto& b : v) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 24);
    }
    return v;
}

struct Algorithm {
    const char* name;
    const char* tool; // the coreutils program that computes the same digest, or null
    // Input block size in bytes: 16 for MD2, 64 for MD5, SHA1, SHA224 and SHA256, and 128 for
    // SHA384 and SHA512.
    uint32_t block;
    std::function<std::unique_ptr<orrin::Hasher>()> make;
};

inline const std::vector<Algorithm>& algorithms()
{
    // Built once on first call and then shared. make returns a new hasher on each call, and the
    // SHA-2 entries differ only in the output size given to Sha2Hasher.
    static const std::vector<Algorithm> all = {
        {"MD2", nullptr, 16, [] { return std::make_unique<orrin::Md2Hasher>(); }},
        {"MD5", "md5sum", 64, [] { return std::make_unique<orrin::Md5Hasher>(); }},
        {"SHA1", "sha1sum", 64, [] { return std::make_unique<orrin::Sha1Hasher>(); }},
        {"SHA224", "sha224sum", 64, [] { return std::make_unique<orrin::Sha2Hasher>(224); }},
        {"SHA256", "sha256sum", 64, [] { return std::make_unique<orrin::Sha2Hasher>(256); }},
        {"SHA384", "sha384sum", 128, [] { return std::make_unique<orrin::Sha2Hasher>(384); }},
        {"SHA512", "sha512sum", 128, [] { return std::make_unique<orrin::Sha2Hasher>(512); }},
    };
    return all;
}

} // namespace digest_test

#endif
