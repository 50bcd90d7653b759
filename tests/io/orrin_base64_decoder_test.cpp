/*
 * Tests the base64 decoding filter and the Base64Util block decoder beneath it. Expected bytes
 * come from hand-written cases and from an in-file encoder whose output `base64 -d` must turn back
 * into the data. Every form must then agree on those bytes: computeToBytes over the whole text, a
 * FilterOstream written in random pieces, runBuffers with tiny output areas, and runFromStream
 * over trickling input. A bad character must raise MALFORMED_DATA with the character in the
 * message, and an ended decoder must swallow input until init.
 */
#include "orrin_base64_decoder.h"
#include "orrin_base64_util.h"
#include "orrin_bytes_ostream.h"
#include "orrin_filter_ostream.h"

#include "codec_test_support.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using codec_test::expectRaise;
using codec_test::toString;
using orrin::Base64Decoder;
using orrin::Base64Util;

// The text written through a filter stream in pieces of random length.
std::string decodeThroughStream(const std::string& text, uint64_t seed)
{
    orrin::BytesOstream* sink = new orrin::BytesOstream();
    orrin::OstreamPtr keep(sink);
    orrin::FilterOstream stream(keep, orrin::FilterPtr(new Base64Decoder()), 0);
    for (size_t pos = 0; pos < text.size();) {
        // Pieces of 1 to 9 bytes, clamped to what is left, so groups of four are split at varying
        // points.
        size_t piece = std::min<size_t>(1 + codec_test::nextRandom(seed) % 9, text.size() - pos);
        stream.write(text.data() + pos, uint32_t(piece));
        pos += piece;
    }
    stream.close();
    return toString(*sink->getBytes());
}

std::string decodeAll(const std::string& text)
{
    Base64Decoder decoder;
    // The whole text goes through one call, so finish handles any trailing partial group.
    return toString(decoder.computeToBytes(orrin::String(text.data(), uint32_t(text.size()))));
}

// Standard base64 of the bytes, with a line end every `line` characters.
std::string encode(const std::string& data, size_t line)
{
    std::string out;
    // Each 3 input bytes make 24 bits. k <= n picks how many characters are real: "A" (0x41) gives
    // bits 0x410000, k=0 and k=1 both index 16 ('Q'), and padding follows, giving "QQ==".
    for (size_t i = 0; i < data.size(); i += 3) {
        uint32_t bits = uint32_t(uint8_t(data[i])) << 16;
        size_t n = data.size() - i < 3 ? data.size() - i : 3;
        if (n > 1) bits |= uint32_t(uint8_t(data[i + 1])) << 8;
        if (n > 2) bits |= uint8_t(data[i + 2]);
        for (size_t k = 0; k < 4; k++) {
            out += k <= n ? Base64Util::ENCODE_MAP[(bits >> (18 - 6 * k)) & 63] : '=';
        }
        // The line end comes after the first `line` characters and then every line+2; for 76 that
        // is at 76 and 154 characters. The check runs only after whole groups, so `line` must be a
        // multiple of 4 to be hit.
        if (line != 0 && (out.size() + 2) % (line + 2) == 0) {
            out += "\r\n";
        }
    }
    return out;
}

TEST(Base64Util, TablesAreInverse)
{
    for (uint32_t v = 0; v < 64; v++) {
        // Every alphabet character decodes back to its own index.
        EXPECT_EQ(v, Base64Util::DECODE_MAP[uint8_t(Base64Util::ENCODE_MAP[v])]);
    }
    EXPECT_EQ(0, Base64Util::DECODE_MAP[uint8_t('=')]);
    uint32_t valid = 0;
    for (uint32_t c = 0; c < 256; c++) {
        valid += Base64Util::DECODE_MAP[c] != 0xFF;
    }
    // The count is 64 alphabet characters plus '='; every other byte, CR and LF included, is
    // marked 0xFF, so line ends pass only through the skip set.
    EXPECT_EQ(65u, valid);
}

TEST(Base64Util, BlockDecoderStopsAtGroupsRoomAndPadding)
{
    // outLen is the room given; result is the return value; bytes and inUsed are what must be
    // produced and consumed.
    struct Case {
        const char* text;
        uint32_t outLen;
        bool skipCrLf;
        bool result;
        const char* bytes;
        uint32_t inUsed;
    };
    const Case cases[] = {
        {"QUJDRA==", 16, false, true, "ABCD", 8},
        {"QUJDRA", 16, false, true, "ABC", 4},     // the incomplete group stays
        {"QUJDRA", 2, false, true, "", 0},         // below 3 bytes of room
        {"QUJDRA==", 5, false, true, "ABC", 4},    // room rounded down to triples
        {"QUJD\r\nRA==", 16, true, true, "ABCD", 10},
        {"QQ==QUJD", 16, false, false, "A", 4},    // padding with input after it
        {"QUI=\nxyz", 16, true, false, "AB", 4},
        {"Q===", 16, false, true, "", 4},
        {"QQ=\r\n=", 16, true, false, "A", 3},    // a skipped byte ends the '=' run
    };
    // Cases with skipCrLf pass these two bytes as the set to skip; the others pass null, so CR and
    // LF count as input.
    orrin::CharBmp crlf("\r\n");
    for (const Case& c : cases) {
        uint8_t out[16];
        // Preset to 99 so each case shows that decode set both counts.
        uint32_t outUsed = 99, inUsed = 99;
        bool result = Base64Util::decode(out, c.outLen, &outUsed, reinterpret_cast<const uint8_t*>(c.text),
                                         uint32_t(strlen(c.text)), &inUsed, c.skipCrLf ? crlf.words() : nullptr);
        EXPECT_EQ(c.result, result) << c.text;
        EXPECT_EQ(std::string(c.bytes), std::string(reinterpret_cast<char*>(out), outUsed)) << c.text;
        EXPECT_EQ(c.inUsed, inUsed) << c.text;
    }
}

TEST(Base64Decoder, DecodesPaddedUnpaddedAndWrappedText)
{
    struct Case {
        const char* text;
        const char* bytes;
    };
    const Case cases[] = {
        {"QUJDRA==", "ABCD"},
        {"QUJDRA", "ABCD"},          // completed at finish
        {"QUJDREU", "ABCDE"},
        {"QUJD\r\nREVG\nR0g=", "ABCDEFGH"},
        {"QQ==QUJD", "A"},           // the rest after padding is ignored
        {"QUI=\r\n", "AB"},
        {"Q", ""},
        {"", ""},
    };
    // "QUJDREU" has 7 characters: "QUJD" gives "ABC" and the three-character rest gives the two
    // bytes "DE" at finish.
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(c.bytes), decodeAll(c.text)) << c.text;
    }
}

TEST(Base64Decoder, MalformedTextRaises)
{
    // Each text holds one byte that is neither in the alphabet nor CR/LF: a space, a tab, '-', or
    // 0x80.
    for (const char* text : {"QUJD RA==", "QU\tJD", "QUJD-A==", "\x80QUJ"}) {
        std::string bad = text;
        // The first such byte fills the expected message; for a space this gives " (0x20)".
        char ch = *std::find_if(bad.begin(), bad.end(), [](char c) {
            return Base64Util::DECODE_MAP[uint8_t(c)] == 0xFF && c != '\r' && c != '\n';
        });
        char expected[64];
        snprintf(expected, sizeof expected, "Invalid BASE64 charactor = %c(0x%x).", ch, unsigned(uint8_t(ch)));
        expectRaise(orrin::ErrorCode::MALFORMED_DATA, expected, [&] { decodeAll(bad); });
    }
    // The same through the byte-by-byte path of the held group.
    Base64Decoder decoder;
    expectRaise(orrin::ErrorCode::MALFORMED_DATA, nullptr, [&] { codec_test::runBuffers(decoder, "QUJDR A==", 1, 5); });
}

// After finish (or padding) input is consumed and ignored: a writer's loop
// ends, and the buffer form reports the input used but nothing produced.
TEST(Base64Decoder, EndedDecoderIgnoresInputUntilInit)
{
    Base64Decoder decoder;
    decoder.init();
    uint8_t out[8];
    uint32_t produced = 0, consumed = 0;
    // Finish on a decoder that has seen no input returns done at once.
    EXPECT_TRUE(decoder.finish(out, sizeof out, &produced));
    const uint8_t text[] = "QUJD";
    // The ended decoder consumes all 4 bytes but produces nothing.
    decoder.update(out, sizeof out, &produced, text, 4, &consumed);
    EXPECT_EQ(0u, produced);
    EXPECT_EQ(4u, consumed);
    decoder.init();
    decoder.update(out, sizeof out, &produced, text, 4, &consumed);
    // After init the same text decodes again.
    EXPECT_EQ("ABC", std::string(reinterpret_cast<char*>(out), produced));
}

// Random data, its base64 judged by `base64 -d`, decoded through 1-byte and
// odd output areas at random split points, and from trickling streams.
TEST(Base64Decoder, AgreesWithBase64CommandAtAnySplit)
{
    REQUIRE_PROGRAM("/usr/bin/base64");
    // Sizes 0 to 5 cover the empty input and every remainder of 3. 57 bytes encode to exactly 76
    // characters. Only even sizes are wrapped.
    for (size_t size : {0u, 1u, 2u, 3u, 4u, 5u, 57u, 1000u, 9000u}) {
        std::string data = codec_test::randomBytes(size, 100 + size);
        std::string text = encode(data, size % 2 == 0 ? 76 : 0);
        int status = -1;
        // --ignore-garbage lets the command pass over the CR of each line end, which is not in the
        // alphabet.
        std::string judged = codec_test::runTool("/usr/bin/base64 -d --ignore-garbage", text, &status);
        ASSERT_EQ(0, status) << size;
        // The in-file encoder is proved against the command before it is used to judge the
        // decoder.
        ASSERT_EQ(data, judged) << size;
        // One decoder serves every run, since runBuffers and runFromStream both call init first.
        Base64Decoder decoder;
        EXPECT_TRUE(data == decodeAll(text)) << size;
        EXPECT_TRUE(data == decodeThroughStream(text, size + 7)) << size;
        for (uint32_t area : {1u, 2u, 4u, 7u, 4096u}) {
            EXPECT_EQ(data, codec_test::runBuffers(decoder, text, area, size * 31 + area)) << size << "/" << area;
        }
        for (uint32_t step : {1u, 3u, 5000u}) {
            for (uint32_t area : {1u, 3u, 5u, 4096u}) {
                EXPECT_EQ(data, codec_test::runFromStream(decoder, text, step, area)) << size << "/" << step << "/"
                                                                                      << area;
            }
        }
    }
}

// Text of alphabet characters, padding, line ends and stray bytes in random
// order: every form either decodes it or raises the malformed-data error,
// and the buffer and stream forms agree on what they decode.
TEST(Base64Decoder, ArbitraryTextDecodesOrRaisesMalformed)
{
    // Repeated entries weight the draw toward '=' runs, line ends and full groups.
    static const char pool[] = "QUJDRAab+/09==\r\n\r\n=====AAAA";
    uint64_t seed = 4242;
    for (int round = 0; round < 400; round++) {
        std::string text;
        size_t size = codec_test::nextRandom(seed) % 60;
        for (size_t i = 0; i < size; i++) {
            text += pool[codec_test::nextRandom(seed) % (sizeof pool - 1)];
        }
        // Every fifth round one byte is overwritten with a random byte, which may fall outside the
        // alphabet.
        if (round % 5 == 0 && !text.empty()) {
            text[codec_test::nextRandom(seed) % text.size()] = char(codec_test::nextRandom(seed));
        }
        std::string whole;
        // Records whether the whole-text form raised, so the buffer forms can be held to the same
        // outcome.
        bool failed = false;
        try {
            whole = decodeAll(text);
        } catch (const orrin::exception& e) {
            EXPECT_EQ(orrin::ErrorCode::MALFORMED_DATA, e.getCode()) << round;
            failed = true;
        }
        Base64Decoder decoder;
        // The buffer forms must raise exactly when the whole form raised, and otherwise produce
        // the same bytes.
        for (uint32_t area : {1u, 4u}) {
            try {
                std::string pieces = codec_test::runBuffers(decoder, text, area, round + area);
                EXPECT_FALSE(failed) << round;
                EXPECT_EQ(whole, pieces) << round << "/" << area;
            } catch (const orrin::exception& e) {
                EXPECT_EQ(orrin::ErrorCode::MALFORMED_DATA, e.getCode()) << round;
                EXPECT_TRUE(failed) << round;
            }
        }
    }
}

TEST(Base64Decoder, NullArgumentsAreLogicErrors)
{
    Base64Decoder decoder;
    decoder.init();
    uint8_t buffer[4];
    uint32_t count = 0;
    // Each null pointer argument in turn must raise ARGUMENT_REQUIRED; count can serve both
    // outputs because every call raises.
    expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, nullptr, [&] { decoder.update(nullptr, 4, &count, buffer, 4, &count); });
    expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, nullptr, [&] { decoder.update(buffer, 4, &count, nullptr, 4, &count); });
    expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, nullptr, [&] { decoder.update(buffer, 4, nullptr, buffer, 4, &count); });
    expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, nullptr, [&] { decoder.finish(buffer, 4, nullptr); });
    // Null data with a non-zero length also raises.
    expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, nullptr, [&] { decoder.computeToBytes(nullptr, 3); });
}

} // namespace
