#include "orrin_exception.h"
#include "orrin_file_istream.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using test_support::TempDir;

TEST(FileIstream, EndIsStickyAndEmptyRequestsDoNotEnd)
{
    TempDir dir;
    const std::string path = dir.file("f");
    std::ofstream(path) << "abc";
    orrin::FileIstream in(orrin::String(path.c_str()));
    uint8_t buf[8];
    EXPECT_EQ(in.read(buf, 0), 0u);
    EXPECT_EQ(in.skip(0), 0u);
    EXPECT_FALSE(in.isEnd());
    EXPECT_EQ(in.skip(1), 1u);
    EXPECT_EQ(in.read(buf, 8), 2u);
    EXPECT_FALSE(in.isEnd());
    EXPECT_EQ(in.read(buf, 8), 0u);
    EXPECT_TRUE(in.isEnd());
    std::ofstream(path, std::ios::app) << "more";
    EXPECT_EQ(in.read(buf, 8), 0u);
    EXPECT_EQ(in.skip(8), 0u);
}

TEST(FileIstream, MissingFileRaisesFromTheConstructor)
{
    try {
        orrin::FileIstream in(orrin::String("/nonexistent/orrin/file"));
        FAIL();
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::FILE_OPEN_FAILED);
        EXPECT_STREQ(e.what(), "Failed to open the file: /nonexistent/orrin/file");
    }
}

TEST(FileIstream, SkipPassesOverOneBufferAtATime)
{
    TempDir dir;
    const std::string path = dir.file("f");
    std::ofstream(path) << std::string(10000, 'q') << "Z";
    orrin::FileIstream in(orrin::String(path.c_str()));
    EXPECT_EQ(in.skip(10000), 4096u);
    EXPECT_EQ(in.skipFully(10000 - 4096), 10000u - 4096u);
    EXPECT_EQ(in.readUint8(), 'Z');
}

} // namespace
