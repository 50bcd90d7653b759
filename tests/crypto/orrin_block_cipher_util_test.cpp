/*
 * Checks the static helpers that block ciphers share. Bytes are packed into 32-bit words least
 * significant byte first, and words are unpacked back. Padding blocks are built with the RFC 1423
 * rule or with a chosen fill byte. An RFC 1423 pad is checked and gives the data length, or else
 * one uniform error. Every padding routine rejects a block size of 0 or above 255 and a null block
 * pointer.
 */
#include "orrin_block_cipher_util.h"
#include "orrin_error_codes.h"

#include "crypto_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

using crypto_test::expectRaise;
using orrin::BlockCipherUtil;
namespace ErrorCode = orrin::ErrorCode;

TEST(BlockCipherUtil, PackingIsLittleEndian)
{
    const uint8_t bytes[5] = {0x10, 0x21, 0x32, 0x43, 0x54};
    uint32_t words[2] = {0xFFFFFFFF, 0xFFFFFFFF};
    // Five bytes make two words; the return value counts words, including the partial last one.
    EXPECT_EQ(BlockCipherUtil::bytesToWords(words, bytes, 5), 2u);
    EXPECT_EQ(words[0], 0x43322110u);
    // The partial word gets its one byte in the low bits, and its remaining upper bytes become
    // zero instead of keeping the old FF.
    EXPECT_EQ(words[1], 0x54u);
    uint8_t back[4] = {};
    // One word unpacks to four bytes, in the order they were packed.
    EXPECT_EQ(BlockCipherUtil::wordsToBytes(back, words, 1), 4u);
    EXPECT_EQ(0, memcmp(back, bytes, 4));
    EXPECT_EQ(BlockCipherUtil::wordsToBytes(back, words, 0), 0u);
}

TEST(BlockCipherUtil, PaddingBlocks)
{
    uint8_t block[8];
    memset(block, 0xAA, sizeof block);
    // 16 data bytes fill whole 8-byte blocks, so the pad is a full block of 8s.
    BlockCipherUtil::makeRfc1423PaddingBlock(block, 16, 8);
    for (uint8_t b : block)
        EXPECT_EQ(b, 8);

    memset(block, 0xAA, sizeof block);
    // 13 % 8 = 5 data bytes sit in the last block. The remaining 3 bytes become 3, and the first 5
    // bytes are left untouched.
    BlockCipherUtil::makeRfc1423PaddingBlock(block, 13, 8);
    const uint8_t expected[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 3, 3, 3};
    EXPECT_EQ(0, memcmp(block, expected, 8));

    memset(block, 0xAA, sizeof block);
    // Data length 10 leaves 2 bytes in the block, so bytes 2 to 7 get the fill value 0.
    BlockCipherUtil::makePaddingBlock(block, 10, 8, 0);
    const uint8_t zeroed[8] = {0xAA, 0xAA, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, memcmp(block, zeroed, 8));
}

// Valid pads give the data length; every kind of bad pad gives the one error
// text, so a caller cannot tell a wrong length byte from a wrong filler byte.
TEST(BlockCipherUtil, Rfc1423CheckAcceptsValidAndRejectsAllBadPadsAlike)
{
    struct Case {
        const char* name;
        // The tail is written at the end of a 16-byte block. The bytes before it keep the 5A
        // filler, which differs from every pad value in the table.
        std::vector<uint8_t> tail; // the last bytes of a 16-byte block
        int dataLength;            // -1: invalid
    } cases[] = {
        {"whole block of 16", std::vector<uint8_t>(16, 0x10), 0},
        {"one byte", {0x01}, 15},
        {"02 01 is p = 1", {0x02, 0x01}, 15},
        {"three bytes", {0x03, 0x03, 0x03}, 13},
        {"zero pad byte", {0x00}, -1},
        {"pad above block", {0x11}, -1},
        {"pad 0xFF", {0xFF}, -1},
        {"03 03 02", {0x03, 0x03, 0x02}, -1},
        {"filler differs far from end", {0x07, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08}, -1},
        {"16 with one byte off", {0x0F, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10,
                                  0x10, 0x10, 0x10},
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t block[16];
        memset(block, 0x5A, sizeof block);
        memcpy(block + 16 - c.tail.size(), c.tail.data(), c.tail.size());
        if (c.dataLength >= 0) {
            // The result is 16 minus the last byte. In the "02 01" case only the last byte counts,
            // and the 02 before it is data.
            EXPECT_EQ(BlockCipherUtil::checkRfc1423PaddingBlock(block, 16), uint32_t(c.dataLength));
        } else {
            // Each bad case must give the same code and text, whether the last byte is out of the
            // range 1 to 16 or an earlier pad byte disagrees with it.
            expectRaise([&] { BlockCipherUtil::checkRfc1423PaddingBlock(block, 16); }, ErrorCode::MALFORMED_DATA,
                        "Invalid block padding.");
        }
    }
}

TEST(BlockCipherUtil, BlockSizeLimits)
{
    uint8_t block[256];
    memset(block, 0xFF, sizeof block);
    // With data length 0 and block size 255, the whole block is padding, and 255 still fits in the
    // single pad byte.
    BlockCipherUtil::makeRfc1423PaddingBlock(block, 0, 255);
    EXPECT_EQ(block[0], 255);
    // A full block of 255s decodes to zero data bytes.
    EXPECT_EQ(BlockCipherUtil::checkRfc1423PaddingBlock(block, 255), 0u);

    const std::function<void(uint32_t)> routines[] = {
        [&](uint32_t size) { BlockCipherUtil::makePaddingBlock(block, 1, size, 0); },
        [&](uint32_t size) { BlockCipherUtil::makeRfc1423PaddingBlock(block, 1, size); },
        [&](uint32_t size) { BlockCipherUtil::checkRfc1423PaddingBlock(block, size); },
    };
    for (const auto& routine : routines) {
        // Each routine rejects 256 as too large and 0 as zero, with distinct texts.
        expectRaise([&] { routine(256); }, ErrorCode::INVALID_ARGUMENT, "Block size too large.");
        expectRaise([&] { routine(0); }, ErrorCode::INVALID_ARGUMENT, "Block size is zero.");
    }
    // A null block pointer gives ARGUMENT_REQUIRED, both when building and when checking a pad.
    expectRaise([] { BlockCipherUtil::makePaddingBlock(nullptr, 1, 8, 0); }, ErrorCode::ARGUMENT_REQUIRED, "");
    expectRaise([] { BlockCipherUtil::checkRfc1423PaddingBlock(nullptr, 8); }, ErrorCode::ARGUMENT_REQUIRED, "");
}
