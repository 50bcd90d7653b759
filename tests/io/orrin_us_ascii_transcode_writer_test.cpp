/*
 * Checks UsAsciiTranscodeWriter with a RecordingOstream. Code points above 0x7F become '?', output
 * waits until flush or destruction, and 512 bytes go out in one write when the buffer fills. reset
 * drops bytes still waiting, and a writer without a stream fails only when it has something to
 * flush.
 */
#include "orrin_us_ascii_transcode_writer.h"

#include <gtest/gtest.h>

#include "char_test_support.h"
#include "orrin_exception.h"

using namespace orrin;

TEST(UsAsciiTranscodeWriter, WritesQuestionMarkForWhatAsciiLacks)
{
    auto sink = smart_ptr<char_test::RecordingOstream>::create();
    {
        UsAsciiTranscodeWriter writer(sink);
        // U+0122 must not become '"' (0x22), nor U+3042 'B'.
        const uint32_t codes[] = {0x41, 0x7F, 0x80, 0x122, 0x3042, 0x1F600, 0x22};
        writer.writeCodes(codes, 7);
        writer.write(static_cast<xchar_t>(0xE9));
        writer.write(static_cast<xchar_t>('z'));
        EXPECT_TRUE(sink->bytes.empty());
    }
    // 0x80, 0x122, 0x3042 and 0x1F600 become four '?', 0x7F passes unchanged and 0xE9 gives one
    // more '?'.
    EXPECT_EQ(sink->bytes, "A\x7F????\"?z");
}

TEST(UsAsciiTranscodeWriter, FlushLimitResetAndMissingStream)
{
    auto sink = smart_ptr<char_test::RecordingOstream>::create();
    UsAsciiTranscodeWriter writer(sink);
    EXPECT_EQ(writer.writeCode(0x61, 600), 600u);
    EXPECT_EQ(sink->writes, std::vector<uint32_t>{512});
    // reset drops the 88 'a' still waiting, so only the 512 already written precede 'b'.
    writer.reset();
    writer.writeCode(0x62);
    writer.finish();
    EXPECT_EQ(sink->bytes, std::string(512, 'a') + "b");
    EXPECT_EQ(writer.ccs(), CharCoding::CCS::US_ASCII);
    EXPECT_EQ(writer.ces(), CharCoding::CES::US_ASCII);

    UsAsciiTranscodeWriter orphan{OstreamPtr()};
    // Flushing an empty buffer succeeds even with no stream.
    orphan.flush();
    orphan.writeCode(0x41);
    try {
        orphan.flush();
        FAIL();
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), static_cast<int32_t>(orrin::ErrorCode::ILLEGAL_STATE));
        EXPECT_STREQ(e.what(), "Null pointer exception.");
    }
    // The failed flush left nothing behind to overflow the buffer.
    EXPECT_THROW(orphan.writeCode(0x41, 1000), orrin::exception);
}
