/*
 * Checks URL percent decoding through UrlUtil::decode and through a UrlEncodingEngine whose mode
 * decides whether '+' becomes a space. Decoded bytes are compared as strings through
 * codec_test::toString, and errors are checked by expectRaise for both code and message. A
 * randomized case is judged by Python's urllib.parse.unquote_to_bytes.
 */
#include "orrin_url_encoding_engine.h"
#include "orrin_url_util.h"

#include "codec_test_support.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using codec_test::expectRaise;
using codec_test::toString;
using orrin::UrlEncodingEngine;

// Presents the string's bytes and length as the cbytes the decoders take.
orrin::cbytes view(const std::string& s)
{
    return orrin::cbytes(reinterpret_cast<const uint8_t*>(s.data()), uint32_t(s.size()));
}

TEST(UrlEncodingEngine, PercentAndPlusByMode)
{
    // UrlUtil::decode turns %20 into a space and leaves '+' as it is.
    EXPECT_EQ("a b+c", toString(orrin::UrlUtil::decode(view("a%20b+c"))));
    UrlEncodingEngine engine;
    EXPECT_EQ(UrlEncodingEngine::MODE_0, engine.getMode());
    engine.setMode(UrlEncodingEngine::MODE_1);
    // MODE_1 also keeps '+', and only MODE_FORM turns it into a space.
    EXPECT_EQ("a b+c", toString(engine.decode(view("a%20b+c"))));
    engine.setMode(UrlEncodingEngine::MODE_FORM);
    EXPECT_EQ("a b c", toString(engine.decode(orrin::cstring("a%20b+c", 7))));
    // Hex digits of either case are accepted, and %00 yields a NUL byte inside the result.
    EXPECT_EQ(std::string("\x00\xff\xAb", 3), toString(engine.decode(view("%00%fF%aB"))));
    EXPECT_EQ("", toString(engine.decode(view(""))));
    // An unknown mode raises, and the mode set before stays in effect.
    expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, "Invalid URL encoding mode: 3.", [&] { engine.setMode(UrlEncodingEngine::MODE(3)); });
    EXPECT_EQ(UrlEncodingEngine::MODE_FORM, engine.getMode());
}

TEST(UrlEncodingEngine, MalformedPercentRaises)
{
    struct Case {
        const char* text;
        const char* message;
    };
    // A truncated escape gets a message without the text, while a bad hex pair quotes the three
    // characters.
    const Case cases[] = {
        {"%2", "Invalid url encode format."},
        {"abc%", "Invalid url encode format."},
        {"%zz", "Invalid url encode format: %zz."},
        {"x%2g", "Invalid url encode format: %2g."},
    };
    for (const Case& c : cases) {
        expectRaise(orrin::ErrorCode::MALFORMED_DATA, c.message, [&] { orrin::UrlUtil::decode(view(c.text)); });
    }
}

// Random mixes of escapes, plain bytes and '+' judged by python's
// urllib.parse.unquote_to_bytes (which, like mode 0, keeps '+').
TEST(UrlEncodingEngine, AgreesWithPythonUnquote)
{
    REQUIRE_PROGRAM("/usr/bin/python3");
    uint64_t seed = 99;
    std::string text;
    for (int i = 0; i < 3000; i++) {
        uint64_t r = codec_test::nextRandom(seed);
        if (r % 3 == 0) {
            static const char digits[] = "0123456789abcdefABCDEF";
            text += '%';
            // Both digits come from the 22 valid hex characters, so every generated escape is well
            // formed and decoding never raises.
            text += digits[(r >> 8) % 22];
            text += digits[(r >> 16) % 22];
        } else if (r % 7 == 1) {
            text += '+';
        } else {
            // Plain bytes are printable ASCII from 0x21 to 0x7E, and a stray '%' becomes '~' so
            // that only generated escapes begin with '%'.
            text += char(0x21 + (r >> 24) % 0x5E);
            if (text.back() == '%') {
                text.back() = '~';
            }
        }
    }
    int status = -1;
    std::string judged = codec_test::runTool(
        "/usr/bin/python3 -c 'import sys, urllib.parse; "
        "sys.stdout.buffer.write(urllib.parse.unquote_to_bytes(sys.stdin.buffer.read()))'",
        text, &status);
    // A nonzero status means Python failed, so its output cannot be used as the judge.
    ASSERT_EQ(0, status);
    EXPECT_EQ(judged, toString(orrin::UrlUtil::decode(view(text))));
}

} // namespace
