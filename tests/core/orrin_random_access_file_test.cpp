/*
 * Checks RandomAccessFile::seek on a 10-byte file: origin 2 counts from the end, 1 from the
 * current position, and a negative absolute position throws.
 */
#include "orrin_exception.h"
#include "orrin_random_access_file.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using test_support::TempDir;

void put(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

TEST(RandomAccessFile, SeeksAndTells)
{
    TempDir dir;
    const std::string path = dir.file("f");
    put(path, "0123456789");
    orrin::RandomAccessFile f(path.c_str(), "r");
    // 10 - 3 gives 7; the one-byte read moves to 8, so -7 from there gives 1.
    EXPECT_EQ(f.seek(-3, 2), 7u);
    uint8_t b;
    f.read(&b, 1);
    EXPECT_EQ(b, '7');
    EXPECT_EQ(f.seek(-7, 1), 1u);
    EXPECT_THROW(f.seek(-5, 0), orrin::exception);
}

} // namespace
