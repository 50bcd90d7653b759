/*
 * Computes SHA-224, SHA-256, SHA-384 and SHA-512 digests incrementally over one MdContext. The
 * constructor chooses init, update and finish functions by bit size: the 256 family works on
 * 64-byte blocks of 32-bit words, and the 512 family on 128-byte blocks of 64-bit words. absorb
 * keeps partial blocks in the context and sends whole blocks to the compression function, and pad
 * appends the final padding and length. finish computes the digest once and caches it; init clears
 * everything for a new message.
 */
#include "orrin_sha2_hasher.h"

#include "orrin_sha_extensions.h"
#include "orrin_system.h"

#include <cstring>

namespace orrin {

namespace {

// These helpers move words in big-endian order to and from any alignment: memcpy avoids unaligned
// access, and the byte swap happens only on little-endian hosts.
inline uint32_t loadBe32(const uint8_t* p)
{
    uint32_t v;
    memcpy(&v, p, 4);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    v = __builtin_bswap32(v);
#endif
    return v;
}

inline uint64_t loadBe64(const uint8_t* p)
{
    uint64_t v;
    memcpy(&v, p, 8);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    v = __builtin_bswap64(v);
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

inline void storeBe64(uint8_t* p, uint64_t v)
{
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    memcpy(p, &v, 8);
}

// Valid for counts from 1 to one less than the word width, because a count of 0 would shift by the
// full width; every call here passes a constant in that range.
inline uint32_t rotr32(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
inline uint64_t rotr64(uint64_t x, int n) { return (x >> n) | (x << (64 - n)); }

// One constant for each of the 64 SHA-256 rounds, indexed by round number through K in SHA2_ROUND.
const uint32_t K256[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// One constant for each of the 80 SHA-512 rounds, used in the same way.
const uint64_t K512[80] = {
    0x428a2f98d728ae22, 0x7137449123ef65cd, 0xb5c0fbcfec4d3b2f, 0xe9b5dba58189dbbc, 0x3956c25bf348b538,
    0x59f111f1b605d019, 0x923f82a4af194f9b, 0xab1c5ed5da6d8118, 0xd807aa98a3030242, 0x12835b0145706fbe,
    0x243185be4ee4b28c, 0x550c7dc3d5ffb4e2, 0x72be5d74f27b896f, 0x80deb1fe3b1696b1, 0x9bdc06a725c71235,
    0xc19bf174cf692694, 0xe49b69c19ef14ad2, 0xefbe4786384f25e3, 0x0fc19dc68b8cd5b5, 0x240ca1cc77ac9c65,
    0x2de92c6f592b0275, 0x4a7484aa6ea6e483, 0x5cb0a9dcbd41fbd4, 0x76f988da831153b5, 0x983e5152ee66dfab,
    0xa831c66d2db43210, 0xb00327c898fb213f, 0xbf597fc7beef0ee4, 0xc6e00bf33da88fc2, 0xd5a79147930aa725,
    0x06ca6351e003826f, 0x142929670a0e6e70, 0x27b70a8546d22ffc, 0x2e1b21385c26c926, 0x4d2c6dfc5ac42aed,
    0x53380d139d95b3df, 0x650a73548baf63de, 0x766a0abb3c77b2a8, 0x81c2c92e47edaee6, 0x92722c851482353b,
    0xa2bfe8a14cf10364, 0xa81a664bbc423001, 0xc24b8b70d0f89791, 0xc76c51a30654be30, 0xd192e819d6ef5218,
    0xd69906245565a910, 0xf40e35855771202a, 0x106aa07032bbd1b8, 0x19a4c116b8d2d0c8, 0x1e376c085141ab53,
    0x2748774cdf8eeb99, 0x34b0bcb5e19b48a8, 0x391c0cb3c5c95a63, 0x4ed8aa4ae3418acb, 0x5b9cca4f7763e373,
    0x682e6ff3d6b2b8a3, 0x748f82ee5defb2fc, 0x78a5636f43172f60, 0x84c87814a1f0ab72, 0x8cc702081a6439ec,
    0x90befffa23631e28, 0xa4506cebde82bde9, 0xbef9a3f7b2c67915, 0xc67178f2e372532b, 0xca273eceea26619c,
    0xd186b8c721c0c207, 0xeada7dd6cde0eb1e, 0xf57d4f7fee6ed178, 0x06f067aa72176fba, 0x0a637dc5a2c898a6,
    0x113f9804bef90dae, 0x1b710b35131c471b, 0x28db77f523047d84, 0x32caab7b40c72493, 0x3c9ebe0a15c9bebc,
    0x431d67c49c100d4c, 0x4cc5d4becb3e42b6, 0x597f299cfc657e2a, 0x5fcb6fab3ad6faec, 0x6c44198c4a475817,
};

// One round with the eight variables renamed rather than moved: d and h are
// the only ones written. Rounds 16 and later extend the schedule in a ring of
// 16 words.
#define SHA2_ROUND(S0, S1, K, a, b, c, d, e, f, g, h, i, x)                                            \
    do {                                                                                                          \
        const auto t1 = h + S1(e) + (g ^ (e & (f ^ g))) + K[i] + (x);                                             \
        d += t1;                                                                                                  \
        h = t1 + S0(a) + ((a & b) | (c & (a | b)));                                                               \
    } while (0)
// Expands in place over the ring slot that held the word from 16 rounds back; for i = 16 it sets
// w[0] += s1(w[14]) + w[9] + s0(w[1]), that is, offsets 14, 9 and 1 mod 16 stand for i-2, i-7 and
// i-15.
#define SHA2_SCHEDULE(s0, s1, i) (w[(i) & 15] += s1(w[((i) + 14) & 15]) + w[((i) + 9) & 15] + s0(w[((i) + 1) & 15]))

// The upper-case sigmas mix the working variables inside each round, and the lower-case ones feed
// the message schedule; the 512 set uses the wider rotations.
#define SHA256_S0(x) (rotr32(x, 2) ^ rotr32(x, 13) ^ rotr32(x, 22))
#define SHA256_S1(x) (rotr32(x, 6) ^ rotr32(x, 11) ^ rotr32(x, 25))
#define SHA256_s0(x) (rotr32(x, 7) ^ rotr32(x, 18) ^ ((x) >> 3))
#define SHA256_s1(x) (rotr32(x, 17) ^ rotr32(x, 19) ^ ((x) >> 10))
#define SHA512_S0(x) (rotr64(x, 28) ^ rotr64(x, 34) ^ rotr64(x, 39))
#define SHA512_S1(x) (rotr64(x, 14) ^ rotr64(x, 18) ^ rotr64(x, 41))
#define SHA512_s0(x) (rotr64(x, 1) ^ rotr64(x, 8) ^ ((x) >> 7))
#define SHA512_s1(x) (rotr64(x, 19) ^ rotr64(x, 61) ^ ((x) >> 6))

// These bind each width to its sigmas and its constant table, so a single round macro serves both
// families.
#define SHA256_R(a, b, c, d, e, f, g, h, i, x) SHA2_ROUND(SHA256_S0, SHA256_S1, K256, a, b, c, d, e, f, g, h, i, x)
#define SHA512_R(a, b, c, d, e, f, g, h, i, x) SHA2_ROUND(SHA512_S0, SHA512_S1, K512, a, b, c, d, e, f, g, h, i, x)

// Eight rounds, after which the names are back in place.
#define SHA2_EIGHT(R, i, X)                                                                                       \
    R(a, b, c, d, e, f, g, h, (i), X((i)));                                                                       \
    R(h, a, b, c, d, e, f, g, (i) + 1, X((i) + 1));                                                               \
    R(g, h, a, b, c, d, e, f, (i) + 2, X((i) + 2));                                                               \
    R(f, g, h, a, b, c, d, e, (i) + 3, X((i) + 3));                                                               \
    R(e, f, g, h, a, b, c, d, (i) + 4, X((i) + 4));                                                               \
    R(d, e, f, g, h, a, b, c, (i) + 5, X((i) + 5));                                                               \
    R(c, d, e, f, g, h, a, b, (i) + 6, X((i) + 6));                                                               \
    R(b, c, d, e, f, g, h, a, (i) + 7, X((i) + 7))

// For the first 16 rounds the loaded word is used as is; from round 16 the NEXT forms extend the
// ring and yield the new word, so one SHA2_EIGHT covers both phases.
#define SHA2_LOADED(i) w[i]
#define SHA256_NEXT(i) SHA2_SCHEDULE(SHA256_s0, SHA256_s1, i)
#define SHA512_NEXT(i) SHA2_SCHEDULE(SHA512_s0, SHA512_s1, i)

// Each 64-byte block runs 64 rounds: two groups of eight read loaded words, and six groups of
// eight extend the schedule.
void compress256Portable(uint32_t state[8], const uint8_t* data, size_t blocks)
{
    for (; blocks != 0; --blocks, data += 64) {
        uint32_t w[16];
        for (int i = 0; i < 16; ++i)
            w[i] = loadBe32(data + 4 * i);
        uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
        uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
        SHA2_EIGHT(SHA256_R, 0, SHA2_LOADED);
        SHA2_EIGHT(SHA256_R, 8, SHA2_LOADED);
        for (int i = 16; i < 64; i += 8) {
            SHA2_EIGHT(SHA256_R, i, SHA256_NEXT);
        }
        // The feed-forward adds the working variables into the chaining state, wrapping modulo
        // 2^32 through unsigned overflow.
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
        state[5] += f;
        state[6] += g;
        state[7] += h;
    }
}

// Has no hardware path: each 128-byte block always runs the 80 portable rounds, with 64-bit
// additions that wrap modulo 2^64.
void compress512(uint64_t state[8], const uint8_t* data, size_t blocks)
{
    for (; blocks != 0; --blocks, data += 128) {
        uint64_t w[16];
        for (int i = 0; i < 16; ++i)
            w[i] = loadBe64(data + 8 * i);
        uint64_t a = state[0], b = state[1], c = state[2], d = state[3];
        uint64_t e = state[4], f = state[5], g = state[6], h = state[7];
        SHA2_EIGHT(SHA512_R, 0, SHA2_LOADED);
        SHA2_EIGHT(SHA512_R, 8, SHA2_LOADED);
        for (int i = 16; i < 80; i += 8) {
            SHA2_EIGHT(SHA512_R, i, SHA512_NEXT);
        }
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
        state[5] += f;
        state[6] += g;
        state[7] += h;
    }
}

// Uses the ShaExtensions path when it is compiled in and enabled at run time; both paths share one
// signature, so the absorb and pad templates can take either.
void compress256(uint32_t state[8], const uint8_t* data, size_t blocks)
{
#if ORRIN_SHA_EXTENSIONS
    if (ShaExtensions::enabled()) {
        ShaExtensions::sha256Blocks(state, data, blocks);
        return;
    }
#endif
    compress256Portable(state, data, blocks);
}

// Callers load the initial chaining values into ctx.state first; this clears the buffer, the byte
// count and the waiting bytes, and records the digest size for finish.
void start(Sha2Hasher::MdContext& ctx, uint32_t digestSize)
{
    memset(ctx.buffer, 0, sizeof ctx.buffer);
    ctx.length[0] = 0;
    ctx.length[1] = 0;
    ctx.waiting = 0;
    ctx.digestSize = digestSize;
}

// The buffering shared by both block sizes: complete the waiting block, hand
// whole blocks of the input straight to the compression, keep the rest.
template <uint32_t BLOCK, typename Word, void (*Compress)(Word*, const uint8_t*, size_t)>
void absorb(Sha2Hasher::MdContext& ctx, Word* state, const uint8_t* data, uint32_t length)
{
    if (length == 0)
        return;
    if (data == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    // The byte count is kept as two 32-bit halves; a wrapped low half is smaller than what was
    // added, so with 0xFFFFFFF0 plus 0x20 the low half becomes 0x10 and the high half gains one.
    ctx.length[0] += length;
    if (ctx.length[0] < length)
        ++ctx.length[1];
    // Example with 64-byte blocks: if 60 bytes are waiting and 10 arrive, 4 bytes complete the
    // buffered block and it is compressed, then the remaining 6 bytes form no whole block and
    // become the new waiting bytes.
    if (ctx.waiting != 0) {
        const uint32_t room = BLOCK - ctx.waiting;
        if (length < room) {
            memcpy(ctx.buffer + ctx.waiting, data, length);
            ctx.waiting += length;
            return;
        }
        memcpy(ctx.buffer + ctx.waiting, data, room);
        Compress(state, ctx.buffer, 1);
        data += room;
        length -= room;
    }
    // Whole blocks are compressed directly from the caller's memory without being copied into the
    // buffer.
    const uint32_t whole = length / BLOCK;
    if (whole != 0)
        Compress(state, data, whole);
    // The tail that is shorter than a block stays in the buffer until the next update or pad.
    ctx.waiting = length % BLOCK;
    memcpy(ctx.buffer, data + whole * BLOCK, ctx.waiting);
}

// 0x80, zeros, and the big-endian bit length in the last `lengthBytes` bytes
// of the final block (one more block when it does not fit after the data).
template <uint32_t BLOCK, typename Word, void (*Compress)(Word*, const uint8_t*, size_t)>
void pad(Sha2Hasher::MdContext& ctx, Word* state, uint32_t lengthBytes)
{
    // There is always room for the 0x80 byte, because absorb leaves fewer than BLOCK bytes
    // waiting.
    uint32_t used = ctx.waiting;
    ctx.buffer[used++] = 0x80;
    // With 64-byte blocks and an 8-byte length, 55 waiting bytes leave the 0x80 at offset 55 and
    // the length fits after it; 56 waiting bytes overflow, so that block is zero-filled and
    // compressed and the length goes into a fresh block.
    if (used > BLOCK - lengthBytes) {
        memset(ctx.buffer + used, 0, BLOCK - used);
        Compress(state, ctx.buffer, 1);
        used = 0;
    }
    memset(ctx.buffer + used, 0, BLOCK - used);
    // The byte count is shifted left by 3 to give the bit count; for the 16-byte field, bytes >>
    // 61 supplies the three top bits of that count, which the shift drops from the low 64 bits.
    const uint64_t bytes = (uint64_t(ctx.length[1]) << 32) | ctx.length[0];
    storeBe64(ctx.buffer + BLOCK - 8, bytes << 3);
    if (lengthBytes == 16)
        storeBe64(ctx.buffer + BLOCK - 16, bytes >> 61);
    Compress(state, ctx.buffer, 1);
    // Resetting waiting leaves the context empty after the final block.
    ctx.waiting = 0;
}

} // namespace

// Any size other than the four listed raises ARGUMENT_REQUIRED before any field is set.
Sha2Hasher::Sha2Hasher(uint32_t bits)
{
    switch (bits) {
    case 224: initFunction = init224; break;
    case 256: initFunction = init256; break;
    case 384: initFunction = init384; break;
    case 512: initFunction = init512; break;
    default: ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    }
    digestSize = bits / 8;
    // 224 shares update and finish with 256, and 384 shares them with 512; the init function alone
    // sets the starting values and the digest size.
    updateFunction = bits <= 256 ? update256 : update512;
    finishFunction = bits <= 256 ? finish256 : finish512;
    init();
}

Sha2Hasher::~Sha2Hasher()
{
    wipe();
}

// explicit_bzero is used so that the clearing of state and digest is not removed as a dead store
// before the memory is freed.
void Sha2Hasher::wipe()
{
    explicit_bzero(&context, sizeof context);
    explicit_bzero(digest, sizeof digest);
}

void Sha2Hasher::init()
{
    // The wipe zeros the context's digest size too; the init function sets
    // it again.
    wipe();
    initFunction(context);
    finished = false;
}

void Sha2Hasher::update(const uint8_t* data, uint32_t length)
{
    updateFunction(context, data, length);
}

uint32_t Sha2Hasher::finish(uint8_t* out, uint32_t length)
{
    if (length < digestSize)
        ORRIN_RAISE(ErrorCode::INDEX_OUT_OF_RANGE, NO_MESSAGE);
    if (out == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    // Only the first call pads and compresses; later calls copy the cached digest until init
    // clears the flag.
    if (!finished) {
        finishFunction(context, digest);
        finished = true;
    }
    memcpy(out, digest, digestSize);
    return digestSize;
}

uint32_t Sha2Hasher::size() const
{
    return digestSize;
}

uint32_t Sha2Hasher::blockSize() const
{
    // The 224 and 256 digests, 32 bytes or fewer, use 64-byte blocks, and 384 and 512 use 128-byte
    // blocks.
    return digestSize <= 32 ? 64 : 128;
}

// Uses its own starting values and a 28-byte digest, so finish256 writes only 7 of the 8 state
// words.
void Sha2Hasher::init224(MdContext& ctx)
{
    static const uint32_t initial[8] = {0xc1059ed8, 0x367cd507, 0x3070dd17, 0xf70e5939,
                                        0xffc00b31, 0x68581511, 0x64f98fa7, 0xbefa4fa4};
    memcpy(ctx.state.h32, initial, sizeof initial);
    start(ctx, 28);
}

void Sha2Hasher::init256(MdContext& ctx)
{
    static const uint32_t initial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                        0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    memcpy(ctx.state.h32, initial, sizeof initial);
    start(ctx, 32);
}

// Uses its own starting values and a 48-byte digest, so finish512 writes only 6 of the 8 state
// words.
void Sha2Hasher::init384(MdContext& ctx)
{
    static const uint64_t initial[8] = {0xcbbb9d5dc1059ed8, 0x629a292a367cd507, 0x9159015a3070dd17,
                                        0x152fecd8f70e5939, 0x67332667ffc00b31, 0x8eb44a8768581511,
                                        0xdb0c2e0d64f98fa7, 0x47b5481dbefa4fa4};
    memcpy(ctx.state.h64, initial, sizeof initial);
    start(ctx, 48);
}

void Sha2Hasher::init512(MdContext& ctx)
{
    static const uint64_t initial[8] = {0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b,
                                        0xa54ff53a5f1d36f1, 0x510e527fade682d1, 0x9b05688c2b3e6c1f,
                                        0x1f83d9abfb41bd6b, 0x5be0cd19137e2179};
    memcpy(ctx.state.h64, initial, sizeof initial);
    start(ctx, 64);
}

// Binds the 64-byte block, the 32-bit words and compress256 into the shared absorb template.
void Sha2Hasher::update256(MdContext& ctx, const uint8_t* data, uint32_t length)
{
    absorb<64, uint32_t, compress256>(ctx, ctx.state.h32, data, length);
}

// Binds the 128-byte block, the 64-bit words and compress512 into the shared absorb template.
void Sha2Hasher::update512(MdContext& ctx, const uint8_t* data, uint32_t length)
{
    absorb<128, uint64_t, compress512>(ctx, ctx.state.h64, data, length);
}

// Pads with an 8-byte length field, then writes digestSize/4 big-endian words: 8 for SHA-256 and 7
// for SHA-224.
void Sha2Hasher::finish256(MdContext& ctx, uint8_t* out)
{
    pad<64, uint32_t, compress256>(ctx, ctx.state.h32, 8);
    for (uint32_t i = 0; i < ctx.digestSize / 4; ++i)
        storeBe32(out + 4 * i, ctx.state.h32[i]);
}

// Pads with a 16-byte length field, then writes digestSize/8 big-endian words: 8 for SHA-512 and 6
// for SHA-384.
void Sha2Hasher::finish512(MdContext& ctx, uint8_t* out)
{
    pad<128, uint64_t, compress512>(ctx, ctx.state.h64, 16);
    for (uint32_t i = 0; i < ctx.digestSize / 8; ++i)
        storeBe64(out + 8 * i, ctx.state.h64[i]);
}

} // namespace orrin
