/*
 * Checks CrcUtil::updateCrc32 in several ways. It must match the published check values for
 * standard strings, and its table must match known entries. It must also match a bit-at-a-time
 * reference for whole buffers, for two-part chains and for unaligned starts. Given a zero length,
 * it must return its seed unchanged.
 */
#include "orrin_crc_util.h"

#include "deflate_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using orrin::CrcUtil;

// The plain bitwise definition, independent of any table.
uint32_t bitwiseCrc32(const uint8_t* data, size_t length)
{
    // This is the reflected CRC-32: start from all ones, shift each bit of a byte out least
    // significant first, xor in the polynomial when the bit leaving is set, and invert at the end.
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; i++) {
        c ^= data[i];
        for (int k = 0; k < 8; k++) {
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        }
    }
    return ~c;
}

TEST(CrcUtil, KnownValues)
{
    struct Case {
        const char* text;
        uint32_t crc;
    };
    const Case cases[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (const Case& c : cases) {
        // Seed 0 starts a fresh CRC, so the empty string gives 0. The chaining test below passes
        // an earlier result back in as the seed.
        EXPECT_EQ(c.crc, CrcUtil::updateCrc32(0, reinterpret_cast<const uint8_t*>(c.text), uint32_t(strlen(c.text))))
            << c.text;
    }
}

TEST(CrcUtil, TableIsTheReflectedPolynomialTable)
{
    EXPECT_EQ(0u, CrcUtil::CRC32_TABLE[0]);
    EXPECT_EQ(0x77073096u, CrcUtil::CRC32_TABLE[1]);
    // Entry 128 is the polynomial itself: index 0x80 shifts down to 1 after seven rounds, and the
    // eighth round xors in 0xEDB88320.
    EXPECT_EQ(0xEDB88320u, CrcUtil::CRC32_TABLE[128]);
    EXPECT_EQ(0x2D02EF8Du, CrcUtil::CRC32_TABLE[255]);
}

TEST(CrcUtil, ChainedUpdatesOfAnySplitMatchTheBitwiseDefinition)
{
    auto data = deflate_test::randomBytes(5000, 99);
    const uint32_t whole = bitwiseCrc32(data.data(), data.size());
    EXPECT_EQ(whole, CrcUtil::updateCrc32(0, data.data(), uint32_t(data.size())));
    // Splits at 0 and at 5000 leave one half empty, and 7, 8 and 9 fall on either side of an
    // eight-byte step.
    for (size_t split : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(9), size_t(4093), size_t(5000)}) {
        uint32_t crc = CrcUtil::updateCrc32(0, data.data(), uint32_t(split));
        crc = CrcUtil::updateCrc32(crc, data.data() + split, uint32_t(data.size() - split));
        EXPECT_EQ(whole, crc) << "split at " << split;
    }
    // Unaligned starts and odd lengths through the eight-byte steps.
    for (size_t offset = 1; offset < 9; offset++) {
        EXPECT_EQ(bitwiseCrc32(data.data() + offset, 1000 - offset),
                  CrcUtil::updateCrc32(0, data.data() + offset, uint32_t(1000 - offset)));
    }
}

TEST(CrcUtil, ZeroLengthReturnsTheGivenValueWithoutReading)
{
    // A null pointer is passed only because the length is zero.
    EXPECT_EQ(0x12345678u, CrcUtil::updateCrc32(0x12345678u, nullptr, 0));
}

} // namespace
