/*
 * Computes SHA-1 digests incrementally. update passes input to MdBlockUtil::absorb, which hands
 * blocks to compress; finish appends the padding and length once and then caches the digest.
 * compress uses the ShaExtensions path when it is compiled in and enabled at run time, and
 * otherwise the unrolled portable rounds. The constructor calls init, and calling init again after
 * finish starts a new message.
 */
#include "orrin_sha1_hasher.h"

#include "orrin_md_block_util.h"

#include "orrin_sha_extensions.h"
#include "orrin_system.h"

#include <cstring>

namespace orrin {

namespace {

// Reads four bytes as a big-endian word from any alignment: memcpy avoids an unaligned load, and
// the swap happens only on little-endian hosts.
inline uint32_t loadBe32(const uint8_t* p)
{
    uint32_t v;
    memcpy(&v, p, 4);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    v = __builtin_bswap32(v);
#endif
    return v;
}

inline void storeBe32(uint8_t* p, uint32_t v)
{
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    v = __builtin_bswap32(v);
#endif
    memcpy(p, &v, 4);
}

// Valid for counts 1 to 31, because a count of 0 would shift by 32; every use here passes 1, 5 or
// 30.
inline uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Rounds 16 and later extend the schedule in a ring of 16 words, so the
// whole block lives in registers and L1 rather than an 80-word array.
#define SHA1_W(i) (w[(i) & 15] = rotl(w[((i) + 13) & 15] ^ w[((i) + 8) & 15] ^ w[((i) + 2) & 15] ^ w[(i) & 15], 1))
// Each round changes only e, which takes the round sum, and b, which is rotated; the other three
// variables carry over under new names in the next round.
#define SHA1_STEP(a, b, c, d, e, f, k, x)                                                                         \
    do {                                                                                                          \
        e += rotl(a, 5) + (f) + (k) + (x);                                                                        \
        b = rotl(b, 30);                                                                                          \
    } while (0)
// Takes bits of c where b has a set bit and bits of d elsewhere, using fewer operations than the
// and/not form.
#define SHA1_CH(b, c, d) ((d) ^ ((b) & ((c) ^ (d))))
#define SHA1_PARITY(b, c, d) ((b) ^ (c) ^ (d))
// The two terms never share a set bit, since b&c is clear wherever b^c is set, so the sum equals
// the bitwise or.
#define SHA1_MAJ(b, c, d) (((b) & (c)) + ((d) & ((b) ^ (c))))

#define SHA1_R0(a, b, c, d, e, i) SHA1_STEP(a, b, c, d, e, SHA1_CH(b, c, d), 0x5A827999u, w[i])
#define SHA1_R1(a, b, c, d, e, i) SHA1_STEP(a, b, c, d, e, SHA1_CH(b, c, d), 0x5A827999u, SHA1_W(i))
#define SHA1_R2(a, b, c, d, e, i) SHA1_STEP(a, b, c, d, e, SHA1_PARITY(b, c, d), 0x6ED9EBA1u, SHA1_W(i))
#define SHA1_R3(a, b, c, d, e, i) SHA1_STEP(a, b, c, d, e, SHA1_MAJ(b, c, d), 0x8F1BBCDCu, SHA1_W(i))
#define SHA1_R4(a, b, c, d, e, i) SHA1_STEP(a, b, c, d, e, SHA1_PARITY(b, c, d), 0xCA62C1D6u, SHA1_W(i))

// Five rounds with the variables renamed instead of moved.
#define SHA1_FIVE(R, i)                                                                                           \
    R(a, b, c, d, e, (i));                                                                                        \
    R(e, a, b, c, d, (i) + 1);                                                                                    \
    R(d, e, a, b, c, (i) + 2);                                                                                    \
    R(c, d, e, a, b, (i) + 3);                                                                                    \
    R(b, c, d, e, a, (i) + 4)

// Each 64-byte block runs 80 rounds: 0 to 15 use the loaded words, 16 to 19 begin extending the
// ring under CH, and then come twenty rounds each of parity, majority and parity with their own
// constants.
void compressPortable(uint32_t state[5], const uint8_t* data, size_t blocks)
{
    for (; blocks != 0; --blocks, data += 64) {
        uint32_t w[16];
        for (int i = 0; i < 16; ++i)
            w[i] = loadBe32(data + 4 * i);
        uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
        SHA1_FIVE(SHA1_R0, 0);
        SHA1_FIVE(SHA1_R0, 5);
        SHA1_FIVE(SHA1_R0, 10);
        // Three groups of five have put the names back in place; rounds 15 to 19 continue the
        // rotation by hand, because round 15 still reads a loaded word while 16 onward extend the
        // schedule.
        SHA1_R0(a, b, c, d, e, 15);
        SHA1_R1(e, a, b, c, d, 16);
        SHA1_R1(d, e, a, b, c, 17);
        SHA1_R1(c, d, e, a, b, 18);
        SHA1_R1(b, c, d, e, a, 19);
        for (int i = 20; i < 40; i += 5) {
            SHA1_FIVE(SHA1_R2, i);
        }
        for (int i = 40; i < 60; i += 5) {
            SHA1_FIVE(SHA1_R3, i);
        }
        for (int i = 60; i < 80; i += 5) {
            SHA1_FIVE(SHA1_R4, i);
        }
        // The feed-forward adds the working variables into the chaining state, wrapping modulo
        // 2^32.
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
    }
}

// Both paths share one signature, so update's lambda works the same whichever one is chosen.
void compress(uint32_t state[5], const uint8_t* data, size_t blocks)
{
#if ORRIN_SHA_EXTENSIONS
    if (ShaExtensions::enabled()) {
        ShaExtensions::sha1Blocks(state, data, blocks);
        return;
    }
#endif
    compressPortable(state, data, blocks);
}

} // namespace

Sha1Hasher::Sha1Hasher()
{
    init();
}

Sha1Hasher::~Sha1Hasher()
{
    MdBlockUtil::wipe(state, count, buffer, digest);
}

void Sha1Hasher::init()
{
    MdBlockUtil::wipe(state, count, buffer, digest);
    state[0] = 0x67452301;
    state[1] = 0xEFCDAB89;
    state[2] = 0x98BADCFE;
    state[3] = 0x10325476;
    state[4] = 0xC3D2E1F0;
    count[0] = 0;
    count[1] = 0;
    finished = false;
}

void Sha1Hasher::update(const uint8_t* data, uint32_t length)
{
    // Empty input returns before the null check, so (nullptr, 0) is accepted.
    if (length == 0)
        return;
    if (data == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    MdBlockUtil::absorb(count, buffer, data, length,
                        [this](const uint8_t* blocks, uint32_t n) { compress(state, blocks, n); });
}

uint32_t Sha1Hasher::finish(uint8_t* out, uint32_t length)
{
    if (length < DIGEST_SIZE)
        ORRIN_RAISE(ErrorCode::INDEX_OUT_OF_RANGE, NO_MESSAGE);
    if (out == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    // Only the first call pads; later calls copy the cached digest until init clears the flag.
    if (!finished) {
        // 0x80, zeros up to 56 mod 64, then the bit count big-endian.
        uint8_t tail[8];
        // The length is captured before the padding goes through update, because update advances
        // count.
        storeBe32(tail, count[1]);
        storeBe32(tail + 4, count[0]);
        // Only the first byte is set and the rest of this static array is zero, so any padding
        // length up to a block reads 0x80 followed by zeros.
        static const uint8_t padding[BLOCK_SIZE] = {0x80};
        update(padding, MdBlockUtil::paddingLength(count));
        update(tail, sizeof tail);
        for (int i = 0; i < 5; ++i)
            storeBe32(digest + 4 * i, state[i]);
        finished = true;
    }
    memcpy(out, digest, DIGEST_SIZE);
    return DIGEST_SIZE;
}

uint32_t Sha1Hasher::size() const
{
    return DIGEST_SIZE;
}

uint32_t Sha1Hasher::blockSize() const
{
    return BLOCK_SIZE;
}

} // namespace orrin
