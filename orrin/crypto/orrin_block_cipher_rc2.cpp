/*
 * Implements a 16-round cipher on 8-byte blocks, each held as four little-endian 16-bit words,
 * keyed by a 64-word table that init expands from the stored key through the KEYSCH byte table.
 * setSymmetricKey only stores the key and clears ready, so init must run after every key change;
 * until then encrypt and decrypt raise. Encryption runs sixteen mix rounds with a mash round after
 * the fifth and the eleventh, and decryption undoes each step in exactly the reverse order.
 */
#include "orrin_block_cipher_rc2.h"

#include "orrin_block_cipher_util.h"
#include "orrin_system.h"

#include <cstring>
#include <string.h>

namespace orrin {

namespace {

// Left-rotation amounts for words 0 to 3 of each mix round.
constexpr uint32_t ROTATIONS[4] = {1, 2, 3, 5};

inline uint16_t rotl16(uint32_t v, uint32_t n)
{
    // Masking first drops carries above 16 bits, including the high bits set when a word is
    // promoted and complemented; callers pass only ROTATIONS values of 1 to 5, so neither shift
    // reaches 16.
    v &= 0xFFFF;
    return uint16_t((v << n) | (v >> (16 - n)));
}

inline uint16_t rotr16(uint32_t v, uint32_t n)
{
    v &= 0xFFFF;
    return uint16_t((v >> n) | (v << (16 - n)));
}

inline void loadWords(uint16_t r[4], const uint8_t* in)
{
    for (uint32_t i = 0; i < 4; ++i)
        r[i] = uint16_t(in[2 * i] | (in[2 * i + 1] << 8));
}

inline void storeWords(uint8_t* out, const uint16_t r[4])
{
    for (uint32_t i = 0; i < 4; ++i) {
        out[2 * i] = uint8_t(r[i]);
        out[2 * i + 1] = uint8_t(r[i] >> 8);
    }
}

// Word i gains the next table word, plus r[i-1] AND r[i-2], plus NOT r[i-1] AND r[i-3] (indices
// mod 4), and is then rotated. Words change in place in order, so later words see the
// already-updated earlier ones; j advances by four per call, 64 over sixteen calls.
inline void mixRound(uint16_t r[4], const uint16_t* k, uint32_t& j)
{
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t sum = r[i] + k[j++] + (r[(i + 3) % 4] & r[(i + 2) % 4]) + (~r[(i + 3) % 4] & r[(i + 1) % 4]);
        r[i] = rotl16(sum, ROTATIONS[i]);
    }
}

// Adds the table word chosen by the low six bits of the preceding word, which for i above 0 has
// already been mashed.
inline void mashRound(uint16_t r[4], const uint16_t* k)
{
    for (uint32_t i = 0; i < 4; ++i)
        r[i] = uint16_t(r[i] + k[r[(i + 3) % 4] & 63]);
}

inline void reverseMixRound(uint16_t r[4], const uint16_t* k, uint32_t& j)
{
    // Walks the words from 3 down to 0 and j downwards, so each subtraction sees the same
    // neighbour values the forward update saw.
    for (uint32_t i = 4; i-- > 0;) {
        const uint32_t rotated = rotr16(r[i], ROTATIONS[i]);
        r[i] = uint16_t(rotated - k[j--] - (r[(i + 3) % 4] & r[(i + 2) % 4]) - (~r[(i + 3) % 4] & r[(i + 1) % 4]));
    }
}

inline void reverseMashRound(uint16_t r[4], const uint16_t* k)
{
    // Word 3 is undone first, while word 2 still holds the mashed value that chose word 3's table
    // entry.
    for (uint32_t i = 4; i-- > 0;)
        r[i] = uint16_t(r[i] - k[r[(i + 3) % 4] & 63]);
}

} // namespace

const std::array<uint8_t, 256> BlockCipherRc2::KEYSCH = {
    0xd9, 0x78, 0xf9, 0xc4, 0x19, 0xdd, 0xb5, 0xed, 0x28, 0xe9, 0xfd, 0x79, 0x4a, 0xa0, 0xd8, 0x9d,
    0xc6, 0x7e, 0x37, 0x83, 0x2b, 0x76, 0x53, 0x8e, 0x62, 0x4c, 0x64, 0x88, 0x44, 0x8b, 0xfb, 0xa2,
    0x17, 0x9a, 0x59, 0xf5, 0x87, 0xb3, 0x4f, 0x13, 0x61, 0x45, 0x6d, 0x8d, 0x09, 0x81, 0x7d, 0x32,
    0xbd, 0x8f, 0x40, 0xeb, 0x86, 0xb7, 0x7b, 0x0b, 0xf0, 0x95, 0x21, 0x22, 0x5c, 0x6b, 0x4e, 0x82,
    0x54, 0xd6, 0x65, 0x93, 0xce, 0x60, 0xb2, 0x1c, 0x73, 0x56, 0xc0, 0x14, 0xa7, 0x8c, 0xf1, 0xdc,
    0x12, 0x75, 0xca, 0x1f, 0x3b, 0xbe, 0xe4, 0xd1, 0x42, 0x3d, 0xd4, 0x30, 0xa3, 0x3c, 0xb6, 0x26,
    0x6f, 0xbf, 0x0e, 0xda, 0x46, 0x69, 0x07, 0x57, 0x27, 0xf2, 0x1d, 0x9b, 0xbc, 0x94, 0x43, 0x03,
    0xf8, 0x11, 0xc7, 0xf6, 0x90, 0xef, 0x3e, 0xe7, 0x06, 0xc3, 0xd5, 0x2f, 0xc8, 0x66, 0x1e, 0xd7,
    0x08, 0xe8, 0xea, 0xde, 0x80, 0x52, 0xee, 0xf7, 0x84, 0xaa, 0x72, 0xac, 0x35, 0x4d, 0x6a, 0x2a,
    0x96, 0x1a, 0xd2, 0x71, 0x5a, 0x15, 0x49, 0x74, 0x4b, 0x9f, 0xd0, 0x5e, 0x04, 0x18, 0xa4, 0xec,
    0xc2, 0xe0, 0x41, 0x6e, 0x0f, 0x51, 0xcb, 0xcc, 0x24, 0x91, 0xaf, 0x50, 0xa1, 0xf4, 0x70, 0x39,
    0x99, 0x7c, 0x3a, 0x85, 0x23, 0xb8, 0xb4, 0x7a, 0xfc, 0x02, 0x36, 0x5b, 0x25, 0x55, 0x97, 0x31,
    0x2d, 0x5d, 0xfa, 0x98, 0xe3, 0x8a, 0x92, 0xae, 0x05, 0xdf, 0x29, 0x10, 0x67, 0x6c, 0xba, 0xc9,
    0xd3, 0x00, 0xe6, 0xcf, 0xe1, 0x9e, 0xa8, 0x2c, 0x63, 0x16, 0x01, 0x3f, 0x58, 0xe2, 0x89, 0xa9,
    0x0d, 0x38, 0x34, 0x1b, 0xab, 0x33, 0xff, 0xb0, 0xbb, 0x48, 0x0c, 0x5f, 0xb9, 0xb1, 0xcd, 0x2e,
    0xc5, 0xf3, 0xdb, 0x47, 0xe5, 0xa5, 0x9c, 0x77, 0x0a, 0xa6, 0x20, 0x68, 0xfe, 0x7f, 0xc1, 0xad};

BlockCipherRc2::BlockCipherRc2() : key{}, keyLength(0), ready(false), expanded{}
{
}

BlockCipherRc2::~BlockCipherRc2()
{
    explicit_bzero(key, sizeof key);
    explicit_bzero(expanded, sizeof expanded);
}

void BlockCipherRc2::setSymmetricKey(const uint8_t* newKey, uint32_t length)
{
    BlockCipherUtil::storeKey(key, sizeof key, newKey, length);
    keyLength = uint8_t(length);
    ready = false;
}

void BlockCipherRc2::init()
{
    if (keyLength == 0) {
        ORRIN_RAISE(ErrorCode::NOT_FOUND, "Symmetric key is required.");
    }
    // With an effective key length of eight times the key length the
    // reduction of RFC 2268 keeps every bit: T8 = T and TM = 255.
    const uint32_t t = keyLength;
    // Worked case, a 5-byte key: bytes 5 to 127 are filled forward from the byte before and the
    // byte five back, byte 123 is replaced by its table entry, then bytes 122 down to 0 are
    // rebuilt from the byte after and the byte five ahead.
    uint8_t l[128];
    memcpy(l, key, t);
    for (uint32_t i = t; i < 128; ++i)
        l[i] = KEYSCH[uint8_t(l[i - 1] + l[i - t])];
    l[128 - t] = KEYSCH[l[128 - t]];
    for (uint32_t i = 128 - t; i-- > 0;)
        l[i] = KEYSCH[l[i + 1] ^ l[i + t]];
    // Byte pairs become the 64 little-endian table words.
    for (uint32_t i = 0; i < 64; ++i)
        expanded[i] = uint16_t(l[2 * i] | (l[2 * i + 1] << 8));
    explicit_bzero(l, sizeof l);
    ready = true;
}

void BlockCipherRc2::checkReady() const
{
    if (!ready) {
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "The cipher is not initialised.");
    }
}

uint32_t BlockCipherRc2::encrypt(uint8_t* out, const uint8_t* in)
{
    checkReady();
    uint16_t r[4];
    loadWords(r, in);
    uint32_t j = 0;
    for (uint32_t round = 0; round < 16; ++round) {
        mixRound(r, expanded, j);
        // Round indices 4 and 10 are the fifth and eleventh mix rounds.
        if (round == 4 || round == 10)
            mashRound(r, expanded);
    }
    storeWords(out, r);
    explicit_bzero(r, sizeof r);
    return 8;
}

uint32_t BlockCipherRc2::decrypt(uint8_t* out, const uint8_t* in)
{
    checkReady();
    uint16_t r[4];
    loadWords(r, in);
    // Starts at the last table word, 63, because reverseMixRound walks j downwards.
    uint32_t j = 63;
    for (uint32_t round = 16; round-- > 0;) {
        reverseMixRound(r, expanded, j);
        // Rounds count down, so undoing the mash after reversing round 5 matches the mash that
        // followed round 4 when encrypting.
        if (round == 5 || round == 11)
            reverseMashRound(r, expanded);
    }
    storeWords(out, r);
    explicit_bzero(r, sizeof r);
    return 8;
}

uint32_t BlockCipherRc2::getBlockSize()
{
    return 8;
}

} // namespace orrin
