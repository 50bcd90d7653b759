/*
 * Checks UnicodeTranscodeReader by feeding byte strings through a ChunkIstream, which hands bytes
 * out in chunks of a chosen size, and comparing the encoding scheme and code points it reports
 * with fixed expectations. The decode helper builds the stream and reader, records the scheme and
 * the bytes consumed by construction, then drains every character through char_test::drain. The
 * cases cover scheme choice by byte order mark, the requested scheme when no mark is present, and
 * U+FFFD for malformed UTF-8 and unpaired surrogates. They also cover how far ahead the reader
 * pulls bytes and whether a BufferedIstream decodes like a plain stream. Two fixtures compare
 * results with iconv and Python, and they skip through MISSING_PREREQUISITE when the tool is
 * absent.
 */
#include "orrin_unicode_transcode_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "char_test_support.h"
#include "orrin_buffered_istream.h"
#include "orrin_char_bmp.h"
#include "orrin_exception.h"
#include "prerequisite.h"

using namespace orrin;
using char_test::ChunkIstream;

namespace {

// Records one decode run: ces and consumedAtStart are taken right after construction, so they show
// only what mark detection and the first look-ahead did, before any character was read.
struct Decoded {
    CharCoding::CES ces;
    std::vector<uint32_t> codes;
    size_t consumedAtStart;
};

// A chunk of 0xFFFFFFFF lets the stream return everything in one read, and smaller chunks force
// the reader to resume mid-sequence. The scheme and consumed count are captured before drain
// because draining moves the stream further.
Decoded decode(const std::string& bytes, CharCoding::CES requested = CharCoding::CES::UTF_8N, uint32_t chunk = 0xFFFFFFFF)
{
    auto stream = smart_ptr<ChunkIstream>::create(bytes, chunk);
    UnicodeTranscodeReader reader(stream, requested);
    Decoded d{reader.ces(), {}, stream->consumed()};
    d.codes = char_test::drain(reader);
    return d;
}

// Builds a byte string from ints so values like 0x00 and 0xFE can be written inline; each int is
// narrowed to char, keeping its low eight bits.
std::string bytesOf(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s += static_cast<char>(v);
    return s;
}

typedef std::vector<uint32_t> Codes;

} // namespace

// No scheme is requested, so the default UTF_8N applies and any other reported scheme comes from
// the mark alone; the mark bytes never appear among the codes. FF FE 00 00 is read as the UTF-32LE
// mark, not as UTF-16LE followed by U+0000, and a mark with nothing after it yields no characters.
TEST(UnicodeTranscodeReader, SchemeFromByteOrderMark)
{
    struct Case {
        std::string bytes;
        CharCoding::CES ces;
        Codes codes;
    } cases[] = {
        {bytesOf({0xEF, 0xBB, 0xBF, 0x7B}), CharCoding::CES::UTF_8, {0x7B}},
        {bytesOf({0x7B, 0x0A}), CharCoding::CES::UTF_8N, {0x7B, 0x0A}},
        {bytesOf({0xFF, 0xFE, 0x41, 0x00}), CharCoding::CES::UTF_16LE, {0x41}},
        {bytesOf({0xFE, 0xFF, 0x00, 0x41, 0x30, 0x42}), CharCoding::CES::UTF_16BE, {0x41, 0x3042}},
        {bytesOf({0xFF, 0xFE, 0x00, 0x00, 0x41, 0x00, 0x00, 0x00}), CharCoding::CES::UTF_32LE, {0x41}},
        {bytesOf({0x00, 0x00, 0xFE, 0xFF, 0x00, 0x01, 0xF6, 0x00}), CharCoding::CES::UTF_32BE, {0x1F600}},
        {bytesOf({0xEF, 0xBB, 0xBF}), CharCoding::CES::UTF_8, {}},
        {bytesOf({0xFE, 0xFF}), CharCoding::CES::UTF_16BE, {}},
        {std::string(), CharCoding::CES::UTF_8N, {}},
        // A BOM followed by one odd byte is a cut unit, not a character.
        {bytesOf({0xFE, 0xFF, 0x41}), CharCoding::CES::UTF_16BE, {0xFFFD}},
        {bytesOf({0xFF, 0xFE, 0x41}), CharCoding::CES::UTF_16LE, {0xFFFD}},
        {bytesOf({0x00, 0x00, 0xFE, 0xFF, 0x00, 0x00, 0x41}), CharCoding::CES::UTF_32BE, {0xFFFD}},
    };
    for (const Case& c : cases) {
        Decoded d = decode(c.bytes);
        // Printing the input bytes with each failure identifies which case broke.
        EXPECT_EQ(d.ces, c.ces) << testing::PrintToString(c.bytes);
        EXPECT_EQ(d.codes, c.codes) << testing::PrintToString(c.bytes);
    }
}

TEST(UnicodeTranscodeReader, RequestedSchemeWithoutMarkAndMarkOverridingIt)
{
    // With no mark the requested scheme governs: in UTF_16LE the bytes 3D D8 00 DE are the units
    // D83D and DE00, which pair into U+1F600.
    EXPECT_EQ(decode(bytesOf({0x41, 0x00, 0x3D, 0xD8, 0x00, 0xDE}), CharCoding::CES::UTF_16LE).codes,
              (Codes{0x41, 0x1F600}));
    EXPECT_EQ(decode(bytesOf({0x00, 0x41}), CharCoding::CES::UTF_16BE).codes, (Codes{0x41}));
    EXPECT_EQ(decode(bytesOf({0x00, 0x00, 0x30, 0x42}), CharCoding::CES::UTF_32BE).codes, (Codes{0x3042}));
    EXPECT_EQ(decode(bytesOf({0x42, 0x30, 0x00, 0x00}), CharCoding::CES::UTF_32LE).codes, (Codes{0x3042}));
    // A mark beats the request: FE FF switches to UTF_16BE although UTF_16LE was asked for.
    Decoded overridden = decode(bytesOf({0xFE, 0xFF, 0x00, 0x41}), CharCoding::CES::UTF_16LE);
    EXPECT_EQ(overridden.ces, CharCoding::CES::UTF_16BE);
    EXPECT_EQ(overridden.codes, (Codes{0x41}));
    // The UTF-8 mark likewise overrides a requested UTF_32LE.
    Decoded utf8 = decode(bytesOf({0xEF, 0xBB, 0xBF, 0x41}), CharCoding::CES::UTF_32LE);
    EXPECT_EQ(utf8.ces, CharCoding::CES::UTF_8);
    EXPECT_EQ(utf8.codes, (Codes{0x41}));
    // UTF_8 only welcomes a mark: data without one is UTF-8 without mark.
    EXPECT_EQ(decode("ab", CharCoding::CES::UTF_8).ces, CharCoding::CES::UTF_8N);
    auto stream = smart_ptr<ChunkIstream>::create("ab");
    // UTF_16 carries no byte order, so construction raises UNSUPPORTED, and the message quotes the
    // scheme's numeric value.
    try {
        UnicodeTranscodeReader reader(stream, CharCoding::CES::UTF_16);
        FAIL() << "UTF_16 without byte order accepted";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::UNSUPPORTED);
        EXPECT_STREQ(e.what(), "Invalid encoding scheme. CES = 10");
    }
    // A null stream is refused at construction.
    EXPECT_THROW(UnicodeTranscodeReader{IstreamPtr()}, orrin::exception);
}

// A broken sequence becomes U+FFFD and the byte that broke it starts the next character. For
// example, F0 9F 98 22 gives U+FFFD and then the quote, while each stray continuation byte such as
// 80 gets its own U+FFFD. The last case shows U+10FFFF is still accepted.
TEST(UnicodeTranscodeReader, MalformedUtf8NeverSwallowsTheNextCharacter)
{
    struct Case {
        std::string bytes;
        Codes codes;
    } cases[] = {
        // A Latin-1 byte before a quote must leave the quote alone.
        {bytesOf({0x22, 0xE9, 0x22, 0x7D}), {0x22, 0xFFFD, 0x22, 0x7D}},
        {bytesOf({0xC3, 0x41}), {0xFFFD, 0x41}},
        {bytesOf({0xF0, 0x9F, 0x98, 0x22}), {0xFFFD, 0x22}},
        {bytesOf({0xE3, 0x81}), {0xFFFD}},
        {bytesOf({0xC3}), {0xFFFD}},
        {bytesOf({0x80, 0x80, 0x41}), {0xFFFD, 0xFFFD, 0x41}},
        {bytesOf({0xE3, 0x81, 0x82, 0x80, 0x41}), {0x3042, 0xFFFD, 0x41}},
        // Overlong forms, a surrogate, a value above U+10FFFF, 5- and
        // 6-byte forms.
        {bytesOf({0xC0, 0xAF, 0x41}), {0xFFFD, 0x41}},
        {bytesOf({0xE0, 0x80, 0xAF}), {0xFFFD}},
        {bytesOf({0xED, 0xA0, 0x80, 0x41}), {0xFFFD, 0x41}},
        {bytesOf({0xF4, 0x90, 0x80, 0x80}), {0xFFFD}},
        {bytesOf({0xF8, 0x88, 0x80, 0x80, 0x80, 0x41}), {0xFFFD, 0x41}},
        {bytesOf({0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}), {0xFFFD}},
        {bytesOf({0xFF, 0x41}), {0xFFFD, 0x41}},
        {bytesOf({0xEF, 0xBB, 0xBF, 0xE9, 0x22}), {0xFFFD, 0x22}},
        {bytesOf({0xE3, 0x81, 0x82, 0xF4, 0x8F, 0xBF, 0xBF}), {0x3042, 0x10FFFF}},
    };
    for (const Case& c : cases) {
        // Sizes 1, 3 and unlimited make sequences arrive split across reads, and each split must
        // decode exactly like the whole input.
        for (uint32_t chunk : {1u, 3u, 0xFFFFFFFFu})
            EXPECT_EQ(decode(c.bytes, CharCoding::CES::UTF_8N, chunk).codes, c.codes)
                << testing::PrintToString(c.bytes) << " chunk " << chunk;
    }
}

// A high surrogate not followed by a low one becomes U+FFFD and the following unit is decoded on
// its own; for example, D83D then D83D DE00 gives U+FFFD, U+1F600. The last case is UTF-32LE,
// where the value D800 and the value 110000 each give U+FFFD before 0x41.
TEST(UnicodeTranscodeReader, UnpairedSurrogatesLeaveTheNextUnit)
{
    struct Case {
        std::string bytes;
        Codes codes;
    } cases[] = {
        {bytesOf({0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE}), {0x1F600}},
        {bytesOf({0xFF, 0xFE, 0x3D, 0xD8, 0x41, 0x00}), {0xFFFD, 0x41}},
        {bytesOf({0xFF, 0xFE, 0x3D, 0xD8, 0x3D, 0xD8, 0x00, 0xDE}), {0xFFFD, 0x1F600}},
        {bytesOf({0xFF, 0xFE, 0x00, 0xDE, 0x41, 0x00}), {0xFFFD, 0x41}},
        {bytesOf({0xFF, 0xFE, 0x3D, 0xD8}), {0xFFFD}},
        {bytesOf({0xFF, 0xFE, 0x3D, 0xD8, 0x41}), {0xFFFD}},
        {bytesOf({0xFF, 0xFE, 0x41, 0x00, 0x41}), {0x41, 0xFFFD}},
        {bytesOf({0xFE, 0xFF, 0xD8, 0x3D, 0x00, 0x22}), {0xFFFD, 0x22}},
        {bytesOf({0xFF, 0xFE, 0x00, 0x00, 0x00, 0xD8, 0x00, 0x00, 0x00, 0x00, 0x11, 0x00, 0x41, 0x00, 0x00, 0x00}),
         {0xFFFD, 0xFFFD, 0x41}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decode(c.bytes, CharCoding::CES::UTF_8N, 1).codes, c.codes) << testing::PrintToString(c.bytes);
}

TEST(UnicodeTranscodeReader, ReadsOnlyWhatTheNextCharacterNeeds)
{
    // The mark probe takes four bytes; a sequence begun in them is completed,
    // nothing beyond it is read.
    std::string bytes = bytesOf({0xEF, 0xBB, 0xBF, 0xE3, 0x81, 0x82, 0x41, 0x42});
    auto stream = smart_ptr<ChunkIstream>::create(bytes);
    UnicodeTranscodeReader reader(stream);
    // The four-byte mark probe took EF BB BF E3, and the sequence begun by E3 was completed with
    // 81 82, so 6 bytes are consumed and 0x41 is still unread.
    EXPECT_EQ(stream->consumed(), 6u);
    EXPECT_EQ(reader.peek(static_cast<uint32_t*>(nullptr)), 0x3042u);
    // peek returns the character already held without touching the stream.
    EXPECT_EQ(stream->consumed(), 6u);
    char ascii = 0;
    // Into a char, a code point beyond ASCII is written as 0xFF while the return value keeps the
    // full code. Reading it makes the reader pull the next character, 0x41, so the stream advances
    // to 7.
    EXPECT_EQ(reader.read(&ascii), 0x3042u);
    EXPECT_EQ(static_cast<uint8_t>(ascii), 0xFF);
    EXPECT_EQ(stream->consumed(), 7u);
    uint32_t code = 0;
    EXPECT_EQ(reader.peek(&ascii), 0x41u);
    EXPECT_EQ(ascii, 'A');
    EXPECT_EQ(reader.read(&code), 0x41u);
    EXPECT_EQ(code, 0x41u);
    EXPECT_EQ(reader.read(&code), 0x42u);
    // Once 0x42 has been read nothing is held, so the reader reports its end.
    EXPECT_TRUE(reader.isEnd());
    code = 7;
    ascii = 7;
    // Past the end, read returns 0 and writes 0 into either output type, overwriting the 7 placed
    // there beforehand.
    EXPECT_EQ(reader.read(&code), 0u);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(reader.read(&ascii), 0u);
    EXPECT_EQ(ascii, 0);
    EXPECT_EQ(reader.ccs(), CharCoding::CCS::UCS4);
}

// Over a stream with a look-ahead buffer, single characters are decoded
// straight from its buffered bytes. Whatever mix of single reads, peeks and
// runs takes the text, across buffer ends, the characters are those of a
// plain stream, and once the reader is gone the stream stands where a plain
// one would: after the character the reader looked ahead at.
TEST(UnicodeTranscodeReader, BufferedStreamsDecodeAsPlainOnes)
{
    // The pieces include a stray 0x80, a cut "\xE3\x81" and a NUL, so the random text mixes
    // malformed sequences and U+0000 with characters of one to four bytes.
    const std::vector<std::string> pieces = {"a", "7", " ", "\n", "{", "\xC3\xA9", "\xE3\x81\x82",
                                             "\xF0\x9F\x98\x80", "\x80", "\xE3\x81", "\x00"};
    // A fixed seed makes every round reproducible.
    std::mt19937 rng(20261213);
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        const int count = 1 + static_cast<int>(rng() % 60);
        for (int i = 0; i < count; ++i)
            bytes += pieces[rng() % pieces.size()];
        // An unchunked plain decode of the same bytes defines the expected characters for this
        // round.
        const Codes all = decode(bytes).codes;
        const uint32_t block = 1 + rng() % 16;
        // taken ranges from zero to every character, so both the start and the end of the text are
        // exercised.
        const size_t taken = rng() % (all.size() + 1);
        // The plain stream's position after the same characters.
        auto plain = smart_ptr<ChunkIstream>::create(bytes);
        {
            // The plain reader is destroyed after taking taken characters, leaving its stream just
            // past the character it looked ahead at, which is the position the buffered stream
            // must match.
            UnicodeTranscodeReader reader(plain, CharCoding::CES::UTF_8N);
            for (size_t i = 0; i < taken; ++i)
                reader.read(static_cast<uint32_t*>(nullptr));
        }
        // The inner stream delivers 1 to 5 bytes per read, and block, from 1 to 16, is passed as
        // both BufferedIstream size arguments, so characters straddle buffer ends.
        auto buffered = smart_ptr<BufferedIstream>::create(smart_ptr<ChunkIstream>::create(bytes, 1 + rng() % 5),
                                                          block, block);
        Codes got;
        {
            UnicodeTranscodeReader reader(buffered, CharCoding::CES::UTF_8N);
            while (got.size() < taken) {
                uint32_t run[8];
                // room caps a run at the eight slots of run and at the characters still wanted, so
                // a run can never overshoot taken.
                const uint32_t room = static_cast<uint32_t>(std::min<size_t>(8, taken - got.size()));
                switch (rng() % 4) {
                case 0:
                    got.push_back(reader.read(static_cast<uint32_t*>(nullptr)));
                    break;
                case 1:
                    // A peek must show the same character the following read returns.
                    EXPECT_EQ(reader.peek(static_cast<uint32_t*>(nullptr)), all[got.size()]);
                    got.push_back(reader.read(static_cast<uint32_t*>(nullptr)));
                    break;
                default: {
                    // readRun is called with a randomly chosen CharBmp class and a random flag;
                    // its result n is the number of codes stored in run, and only those are
                    // appended.
                    const uint32_t n = reader.readRun(run, room, rng() % 2 == 0 ? CharBmp::NUMS : CharBmp::FWSP,
                                                      rng() % 2 == 0);
                    got.insert(got.end(), run, run + n);
                    break;
                }
                }
            }
        }
        ASSERT_EQ(got, Codes(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(taken))) << round;
        // After the buffered reader is gone, readAll collects what remains in the buffered stream,
        // which must equal the bytes the plain stream never consumed.
        std::string rest(bytes.size(), '\0');
        rest.resize(buffered->readAll(reinterpret_cast<uint8_t*>(&rest[0]), static_cast<uint32_t>(rest.size())));
        ASSERT_EQ(rest, bytes.substr(plain->consumed())) << round;
    }
}

TEST(UnicodeTranscodeReader, NulCharacterIsNotTheEnd)
{
    // U+0000 is decoded as an ordinary character, and decoding continues to 0x42.
    Decoded d = decode(bytesOf({0x41, 0x00, 0x42}));
    EXPECT_EQ(d.codes, (Codes{0x41, 0x00, 0x42}));
}

class UnicodeTranscodeReaderOracle : public ::testing::Test {
protected:
    void SetUp() override
    {
        // When iconv is missing the whole fixture is reported as a missing prerequisite instead of
        // failing.
        if (!char_test::haveCommand("iconv"))
            MISSING_PREREQUISITE() << "iconv is not installed";
    }
};

// iconv encodes random text in every scheme, with and without a mark; the
// reader must give back the code points.
TEST_F(UnicodeTranscodeReaderOracle, DecodesWhatIconvEncodes)
{
    // mark is prepended to iconv's output. In rows with a mark, requested deliberately differs
    // from the data so that the mark must decide the scheme. The UTF-16 and UTF-32 rows without a
    // mark expect iconv's own output to begin with one.
    struct Scheme {
        const char* iconvName;
        CharCoding::CES requested;
        std::string mark;
    } schemes[] = {
        {"UTF-8", CharCoding::CES::UTF_8N, ""},
        {"UTF-8", CharCoding::CES::UTF_8, "\xEF\xBB\xBF"},
        {"UTF-16BE", CharCoding::CES::UTF_16BE, ""},
        {"UTF-16LE", CharCoding::CES::UTF_16LE, ""},
        {"UTF-16BE", CharCoding::CES::UTF_8N, "\xFE\xFF"},
        {"UTF-16LE", CharCoding::CES::UTF_8, "\xFF\xFE"},
        {"UTF-16", CharCoding::CES::UTF_8, ""},
        {"UTF-32BE", CharCoding::CES::UTF_32BE, ""},
        {"UTF-32LE", CharCoding::CES::UTF_32LE, ""},
        {"UTF-32BE", CharCoding::CES::UTF_16LE, std::string("\x00\x00\xFE\xFF", 4)},
        {"UTF-32LE", CharCoding::CES::UTF_8N, std::string("\xFF\xFE\x00\x00", 4)},
        {"UTF-32", CharCoding::CES::UTF_8N, ""},
    };
    std::mt19937 rng(20261212);
    for (int round = 0; round < 4; ++round) {
        std::vector<uint32_t> text = char_test::randomText(rng, 300 + round * 200);
        // A leading U+FEFF would be taken for a mark by design.
        text[0] = 0x41;
        std::string utf32 = char_test::utf32be(text);
        for (const Scheme& s : schemes) {
            // The text goes to iconv as UTF-32BE and comes back in the scheme under test.
            std::string encoded = s.mark + char_test::iconv("UTF-32BE", s.iconvName, utf32);
            ASSERT_FALSE(encoded.empty()) << s.iconvName;
            // Chunks of 1 and 7 split units and sequences across reads, and the unlimited chunk
            // does not.
            for (uint32_t chunk : {1u, 7u, 0xFFFFFFFFu})
                EXPECT_EQ(decode(encoded, s.requested, chunk).codes, text) << s.iconvName << " chunk " << chunk;
        }
    }
}

class UnicodeTranscodeReaderPython : public ::testing::Test {
protected:
    void SetUp() override
    {
        // When Python is missing the fixture is reported as a missing prerequisite.
        if (!char_test::havePython())
            MISSING_PREREQUISITE() << "/usr/bin/python3 is not installed";
    }
};

// Random broken bytes: Python's decoder with errors='replace' keeps every
// well-formed character and replaces the rest; so must the reader. UTF-8
// decoders may differ in how many U+FFFD one broken sequence takes, so runs
// of them are compared as one; UTF-16 and UTF-32 are compared exactly.
TEST_F(UnicodeTranscodeReaderPython, MalformedInputAgreesWithPythonCodecs)
{
    std::mt19937 rng(7);
    // One byte in three is fully random, and the rest come from this list of ASCII, continuation,
    // lead and never-valid byte values.
    static const uint8_t UTF8_PIECES[] = {0x22, 0x41, 0x0A, 0x80, 0xBF, 0xC0, 0xC1, 0xC2, 0xC3, 0xDF, 0xE0, 0xE3,
                                          0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xF8, 0xFC, 0xFE, 0xFF, 0xA0, 0x9F, 0x90};
    struct Scheme {
        const char* codec;
        CharCoding::CES requested;
        bool collapse;
        uint32_t unit;
    } schemes[] = {
        {"utf-8", CharCoding::CES::UTF_8N, true, 1},
        {"utf-16-le", CharCoding::CES::UTF_16LE, false, 2},
        {"utf-16-be", CharCoding::CES::UTF_16BE, false, 2},
        {"utf-32-le", CharCoding::CES::UTF_32LE, false, 4},
        {"utf-32-be", CharCoding::CES::UTF_32BE, false, 4},
    };
    for (const Scheme& s : schemes) {
        for (int round = 0; round < 20; ++round) {
            // Each input opens with 'A' followed by unit-1 zero bytes, so Python's result always
            // has at least one character, as asserted after decoding.
            std::string bytes = "A";
            bytes.append(s.unit - 1, '\0');
            size_t length = 50 + rng() % 200;
            for (size_t i = 0; i < length; ++i) {
                if (s.unit == 1) {
                    bytes += static_cast<char>(rng() % 3 == 0 ? rng() % 256 : UTF8_PIECES[rng() % sizeof(UTF8_PIECES)]);
                } else if (s.unit == 2) {
                    static const uint16_t UNITS[] = {0x0041, 0x0022, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xD83D, 0xDE00, 0x3042};
                    // Half the units come from surrogate edges, a surrogate pair and plain
                    // characters, and the rest are random 16-bit values.
                    uint16_t u = rng() % 2 ? UNITS[rng() % 9] : static_cast<uint16_t>(rng());
                    bool be = s.requested == CharCoding::CES::UTF_16BE;
                    bytes += static_cast<char>(be ? u >> 8 : u & 0xFF);
                    bytes += static_cast<char>(be ? u & 0xFF : u >> 8);
                } else {
                    static const uint32_t VALUES[] = {0x41, 0xD800, 0xDFFF, 0x10FFFF, 0x110000, 0xFFFFFFFF, 0x1F600};
                    // Values include surrogates and values above U+10FFFF, or random values below
                    // 0x120000, so both valid and invalid code points occur.
                    uint32_t v = rng() % 2 ? VALUES[rng() % 7] : rng() % 0x120000;
                    for (int b = 0; b < 4; ++b) {
                        int shift = s.requested == CharCoding::CES::UTF_32BE ? 24 - 8 * b : 8 * b;
                        bytes += static_cast<char>(v >> shift);
                    }
                }
            }
            if (round % 3 == 0)
                bytes += static_cast<char>(0xE3); // a cut piece at the end
            // pythonDecode yields Python's result as UTF-32BE bytes, which fromUtf32be turns back
            // into code points.
            std::vector<uint32_t> expected = char_test::fromUtf32be(char_test::pythonDecode(s.codec, bytes));
            ASSERT_FALSE(expected.empty());
            std::vector<uint32_t> actual = decode(bytes, s.requested, 1 + rng() % 5).codes;
            // Only for UTF-8, each run of U+FFFD is merged into one on both sides before
            // comparing.
            if (s.collapse) {
                expected = char_test::collapseReplacements(expected);
                actual = char_test::collapseReplacements(actual);
            }
            // first is the index of the first mismatch, printed only to help locate a difference.
            size_t first = 0;
            while (first < actual.size() && first < expected.size() && actual[first] == expected[first])
                ++first;
            EXPECT_EQ(actual, expected) << s.codec << " first difference at " << first << " of "
                                        << testing::PrintToString(bytes);
        }
    }
}
