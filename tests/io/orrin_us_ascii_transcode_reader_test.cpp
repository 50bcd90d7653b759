/*
 * Checks UsAsciiTranscodeReader over a ChunkIstream. Construction reads one byte ahead, each byte
 * becomes one code point, and bytes above 0x7F are returned unchanged but written as 0xFF into a
 * char output. End of input yields 0 and a null stream raises ARGUMENT_REQUIRED.
 */
#include "orrin_us_ascii_transcode_reader.h"

#include <gtest/gtest.h>

#include "char_test_support.h"
#include "orrin_exception.h"

using namespace orrin;

TEST(UsAsciiTranscodeReader, OneCharacterPerByte)
{
    auto stream = smart_ptr<char_test::ChunkIstream>::create(std::string("A\r\xE9", 3));
    UsAsciiTranscodeReader reader(stream);
    // Construction reads exactly one byte, the first character, ahead.
    EXPECT_EQ(stream->consumed(), 1u);
    EXPECT_EQ(reader.ccs(), CharCoding::CCS::US_ASCII);
    EXPECT_EQ(reader.ces(), CharCoding::CES::US_ASCII);
    char ascii = 0;
    EXPECT_EQ(reader.peek(&ascii), 0x41u);
    EXPECT_EQ(ascii, 'A');
    EXPECT_EQ(reader.read(&ascii), 0x41u);
    uint32_t code = 0;
    EXPECT_EQ(reader.read(&code), 0x0Du);
    EXPECT_EQ(code, 0x0Du);
    // A byte above 0x7F is handed out as it is; its ASCII form is 0xFF.
    EXPECT_EQ(reader.read(&ascii), 0xE9u);
    EXPECT_EQ(static_cast<uint8_t>(ascii), 0xFF);
    EXPECT_TRUE(reader.isEnd());
    // At the end, read and peek return 0 and overwrite the output with 0.
    code = 5;
    EXPECT_EQ(reader.read(&code), 0u);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(reader.peek(&ascii), 0u);
    EXPECT_EQ(ascii, 0);
}

TEST(UsAsciiTranscodeReader, EmptyStreamIsRejected)
{
    try {
        UsAsciiTranscodeReader reader{IstreamPtr()};
        FAIL();
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), static_cast<int32_t>(orrin::ErrorCode::ARGUMENT_REQUIRED));
    }
}
