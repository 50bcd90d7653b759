/*
 * Checks SwitchingOstream. It fills a fixed byte area first, then sends all further output to a
 * second stream and sets the caller's flag. A second stream is required, and an empty area sends
 * everything on without setting the flag.
 */
#include "orrin_bytes_ostream.h"
#include "orrin_exception.h"
#include "orrin_switching_ostream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SwitchingOstream, FillsTheAreaThenSendsTheRestOn)
{
    uint8_t area[8];
    orrin::BytesOstream second;
    bool switched = true;
    orrin::SwitchingOstream out(orrin::bytes(area, 8), &second, &switched);
    // The constructor sets the flag to false.
    EXPECT_FALSE(switched);
    EXPECT_EQ(out.write("12345"), 5u);
    EXPECT_FALSE(switched);
    EXPECT_EQ(out.getRemaining().length, 3u);
    // Three bytes are free, so "abc" fills the area, "de" goes to the second stream and the flag
    // is set.
    EXPECT_EQ(out.post(reinterpret_cast<const uint8_t*>("abcde"), 5), 5u);
    EXPECT_TRUE(switched);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(area), 8), "12345abc");
    EXPECT_EQ(second.getBytes()->length(), 2u);
    // Later writes go straight to the second stream.
    out.write("fg");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(second.getBytes()->data()), 4), "defg");
}

TEST(SwitchingOstream, EmptyAreaNeverSetsTheFlagAndSecondIsRequired)
{
    orrin::BytesOstream second;
    bool switched = true;
    // An empty area sends everything to the second stream from the start.
    orrin::SwitchingOstream out(orrin::bytes(), &second, &switched);
    out.write("abc");
    EXPECT_FALSE(switched);
    EXPECT_EQ(second.getBytes()->length(), 3u);
    try {
        // A null second stream throws ARGUMENT_REQUIRED, even with a null flag.
        orrin::SwitchingOstream bad(orrin::bytes(), nullptr, nullptr);
        FAIL();
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::ARGUMENT_REQUIRED);
        EXPECT_STREQ(e.what(), "Second output stream is required.");
    }
}

} // namespace
