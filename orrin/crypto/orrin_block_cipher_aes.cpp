/*
 * Implements AES, plus the 24- and 32-byte Rijndael block sizes, behind the BlockCipher interface.
 * setSymmetricKey and setBlockSize only store their parameters and zero rounds. init then picks
 * the round count, expands the encryption schedule and derives the decryption schedule. encrypt
 * and decrypt raise ILLEGAL_STATE until init has run. After that they use the AES instructions for
 * 16-byte blocks when enabled, or otherwise word tables that fold SubBytes, ShiftRows and
 * MixColumns into four lookups per column. Every table is computed at compile time from GF(2^8)
 * arithmetic.
 */
#include "orrin_block_cipher_aes.h"

#include "orrin_aes_instructions.h"
#include "orrin_system.h"

#include <cstring>
#include <string.h>

namespace orrin {

namespace {

// The tables are computed by the compiler from the field arithmetic, so no
// hand-copied constant can be wrong.

constexpr uint8_t xtime(uint8_t a)
{
    // Multiplies by x in GF(2^8): shift left, and reduce by 0x1B when the top bit falls out. So
    // 0x57 becomes 0xAE, and 0x80 becomes 0x1B.
    return uint8_t((a << 1) ^ ((a & 0x80) != 0 ? 0x1B : 0x00));
}

constexpr std::array<uint8_t, 256> makeExp()
{
    std::array<uint8_t, 256> exp{};
    uint8_t value = 1;
    for (uint32_t i = 0; i < 256; ++i) {
        exp[i] = value;
        // value ^ xtime(value) is value*3, so EXP[i] = 3^i. The first entries are 1, 3, 5, 15, and
        // EXP[255] wraps back to 1.
        value = uint8_t(value ^ xtime(value));
    }
    return exp;
}

constexpr std::array<uint8_t, 256> EXP = makeExp();

constexpr std::array<uint8_t, 256> makeLog()
{
    std::array<uint8_t, 256> log{};
    // Stopping at 254 keeps LOG[1] at 0 rather than 255. LOG[0] is never read, because multiply
    // and makeSbox handle zero first.
    for (uint32_t i = 0; i < 255; ++i)
        log[EXP[i]] = uint8_t(i);
    return log;
}

constexpr std::array<uint8_t, 256> LOG = makeLog();

constexpr uint8_t multiply(uint8_t a, uint8_t b)
{
    // Adds logarithms modulo 255. For 2*3: LOG[2] = 25 and LOG[3] = 1, so the result is EXP[26] =
    // 6.
    return (a == 0 || b == 0) ? 0 : EXP[(uint32_t(LOG[a]) + LOG[b]) % 255];
}

constexpr uint8_t rotl8(uint8_t v, uint32_t n)
{
    return uint8_t((v << n) | (v >> (8 - n)));
}

constexpr std::array<uint8_t, 256> makeSbox()
{
    std::array<uint8_t, 256> box{};
    for (uint32_t x = 0; x < 256; ++x) {
        // The inverse of x is 3^(255 - log x). Zero has no inverse and stays 0, so SBOX[0] comes
        // out as 0x63 after the affine step below.
        const uint8_t inverse = x == 0 ? 0 : EXP[255 - LOG[x]];
        box[x] = uint8_t(inverse ^ rotl8(inverse, 1) ^ rotl8(inverse, 2) ^ rotl8(inverse, 3) ^ rotl8(inverse, 4) ^
                         0x63);
    }
    return box;
}

constexpr std::array<uint8_t, 256> SBOX = makeSbox();

constexpr std::array<uint8_t, 256> makeSboxInverse()
{
    std::array<uint8_t, 256> box{};
    for (uint32_t x = 0; x < 256; ++x)
        box[SBOX[x]] = uint8_t(x);
    return box;
}

constexpr std::array<uint8_t, 256> SBOX_INVERSE = makeSboxInverse();

constexpr std::array<uint8_t, 30> makeRoundConstants()
{
    std::array<uint8_t, 30> rc{};
    uint8_t value = 1;
    for (uint32_t i = 0; i < rc.size(); ++i) {
        rc[i] = value;
        // The successive powers of x are 1, 2, 4, ..., 0x80, 0x1B, 0x36. A 16-byte key with a
        // 32-byte block makes expandKey reach RC[28], within these thirty entries.
        value = xtime(value);
    }
    return rc;
}

constexpr uint32_t rotl32(uint32_t v, uint32_t n)
{
    // n = 0 is handled apart because shifting a 32-bit value by 32 is undefined, and TR0 and TI0
    // are built with rotation 0.
    return n == 0 ? v : (v << n) | (v >> (32 - n));
}

// One column's worth of a substituted byte multiplied by the four factors,
// the first factor in the least significant byte, rotated left by `rotation`.
constexpr std::array<uint32_t, 256> makeRoundTable(const std::array<uint8_t, 256>& box, const uint8_t (&factors)[4],
                                                   uint32_t rotation)
{
    std::array<uint32_t, 256> table{};
    for (uint32_t x = 0; x < 256; ++x) {
        uint32_t word = 0;
        for (uint32_t k = 0; k < 4; ++k)
            word |= uint32_t(multiply(box[x], factors[k])) << (8 * k);
        // For TR0 the factors 2, 1, 1, 3 give MixColumns' column for a byte in row 0. Rotating by
        // 8 gives 3, 2, 1, 1, the column for a byte in row 1, and so on for TR2 and TR3.
        table[x] = rotl32(word, rotation);
    }
    return table;
}

constexpr uint8_t FORWARD[4] = {2, 1, 1, 3};
constexpr uint8_t INVERSE[4] = {0x0E, 0x09, 0x0D, 0x0B};

inline uint32_t load32(const uint8_t* p)
{
    // Little-endian, so a state column keeps its row 0 byte in the low eight bits.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void store32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

inline uint32_t substituteWord(uint32_t w, const std::array<uint8_t, 256>& box)
{
    return uint32_t(box[w & 0xFF]) | uint32_t(box[(w >> 8) & 0xFF]) << 8 | uint32_t(box[(w >> 16) & 0xFF]) << 16 |
           uint32_t(box[w >> 24]) << 24;
}

// InvMixColumns of one column held least significant byte first.
uint32_t inverseMixColumn(uint32_t column)
{
    uint8_t a[4];
    store32(a, column);
    uint8_t b[4];
    for (uint32_t row = 0; row < 4; ++row) {
        // Row r multiplies a[c] by INVERSE[(r - c) mod 4]. Row 0 therefore uses 0E, 0B, 0D, 09 on
        // a[0] to a[3].
        b[row] = uint8_t(multiply(a[0], INVERSE[row % 4]) ^ multiply(a[1], INVERSE[(row + 3) % 4]) ^
                         multiply(a[2], INVERSE[(row + 2) % 4]) ^ multiply(a[3], INVERSE[(row + 1) % 4]));
    }
    const uint32_t result = load32(b);
    // The bytes here come from round keys, so the temporaries are wiped before returning.
    explicit_bzero(a, sizeof a);
    explicit_bzero(b, sizeof b);
    return result;
}

// Column offsets of ShiftRows for rows 1 to 3.
template <uint32_t NB>
struct Shifts {
    // ShiftRows offsets depend on the block width: 1, 2, 3 for four or six columns, and 1, 3, 4
    // for eight.
    static constexpr uint32_t ROW1 = 1;
    static constexpr uint32_t ROW2 = NB == 8 ? 3 : 2;
    static constexpr uint32_t ROW3 = NB == 8 ? 4 : 3;
};

template <uint32_t NB>
void encryptTables(const uint32_t* rk, uint32_t rounds, uint8_t* out, const uint8_t* in)
{
    using S = Shifts<NB>;
    uint32_t s[NB];
    uint32_t t[NB];
    for (uint32_t j = 0; j < NB; ++j)
        s[j] = load32(in + 4 * j) ^ rk[j];
    // Each round from 1 to rounds-1 combines SubBytes, ShiftRows, MixColumns and AddRoundKey. The
    // final round below leaves out MixColumns by using SBOX directly.
    for (uint32_t r = 1; r < rounds; ++r) {
        rk += NB;
        for (uint32_t j = 0; j < NB; ++j) {
            // Row r of column j is read from column j + offset(r), which performs ShiftRows. With
            // NB = 4, t[0] reads s[0], s[1], s[2] and s[3].
            t[j] = BlockCipherAes::TR0[s[j] & 0xFF] ^ BlockCipherAes::TR1[(s[(j + S::ROW1) % NB] >> 8) & 0xFF] ^
                   BlockCipherAes::TR2[(s[(j + S::ROW2) % NB] >> 16) & 0xFF] ^
                   BlockCipherAes::TR3[s[(j + S::ROW3) % NB] >> 24] ^ rk[j];
        }
        // The new state is built whole in t before it replaces s, because each column reads three
        // other columns of the old state.
        memcpy(s, t, sizeof s);
    }
    rk += NB;
    for (uint32_t j = 0; j < NB; ++j) {
        t[j] = (uint32_t(SBOX[s[j] & 0xFF]) | uint32_t(SBOX[(s[(j + S::ROW1) % NB] >> 8) & 0xFF]) << 8 |
                uint32_t(SBOX[(s[(j + S::ROW2) % NB] >> 16) & 0xFF]) << 16 |
                uint32_t(SBOX[s[(j + S::ROW3) % NB] >> 24]) << 24) ^
               rk[j];
        store32(out + 4 * j, t[j]);
    }
    explicit_bzero(s, sizeof s);
    explicit_bzero(t, sizeof t);
}

template <uint32_t NB>
void decryptTables(const uint32_t* keys, uint32_t rounds, uint8_t* out, const uint8_t* in)
{
    using S = Shifts<NB>;
    // Decryption starts at the last round key and moves rk down NB words per round.
    const uint32_t* rk = keys + NB * rounds;
    uint32_t s[NB];
    uint32_t t[NB];
    for (uint32_t j = 0; j < NB; ++j)
        s[j] = load32(in + 4 * j) ^ rk[j];
    for (uint32_t r = 1; r < rounds; ++r) {
        rk -= NB;
        for (uint32_t j = 0; j < NB; ++j) {
            // The inverse shift reads column j - offset, written as j + NB - offset so it stays
            // unsigned. With NB = 4, t[0] reads s[0], s[3], s[2] and s[1].
            t[j] = BlockCipherAes::TI0[s[j] & 0xFF] ^ BlockCipherAes::TI1[(s[(j + NB - S::ROW1) % NB] >> 8) & 0xFF] ^
                   BlockCipherAes::TI2[(s[(j + NB - S::ROW2) % NB] >> 16) & 0xFF] ^
                   BlockCipherAes::TI3[s[(j + NB - S::ROW3) % NB] >> 24] ^ rk[j];
        }
        memcpy(s, t, sizeof s);
    }
    rk -= NB;
    for (uint32_t j = 0; j < NB; ++j) {
        t[j] = (uint32_t(SBOX_INVERSE[s[j] & 0xFF]) |
                uint32_t(SBOX_INVERSE[(s[(j + NB - S::ROW1) % NB] >> 8) & 0xFF]) << 8 |
                uint32_t(SBOX_INVERSE[(s[(j + NB - S::ROW2) % NB] >> 16) & 0xFF]) << 16 |
                uint32_t(SBOX_INVERSE[s[(j + NB - S::ROW3) % NB] >> 24]) << 24) ^
               rk[j];
        store32(out + 4 * j, t[j]);
    }
    explicit_bzero(s, sizeof s);
    explicit_bzero(t, sizeof t);
}

uint32_t roundsFor(uint32_t keyLength, uint32_t blockLength)
{
    // The round count follows the larger of the two lengths. A 16-byte key with a 32-byte block
    // gives 14 rounds.
    switch (keyLength > blockLength ? keyLength : blockLength) {
    case 16: return 10;
    case 24: return 12;
    case 32: return 14;
    default: ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, "Invalid block size.");
    }
}

} // namespace

const std::array<uint8_t, 256> BlockCipherAes::SBOX_REG = SBOX;
const std::array<uint8_t, 256> BlockCipherAes::SBOX_INV = SBOX_INVERSE;
const std::array<uint8_t, 256> BlockCipherAes::F28_EXP = EXP;
const std::array<uint8_t, 256> BlockCipherAes::F28_LOG = LOG;
const std::array<uint8_t, 30> BlockCipherAes::RC = makeRoundConstants();
// TR1 to TR3 are TR0 rotated by one, two and three bytes, and TI1 to TI3 relate to TI0 the same
// way.
const std::array<uint32_t, 256> BlockCipherAes::TR0 = makeRoundTable(SBOX, FORWARD, 0);
const std::array<uint32_t, 256> BlockCipherAes::TR1 = makeRoundTable(SBOX, FORWARD, 8);
const std::array<uint32_t, 256> BlockCipherAes::TR2 = makeRoundTable(SBOX, FORWARD, 16);
const std::array<uint32_t, 256> BlockCipherAes::TR3 = makeRoundTable(SBOX, FORWARD, 24);
const std::array<uint32_t, 256> BlockCipherAes::TI0 = makeRoundTable(SBOX_INVERSE, INVERSE, 0);
const std::array<uint32_t, 256> BlockCipherAes::TI1 = makeRoundTable(SBOX_INVERSE, INVERSE, 8);
const std::array<uint32_t, 256> BlockCipherAes::TI2 = makeRoundTable(SBOX_INVERSE, INVERSE, 16);
const std::array<uint32_t, 256> BlockCipherAes::TI3 = makeRoundTable(SBOX_INVERSE, INVERSE, 24);

// rounds starts at 0, so a new cipher needs a key and init before encrypt or decrypt will run.
BlockCipherAes::BlockCipherAes() : key{}, keyLength(0), blockLength(16), rounds(0), useInstructions(false),
                                   encKeys{}, decKeys{}
{
}

BlockCipherAes::~BlockCipherAes()
{
    explicit_bzero(key, sizeof key);
    explicit_bzero(encKeys, sizeof encKeys);
    explicit_bzero(decKeys, sizeof decKeys);
}

void BlockCipherAes::setSymmetricKey(const uint8_t* newKey, uint32_t length)
{
    if (newKey == nullptr) {
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    }
    if (length != 16 && length != 24 && length != 32) {
        ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT, "Invalid key length: specified = %u, required = 16 or 24 or 32.",
                     length);
    }
    memmove(key, newKey, length);
    // No byte of a longer previous key stays behind.
    explicit_bzero(key + length, sizeof key - length);
    keyLength = length;
    // Zeroing rounds makes encrypt and decrypt raise ILLEGAL_STATE until init expands the new key.
    rounds = 0;
}

void BlockCipherAes::setBlockSize(uint32_t size)
{
    if (size != 16 && size != 24 && size != 32) {
        ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT, "Invalid AES block size. specified = %d", int(size));
    }
    // Only a real change discards the schedule, so setting the current size keeps an initialised
    // cipher usable.
    if (size != blockLength) {
        blockLength = size;
        rounds = 0;
    }
}

uint32_t BlockCipherAes::getBlockSize()
{
    return blockLength;
}

void BlockCipherAes::init()
{
    if (keyLength == 0) {
        ORRIN_RAISE(ErrorCode::NOT_FOUND, "Symmetric key is required.");
    }
    // roundsFor runs before anything is wiped, so if it raises, the old schedules are left as they
    // were.
    const uint32_t newRounds = roundsFor(keyLength, blockLength);
    rounds = 0;
    explicit_bzero(encKeys, sizeof encKeys);
    explicit_bzero(decKeys, sizeof decKeys);
    rounds = newRounds;
    expandKey();
    makeDecryptionKeys();
    // The instruction path handles only 16-byte blocks; 24- and 32-byte blocks always use the
    // tables.
    useInstructions = blockLength == 16 && AesInstructions::enabled();
}

void BlockCipherAes::expandKey()
{
    // With 16-byte blocks this gives 44 words for a 16-byte key, 52 for a 24-byte key and 60 for a
    // 32-byte key.
    const uint32_t nk = keyLength / 4;
    const uint32_t total = (blockLength / 4) * (rounds + 1);
    for (uint32_t i = 0; i < nk; ++i)
        encKeys[i] = load32(key + 4 * i);
    for (uint32_t i = nk; i < total; ++i) {
        uint32_t temp = encKeys[i - 1];
        if (i % nk == 0) {
            // Every nk-th word gets RotWord, which here moves byte 1 down to byte 0 because of the
            // little-endian layout, then SubWord and a round constant. With nk = 4, word 4 uses
            // RC[0] = 1.
            temp = substituteWord((temp >> 8) | (temp << 24), SBOX) ^ RC[i / nk - 1];
        } else if (nk == 8 && i % nk == 4) {
            temp = substituteWord(temp, SBOX);
        }
        encKeys[i] = encKeys[i - nk] ^ temp;
    }
}

void BlockCipherAes::makeDecryptionKeys()
{
    const uint32_t nb = blockLength / 4;
    const uint32_t total = nb * (rounds + 1);
    // The first and last NB words stay as they are, and the inner keys go through InvMixColumns.
    // This is the form needed both by the inverse tables and by aesdec.
    for (uint32_t i = 0; i < total; ++i)
        decKeys[i] = (i < nb || i >= nb * rounds) ? encKeys[i] : inverseMixColumn(encKeys[i]);
}

void BlockCipherAes::checkReady() const
{
    if (rounds == 0) {
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "The cipher is not initialised.");
    }
}

uint32_t BlockCipherAes::encrypt(uint8_t* out, const uint8_t* in)
{
    checkReady();
#if ORRIN_AES_INSTRUCTIONS
    if (useInstructions) {
        AesInstructions::encryptBlock(encKeys, rounds, out, in);
        return blockLength;
    }
#endif
    // The default case covers 32-byte blocks, the only other size setBlockSize accepts.
    switch (blockLength) {
    case 16: encryptTables<4>(encKeys, rounds, out, in); break;
    case 24: encryptTables<6>(encKeys, rounds, out, in); break;
    default: encryptTables<8>(encKeys, rounds, out, in); break;
    }
    return blockLength;
}

uint32_t BlockCipherAes::decrypt(uint8_t* out, const uint8_t* in)
{
    checkReady();
#if ORRIN_AES_INSTRUCTIONS
    if (useInstructions) {
        AesInstructions::decryptBlock(decKeys, rounds, out, in);
        return blockLength;
    }
#endif
    switch (blockLength) {
    case 16: decryptTables<4>(decKeys, rounds, out, in); break;
    case 24: decryptTables<6>(decKeys, rounds, out, in); break;
    default: decryptTables<8>(decKeys, rounds, out, in); break;
    }
    return blockLength;
}

void BlockCipherAes::decryptBlocks(uint8_t* out, const uint8_t* in, uint32_t count)
{
    checkReady();
#if ORRIN_AES_INSTRUCTIONS
    if (useInstructions) {
        AesInstructions::decryptBlocks(decKeys, rounds, out, in, count);
        return;
    }
#endif
    // Without the instructions, each block goes through decrypt, which checks readiness again.
    BlockCipher::decryptBlocks(out, in, count);
}

} // namespace orrin
