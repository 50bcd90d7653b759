/*
 * Checks that StringIstream reads from its own copy of the text, clamps seeks to the text and
 * rejects a bad seek mode.
 */
#include "orrin_exception.h"
#include "orrin_string_istream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(StringIstream, ReadsItsOwnCopy)
{
    orrin::String source("hello world, long enough to live in a shared block");
    orrin::String shared(source);
    orrin::StringIstream in(shared);
    // Writing into either String after construction must not change what the stream reads.
    source.getWritable().data[0] = 'J';
    shared.getWritable().data[0] = 'Y';
    orrin::Bytes first = in.readFully(5);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.data()), 5), "hello");
}

TEST(StringIstream, SeekClampsToTheText)
{
    orrin::StringIstream in(orrin::String("0123456789"));
    EXPECT_EQ(in.skip(4), 4u);
    EXPECT_EQ(in.seek(0, 1), 4u);
    // seek takes an offset and a mode: 0 from the start, 1 from the current position, 2 from the
    // end. From 4, an offset of -20 clamps to 0; -3 from the end of 10 gives 7; 100 clamps to 10.
    EXPECT_EQ(in.seek(-20, 1), 0u);
    EXPECT_EQ(in.seek(-3, 2), 7u);
    // peek(1) gives all 3 bytes left from position 7.
    EXPECT_EQ(in.peek(1).length, 3u);
    EXPECT_EQ(in.readUint8(), '7');
    EXPECT_EQ(in.seek(100, 0), 10u);
    EXPECT_TRUE(in.isEnd());
    try {
        in.seek(1, -1);
        FAIL();
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::INVALID_ARGUMENT);
        EXPECT_STREQ(e.what(), "Invalid seek mode: -1");
    }
    in.replace(orrin::String("ab"));
    uint32_t eol = 9;
    // With no line end in "ab", readLine sets eol to 0.
    orrin::String line = in.readLine(&eol, nullptr);
    EXPECT_TRUE(line == "ab");
    EXPECT_EQ(eol, 0u);
}

} // namespace
