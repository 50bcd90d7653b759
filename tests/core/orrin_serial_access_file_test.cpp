/*
 * Checks SerialAccessFile reading against files written into a temporary directory: readFully,
 * skip and readAll on a 10000-byte file, then the error a file too short for readFully gives. put
 * writes the content in binary mode, and thrownMessage runs a call and returns the library
 * exception's message, storing its code when asked.
 */
#include "orrin_exception.h"
#include "orrin_serial_access_file.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

namespace {

using test_support::TempDir;

void put(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

std::string thrownMessage(const std::function<void()>& f, int32_t* code = nullptr)
{
    try {
        f();
    } catch (const orrin::exception& e) {
        if (code != nullptr)
            *code = e.getCode();
        return e.what();
    }
    // Reached only when f returns normally; *code is then left as it was.
    return "(nothing thrown)";
}

TEST(SerialAccessFile, ReadFullyReadAllAndSkip)
{
    TempDir dir;
    const std::string path = dir.file("f");
    put(path, std::string(10000, 'z'));
    orrin::SerialAccessFile f(path.c_str(), "r");
    uint8_t buf[16];
    EXPECT_EQ(f.readFully(buf, 0), 0u);
    // skip returns 4096, not 10000, so one call moves ahead at most that far; after the 4-byte
    // read, 10000 - 4100 bytes are left for readAll.
    EXPECT_EQ(f.skip(10000), 4096u);
    EXPECT_EQ(f.readFully(buf, 4), 4u);
    EXPECT_EQ(f.readAll().length(), 10000u - 4100u);
    EXPECT_EQ(f.skip(1), 0u);
    f.close();

    put(path, "abcd");
    orrin::SerialAccessFile g(path.c_str(), "r");
    int32_t code = 0;
    // The file now holds four bytes, so asking readFully for ten raises END_OF_STREAM.
    thrownMessage([&] { g.readFully(buf, 10); }, &code);
    EXPECT_EQ(code, orrin::ErrorCode::END_OF_STREAM);
}

} // namespace
