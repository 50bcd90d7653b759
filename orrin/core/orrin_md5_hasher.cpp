/*
 * Computes MD5 digests incrementally. update hands the input, count and buffer to
 * MdBlockUtil::absorb with a callback that runs compress on whole 64-byte blocks. init sets the
 * standard starting state and clears finished. finish pads the message, stores the state
 * little-endian into digest and sets finished, so later finish calls copy the same digest without
 * padding again. init and the destructor wipe state, count, buffer and digest.
 */
#include "orrin_md5_hasher.h"

#include "orrin_md_block_util.h"

#include "orrin_system.h"

#include <cstring>

namespace orrin {

namespace {

// Message words are read least significant byte first, as MD5 requires; on big-endian hosts the
// load is byte-swapped.
inline uint32_t loadLe32(const uint8_t* p)
{
    uint32_t v;
    memcpy(&v, p, 4);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap32(v);
#endif
    return v;
}

inline void storeLe32(uint8_t* p, uint32_t v)
{
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap32(v);
#endif
    memcpy(p, &v, 4);
}

// n is never 0 here, since the shifts used run from 4 to 23, which keeps the right shift below 32.
inline uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// The round functions, written so that each step has the fewest dependent
// operations: F and I as a select and an or-xor, G as the sum of two
// disjoint masks, which lets the additions start before both masks are known.
#define MD5_F(a, b, c, d, x, s, t) a = rotl(a + ((d ^ (b & (c ^ d))) + (x) + (t)), s) + b
#define MD5_G(a, b, c, d, x, s, t) a = rotl(a + (((c & ~d) + (x) + (t)) + (b & d)), s) + b
#define MD5_H(a, b, c, d, x, s, t) a = rotl(a + ((b ^ c ^ d) + (x) + (t)), s) + b
#define MD5_I(a, b, c, d, x, s, t) a = rotl(a + ((c ^ (b | ~d)) + (x) + (t)), s) + b

void compress(uint32_t state[4], const uint8_t* data, size_t blocks)
{
    // The chaining state stays in locals across all blocks and is written back once at the end.
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (; blocks != 0; --blocks, data += 64) {
        uint32_t x[16];
        for (int i = 0; i < 16; ++i)
            x[i] = loadLe32(data + 4 * i);
        // The saved inputs are added back after the 64 steps.
        const uint32_t sa = a, sb = b, sc = c, sd = d;

        // Round 1 takes the message words in order; rounds 2 to 4 use MD5's permuted word orders
        // and per-round rotation amounts.
        MD5_F(a, b, c, d, x[0], 7, 0xd76aa478);
        MD5_F(d, a, b, c, x[1], 12, 0xe8c7b756);
        MD5_F(c, d, a, b, x[2], 17, 0x242070db);
        MD5_F(b, c, d, a, x[3], 22, 0xc1bdceee);
        MD5_F(a, b, c, d, x[4], 7, 0xf57c0faf);
        MD5_F(d, a, b, c, x[5], 12, 0x4787c62a);
        MD5_F(c, d, a, b, x[6], 17, 0xa8304613);
        MD5_F(b, c, d, a, x[7], 22, 0xfd469501);
        MD5_F(a, b, c, d, x[8], 7, 0x698098d8);
        MD5_F(d, a, b, c, x[9], 12, 0x8b44f7af);
        MD5_F(c, d, a, b, x[10], 17, 0xffff5bb1);
        MD5_F(b, c, d, a, x[11], 22, 0x895cd7be);
        MD5_F(a, b, c, d, x[12], 7, 0x6b901122);
        MD5_F(d, a, b, c, x[13], 12, 0xfd987193);
        MD5_F(c, d, a, b, x[14], 17, 0xa679438e);
        MD5_F(b, c, d, a, x[15], 22, 0x49b40821);

        MD5_G(a, b, c, d, x[1], 5, 0xf61e2562);
        MD5_G(d, a, b, c, x[6], 9, 0xc040b340);
        MD5_G(c, d, a, b, x[11], 14, 0x265e5a51);
        MD5_G(b, c, d, a, x[0], 20, 0xe9b6c7aa);
        MD5_G(a, b, c, d, x[5], 5, 0xd62f105d);
        MD5_G(d, a, b, c, x[10], 9, 0x02441453);
        MD5_G(c, d, a, b, x[15], 14, 0xd8a1e681);
        MD5_G(b, c, d, a, x[4], 20, 0xe7d3fbc8);
        MD5_G(a, b, c, d, x[9], 5, 0x21e1cde6);
        MD5_G(d, a, b, c, x[14], 9, 0xc33707d6);
        MD5_G(c, d, a, b, x[3], 14, 0xf4d50d87);
        MD5_G(b, c, d, a, x[8], 20, 0x455a14ed);
        MD5_G(a, b, c, d, x[13], 5, 0xa9e3e905);
        MD5_G(d, a, b, c, x[2], 9, 0xfcefa3f8);
        MD5_G(c, d, a, b, x[7], 14, 0x676f02d9);
        MD5_G(b, c, d, a, x[12], 20, 0x8d2a4c8a);

        MD5_H(a, b, c, d, x[5], 4, 0xfffa3942);
        MD5_H(d, a, b, c, x[8], 11, 0x8771f681);
        MD5_H(c, d, a, b, x[11], 16, 0x6d9d6122);
        MD5_H(b, c, d, a, x[14], 23, 0xfde5380c);
        MD5_H(a, b, c, d, x[1], 4, 0xa4beea44);
        MD5_H(d, a, b, c, x[4], 11, 0x4bdecfa9);
        MD5_H(c, d, a, b, x[7], 16, 0xf6bb4b60);
        MD5_H(b, c, d, a, x[10], 23, 0xbebfbc70);
        MD5_H(a, b, c, d, x[13], 4, 0x289b7ec6);
        MD5_H(d, a, b, c, x[0], 11, 0xeaa127fa);
        MD5_H(c, d, a, b, x[3], 16, 0xd4ef3085);
        MD5_H(b, c, d, a, x[6], 23, 0x04881d05);
        MD5_H(a, b, c, d, x[9], 4, 0xd9d4d039);
        MD5_H(d, a, b, c, x[12], 11, 0xe6db99e5);
        MD5_H(c, d, a, b, x[15], 16, 0x1fa27cf8);
        MD5_H(b, c, d, a, x[2], 23, 0xc4ac5665);

        MD5_I(a, b, c, d, x[0], 6, 0xf4292244);
        MD5_I(d, a, b, c, x[7], 10, 0x432aff97);
        MD5_I(c, d, a, b, x[14], 15, 0xab9423a7);
        MD5_I(b, c, d, a, x[5], 21, 0xfc93a039);
        MD5_I(a, b, c, d, x[12], 6, 0x655b59c3);
        MD5_I(d, a, b, c, x[3], 10, 0x8f0ccc92);
        MD5_I(c, d, a, b, x[10], 15, 0xffeff47d);
        MD5_I(b, c, d, a, x[1], 21, 0x85845dd1);
        MD5_I(a, b, c, d, x[8], 6, 0x6fa87e4f);
        MD5_I(d, a, b, c, x[15], 10, 0xfe2ce6e0);
        MD5_I(c, d, a, b, x[6], 15, 0xa3014314);
        MD5_I(b, c, d, a, x[13], 21, 0x4e0811a1);
        MD5_I(a, b, c, d, x[4], 6, 0xf7537e82);
        MD5_I(d, a, b, c, x[11], 10, 0xbd3af235);
        MD5_I(c, d, a, b, x[2], 15, 0x2ad7d2bb);
        MD5_I(b, c, d, a, x[9], 21, 0xeb86d391);

        // Each block's result is added to the chaining value it started from, as MD5 defines.
        a += sa;
        b += sb;
        c += sc;
        d += sd;
    }
    state[0] = a;
    state[1] = b;
    state[2] = c;
    state[3] = d;
}

#undef MD5_F
#undef MD5_G
#undef MD5_H
#undef MD5_I

} // namespace

Md5Hasher::Md5Hasher()
{
    init();
}

Md5Hasher::~Md5Hasher()
{
    // Wipes the hashing state on destruction so that message-dependent bytes do not stay in
    // memory.
    MdBlockUtil::wipe(state, count, buffer, digest);
}

void Md5Hasher::init()
{
    MdBlockUtil::wipe(state, count, buffer, digest);
    // The standard MD5 initial chaining values.
    state[0] = 0x67452301;
    state[1] = 0xEFCDAB89;
    state[2] = 0x98BADCFE;
    state[3] = 0x10325476;
    count[0] = 0;
    count[1] = 0;
    finished = false;
}

void Md5Hasher::update(const uint8_t* data, uint32_t length)
{
    // An empty update does nothing, even with a null pointer.
    if (length == 0)
        return;
    if (data == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    // Whole blocks reach compress through the lambda, which updates state in place.
    MdBlockUtil::absorb(count, buffer, data, length,
                        [this](const uint8_t* blocks, uint32_t n) { compress(state, blocks, n); });
}

uint32_t Md5Hasher::finish(uint8_t* out, uint32_t length)
{
    // The size check comes before the null check, so a short buffer raises INDEX_OUT_OF_RANGE even
    // when out is null.
    if (length < DIGEST_SIZE)
        ORRIN_RAISE(ErrorCode::INDEX_OUT_OF_RANGE, NO_MESSAGE);
    if (out == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    if (!finished) {
        // 0x80, zeros up to 56 mod 64, then the bit count little-endian.
        uint8_t tail[8];
        // The length is read before padding because the padding update below advances count.
        storeLe32(tail, count[0]);
        storeLe32(tail + 4, count[1]);
        // Only the first byte is 0x80 and the rest of the static table is zero; paddingLength
        // picks how much of it to feed.
        static const uint8_t padding[BLOCK_SIZE] = {0x80};
        update(padding, MdBlockUtil::paddingLength(count));
        // With the padding ending at 56 mod 64, these 8 bytes complete the last block.
        update(tail, sizeof tail);
        for (int i = 0; i < 4; ++i)
            storeLe32(digest + 4 * i, state[i]);
        // finished stops a second finish from padding again; later calls return the cached digest.
        finished = true;
    }
    memcpy(out, digest, DIGEST_SIZE);
    return DIGEST_SIZE;
}

uint32_t Md5Hasher::size() const
{
    return DIGEST_SIZE;
}

uint32_t Md5Hasher::blockSize() const
{
    return BLOCK_SIZE;
}

} // namespace orrin
