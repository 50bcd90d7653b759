/*
 * Checks BitsUtil's static helpers against independent computations: the byte tables against a
 * loop over each byte, the bit scans against compiler builtins, and the word-array conversions and
 * shifts against unsigned __int128 arithmetic, plus fixed edge cases. Arrays named msf hold the
 * top word first, and lsf arrays hold the same words reversed. Byte outputs are written so that
 * they end just before the given end pointer. Each conversion returns the number of bytes or words
 * it produced.
 */
#include "orrin_bits_util.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

using orrin::BitsUtil;

TEST(BitsUtilTest, TablesMatchTheirDefinition)
{
    // REV_TABLE[i] is i with its 8 bits in reverse order, and BASIC_COUNT[i] is the bit length of
    // i, which is 0 for 0.
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t reversed = 0;
        for (uint32_t b = 0; b < 8; ++b)
            if ((i >> b) & 1)
                reversed |= 0x80u >> b;
        EXPECT_EQ(BitsUtil::REV_TABLE[i], reversed) << i;
        uint32_t length = 0;
        while ((i >> length) != 0)
            ++length;
        EXPECT_EQ(BitsUtil::BASIC_COUNT[i], length) << i;
    }
}

TEST(BitsUtilTest, ScansAndLengthsAgreeWithCompilerBuiltins)
{
    // On zero, the scans return the word width (32 or 64), the bit length is 0 and ceilPow2 gives
    // 0.
    EXPECT_EQ(BitsUtil::bsf32(0), 32u);
    EXPECT_EQ(BitsUtil::bsr32(0), 32u);
    EXPECT_EQ(BitsUtil::bsf64(0), 64u);
    EXPECT_EQ(BitsUtil::bitLength32(0), 0u);
    EXPECT_EQ(BitsUtil::ceilPow2(0), 0u);
    EXPECT_EQ(BitsUtil::ceilPow2(1), 1u);
    EXPECT_EQ(BitsUtil::ceilPow2(16), 16u);
    EXPECT_EQ(BitsUtil::ceilPow2(17), 32u);
    EXPECT_EQ(BitsUtil::ceilPow2(0x80000000u), 0x80000000u);
    std::mt19937_64 random(7);
    for (int i = 0; i < 2000; ++i) {
        // A random right shift spreads the values over all bit lengths instead of clustering them
        // near 64.
        uint64_t wide = random() >> (random() % 64);
        uint32_t x = static_cast<uint32_t>(wide);
        if (x != 0) {
            EXPECT_EQ(BitsUtil::bsf32(x), static_cast<uint32_t>(__builtin_ctz(x)));
            EXPECT_EQ(BitsUtil::bsr32(x), static_cast<uint32_t>(31 - __builtin_clz(x)));
            EXPECT_EQ(BitsUtil::bitLength32(x), static_cast<uint32_t>(32 - __builtin_clz(x)));
            EXPECT_EQ(BitsUtil::reverse32(BitsUtil::reverse32(x)), x);
            // Reversal moves bit 0 to bit 31.
            EXPECT_EQ(BitsUtil::reverse32(x) >> 31, x & 1u);
        }
        if (wide != 0) {
            EXPECT_EQ(BitsUtil::bsf64(wide), static_cast<uint32_t>(__builtin_ctzll(wide)));
        }
        // n is kept below 2^31 so its power of two fits in 32 bits. The result must be a power of
        // two no smaller than n, with half of it below n; for example 17 gives 32.
        uint32_t n = x & 0x7FFFFFFFu;
        if (n > 1) {
            uint32_t p = BitsUtil::ceilPow2(n);
            EXPECT_EQ(p & (p - 1), 0u);
            EXPECT_GE(p, n);
            EXPECT_LT(p / 2, n);
        }
    }
}

TEST(BitsUtilTest, WordArrayLengthsAndScans)
{
    const uint32_t zero[] = {0, 0, 0};
    EXPECT_EQ(BitsUtil::bitLengthWords(zero, 3), 0u);
    EXPECT_EQ(BitsUtil::bitLengthWords(zero, 0), 0u);
    EXPECT_EQ(BitsUtil::byteLengthWords(zero, 3), 0u);
    EXPECT_EQ(BitsUtil::bsfWords(zero, 3), ~static_cast<uint64_t>(0));
    // Top word first, so 0x100 in the second of four words is bit 8 of bits 64 to 95.
    const uint32_t value[] = {0, 0x00000100u, 0, 0};  // 2^72
    // 2^72 has 73 bits, which take 10 bytes, and its lowest set bit is 72. An all-zero array
    // reports an all-ones 64-bit value instead.
    EXPECT_EQ(BitsUtil::bitLengthWords(value, 4), 73u);
    EXPECT_EQ(BitsUtil::byteLengthWords(value, 4), 10u);
    EXPECT_EQ(BitsUtil::bsfWords(value, 4), 72u);
}

TEST(BitsUtilTest, ByteConversionsOfTheEdgeCases)
{
    const uint8_t bytes[] = {0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05};
    uint32_t words[3] = {};
    // The two leading zero bytes are dropped, and the 5 remaining bytes fill 2 words, the partial
    // one first. Two zero bytes alone give no words.
    ASSERT_EQ(BitsUtil::beBytesToWords(words, bytes, sizeof(bytes)), 2u);
    EXPECT_EQ(words[0], 0x00000001u);
    EXPECT_EQ(words[1], 0x02030405u);
    EXPECT_EQ(BitsUtil::beBytesToWords(words, bytes, 2), 0u);

    uint8_t out[16];
    uint8_t* end = out + sizeof(out);
    const uint32_t w80[] = {0x80};
    // 0x80 needs a 00 in front to stay positive in signed form. As a negative, -0x80 fits in the
    // single byte 80, while -0x81 needs FF 7F.
    ASSERT_EQ(BitsUtil::wordsToSignedBeBytes(end, w80, 1), 2u);
    EXPECT_EQ(end[-2], 0x00);
    EXPECT_EQ(end[-1], 0x80);
    ASSERT_EQ(BitsUtil::wordsToNegativeBeBytes(end, w80, 1), 1u);
    EXPECT_EQ(end[-1], 0x80);
    const uint32_t w81[] = {0x81};
    ASSERT_EQ(BitsUtil::wordsToNegativeBeBytes(end, w81, 1), 2u);
    EXPECT_EQ(end[-2], 0xFF);
    EXPECT_EQ(end[-1], 0x7F);
    const uint32_t zeros[] = {0, 0};
    // All-zero words produce no bytes in any of the three forms.
    EXPECT_EQ(BitsUtil::wordsToBeBytes(end, zeros, 2), 0u);
    EXPECT_EQ(BitsUtil::wordsToNegativeBeBytes(end, zeros, 2), 0u);
    EXPECT_EQ(BitsUtil::lsWordsToBeBytes(end, zeros, 2), 0u);

    const uint8_t allOnes[] = {0xFF, 0xFF, 0xFF};
    // Two's complement bytes become the magnitude: FF FF FF is -1, FF FF 00 is -256, and FF 00 00
    // 00 00 is -2^32, which is the two words {1, 0}.
    ASSERT_EQ(BitsUtil::negativeBeBytesToWords(words, allOnes, 3), 1u);
    EXPECT_EQ(words[0], 1u);
    const uint8_t minus256[] = {0xFF, 0xFF, 0x00};
    ASSERT_EQ(BitsUtil::negativeBeBytesToWords(words, minus256, 3), 1u);
    EXPECT_EQ(words[0], 0x100u);
    const uint8_t minus2p32[] = {0xFF, 0x00, 0x00, 0x00, 0x00};
    ASSERT_EQ(BitsUtil::negativeBeBytesToWords(words, minus2p32, 5), 2u);
    EXPECT_EQ(words[0], 1u);
    EXPECT_EQ(words[1], 0u);
}

// The same numbers through __int128 arithmetic: conversions both ways and
// the shifts of MSF and LSF arrays.
TEST(BitsUtilTest, ConversionsAndShiftsMatchWideArithmetic)
{
    std::mt19937_64 random(11);
    for (int round = 0; round < 3000; ++round) {
        // A random 128-bit value is shifted right by 0 to 127, so every length occurs, including
        // zero.
        unsigned __int128 v = (static_cast<unsigned __int128>(random()) << 64) | random();
        v >>= random() % 128;
        uint32_t msf[4] = {static_cast<uint32_t>(v >> 96), static_cast<uint32_t>(v >> 64),
                           static_cast<uint32_t>(v >> 32), static_cast<uint32_t>(v)};
        uint32_t lsf[4] = {msf[3], msf[2], msf[1], msf[0]};
        uint8_t expected[16];
        for (int i = 0; i < 16; ++i)
            expected[i] = static_cast<uint8_t>(v >> (8 * (15 - i)));
        // minimal is the byte length of v, which is 0 for v = 0.
        uint32_t minimal = 0;
        for (unsigned __int128 t = v; t != 0; t >>= 8)
            ++minimal;

        uint8_t out[20];
        uint8_t* end = out + sizeof(out);
        ASSERT_EQ(BitsUtil::wordsToBeBytes(end, msf, 4), minimal);
        EXPECT_EQ(0, memcmp(end - minimal, expected + 16 - minimal, minimal));
        ASSERT_EQ(BitsUtil::lsWordsToBeBytes(end, lsf, 4), minimal);
        EXPECT_EQ(0, memcmp(end - minimal, expected + 16 - minimal, minimal));
        EXPECT_EQ(BitsUtil::byteLengthWords(msf, 4), minimal);

        uint32_t back[5] = {};
        // Leading zero bytes are dropped, so the words are the low (minimal + 3) / 4 words of msf.
        uint32_t n = BitsUtil::beBytesToWords(back, expected, 16);
        ASSERT_EQ(n, (minimal + 3) / 4);
        for (uint32_t i = 0; i < n; ++i)
            EXPECT_EQ(back[i], msf[4 - n + i]);

        // Negative round trip: -v in 17 bytes of two's complement.
        if (v != 0) {
            unsigned __int128 neg = ~v + 1;
            uint8_t twos[17];
            // A 0xFF sign byte in front makes the 17 bytes equal to -v for any v up to 2^128 - 1.
            twos[0] = 0xFF;
            for (int i = 0; i < 16; ++i)
                twos[1 + i] = static_cast<uint8_t>(neg >> (8 * (15 - i)));
            uint32_t magnitude[6] = {};
            uint32_t m = BitsUtil::negativeBeBytesToWords(magnitude, twos, 17);
            ASSERT_EQ(m, (minimal + 3) / 4);
            for (uint32_t i = 0; i < m; ++i)
                EXPECT_EQ(magnitude[i], msf[4 - m + i]);
            uint32_t written = BitsUtil::wordsToNegativeBeBytes(end, msf, 4);
            // Minimal: the first byte has its top bit set, the second (if
            // any) would not do as the first.
            ASSERT_GE(written, 1u);
            EXPECT_NE(end[-static_cast<int>(written)] & 0x80, 0);
            // Counting back from end, the first 16 bytes must match neg and any further byte must
            // be 0xFF.
            for (uint32_t i = 0; i < written; ++i)
                EXPECT_EQ(end[-1 - static_cast<int>(i)], i < 16 ? static_cast<uint8_t>(neg >> (8 * i)) : 0xFF);
        }

        // Shifts of 128 or more push every bit out. The expected values are set to 0 directly,
        // because shifting an __int128 that far is undefined.
        uint32_t shift = static_cast<uint32_t>(random() % 140);
        unsigned __int128 left = shift >= 128 ? 0 : v << shift;
        unsigned __int128 right = shift >= 128 ? 0 : v >> shift;
        uint32_t dst[4];
        BitsUtil::shiftLeftWords(dst, 4, msf, 4, shift);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(dst[i], static_cast<uint32_t>(left >> (32 * (3 - i)))) << shift;
        BitsUtil::shiftRightWords(dst, 4, msf, 4, shift);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(dst[i], static_cast<uint32_t>(right >> (32 * (3 - i)))) << shift;
        BitsUtil::shiftLeftWordsLsf(dst, 4, lsf, 4, shift);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(dst[i], static_cast<uint32_t>(left >> (32 * i))) << shift;
        // Source and destination are the same array, so the shift must work in place.
        uint32_t inPlace[4] = {msf[0], msf[1], msf[2], msf[3]};
        BitsUtil::shiftLeftWords(inPlace, 4, inPlace, 4, shift);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(inPlace[i], static_cast<uint32_t>(left >> (32 * (3 - i))));
        uint32_t inPlaceRight[4] = {msf[0], msf[1], msf[2], msf[3]};
        BitsUtil::shiftRightWords(inPlaceRight, 4, inPlaceRight, 4, shift);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(inPlaceRight[i], static_cast<uint32_t>(right >> (32 * (3 - i))));
    }
}

TEST(BitsUtilTest, ShiftsIntoLongerAndShorterDestinations)
{
    const uint32_t src[] = {0x80000001u};
    uint32_t wide[3];
    // 0x80000001 << 36 is 0x8_00000010_00000000, which is {8, 0x10, 0} in three words with the top
    // word first.
    BitsUtil::shiftLeftWords(wide, 3, src, 1, 36);
    EXPECT_EQ(wide[0], 0x8u);
    EXPECT_EQ(wide[1], 0x00000010u);
    EXPECT_EQ(wide[2], 0u);
    const uint32_t big[] = {0x12345678u, 0x9ABCDEF0u, 0x0FEDCBA9u};
    uint32_t narrow[1];
    // The 96-bit value >> 36 is 0x01234567_89ABCDEF, and a one-word destination keeps only its low
    // word.
    BitsUtil::shiftRightWords(narrow, 1, big, 3, 36);
    EXPECT_EQ(narrow[0], 0x89ABCDEFu);
}

} // namespace
