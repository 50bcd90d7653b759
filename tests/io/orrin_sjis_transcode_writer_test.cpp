/*
 * Checks the Shift_JIS and MS932 writers. write takes Unicode values and converts them; writeCode
 * takes native codes as they are. Output is held until flush or finish. The tests also cover
 * values above U+FFFF, a 512-byte buffer, bytes kept after a failed flush, and a writer built on a
 * null stream.
 */
#include "orrin_exception.h"
#include "orrin_ms932_transcode_writer.h"
#include "orrin_sjis_transcode_writer.h"
#include "orrin_transcode_util.h"

#include <gtest/gtest.h>

#include <string>

#include "char_test_support.h"

namespace {

using orrin::CharCoding;

TEST(SjisTranscodeWriter, WriteLooksUpWriteCodeTakesCodes)
{
    auto sink = orrin::smart_ptr<char_test::RecordingOstream>::create();
    orrin::TranscodeWriterPtr writer = orrin::TranscodeUtil::createWriter(sink, CharCoding::CES::SHIFT_JIS);
    EXPECT_EQ(writer->ccs(), CharCoding::CCS::SHIFT_JIS);
    writer->write(0x3042);
    writer->write(0xFF71);
    writer->write(0x41);
    writer->writeCode(0x8148);
    // Nothing reaches the sink before flush.
    EXPECT_TRUE(sink->bytes.empty());
    writer->flush();
    // U+3042 becomes 82 A0, U+FF71 becomes B1, 'A' stays 41, and code 0x8148 is written as is.
    EXPECT_EQ(sink->bytes, "\x82\xA0\xB1\x41\x81\x48");

    auto ms932Sink = orrin::smart_ptr<char_test::RecordingOstream>::create();
    orrin::Ms932TranscodeWriter ms932(ms932Sink);
    EXPECT_EQ(ms932.ces(), CharCoding::CES::MS932);
    ms932.write(0x5C);
    ms932.finish();
    EXPECT_EQ(ms932Sink->bytes, "\x5C");
    sink->bytes.clear();
    // U+005C stays 5C in MS932 but becomes 81 5F in Shift_JIS.
    writer->write(0x5C);
    writer->finish();
    EXPECT_EQ(sink->bytes, "\x81\x5F");
}

// A value above U+FFFF takes the fallback, never the character of its low
// 16 bits (U+13042 is not U+3042, 0x182A0 is not 0x82A0).
TEST(SjisTranscodeWriter, ValuesAboveTheBmpTakeTheFallback)
{
    auto sink = orrin::smart_ptr<char_test::RecordingOstream>::create();
    orrin::SjisTranscodeWriter writer(sink);
    writer.write(0x13042);
    writer.writeCode(0x182A0);
    writer.flush();
    // 0x8148 is the fallback for both calls.
    EXPECT_EQ(sink->bytes, "\x81\x48\x81\x48");
}

TEST(SjisTranscodeWriter, BuffersUpTo512BytesAndKeepsThemOnFailure)
{
    auto sink = orrin::smart_ptr<char_test::RecordingOstream>::create();
    {
        orrin::SjisTranscodeWriter writer(sink);
        // 256 two-byte characters fill the 512-byte buffer, which goes to the sink as one write of
        // 512.
        EXPECT_EQ(writer.write(0x3042, 256), 256u);
        EXPECT_EQ(sink->writes, (std::vector<uint32_t>{512}));
        writer.write(0x41);
        // reset drops the pending 'A', so the next flush sends nothing more.
        writer.reset();
        writer.flush();
        EXPECT_EQ(sink->writes.size(), 1u);
        writer.write(0x41);
        sink->failing = true;
        // The failed flush keeps the byte, so the next flush sends "A" after the first 512.
        EXPECT_THROW(writer.flush(), orrin::exception);
        sink->failing = false;
        writer.flush();
        EXPECT_EQ(sink->bytes.substr(512), "A");
        writer.write(0x42);
        // The writer is destroyed at the end of the block with a byte pending and the sink
        // failing.
        sink->failing = true;
        // The destructor logs the failed flush and does not raise.
    }
    // A null stream is accepted at construction; the failure comes only at flush, as
    // ILLEGAL_STATE.
    orrin::SjisTranscodeWriter orphan{orrin::OstreamPtr()};
    orphan.write(0x41);
    try {
        orphan.flush();
        FAIL();
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), static_cast<int32_t>(orrin::ErrorCode::ILLEGAL_STATE));
        EXPECT_STREQ(e.what(), "Null pointer exception.");
    }
    // reset discards the pending byte before orphan is destroyed.
    orphan.reset();
}

} // namespace
