/*
 * Tests StringUtil's integer-to-text helpers and format. One itoa overload appends to a given
 * String and returns how many characters it added, and another returns a new String. Edge values
 * and invalid radixes are checked by hand, and random values in every radix from 2 to 36 are
 * compared with std::to_chars.
 */
#include "orrin_exception.h"
#include "orrin_string_util.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace {

using orrin::String;
using orrin::StringUtil;

std::string text(const String& s) { return std::string(s.c_str(), s.length()); }

TEST(StringUtil, ItoaEdgeCases)
{
    String out("x=");
    // Returns only the added length: "-ff" is 3 characters, while out grows from 2 to 5.
    EXPECT_EQ(StringUtil::itoa(out, -255, 16, false), 3u);
    EXPECT_EQ(text(out), "x=-ff");
    EXPECT_EQ(text(StringUtil::itoa(-255, 16, true)), "-FF");
    // The digits must come out right although the magnitude of INT64_MIN does not fit in int64_t.
    EXPECT_EQ(text(StringUtil::itoa(INT64_MIN, 10, false)), "-9223372036854775808");
    EXPECT_EQ(text(StringUtil::uitoa(0, 10, false)), "0");
    EXPECT_EQ(text(StringUtil::uitoa(UINT64_MAX, 2, false)), std::string(64, '1'));
    EXPECT_EQ(text(StringUtil::uitoa(35, 36, true)), "Z");
    // Radix 0 and 1 give no usable digit set, and 37 lies past the 36 digits '0'-'9' plus 'A'-'Z',
    // so each must throw.
    for (uint32_t radix : {0u, 1u, 37u}) {
        try {
            StringUtil::itoa(1, radix, false);
            FAIL() << radix;
        } catch (const orrin::logic_exception& e) {
            EXPECT_EQ(e.getCode(), orrin::ErrorCode::ARGUMENT_REQUIRED);
            EXPECT_STREQ(e.what(), "Invalid radix.");
        }
    }
}

// std::to_chars is the reference for every radix.
TEST(StringUtil, ItoaMatchesToChars)
{
    std::mt19937_64 rng(7);
    for (int i = 0; i < 20000; ++i) {
        // Shifting right by a random 0 to 63 bits spreads values over every magnitude, instead of
        // leaving nearly all of them near the top of the range.
        int64_t v = static_cast<int64_t>(rng()) >> (rng() % 64);
        // 2 + (0..34) gives radix 2 to 36, the range to_chars accepts.
        uint32_t radix = 2 + rng() % 35;
        // 80 bytes holds the longest result, 64 binary digits plus a sign.
        char buf[80];
        auto r = std::to_chars(buf, buf + sizeof(buf), v, radix);
        ASSERT_EQ(text(StringUtil::itoa(v, radix, false)), std::string(buf, r.ptr)) << v << " radix " << radix;
        uint64_t u = rng() >> (rng() % 64);
        r = std::to_chars(buf, buf + sizeof(buf), u, radix);
        std::string upper(buf, r.ptr);
        // to_chars writes lowercase letters, so the reference is raised to match uitoa called with
        // the uppercase flag.
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        ASSERT_EQ(text(StringUtil::uitoa(u, radix, true)), upper) << u << " radix " << radix;
    }
}

TEST(StringUtil, FormatBuildsANewString)
{
    EXPECT_EQ(text(StringUtil::format("%d items at %s", 3, "home")), "3 items at home");
    // An empty format gives an empty String.
    EXPECT_TRUE(StringUtil::format("").isEmpty());
}

} // namespace
