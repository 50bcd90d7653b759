/*
 * Tests BinToHex, which writes each input byte through a character template: %x or %X stands for
 * the byte's two hex digits in lower or upper case, and %% stands for a percent sign. A rejected
 * template leaves the previous one in force. Output through one-byte areas and trickling streams
 * must equal the whole-buffer result, which xxd reads back into the input.
 */
#include "orrin_bin_to_hex.h"

#include "codec_test_support.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using codec_test::expectRaise;
using orrin::BinToHex;

std::string toHex(BinToHex& encoder, const std::string& data)
{
    // The whole input is encoded in one computeToString call.
    orrin::String s = encoder.computeToString(reinterpret_cast<const uint8_t*>(data.data()), uint32_t(data.size()), 0);
    return std::string(s.c_str(), s.length());
}

TEST(BinToHex, FormatsEachByteThroughTheTemplate)
{
    struct Case {
        const char* format;
        const char* hex;
    };
    // The template is repeated for each byte along with its literal text, so "%X:" over 00 ff 7a
    // gives "00:FF:7A:".
    const Case cases[] = {
        {"%x", "00ff7a"},
        {"%X:", "00:FF:7A:"},
        {"%x%X", "0000ffFF7a7A"},
        {"[%%%x]", "[%00][%ff][%7a]"},
    };
    const std::string data("\x00\xff\x7a", 3);
    for (const Case& c : cases) {
        BinToHex encoder;
        encoder.setCharFormat(c.format);
        EXPECT_EQ(c.hex, toHex(encoder, data)) << c.format;
    }
    BinToHex encoder;
    EXPECT_EQ("", toHex(encoder, ""));
}

TEST(BinToHex, BadFormatRaisesAndKeepsThePreviousOne)
{
    BinToHex encoder;
    encoder.setCharFormat("%X-");
    // The message quotes the rejected template; a trailing lone '%' is also rejected.
    expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, "Invalid format: '%d'", [&] { encoder.setCharFormat("%d"); });
    expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, "Invalid format: '%x%'", [&] { encoder.setCharFormat("%x%"); });
    // A template without a hex directive is rejected even if its '%%' is valid.
    expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, "Hex format required.", [&] { encoder.setCharFormat("abc%%"); });
    expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, nullptr, [&] { encoder.setCharFormat(nullptr); });
    // The earlier "%X-" is still in force: 0xAB gives "AB-".
    EXPECT_EQ("AB-", toHex(encoder, "\xab"));
}

// The hex of random bytes, turned back into bytes by `xxd -r -p`, through
// output areas of 1 byte (so templates are split between calls) and from
// trickling streams.
TEST(BinToHex, XxdReadsBackEveryByteAtAnySplit)
{
    REQUIRE_PROGRAM("/usr/bin/xxd");
    std::string data = codec_test::randomBytes(6000, 77);
    BinToHex encoder;
    // Uppercase digits with nothing between them are plain hex that `xxd -r -p` can turn back into
    // bytes.
    encoder.setCharFormat("%X");
    const std::string whole = toHex(encoder, data);
    int status = -1;
    ASSERT_EQ(data, codec_test::runTool("/usr/bin/xxd -r -p", whole, &status));
    for (uint32_t area : {1u, 3u, 4096u}) {
        // With an area of 1, each two-digit output is split across two calls.
        EXPECT_EQ(whole, codec_test::runBuffers(encoder, data, area, area)) << area;
    }
    for (uint32_t step : {1u, 5000u}) {
        for (uint32_t area : {1u, 5u, 4096u}) {
            EXPECT_EQ(whole, codec_test::runFromStream(encoder, data, step, area)) << step << "/" << area;
        }
    }
}

} // namespace
