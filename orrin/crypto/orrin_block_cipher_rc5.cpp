/*
 * Implements a cipher whose block is two little-endian words: 32-bit words for 8-byte blocks and
 * 64-bit words for 16-byte blocks, with a round count from 0 to 255. setSymmetricKey always clears
 * ready, and the block-size and round setters clear it when the value changes. init then expands
 * the key into a table of 2 * (rounds + 1) words of the chosen width, and encrypt and decrypt
 * raise until it has run. Each round XORs the two words, rotates by the other word's value and
 * adds a table word.
 */
#include "orrin_block_cipher_rc5.h"

#include "orrin_block_cipher_util.h"
#include "orrin_system.h"

#include <cstring>
#include <string.h>

namespace orrin {

namespace {

// The magic constants of the key schedule for each word size.
template <class Word>
struct Magic;

template <>
struct Magic<uint32_t> {
    static constexpr uint32_t P = 0xB7E15163u;
    static constexpr uint32_t Q = 0x9E3779B9u;
};

template <>
struct Magic<uint64_t> {
    static constexpr uint64_t P = 0xB7E151628AED2A6Bull;
    static constexpr uint64_t Q = 0x9E3779B97F4A7C15ull;
};

template <class Word>
inline Word rotl(Word v, Word n)
{
    constexpr Word BITS = Word(8 * sizeof(Word));
    // Only the count modulo the word width matters; a zero count returns v as it is, since
    // shifting by the full width is undefined.
    n %= BITS;
    return n == 0 ? v : Word((v << n) | (v >> (BITS - n)));
}

template <class Word>
inline Word rotr(Word v, Word n)
{
    constexpr Word BITS = Word(8 * sizeof(Word));
    n %= BITS;
    return n == 0 ? v : Word((v >> n) | (v << (BITS - n)));
}

template <class Word>
inline Word loadWord(const uint8_t* p)
{
    Word v = 0;
    // Little-endian: byte 0 ends up in the low bits.
    for (uint32_t i = sizeof(Word); i-- > 0;)
        v = Word((v << 8) | p[i]);
    return v;
}

template <class Word>
inline void storeWord(uint8_t* p, Word v)
{
    for (uint32_t i = 0; i < sizeof(Word); ++i)
        p[i] = uint8_t(v >> (8 * i));
}

template <class Word>
void encryptBlock(const Word* s, uint32_t rounds, uint8_t* out, const uint8_t* in)
{
    // The first two table words are added before the rounds, and round k adds words 2k and 2k+1.
    Word a = Word(loadWord<Word>(in) + s[0]);
    Word b = Word(loadWord<Word>(in + sizeof(Word)) + s[1]);
    for (uint32_t k = 1; k <= rounds; ++k) {
        a = Word(rotl<Word>(a ^ b, b) + s[2 * k]);
        b = Word(rotl<Word>(b ^ a, a) + s[2 * k + 1]);
    }
    storeWord(out, a);
    storeWord(out + sizeof(Word), b);
}

template <class Word>
void decryptBlock(const Word* s, uint32_t rounds, uint8_t* out, const uint8_t* in)
{
    Word a = loadWord<Word>(in);
    Word b = loadWord<Word>(in + sizeof(Word));
    // Rounds run from last to first, each subtracting before rotating right; the two initial table
    // words are removed at the end.
    for (uint32_t k = rounds; k >= 1; --k) {
        b = Word(rotr<Word>(Word(b - s[2 * k + 1]), a) ^ a);
        a = Word(rotr<Word>(Word(a - s[2 * k]), b) ^ b);
    }
    storeWord(out, Word(a - s[0]));
    storeWord(out + sizeof(Word), Word(b - s[1]));
}

} // namespace

BlockCipherRc5::BlockCipherRc5() : key{}, keyLength(0), rounds(16), blockLength(8), ready(false), table{}
{
}

BlockCipherRc5::~BlockCipherRc5()
{
    explicit_bzero(key, sizeof key);
    explicit_bzero(&table, sizeof table);
}

void BlockCipherRc5::setSymmetricKey(const uint8_t* newKey, uint32_t length)
{
    BlockCipherUtil::storeKey(key, sizeof key, newKey, length);
    keyLength = length;
    ready = false;
}

void BlockCipherRc5::setBlockSize(uint32_t size)
{
    if (size != 8 && size != 16) {
        ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT, "Invalid RC5 block size. specified = %d", int(size));
    }
    // A repeated identical size keeps an initialised table usable.
    if (size != blockLength) {
        blockLength = size;
        ready = false;
    }
}

void BlockCipherRc5::setRounds(uint32_t count)
{
    if (count > 255) {
        ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT, "Invalid RC5 round. specified = %d", int(count));
    }
    if (count != rounds) {
        rounds = count;
        ready = false;
    }
}

uint32_t BlockCipherRc5::getBlockSize()
{
    return blockLength;
}

template <class Word>
void BlockCipherRc5::expandKey(Word* s)
{
    constexpr uint32_t U = sizeof(Word);
    // With the default 16 rounds t is 34 words; a 10-byte key with 4-byte words gives n = 3.
    const uint32_t t = 2 * (rounds + 1);
    const uint32_t n = (keyLength + U - 1) / U;
    // Sized for keys of up to 255 bytes; the words start at zero, so a last partial word has zero
    // high bytes.
    Word l[(255 + U - 1) / U] = {};
    for (uint32_t i = 0; i < keyLength; ++i)
        l[i / U] = Word(l[i / U] | Word(key[i]) << (8 * (i % U)));
    s[0] = Magic<Word>::P;
    for (uint32_t i = 1; i < t; ++i)
        s[i] = Word(s[i - 1] + Magic<Word>::Q);
    Word a = 0;
    Word b = 0;
    uint32_t i = 0;
    uint32_t j = 0;
    // Mixes 3 * max(t, n) times, 102 steps when t is 34, with i cycling through the table and j
    // through the key words independently.
    for (uint32_t k = 3 * (t > n ? t : n); k > 0; --k) {
        a = s[i] = rotl<Word>(Word(s[i] + a + b), 3);
        b = l[j] = rotl<Word>(Word(l[j] + a + b), Word(a + b));
        i = (i + 1) % t;
        j = (j + 1) % n;
    }
    explicit_bzero(l, sizeof l);
}

void BlockCipherRc5::init()
{
    if (keyLength == 0) {
        ORRIN_RAISE(ErrorCode::NOT_FOUND, "Symmetric key is required.");
    }
    // Cleared before the rebuild, so the flag is set only after an expansion has completed.
    ready = false;
    explicit_bzero(&table, sizeof table);
    if (blockLength == 8) {
        expandKey(table.words32);
    } else {
        expandKey(table.words64);
    }
    ready = true;
}

void BlockCipherRc5::checkReady() const
{
    if (!ready) {
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "The cipher is not initialised.");
    }
}

uint32_t BlockCipherRc5::encrypt(uint8_t* out, const uint8_t* in)
{
    checkReady();
    if (blockLength == 8) {
        encryptBlock(table.words32, rounds, out, in);
    } else {
        encryptBlock(table.words64, rounds, out, in);
    }
    return blockLength;
}

uint32_t BlockCipherRc5::decrypt(uint8_t* out, const uint8_t* in)
{
    checkReady();
    if (blockLength == 8) {
        decryptBlock(table.words32, rounds, out, in);
    } else {
        decryptBlock(table.words64, rounds, out, in);
    }
    return blockLength;
}

} // namespace orrin
