/*
 * Checks the Shift_JIS and MS932 readers that TranscodeUtil creates over a ChunkIstream. Each
 * character yields its Unicode value and its native code. drain reads to the end and then checks
 * that a read past the end gives 0 and a zero code.
 */
#include "orrin_exception.h"
#include "orrin_ms932_transcode_reader.h"
#include "orrin_sjis_transcode_reader.h"
#include "orrin_transcode_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "char_test_support.h"

namespace {

using orrin::CharCoding;

orrin::TranscodeReaderPtr readerOver(const std::string& bytes, CharCoding::CES ces)
{
    return orrin::TranscodeUtil::createReader(orrin::smart_ptr<char_test::ChunkIstream>::create(bytes, 1), ces);
}

// Unicode values and codes of every character until the end.
std::vector<std::pair<uint32_t, uint32_t>> drain(orrin::CharReader& reader)
{
    std::vector<std::pair<uint32_t, uint32_t>> out;
    while (!reader.isEnd()) {
        // 0xDEAD shows whether read overwrote the code.
        uint32_t code = 0xDEAD;
        const uint32_t value = reader.read(&code);
        out.emplace_back(value, code);
    }
    uint32_t code = 0xDEAD;
    EXPECT_EQ(reader.read(&code), 0u);
    EXPECT_EQ(code, 0u);
    return out;
}

typedef std::vector<std::pair<uint32_t, uint32_t>> Chars;

TEST(SjisTranscodeReader, ReadsCodesAndCharacters)
{
    orrin::TranscodeReaderPtr sjis = readerOver("\x82\xA0\xB1\x41", CharCoding::CES::SHIFT_JIS);
    EXPECT_EQ(sjis->ccs(), CharCoding::CCS::SHIFT_JIS);
    EXPECT_EQ(sjis->ces(), CharCoding::CES::SHIFT_JIS);
    char ascii = 0;
    // peek returns the code without consuming it. For a non-ASCII character the char output
    // receives 0xFF.
    EXPECT_EQ(sjis->peek(&ascii), 0x82A0u);
    EXPECT_EQ(ascii, static_cast<char>(0xFF));
    EXPECT_EQ(drain(*sjis), (Chars{{0x3042, 0x82A0}, {0xFF71, 0xB1}, {0x41, 0x41}}));
    // A lone lead byte at the end is returned as itself, both as value and as code.
    EXPECT_EQ(drain(*readerOver("\x82", CharCoding::CES::SHIFT_JIS)), (Chars{{0x82, 0x82}}));
    // The same code 0x8160 maps to U+FF5E in MS932 and to U+301C in Shift_JIS.
    EXPECT_EQ(drain(*readerOver("\x81\x60", CharCoding::CES::MS932)), (Chars{{0xFF5E, 0x8160}}));
    EXPECT_EQ(drain(*readerOver("\x81\x60", CharCoding::CES::SHIFT_JIS)), (Chars{{0x301C, 0x8160}}));
    orrin::TranscodeReaderPtr ms932 = readerOver("A", CharCoding::CES::MS932);
    EXPECT_EQ(ms932->ccs(), CharCoding::CCS::MS932);
    EXPECT_EQ(ms932->read(&ascii), 0x41u);
    EXPECT_EQ(ascii, 'A');
    EXPECT_TRUE(ms932->isEnd());
    // After the end, the char output is set to 0.
    EXPECT_EQ(ms932->read(&ascii), 0u);
    EXPECT_EQ(ascii, 0);
    // A null output pointer is accepted, and the call returns 0.
    EXPECT_EQ(ms932->read(static_cast<char*>(nullptr)), 0u);
}

// A bad lead byte is a character by itself; the delimiter after it is read
// in its own right.
TEST(SjisTranscodeReader, BadLeadNeverSwallowsADelimiter)
{
    // A quotation mark is no valid trail byte, so 0x82 stands alone and the mark is read next.
    EXPECT_EQ(drain(*readerOver("\x82\"\x82\xA0", CharCoding::CES::SHIFT_JIS)),
              (Chars{{0x82, 0x82}, {'"', '"'}, {0x3042, 0x82A0}}));
}

TEST(SjisTranscodeReader, NullStreamRaises)
{
    try {
        // A null stream throws ARGUMENT_REQUIRED at construction.
        orrin::SjisTranscodeReader reader{orrin::IstreamPtr()};
        FAIL();
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), static_cast<int32_t>(orrin::ErrorCode::ARGUMENT_REQUIRED));
    }
}

} // namespace
