/*
 * Checks the hex decoder. Pairs of digits in either case become bytes, while any other character
 * or a dangling digit raises MALFORMED_DATA. Results must match xxd for whole computations, for
 * output areas of several sizes and for input trickled from streams. init must discard whatever an
 * unfinished run left behind.
 */
#include "orrin_hex_to_bin.h"

#include "codec_test_support.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using codec_test::expectRaise;
using codec_test::toString;
using orrin::HexToBin;

// Builds reference hex text, high nibble first, using upper-case digits when upper is true because
// the bool indexes the table.
std::string hexOf(const std::string& data, bool upper)
{
    static const char* const digits[2] = {"0123456789abcdef", "0123456789ABCDEF"};
    std::string out;
    for (char c : data) {
        out += digits[upper][uint8_t(c) >> 4];
        out += digits[upper][uint8_t(c) & 15];
    }
    return out;
}

TEST(HexToBin, DecodesPairsOfEitherCase)
{
    HexToBin decoder;
    EXPECT_EQ("\x4A\x4B", toString(decoder.computeToBytes(orrin::String("4a4B"))));
    EXPECT_EQ("", toString(decoder.computeToBytes(orrin::String(""))));
    EXPECT_EQ(std::string("\x00\xff", 2), toString(decoder.computeToBytes(orrin::String("00Ff"))));
}

TEST(HexToBin, MalformedTextRaises)
{
    HexToBin decoder;
    // A space, a newline, a non-hex letter, an odd count, a sign and a lone non-digit each fail
    // the whole computation.
    for (const char* text : {"4a 4b", "4a\n", "4g", "abc", "+1", "x"}) {
        expectRaise(orrin::ErrorCode::MALFORMED_DATA, "Invalid HEX string.", [&] { decoder.computeToBytes(orrin::String(text)); });
    }
    // An odd digit count is only known at the end.
    decoder.init();
    uint8_t out[4];
    uint32_t produced = 0, consumed = 0;
    const uint8_t text[] = "4a4";
    // The first pair gives one byte and the last digit is held, so all three input bytes count as
    // consumed.
    decoder.update(out, sizeof out, &produced, text, 3, &consumed);
    EXPECT_EQ(3u, consumed);
    EXPECT_EQ(1u, produced);
    // finish finds the held digit with no partner and raises.
    expectRaise(orrin::ErrorCode::MALFORMED_DATA, "Invalid HEX string.", [&] { decoder.finish(out, sizeof out, &produced); });
}

// Hex text judged by `xxd -r -p`, decoded through 1-byte and odd areas at
// random split points and from trickling streams; large enough that the
// overflow buffer and the 4096-byte conversion pieces both come into play.
TEST(HexToBin, AgreesWithXxdAtAnySplit)
{
    REQUIRE_PROGRAM("/usr/bin/xxd");
    for (size_t size : {1u, 2u, 17u, 4096u, 10000u}) {
        std::string data = codec_test::randomBytes(size, 500 + size);
        // Odd sizes use upper-case digits, so both cases reach the decoder.
        std::string text = hexOf(data, size % 2 == 1);
        int status = -1;
        // xxd's output is the reference for the random data, and it must exit with status zero.
        ASSERT_EQ(data, codec_test::runTool("/usr/bin/xxd -r -p", text, &status)) << size;
        ASSERT_EQ(0, status);
        HexToBin decoder;
        EXPECT_EQ(data, toString(decoder.computeToBytes(orrin::String(text.data(), uint32_t(text.size())))));
        for (uint32_t area : {1u, 3u, 4096u}) {
            EXPECT_EQ(data, codec_test::runBuffers(decoder, text, area, size + area)) << size << "/" << area;
        }
        for (uint32_t step : {1u, 7u, 5000u}) {
            for (uint32_t area : {1u, 2u, 4096u}) {
                EXPECT_EQ(data, codec_test::runFromStream(decoder, text, step, area)) << size << "/" << step;
            }
        }
    }
}

TEST(HexToBin, InitForgetsPendingDigitAndOverflow)
{
    HexToBin decoder;
    decoder.init();
    std::string text(9000, 'a');
    uint8_t out[1];
    uint32_t produced = 0, consumed = 0;
    // 8193 is an odd number of digits, fed into a one-byte output area, so only one byte comes
    // out.
    decoder.update(out, 1, &produced, reinterpret_cast<const uint8_t*>(text.data()), 8193, &consumed);
    EXPECT_EQ(1u, produced);
    decoder.init();
    uint8_t rest[8];
    // After init, finish neither raises over a pending digit nor emits held bytes.
    EXPECT_TRUE(decoder.finish(rest, sizeof rest, &produced));
    EXPECT_EQ(0u, produced);
}

} // namespace
