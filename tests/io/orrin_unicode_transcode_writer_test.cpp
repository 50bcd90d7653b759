/*
 * Checks UnicodeTranscodeWriter by encoding code points into a RecordingOstream and reading back
 * its bytes, and the size of each write it received, through its bytes and writes fields. The
 * written helper builds a writer and calls reset first when a mark is wanted. It then writes all
 * codes and lets the destructor flush before returning the bytes. The cases cover each scheme with
 * and without a mark, U+FFFD in place of unpaired surrogates and values beyond Unicode, and the
 * 512-byte point at which buffered bytes are passed on. They also cover refused construction, a
 * failed flush in the destructor that is logged rather than raised, and round trips judged by
 * iconv.
 */
#include "orrin_unicode_transcode_writer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "char_test_support.h"
#include "orrin_exception.h"
#include "orrin_logger.h"
#include "orrin_system.h"
#include "prerequisite.h"

using namespace orrin;
using char_test::RecordingOstream;

namespace {

std::string written(CharCoding::CES ces, const std::vector<uint32_t>& codes, bool mark = false)
{
    auto sink = smart_ptr<RecordingOstream>::create();
    {
        UnicodeTranscodeWriter writer(sink, ces);
        if (mark)
            writer.reset();
        writer.writeCodes(codes.data(), static_cast<uint32_t>(codes.size()));
    }
    return sink->bytes;
}

std::string bytesOf(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s += static_cast<char>(v);
    return s;
}

} // namespace

// With reset called, each scheme begins with its mark, except UTF_8N, whose row shows no mark at
// all. U+1F600 in UTF_32LE is 00 F6 01 00 after FF FE 00 00.
TEST(UnicodeTranscodeWriter, EncodesEachSchemeWithOptionalMark)
{
    struct Case {
        CharCoding::CES ces;
        bool mark;
        std::vector<uint32_t> codes;
        std::string bytes;
    } cases[] = {
        {CharCoding::CES::UTF_16BE, false, {0x1F600}, bytesOf({0xD8, 0x3D, 0xDE, 0x00})},
        {CharCoding::CES::UTF_16BE, true, {0x41}, bytesOf({0xFE, 0xFF, 0x00, 0x41})},
        {CharCoding::CES::UTF_16LE, true, {0x3042}, bytesOf({0xFF, 0xFE, 0x42, 0x30})},
        {CharCoding::CES::UTF_32BE, true, {0x41}, bytesOf({0x00, 0x00, 0xFE, 0xFF, 0x00, 0x00, 0x00, 0x41})},
        {CharCoding::CES::UTF_32LE, true, {0x1F600}, bytesOf({0xFF, 0xFE, 0x00, 0x00, 0x00, 0xF6, 0x01, 0x00})},
        {CharCoding::CES::UTF_8, true, {0xE9}, bytesOf({0xEF, 0xBB, 0xBF, 0xC3, 0xA9})},
        {CharCoding::CES::UTF_8N, true, {0x10FFFF}, bytesOf({0xF4, 0x8F, 0xBF, 0xBF})},
        {CharCoding::CES::UTF_8N, false, {}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(written(c.ces, c.codes, c.mark), c.bytes) << static_cast<int>(c.ces);
}

TEST(UnicodeTranscodeWriter, OutputIsAlwaysWellFormed)
{
    struct Case {
        CharCoding::CES ces;
        std::vector<uint32_t> codes;
        std::string bytes;
    } cases[] = {
        // The halves of a pair written one after the other form the character.
        {CharCoding::CES::UTF_8N, {0xD83D, 0xDE00}, bytesOf({0xF0, 0x9F, 0x98, 0x80})},
        {CharCoding::CES::UTF_32BE, {0xD83D, 0xDE00}, bytesOf({0x00, 0x01, 0xF6, 0x00})},
        {CharCoding::CES::UTF_16LE, {0xD83D, 0xDE00}, bytesOf({0x3D, 0xD8, 0x00, 0xDE})},
        // An unpaired high surrogate is replaced and the next code is kept.
        {CharCoding::CES::UTF_8N, {0xD83D, 0x22}, bytesOf({0xEF, 0xBF, 0xBD, 0x22})},
        {CharCoding::CES::UTF_16BE, {0xD83D, 0xD83D, 0xDE00}, bytesOf({0xFF, 0xFD, 0xD8, 0x3D, 0xDE, 0x00})},
        {CharCoding::CES::UTF_8N, {0xDE00, 0x41}, bytesOf({0xEF, 0xBF, 0xBD, 0x41})},
        // A high surrogate left at the end.
        {CharCoding::CES::UTF_8N, {0x41, 0xD800}, bytesOf({0x41, 0xEF, 0xBF, 0xBD})},
        // Beyond Unicode.
        {CharCoding::CES::UTF_8N, {0x110000}, bytesOf({0xEF, 0xBF, 0xBD})},
        {CharCoding::CES::UTF_32LE, {0xFFFFFFFF}, bytesOf({0xFD, 0xFF, 0x00, 0x00})},
        {CharCoding::CES::UTF_16BE, {0x110000}, bytesOf({0xFF, 0xFD})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(written(c.ces, c.codes), c.bytes) << testing::PrintToString(c.codes);
}

// The sink's writes field lists the size of each write the writer passed on, which shows when the
// buffer is emptied.
TEST(UnicodeTranscodeWriter, RepeatedCodesAndTheFlushLimit)
{
    auto sink = smart_ptr<RecordingOstream>::create();
    UnicodeTranscodeWriter writer(sink, CharCoding::CES::UTF_8N);
    // A count of 0 writes nothing and returns 0.
    EXPECT_EQ(writer.writeCode(0x41, 0), 0u);
    // Writing 600 one-byte characters sends 512 bytes in one write at once, and the other 88 wait
    // for flush.
    EXPECT_EQ(writer.writeCode(0x41, 600), 600u);
    EXPECT_EQ(sink->writes, std::vector<uint32_t>{512});
    writer.flush();
    EXPECT_EQ(sink->writes, (std::vector<uint32_t>{512, 88}));
    EXPECT_EQ(sink->bytes, std::string(600, 'A'));
    // Three-byte characters cross the limit at 513 bytes, never beyond 518.
    EXPECT_EQ(writer.write(static_cast<xchar_t>(0x3042), 200), 200u);
    // 171 characters make 513 bytes, the first total at or past 512, so that write goes out;
    // finish then writes the remaining 29 characters as 87 bytes.
    writer.finish();
    ASSERT_EQ(sink->writes.size(), 4u);
    EXPECT_EQ(sink->writes[2], 513u);
    EXPECT_EQ(sink->writes[3], 87u);
    // Repeated high surrogates: only the last can meet a low half.
    sink->bytes.clear();
    // A count of 2 writes D83D twice: the first has no low half and becomes EF BF BD, and the
    // second pairs with DE00 into F0 9F 98 80.
    writer.writeCode(0xD83D, 2);
    writer.write(static_cast<xchar_t>(0xDE00));
    writer.flush();
    EXPECT_EQ(sink->bytes, bytesOf({0xEF, 0xBF, 0xBD, 0xF0, 0x9F, 0x98, 0x80}));
    // A flush keeps a waiting high surrogate for its low half.
    sink->bytes.clear();
    writer.writeCode(0xD83D);
    writer.flush();
    writer.writeCode(0xDE00);
    writer.flush();
    EXPECT_EQ(sink->bytes, bytesOf({0xF0, 0x9F, 0x98, 0x80}));
    // reset drops what waits.
    writer.write(static_cast<xchar_t>(0x42));
    writer.reset();
    writer.flush();
    EXPECT_EQ(sink->bytes, bytesOf({0xF0, 0x9F, 0x98, 0x80}));
    EXPECT_EQ(writer.ccs(), CharCoding::CCS::UCS4);
    EXPECT_EQ(writer.ces(), CharCoding::CES::UTF_8N);
}

TEST(UnicodeTranscodeWriter, ConstructionErrors)
{
    auto sink = smart_ptr<RecordingOstream>::create();
    // Each of these scheme values is refused with UNSUPPORTED, and the message quotes the number.
    for (uint32_t ces : {0u, 1u, 5u, 10u, 13u, 16u}) {
        try {
            UnicodeTranscodeWriter writer(sink, static_cast<CharCoding::CES>(ces));
            FAIL() << ces;
        } catch (const orrin::exception& e) {
            EXPECT_EQ(e.getCode(), orrin::ErrorCode::UNSUPPORTED);
            EXPECT_EQ(std::string(e.what()), "Invalid encoding scheme. CES = " + std::to_string(ces));
        }
    }
    try {
        // A null sink is refused with ARGUMENT_REQUIRED.
        UnicodeTranscodeWriter writer(OstreamPtr(), CharCoding::CES::UTF_8);
        FAIL();
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), static_cast<int32_t>(orrin::ErrorCode::ARGUMENT_REQUIRED));
    }
}

namespace {

// Records the text and code of each log record it receives; a negative textLength means the text
// is read up to its terminating NUL.
class TextHook : public MsgHook {
public:
    void onMessage(const LogRecord& r) override
    {
        texts.push_back(r.textLength < 0 ? std::string(r.text) : std::string(r.text, r.textLength));
        codes.push_back(r.code);
    }
    std::vector<std::string> texts;
    std::vector<uint32_t> codes;
};

} // namespace

TEST(UnicodeTranscodeWriter, FailedFlushInDestructorIsLoggedNotRaised)
{
    auto hook = smart_ptr<TextHook>::create();
    // The level mask is built from the category of 0x6403, the code the logged record is expected
    // to carry.
    hook->setLevelMasks(2, 1u << MsgHook::categoryOf(0x6403));
    System::getLogger()->addHook(hook);
    auto sink = smart_ptr<RecordingOstream>::create();
    {
        UnicodeTranscodeWriter writer(sink, CharCoding::CES::UTF_16LE);
        writer.writeCode(0x41);
        // The sink fails before the writer's scope ends, so the destructor's flush of the waiting
        // 'A' fails. The test expects one logged message, no exception and no bytes in the sink.
        sink->failing = true;
    }
    // The hook is removed before checking, so later logging cannot add records.
    System::getLogger()->removeHook(hook);
    ASSERT_EQ(hook->texts.size(), 1u);
    EXPECT_EQ(hook->texts[0], "Failed to flush buffer.");
    EXPECT_EQ(hook->codes[0], 0x6403u);
    EXPECT_TRUE(sink->bytes.empty());
}

class UnicodeTranscodeWriterOracle : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!char_test::haveCommand("iconv"))
            MISSING_PREREQUISITE() << "iconv is not installed";
    }
};

// iconv decodes what the writer wrote, with and without a mark, back into
// the code points written.
TEST_F(UnicodeTranscodeWriterOracle, IconvDecodesWhatTheWriterEncodes)
{
    // The generic UTF-16 and UTF-32 rows are written with a mark, and iconv needs that mark to
    // learn the byte order.
    struct Scheme {
        CharCoding::CES ces;
        bool mark;
        const char* iconvName;
    } schemes[] = {
        {CharCoding::CES::UTF_8N, false, "UTF-8"},     {CharCoding::CES::UTF_16BE, false, "UTF-16BE"},
        {CharCoding::CES::UTF_16LE, false, "UTF-16LE"}, {CharCoding::CES::UTF_32BE, false, "UTF-32BE"},
        {CharCoding::CES::UTF_32LE, false, "UTF-32LE"}, {CharCoding::CES::UTF_16BE, true, "UTF-16"},
        {CharCoding::CES::UTF_16LE, true, "UTF-16"},   {CharCoding::CES::UTF_32BE, true, "UTF-32"},
        {CharCoding::CES::UTF_32LE, true, "UTF-32"},
    };
    std::mt19937 rng(1212);
    for (int round = 0; round < 3; ++round) {
        std::vector<uint32_t> text = char_test::randomText(rng, 400 + 300 * round);
        // The first character is forced to 'A' so random text cannot begin with U+FEFF, which
        // would look like a mark.
        text[0] = 0x41;
        std::string expected = char_test::utf32be(text);
        for (const Scheme& s : schemes) {
            std::string bytes = written(s.ces, text, s.mark);
            EXPECT_EQ(char_test::iconv(s.iconvName, "UTF-32BE", bytes), expected) << s.iconvName;
        }
        // UTF-8 with its mark: the mark is the first character iconv sees.
        std::string withMark = written(CharCoding::CES::UTF_8, text, true);
        // iconv keeps the UTF-8 mark as the character U+FEFF, which is 00 00 FE FF in UTF-32BE
        // ahead of the text.
        EXPECT_EQ(char_test::iconv("UTF-8", "UTF-32BE", withMark), std::string("\0\0\xFE\xFF", 4) + expected);
    }
}
