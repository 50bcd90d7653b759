/*
 * Drives DeflateEncodeEngine through begin, update and finish, both directly and through
 * deflate_test::engineCompress. The tests check exact bytes for empty and stored output, the
 * accepted level range, the state rules of a run, and the choice of checksums by flags. They also
 * check Adler-32 arithmetic, the RFC 1951 constant tables, and that a new begin on a used engine
 * leaves no trace. When python is present, its zlib must decode every level back to the input,
 * even through one-byte output areas.
 */
#include "orrin_deflate_encode_engine.h"

#include "orrin_crc_util.h"
#include "orrin_deflate_comp_tree.h"
#include "orrin_deflate_comp_window.h"
#include "orrin_exception.h"

#include "deflate_test_support.h"
#include "prerequisite.h"
#include "expect_raise.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using orrin::DeflateEncodeEngine;
using deflate_test::ByteVector;

// This is the reference Adler-32. a starts at 1, b adds each new a, and both are reduced modulo
// 65521 after every byte; the result puts b in the high half. For "a" (0x61), a = 0x62 and b =
// 0x62, giving 0x00620062.
uint32_t naiveAdler32(const uint8_t* data, size_t length)
{
    uint32_t a = 1, b = 0;
    for (size_t i = 0; i < length; i++) {
        a = (a + data[i]) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

using test_support::expectRaise;

ByteVector compressAt(uint32_t level, const ByteVector& input, uint32_t outArea = 65536)
{
    DeflateEncodeEngine engine;
    engine.setCompressionLevel(level);
    return deflate_test::engineCompress(engine, input, outArea);
}

TEST(DeflateEncodeEngine, EmptyInputGivesOneFinalEmptyBlock)
{
    // At level 6, empty input becomes one final fixed-code block holding only end-of-block. Bit 0
    // is final and bits 1-2 are 01, giving 0x03; the seven zero bits of end-of-block then fill the
    // 0x00. Level 0 instead writes an empty final stored block: 01, then LEN 0000 and NLEN FFFF.
    EXPECT_EQ((ByteVector{0x03, 0x00}), compressAt(6, {}));
    EXPECT_EQ((ByteVector{0x01, 0x00, 0x00, 0xFF, 0xFF}), compressAt(0, {}));
}

TEST(DeflateEncodeEngine, LevelZeroCutsStoredBlocksOf16379Bytes)
{
    const ByteVector input = deflate_test::textBytes(40000, 5);
    const ByteVector out = compressAt(0, input);
    std::vector<std::pair<uint32_t, bool>> blocks;
    size_t pos = 0;
    // Walks the stored blocks. Each has a header byte (BFINAL in bit 0, type in bits 1-2), then
    // LEN and NLEN little-endian, then LEN raw bytes.
    while (pos + 5 <= out.size()) {
        bool final = (out[pos] & 1) != 0;
        ASSERT_EQ(0, (out[pos] >> 1) & 3) << "block type at " << pos;
        uint32_t len = out[pos + 1] | uint32_t(out[pos + 2]) << 8;
        uint32_t nlen = out[pos + 3] | uint32_t(out[pos + 4]) << 8;
        ASSERT_EQ(0xFFFFu, len ^ nlen);
        // This block's data starts at pos + 5, and each header so far, this one included, added
        // five bytes. Its input offset is therefore pos - 5 * blocks.size().
        ASSERT_TRUE(std::equal(out.begin() + long(pos) + 5, out.begin() + long(pos) + 5 + len,
                               input.begin() + long(pos - 5 * blocks.size())));
        blocks.emplace_back(len, final);
        pos += 5 + len;
    }
    EXPECT_EQ(out.size(), pos);
    // 16379 + 16379 + 7242 = 40000, the whole input, with only the last block marked final.
    const std::vector<std::pair<uint32_t, bool>> expected = {{16379, false}, {16379, false}, {7242, true}};
    EXPECT_EQ(expected, blocks);
}

TEST(DeflateEncodeEngine, LevelAboveNineIsRefusedAndTheOldLevelKept)
{
    DeflateEncodeEngine engine;
    engine.setCompressionLevel(7);
    // The level is printed unsigned, so 0xFFFFFFFF shows as 4294967295.
    expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, "Invalid compression level: level = 10.", [&] { engine.setCompressionLevel(10); });
    expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, "Invalid compression level: level = 4294967295.",
                [&] { engine.setCompressionLevel(0xFFFFFFFFu); });
    EXPECT_EQ(7u, engine.getCompressionLevel());
}

TEST(DeflateEncodeEngine, CallsOutsideARunOrWithInputLeftAreIllegal)
{
    DeflateEncodeEngine engine;
    DeflateEncodeEngine::CompStream stream{};
    expectRaise(orrin::ErrorCode::ILLEGAL_STATE, nullptr, [&] { engine.update(stream); });
    // The stream is still all zero here, and no begin has been called.
    EXPECT_TRUE(engine.finish(stream));  // a constructed engine counts as finished

    uint8_t in[4] = {1, 2, 3, 4};
    uint8_t out[64];
    stream = engine.begin(0);
    stream.nextIn = in;
    stream.availIn = 4;
    stream.nextOut = out;
    stream.availOut = sizeof out;
    // finish raises while availIn is non-zero, so update must consume all the input first.
    expectRaise(orrin::ErrorCode::ILLEGAL_STATE, nullptr, [&] { engine.finish(stream); });
    engine.update(stream);
    EXPECT_EQ(0u, stream.availIn);
    EXPECT_TRUE(engine.finish(stream));
    // A repeated finish after completion still returns true, and update after completion raises.
    EXPECT_TRUE(engine.finish(stream));
    expectRaise(orrin::ErrorCode::ILLEGAL_STATE, nullptr, [&] { engine.update(stream); });
}

TEST(DeflateEncodeEngine, ChecksumsFollowTheFlags)
{
    const ByteVector input = deflate_test::textBytes(200000, 8);
    struct Case {
        uint32_t flags;
        uint32_t adler;
        uint32_t crc;
    };
    const uint32_t adler = naiveAdler32(input.data(), input.size());
    const uint32_t crc = orrin::CrcUtil::updateCrc32(0, input.data(), uint32_t(input.size()));
    // Flag bit 0 selects Adler-32 and bit 1 selects CRC-32; a checksum that is not selected stays
    // 0. The 1000-byte output area forces many rounds of update.
    const Case cases[] = {{0, 0, 0}, {1, adler, 0}, {2, 0, crc}, {3, adler, crc}};
    for (const Case& c : cases) {
        DeflateEncodeEngine engine;
        engine.setCompressionLevel(1);
        DeflateEncodeEngine::CompStream state{};
        deflate_test::engineCompress(engine, input, 1000, c.flags, &state);
        EXPECT_EQ(c.adler, state.adler32) << "flags " << c.flags;
        EXPECT_EQ(c.crc, state.crc32) << "flags " << c.flags;
        EXPECT_EQ(input.size(), state.totalIn);
    }
}

TEST(DeflateEncodeEngine, Adler32)
{
    const char* text = "Wikipedia";
    EXPECT_EQ(0x11E60398u, DeflateEncodeEngine::updateAdler32(1, reinterpret_cast<const uint8_t*>(text), 9));
    // With zero length, the result is expected to be 1 rather than the given seed.
    EXPECT_EQ(1u, DeflateEncodeEngine::updateAdler32(0x12345678u, nullptr, 0));
    // All 0xFF bytes push both sums hardest towards the modulus.
    const ByteVector ones(300000, 0xFF);
    EXPECT_EQ(naiveAdler32(ones.data(), ones.size()),
              DeflateEncodeEngine::updateAdler32(1, ones.data(), uint32_t(ones.size())));
    // Passing the result for the first part back in as the seed for the rest must equal one pass
    // over all the bytes.
    uint32_t chained = DeflateEncodeEngine::updateAdler32(1, ones.data(), 5553);
    chained = DeflateEncodeEngine::updateAdler32(chained, ones.data() + 5553, uint32_t(ones.size() - 5553));
    EXPECT_EQ(naiveAdler32(ones.data(), ones.size()), chained);
}

TEST(DeflateEncodeEngine, ConstantTablesFollowRfc1951)
{
    using Tree = DeflateEncodeEngine::CompTree;
    EXPECT_EQ((std::array<uint8_t, 19>{16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15}),
              Tree::c_bl_order);
    // Every match length and distance maps to the code whose range holds it.
    for (uint32_t length = 3; length <= 258; length++) {
        uint32_t code = Tree::c_length_code[length - 3];
        // Code 28 holds only 258, and code 27 would reach 258 by its extra bits, so both ends are
        // set by hand. Every other code spans its base up to base + 2^extra bits.
        uint32_t end = code == 28 ? 259 : code == 27 ? 258 : Tree::c_base_length[code] + (1u << Tree::c_lbits[code]);
        EXPECT_TRUE(length >= Tree::c_base_length[code] && length < end) << length;
    }
    EXPECT_EQ(258, Tree::c_base_length[28]);
    for (uint32_t distance = 1; distance <= 32768; distance++) {
        uint32_t code = Tree::distanceCode(distance);
        ASSERT_TRUE(distance >= Tree::c_base_dist[code] &&
                    distance < uint32_t(Tree::c_base_dist[code]) + (1u << Tree::c_dbits[code]))
            << distance;
    }
    // Fixed codes: literal 0 is 00110000, end of block 0000000, 280 is 11000000 (sent reversed).
    EXPECT_EQ(8, Tree::c_ltree[0].len);
    // Codes are stored bit-reversed: 00110000 reversed is 00001100, which is 0x0C.
    EXPECT_EQ(0x0C, Tree::c_ltree[0].code);
    EXPECT_EQ(9, Tree::c_ltree[255].len);
    EXPECT_EQ(0x1FF, Tree::c_ltree[255].code);
    EXPECT_EQ(7, Tree::c_ltree[256].len);
    EXPECT_EQ(0, Tree::c_ltree[256].code);
    // 11000000 reversed is 00000011.
    EXPECT_EQ(0x03, Tree::c_ltree[280].code);
    EXPECT_EQ(5, Tree::c_dtree[29].len);
    // Fixed distance code 29 is the five bits 11101; reversed they are 10111, which is 0x17.
    EXPECT_EQ(0x17, Tree::c_dtree[29].code);
    // The table has one entry for each level from 0 through 9.
    EXPECT_EQ(9, DeflateEncodeEngine::CompWindow::c_config_table.size() - 1);
    EXPECT_EQ(4096, DeflateEncodeEngine::CompWindow::c_config_table[9].chain);
}

TEST(DeflateEncodeEngine, IncompressibleInputGrowsByAFewBytesPerBlock)
{
    const ByteVector input = deflate_test::randomBytes(100000, 3);
    const ByteVector out = compressAt(6, input);
    // One stored block per 16383 symbols: 5 bytes of header each.
    EXPECT_LE(out.size(), input.size() + 5 * (input.size() / 16383 + 1));
    EXPECT_EQ(0, (out[0] >> 1) & 3) << "first block should be stored";
}

TEST(DeflateEncodeEngine, ANewBeginDiscardsTheOldRun)
{
    const ByteVector input = deflate_test::captureBytes(150000, 4);
    DeflateEncodeEngine fresh;
    fresh.setCompressionLevel(6);
    // This fresh engine gives the reference output for the same input.
    const ByteVector expected = deflate_test::engineCompress(fresh, input, 4096);

    DeflateEncodeEngine reused;
    reused.setCompressionLevel(6);
    deflate_test::engineCompress(reused, deflate_test::textBytes(90000, 1), 4096);
    // The earlier run is left unfinished: 70000 bytes were offered and the output area is only 16
    // bytes. The compression that follows must still equal the fresh engine's output byte for
    // byte.
    auto stream = reused.begin(0);
    uint8_t out[16];
    stream.nextIn = input.data();
    stream.availIn = 70000;
    stream.nextOut = out;
    stream.availOut = sizeof out;
    reused.update(stream);
    EXPECT_EQ(expected, deflate_test::engineCompress(reused, input, 4096));
}

// Literal counts that grow like the Fibonacci numbers: the code-length code
// of such blocks comes out deeper than its 7-bit limit and must be cut back.
ByteVector skewedLiterals()
{
    ByteVector data;
    uint32_t a = 1, b = 1;
    for (uint8_t symbol = 0; symbol < 26; symbol++) {
        // Symbol k appears Fib(k) times, with byte values 1, 10, 19, and so on, 9 apart. The 26
        // counts sum to 317810 bytes.
        data.insert(data.end(), a, uint8_t(symbol * 9 + 1));
        uint32_t next = a + b;
        a = b;
        b = next;
    }
    uint64_t seed = 41;
    // A Fisher-Yates shuffle with a fixed seed, so the order is the same on every run.
    for (size_t i = data.size() - 1; i > 0; i--) {
        std::swap(data[i], data[deflate_test::nextRandom(seed) % (i + 1)]);
    }
    return data;
}

// Every level on every kind of input, through output areas of 1 byte and
// larger, must decode with python's zlib to the input.
TEST(DeflateEncodeEngine, PythonZlibDecodesEveryLevel)
{
    REQUIRE_PYTHON();
    deflate_test::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const std::vector<std::pair<std::string, ByteVector>> inputs = {
        {"one", ByteVector{0x42}},
        {"runs", deflate_test::runBytes(200000, 2)},
        {"same", ByteVector(100000, 0x61)},
        {"capture", deflate_test::captureBytes(150000, 6)},
        {"skewed", skewedLiterals()},
    };
    std::vector<deflate_test::OracleCase> cases;
    for (uint32_t level = 0; level <= 9; level++) {
        for (const auto& input : inputs) {
            // An area of 1 makes every output byte pass through its own update round.
            for (uint32_t area : {1u, 3000u}) {
                deflate_test::OracleCase c;
                c.name = input.first + "/" + std::to_string(level) + "/" + std::to_string(area);
                c.wbits = -15;
                c.input = input.second;
                c.output = compressAt(level, input.second, area);
                // 100000 copies of one byte must shrink below 1000 bytes at every level that
                // searches for matches.
                if (input.first == "same" && level > 0) {
                    EXPECT_LT(c.output.size(), input.second.size() / 100) << c.name;
                }
                cases.push_back(std::move(c));
            }
        }
    }
    // All cases go to python in one batch, and the verdicts are looked up by case name.
    auto verdicts = deflate_test::judgeWithPython(dir, cases);
    for (const auto& c : cases) {
        EXPECT_EQ("OK", verdicts[c.name].status) << c.name;
    }
}

} // namespace
