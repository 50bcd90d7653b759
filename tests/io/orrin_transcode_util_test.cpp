/*
 * Checks the TranscodeUtil factories. A reader uses the requested scheme unless the data starts
 * with a byte order mark, and then the mark decides. A writer is created for each supported scheme
 * and writes no mark. Unsupported scheme values and null streams raise exceptions with specific
 * codes.
 */
#include "orrin_transcode_util.h"

#include <gtest/gtest.h>

#include <string>

#include "char_test_support.h"
#include "orrin_exception.h"

using namespace orrin;

namespace {

TranscodeReaderPtr readerOver(const std::string& bytes, CharCoding::CES ces)
{
    // Builds a reader over a ChunkIstream holding the given bytes.
    return TranscodeUtil::createReader(smart_ptr<char_test::ChunkIstream>::create(bytes), ces);
}

} // namespace

TEST(TranscodeUtil, ReaderForEachSupportedScheme)
{
    // ces is the scheme the reader reports after looking for a mark, and codes are what it yields.
    // A mark is consumed: "\xEF\xBB\xBF" "A" yields only 0x41. US_ASCII passes 0xE9 through
    // unchanged.
    struct Case {
        CharCoding::CES requested;
        std::string bytes;
        CharCoding::CES ces;
        std::vector<uint32_t> codes;
    } cases[] = {
        {CharCoding::CES::US_ASCII, "A\xE9", CharCoding::CES::US_ASCII, {0x41, 0xE9}},
        {CharCoding::CES::UTF_8, "\xEF\xBB\xBF" "A", CharCoding::CES::UTF_8, {0x41}},
        {CharCoding::CES::UTF_8N, "\xC3\xA9", CharCoding::CES::UTF_8N, {0xE9}},
        // UTF_8N still honours a mark in the data.
        {CharCoding::CES::UTF_8N, std::string("\xFF\xFE" "A\0", 4), CharCoding::CES::UTF_16LE, {0x41}},
        // Without a mark the requested scheme decodes the data.
        {CharCoding::CES::UTF_16LE, std::string("A\0B\0", 4), CharCoding::CES::UTF_16LE, {0x41, 0x42}},
        {CharCoding::CES::UTF_16BE, std::string("\0A", 2), CharCoding::CES::UTF_16BE, {0x41}},
        {CharCoding::CES::UTF_32LE, std::string("A\0\0\0", 4), CharCoding::CES::UTF_32LE, {0x41}},
        {CharCoding::CES::UTF_32BE, std::string("\0\0\0A", 4), CharCoding::CES::UTF_32BE, {0x41}},
        // A mark overrides the request.
        {CharCoding::CES::UTF_16LE, std::string("\xFE\xFF\0A", 4), CharCoding::CES::UTF_16BE, {0x41}},
        {CharCoding::CES::UTF_32BE, "\xEF\xBB\xBF" "A", CharCoding::CES::UTF_8, {0x41}},
    };
    for (const Case& c : cases) {
        TranscodeReaderPtr reader = readerOver(c.bytes, c.requested);
        // The reported scheme follows the mark when there is one, for example UTF_16BE for a
        // UTF_16LE request over FE FF.
        EXPECT_EQ(reader->ces(), c.ces) << static_cast<int>(c.requested);
        EXPECT_EQ(char_test::drain(*reader), c.codes) << static_cast<int>(c.requested);
    }
}

TEST(TranscodeUtil, WriterForEachSupportedScheme)
{
    auto sink = smart_ptr<char_test::RecordingOstream>::create();
    // The sink is shared because only the scheme each writer reports is checked here.
    for (CharCoding::CES ces : {CharCoding::CES::US_ASCII, CharCoding::CES::UTF_8, CharCoding::CES::UTF_8N,
                                CharCoding::CES::UTF_16BE, CharCoding::CES::UTF_16LE, CharCoding::CES::UTF_32BE,
                                CharCoding::CES::UTF_32LE}) {
        TranscodeWriterPtr writer = TranscodeUtil::createWriter(sink, ces);
        EXPECT_EQ(writer->ces(), ces);
    }
    // Created without a mark.
    sink->bytes.clear();
    TranscodeWriterPtr writer = TranscodeUtil::createWriter(sink, CharCoding::CES::UTF_8);
    // UTF-8 encodes 0xE9 as C3 A9, and the test expects nothing before it.
    writer->writeCode(0xE9);
    writer->finish();
    EXPECT_EQ(sink->bytes, "\xC3\xA9");
}

TEST(TranscodeUtil, UnsupportedSchemesAndMissingStreams)
{
    // Each of these values is refused by both factories. The reader's message includes the number,
    // for example "...CES[4].".
    for (int ces : {0, 4, 6, 7, 10, 13, 16, -1}) {
        try {
            readerOver("A", static_cast<CharCoding::CES>(ces));
            FAIL() << ces;
        } catch (const orrin::exception& e) {
            EXPECT_EQ(e.getCode(), orrin::ErrorCode::UNSUPPORTED);
            EXPECT_EQ(std::string(e.what()), "Unsupported encoding scheme: CharCoding::CES[" + std::to_string(ces) + "].");
        }
        try {
            TranscodeUtil::createWriter(smart_ptr<char_test::RecordingOstream>::create(),
                                        static_cast<CharCoding::CES>(ces));
            FAIL() << ces;
        } catch (const orrin::exception& e) {
            EXPECT_EQ(e.getCode(), orrin::ErrorCode::UNSUPPORTED);
        }
    }
    try {
        // A null stream throws ARGUMENT_REQUIRED for both the reader and the writer.
        TranscodeUtil::createReader(IstreamPtr(), CharCoding::CES::UTF_8);
        FAIL();
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), static_cast<int32_t>(orrin::ErrorCode::ARGUMENT_REQUIRED));
    }
    try {
        TranscodeUtil::createWriter(OstreamPtr(), CharCoding::CES::UTF_8);
        FAIL();
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), static_cast<int32_t>(orrin::ErrorCode::ARGUMENT_REQUIRED));
    }
}
