/*
 * Implements single DES with an 8-byte key and 8-byte blocks. Every fast table is derived at
 * compile time from the published bit tables. IP, its inverse and PC1 become eight byte lookups
 * each, SBOX merges each S-box with P, and KEYSCH merges PC2 into six-bit slice lookups. init
 * builds sixteen round keys, each held as two words of four 6-bit fields. crypt runs the sixteen
 * Feistel rounds, taking the round keys in reverse for decryption, and raises ILLEGAL_STATE until
 * init has run.
 */
#include "orrin_block_cipher_des.h"

#include "orrin_system.h"

#include <cstring>
#include <string.h>

namespace orrin {

namespace {

// The FIPS 46-3 tables as published (bit 1 is the most significant bit);
// every lookup table below is computed from them by the compiler.

constexpr uint8_t IP[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                            62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                            57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                            61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};

constexpr uint8_t P[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                           2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};

constexpr uint8_t PC1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
                             35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
                             46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

constexpr uint8_t PC2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                             26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                             51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

constexpr uint8_t SHIFTS[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

constexpr uint8_t S[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0, 7, 0, 15, 7,  4,  14, 2,  13, 1,  10, 6, 12, 11,
     9,  5,  3,  8, 4,  1,  14, 8,  13, 6,  2,  11, 15, 12, 9, 7, 3, 10, 5,  0,  15, 12, 8,  2,  4,  9, 1,  7,
     5,  11, 3,  14, 10, 0, 6,  13},
    {15, 1,  8,  14, 6,  11, 3,  4,  9,  7, 2, 13, 12, 0, 5,  10, 3,  13, 4,  7,  15, 2, 8,  14, 12, 0,
     1,  10, 6,  9,  11, 5,  0,  14, 7,  11, 10, 4, 13, 1, 5, 8, 12, 6,  9,  3,  2,  15, 13, 8,  10, 1,
     3,  15, 4,  2,  11, 6,  7,  12, 0,  5,  14, 9},
    {10, 0,  9,  14, 6,  3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8,  13, 7,  0,  9,  3,  4,  6,  10, 2,  8,
     5,  14, 12, 11, 15, 1,  13, 6,  4,  9,  8,  15, 3,  0,  11, 1,  2,  12, 5,  10, 14, 7,  1,  10, 13, 0,
     6,  9,  8,  7,  4,  15, 14, 3,  11, 5,  2,  12},
    {7,  13, 14, 3,  0,  6,  9,  10, 1,  2,  8,  5,  11, 12, 4,  15, 13, 8,  11, 5,  6,  15, 0,  3,  4,  7,
     2,  12, 1,  10, 14, 9,  10, 6,  9,  0,  12, 11, 7,  13, 15, 1,  3,  14, 5,  2,  8,  4,  3,  15, 0,  6,
     10, 1,  13, 8,  9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4,  1,  7,  10, 11, 6,  8,  5,  3,  15, 13, 0,  14, 9,  14, 11, 2,  12, 4,  7,  13, 1,  5,  0,
     15, 10, 3,  9,  8,  6,  4,  2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,  6,  3,  0,  14, 11, 8,  12, 7,
     1,  14, 2,  13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6,  8,  0,  13, 3,  4,  14, 7,  5,  11, 10, 15, 4,  2,  7,  12, 9,  5,  6,  1,
     13, 14, 0,  11, 3,  8,  9,  14, 15, 5,  2,  8,  12, 3,  7,  0,  4,  10, 1,  13, 11, 6,  4,  3,  2,  12,
     9,  5,  15, 10, 11, 14, 1,  7,  6,  0,  8,  13},
    {4,  11, 2,  14, 15, 0,  8,  13, 3,  12, 9,  7,  5,  10, 6,  1,  13, 0,  11, 7,  4,  9,  1,  10, 14, 3,
     5,  12, 2,  15, 8,  6,  1,  4,  11, 13, 12, 3,  7,  14, 10, 15, 6,  8,  0,  5,  9,  2,  6,  11, 13, 8,
     1,  4,  10, 7,  9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2,  8,  4,  6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,  1,  15, 13, 8,  10, 3,  7,  4,  12, 5,
     6,  11, 0,  14, 9,  2,  7,  11, 4,  1,  9,  12, 14, 2,  0,  6,  10, 13, 15, 3,  5,  8,  2,  1,  14, 7,
     4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6,  11}};

typedef std::array<std::array<uint64_t, 256>, 8> ByteTables;

// A bit permutation of a 64-bit input (bit 1 the most significant) as eight
// byte lookups: table b maps the value of input byte b to the output bits it
// feeds, the output right-aligned with its bit 1 the most significant.
template <size_t N>
constexpr ByteTables makeByteTables(const uint8_t (&perm)[N])
{
    ByteTables tables{};
    for (uint32_t b = 0; b < 8; ++b) {
        for (uint32_t v = 0; v < 256; ++v) {
            uint64_t out = 0;
            for (uint32_t k = 0; k < N; ++k) {
                // Entries count from 1, with bit 1 the most significant. So source / 8 is the
                // input byte, and 7 - source % 8 is the bit counted from its low end; entry 58
                // means byte 7, bit 6.
                const uint32_t source = perm[k] - 1u;
                if (source / 8 == b && ((v >> (7 - source % 8)) & 1) != 0)
                    out |= uint64_t(1) << (N - 1 - k);
            }
            tables[b][v] = out;
        }
    }
    return tables;
}

// The array is wrapped in a struct so a constexpr function can return it by value.
struct Inverse {
    uint8_t table[64];
};

constexpr Inverse invert(const uint8_t (&perm)[64])
{
    Inverse inverse{};
    for (uint32_t k = 0; k < 64; ++k)
        inverse.table[perm[k] - 1] = uint8_t(k + 1);
    return inverse;
}

constexpr Inverse FP = invert(IP);
constexpr ByteTables IP_TABLES = makeByteTables(IP);
constexpr ByteTables FP_TABLES = makeByteTables(FP.table);
constexpr ByteTables PC1_TABLES = makeByteTables(PC1);

constexpr uint32_t rotl32(uint32_t v, uint32_t n)
{
    return n == 0 ? v : (v << n) | (v >> (32 - n));
}

constexpr BlockCipherDes::Tables makeSbox()
{
    BlockCipherDes::Tables tables{};
    for (uint32_t j = 0; j < 8; ++j) {
        for (uint32_t v = 0; v < 64; ++v) {
            // The outer bits 1 and 6 of the six-bit input choose the row, and the middle four
            // choose the column. v = 33 gives row 3, column 0.
            const uint32_t row = ((v >> 4) & 2) | (v & 1);
            const uint32_t column = (v >> 1) & 15;
            // S-box j's four output bits are placed at word bits 4j+1 to 4j+4, and then each bit
            // is moved to where P sends it. So SBOX[j] already includes P.
            const uint32_t placed = uint32_t(S[j][16 * row + column]) << (28 - 4 * j);
            uint32_t out = 0;
            for (uint32_t k = 0; k < 32; ++k) {
                if (((placed >> (32 - P[k])) & 1) != 0)
                    out |= uint32_t(1) << (31 - k);
            }
            tables[j][v] = out;
        }
    }
    return tables;
}

// The positions (1 to 28) of one half that PC2 keeps, in ascending order:
// half 0 is C (PC2 entries 1 to 28), half 1 is D (29 to 56).
struct Kept {
    uint8_t positions[24];
};

// Each half has 28 positions, of which PC2 keeps 24; they are collected in ascending order to
// match gatherSlice.
constexpr Kept keptPositions(uint32_t half)
{
    Kept kept{};
    uint32_t count = 0;
    for (uint32_t p = 1; p <= 28; ++p) {
        for (uint32_t k = 0; k < 48; ++k) {
            if (PC2[k] == p + 28 * half)
                kept.positions[count++] = uint8_t(p);
        }
    }
    return kept;
}

constexpr Kept KEPT[2] = {keptPositions(0), keptPositions(1)};

constexpr BlockCipherDes::Tables makeKeySchedule()
{
    BlockCipherDes::Tables tables{};
    for (uint32_t s = 0; s < 8; ++s) {
        const uint32_t half = s / 4;
        for (uint32_t v = 0; v < 64; ++v) {
            uint32_t out = 0;
            // Input bit b, taken from the top of v, is the kept position 6*(s%4)+b of the half.
            // That is the order gatherSlice packs them in.
            for (uint32_t b = 0; b < 6; ++b) {
                if (((v >> (5 - b)) & 1) == 0)
                    continue;
                const uint32_t position = KEPT[half].positions[6 * (s % 4) + b] + 28 * half;
                for (uint32_t k = 0; k < 48; ++k) {
                    if (PC2[k] == position) {
                        const uint32_t index = k % 24;
                        // PC2 output k goes to byte (k%24)/6 of its word, in bits 5 down to 0.
                        // Outputs 0 to 23 come from C and fill the first word, and D fills the
                        // second.
                        out |= uint32_t(1) << (8 * (index / 6) + 5 - index % 6);
                    }
                }
            }
            tables[s][v] = out;
        }
    }
    return tables;
}

inline uint64_t permute(const ByteTables& tables, uint64_t value)
{
    uint64_t out = 0;
    for (uint32_t b = 0; b < 8; ++b)
        out |= tables[b][(value >> (56 - 8 * b)) & 0xFF];
    return out;
}

inline uint64_t loadBe64(const uint8_t* p)
{
    uint64_t v = 0;
    for (uint32_t i = 0; i < 8; ++i)
        v = (v << 8) | p[i];
    return v;
}

inline void storeBe64(uint8_t* p, uint64_t v)
{
    for (uint32_t i = 0; i < 8; ++i)
        p[i] = uint8_t(v >> (56 - 8 * i));
}

inline uint32_t rotate28(uint32_t half, uint32_t n)
{
    // Bits shifted past bit 27 are masked off. SHIFTS supplies only 1 or 2 here.
    return ((half << n) | (half >> (28 - n))) & 0x0FFFFFFF;
}

// The slice of a 28-bit half (position 1 the most significant) that KEYSCH
// table `slice` takes.
inline uint32_t gatherSlice(uint32_t half, uint32_t which, uint32_t slice)
{
    uint32_t v = 0;
    for (uint32_t b = 0; b < 6; ++b)
        v = (v << 1) | ((half >> (28 - KEPT[which].positions[6 * slice + b])) & 1);
    return v;
}

inline uint32_t feistel(uint32_t r, const uint32_t key[2])
{
    uint32_t out = 0;
    for (uint32_t j = 0; j < 8; ++j) {
        // This is the E expansion done as a rotation. Rotating left by 4j+31 brings R bits 4j to
        // 4j+5 to the top six bits, with bit 0 meaning bit 32. So j = 0 takes bits 32 and 1 to 5,
        // and j = 1 takes bits 4 to 9.
        const uint32_t expanded = (rotl32(r, (4 * j + 31) % 32) >> 26) & 63;
        // Subkey field j is byte j%4 of word j/4, as KEYSCH laid them out.
        const uint32_t subkey = (key[j / 4] >> (8 * (j % 4))) & 63;
        // OR is enough to combine the results because each SBOX[j] fills only the bits P assigns
        // to box j.
        out |= BlockCipherDes::SBOX[j][expanded ^ subkey];
    }
    return out;
}

} // namespace

const BlockCipherDes::Tables BlockCipherDes::KEYSCH = makeKeySchedule();
const BlockCipherDes::Tables BlockCipherDes::SBOX = makeSbox();

BlockCipherDes::BlockCipherDes() : key{}, keyLength(0), ready(false), roundKeys{}
{
}

BlockCipherDes::~BlockCipherDes()
{
    explicit_bzero(key, sizeof key);
    explicit_bzero(roundKeys, sizeof roundKeys);
}

void BlockCipherDes::setSymmetricKey(const uint8_t* newKey, uint32_t length)
{
    if (newKey == nullptr) {
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    }
    if (length != 8) {
        ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT, "Invalid key length: specified = %d, required = 8.", int(length));
    }
    memmove(key, newKey, sizeof key);
    keyLength = length;
    // Clearing ready forces init before the new key is used.
    ready = false;
}

void BlockCipherDes::init()
{
    // keyLength stays 0 until a key is set, so calling init first raises NOT_FOUND.
    if (keyLength != 8) {
        ORRIN_RAISE(ErrorCode::NOT_FOUND, "Symmetric key is required.");
    }
    const uint64_t chosen = permute(PC1_TABLES, loadBe64(key));
    // PC1 yields 56 right-aligned bits, of which the top 28 are C and the low 28 are D.
    uint32_t c = uint32_t(chosen >> 28) & 0x0FFFFFFF;
    uint32_t d = uint32_t(chosen) & 0x0FFFFFFF;
    for (uint32_t round = 0; round < 16; ++round) {
        // The rotations accumulate. SHIFTS sums to 28, so after round 16 each half is back where
        // it started.
        c = rotate28(c, SHIFTS[round]);
        d = rotate28(d, SHIFTS[round]);
        uint32_t first = 0;
        uint32_t second = 0;
        for (uint32_t slice = 0; slice < 4; ++slice) {
            first |= KEYSCH[slice][gatherSlice(c, 0, slice)];
            second |= KEYSCH[4 + slice][gatherSlice(d, 1, slice)];
        }
        roundKeys[round][0] = first;
        roundKeys[round][1] = second;
    }
    ready = true;
}

void BlockCipherDes::crypt(uint8_t* out, const uint8_t* in, bool forward)
{
    if (!ready) {
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "The cipher is not initialised.");
    }
    const uint64_t permuted = permute(IP_TABLES, loadBe64(in));
    uint32_t left = uint32_t(permuted >> 32);
    uint32_t right = uint32_t(permuted);
    for (uint32_t round = 0; round < 16; ++round) {
        // Decryption is the same network with the round keys taken from 15 down to 0.
        const uint32_t next = left ^ feistel(right, roundKeys[forward ? round : 15 - round]);
        left = right;
        right = next;
    }
    // The halves are swapped before the final permutation, undoing the swap done in the last
    // round.
    storeBe64(out, permute(FP_TABLES, (uint64_t(right) << 32) | left));
}

uint32_t BlockCipherDes::encrypt(uint8_t* out, const uint8_t* in)
{
    crypt(out, in, true);
    return 8;
}

uint32_t BlockCipherDes::decrypt(uint8_t* out, const uint8_t* in)
{
    crypt(out, in, false);
    return 8;
}

uint32_t BlockCipherDes::getBlockSize()
{
    return 8;
}

} // namespace orrin
