/*
 * Checks that StdFile wrappers of the standard streams never close the descriptor underneath, even
 * when close is called on two wrappers of stdout. It also checks that FileHandle, opened by a
 * standard descriptor number, gets a path name and refuses a second open. Descriptor 3 and an
 * out-of-range StdFile type are rejected with "Unsupported std file handle.".
 */
#include "orrin_exception.h"
#include "orrin_file_handle.h"
#include "orrin_std_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <string>

namespace {

// Returns the message of the orrin::exception f throws, storing its code when code is given. If
// nothing is thrown it returns a marker text, so the string comparisons fail visibly.
std::string thrownMessage(const std::function<void()>& f, int32_t* code = nullptr)
{
    try {
        f();
    } catch (const orrin::exception& e) {
        if (code != nullptr)
            *code = e.getCode();
        return e.what();
    }
    return "(nothing thrown)";
}

TEST(StdFile, StandardStreamsAreNeverClosed)
{
    {
        orrin::StdFile out(orrin::StdFile::STDOUT);
        orrin::StdFile again(orrin::StdFile::STDOUT);
        out.close();
        again.close();
    }
    // Descriptor 1 is still valid after two close calls and both destructors.
    EXPECT_NE(fcntl(1, F_GETFD), -1);
    EXPECT_NE(fflush(stdout), EOF);
    orrin::FileHandle h;
    h.open(2);
    // Opening descriptor 2 gives the path "stderr".
    EXPECT_EQ(h.getPath(), orrin::String("stderr"));
    EXPECT_EQ(thrownMessage([&] { h.open(1); }), "File is already opened.");
    orrin::FileHandle bad;
    int32_t code = 0;
    EXPECT_EQ(thrownMessage([&] { bad.open(3); }, &code), "Unsupported std file handle.");
    EXPECT_EQ(code, orrin::ErrorCode::ARGUMENT_REQUIRED);
    EXPECT_EQ(thrownMessage([] { orrin::StdFile f(static_cast<orrin::StdFile::TYPE>(5)); }),
              "Unsupported std file handle.");
}

} // namespace
