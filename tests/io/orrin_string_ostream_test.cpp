/*
 * Checks that StringOstream overwrites at the seek position, extends past the end, clears and
 * rejects a bad seek mode.
 */
#include "orrin_exception.h"
#include "orrin_string_ostream.h"

#include <gtest/gtest.h>

namespace {

TEST(StringOstream, OverwritesClearsAndSeeks)
{
    orrin::StringOstream out;
    out.write("abc");
    out.seek(1, 0);
    // Writing from position 1 overwrites "bc" and extends the text to "axyz".
    out.write("xyz");
    EXPECT_TRUE(*out.getString() == "axyz");
    out.seek(0, 0);
    out.writef("%d", 42);
    EXPECT_TRUE(*out.getString() == "42yz");
    out.seek(0, 2);
    out.write("0123456789");
    out.clear();
    // clear empties the text and moves the position back to 0, so after "ab" the position is 2.
    out.write("ab");
    EXPECT_TRUE(*out.getString() == "ab");
    EXPECT_EQ(out.seek(0, 1), 2u);
    try {
        out.seek(0, 9);
        FAIL();
    } catch (const orrin::exception& e) {
        EXPECT_STREQ(e.what(), "Invalid seek mode: 9");
    }
}

} // namespace
