/*
 * Tests the orrin::crt replacements for C runtime routines. They cover digit and case tables,
 * string and memory copies that accept null and return the end of what they wrote, comparisons and
 * span counts, bounded formatted output, and allocation along with a few time and math calls.
 */
#include "orrin_atoi_defs.h"
#include "orrin_crt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(Crt, DigitTablesCoverEveryByte)
{
    // c2n gives digits and letters of either case the values 0 to 35, and any other byte 0xFF.
    EXPECT_EQ(orrin::crt::c2n('z'), 35u);
    EXPECT_EQ(orrin::crt::c2n('Z'), 35u);
    EXPECT_EQ(orrin::crt::c2n('7'), 7u);
    EXPECT_EQ(orrin::crt::c2n('/'), 0xFFu);
    EXPECT_EQ(orrin::crt::c2n(0xC3), 0xFFu);
    // Only the low byte counts here: 0x100 + 'a' yields 'a''s value, 10.
    EXPECT_EQ(orrin::crt::c2n(0x100 + 'a'), 10u);
    // For every one of the 36 values, the upper-case and lower-case digit tables are the inverse
    // of c2n.
    for (uint32_t n = 0; n < 36; ++n) {
        EXPECT_EQ(orrin::crt::c2n(static_cast<unsigned char>(orrin::AtoiDefs::TBL_N2HA[n])), n);
        EXPECT_EQ(orrin::crt::c2n(static_cast<unsigned char>(orrin::AtoiDefs::TBL_N2LA[n])), n);
    }
    EXPECT_EQ(orrin::AtoiDefs::TBL_N2HA[33], 'X');
    EXPECT_EQ(orrin::AtoiDefs::TBL_N2LA[33], 'x');
}

TEST(Crt, CaseFoldingIsAsciiOnly)
{
    EXPECT_EQ(orrin::crt::toupper('a'), 'A');
    EXPECT_EQ(orrin::crt::tolower('Q'), 'q');
    // Bytes outside ASCII such as 0xE4 are returned unchanged.
    EXPECT_EQ(orrin::crt::toupper(0xE4), 0xE4);
    EXPECT_EQ(orrin::crt::tolower('@'), '@');
}

TEST(Crt, CopiesAcceptNullAndReturnTheirEnd)
{
    EXPECT_EQ(orrin::crt::strlen(nullptr), 0u);
    char buffer[16];
    // strcpy returns a pointer to the terminating zero it wrote, here buffer + 3.
    EXPECT_EQ(orrin::crt::strcpy(buffer, "abc"), buffer + 3);
    EXPECT_STREQ(buffer, "abc");
    // A null source copies nothing and returns the destination.
    EXPECT_EQ(orrin::crt::strcpy(buffer, nullptr), buffer);
    orrin::crt::strncpy(buffer, "abcdef", 3);
    EXPECT_STREQ(buffer, "abc");
    char large[512];
    orrin::crt::strncpy(large, "ab", 511);
    EXPECT_STREQ(large, "ab");
    orrin::crt::strncpy(buffer, "xyz", 0);
    // With n = 0 strncpy still writes a terminator, so it stores at most n bytes followed by a
    // zero.
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(orrin::crt::memcpy(buffer, "12", 0), buffer);
    EXPECT_EQ(orrin::crt::memcpy(buffer, "12", 2), buffer + 2);
    // The ranges overlap: "12" moved right by one gives "112", and the return value is the end of
    // the destination.
    EXPECT_EQ(orrin::crt::memmove(buffer + 1, buffer, 2), buffer + 3);
    EXPECT_EQ(std::memcmp(buffer, "112", 3), 0);
    // Only the low byte of 0x161 is used, 0x61 or 'a'.
    EXPECT_EQ(orrin::crt::memset(buffer, 0x161, 4), buffer);
    EXPECT_EQ(std::memcmp(buffer, "aaaa", 4), 0);
    // Zero-length ranges always compare equal.
    EXPECT_TRUE(orrin::crt::memeq("ab", "cd", 0));
    EXPECT_FALSE(orrin::crt::memeq("ab", "ac", 2));
}

TEST(Crt, ComparisonsAndSpans)
{
    EXPECT_TRUE(orrin::crt::streq("a", "a"));
    EXPECT_FALSE(orrin::crt::streq("a", "b"));
    EXPECT_TRUE(orrin::crt::strneq("abc", "abd", 2));
    EXPECT_TRUE(orrin::crt::strneq("x", "y", 0));
    EXPECT_FALSE(orrin::crt::strneq("abc", "abd", 3));
    // strcspn counts the bytes before the first byte from the set: "hello" is 5.
    EXPECT_EQ(orrin::crt::strcspn("hello, world", ", "), 5u);
    EXPECT_EQ(orrin::crt::strcspn(nullptr, ","), 0u);
    EXPECT_EQ(orrin::crt::strncspn("key=value", 9, "=;"), 3u);
    // The length bounds the scan even when no delimiter lies inside it.
    EXPECT_EQ(orrin::crt::strncspn("key=value", 3, "=;"), 3u);
    EXPECT_EQ(orrin::crt::strncspn(nullptr, 3, "="), 0u);
}

TEST(Crt, FormattedOutputGoesThroughTheLibraryEngine)
{
    char buffer[1100];
    // %Qu prints a 64-bit unsigned value; 2^40 is 1099511627776, whose 13 digits plus "n=" make
    // 15.
    EXPECT_EQ(orrin::crt::sprintf(buffer, sizeof buffer, "%s=%Qu", "n", static_cast<uint64_t>(1) << 40), 15u);
    EXPECT_STREQ(buffer, "n=1099511627776");
    EXPECT_EQ(orrin::crt::fdprintf(3, "ignored %d", 1), 0u);
}

// The caller's size bounds the text and the zero byte always follows it, so a
// small buffer is never overrun and a cut text is still a C string.
TEST(Crt, FormattedOutputStaysInsideTheCallersBuffer)
{
    char buffer[16];
    orrin::crt::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(orrin::crt::sprintf(buffer, 6, "%s", "overlong text"), 5u);
    EXPECT_STREQ(buffer, "overl");
    // The zero lands in buffer[5], and the byte after it is untouched.
    EXPECT_EQ(buffer[6], 'x');
    EXPECT_EQ(orrin::crt::sprintf(buffer, 0, "%d", 1), 0u);
    // Size 0 writes nothing, not even a terminator.
    EXPECT_EQ(buffer[0], 'o');
    EXPECT_EQ(orrin::crt::sprintf(nullptr, 8, "%d", 1), 0u);
    std::string big(3000, 'a');
    std::vector<char> exact(big.size() + 1, 'x');
    // A 3000-byte text in a 3001-byte buffer is stored whole.
    EXPECT_EQ(orrin::crt::sprintf(exact.data(), static_cast<uint32_t>(exact.size()), "%s", big.c_str()), 3000u);
    EXPECT_EQ(std::string(exact.data()), big);
}

TEST(Crt, AllocationOfZeroIsUsable)
{
    void* block = orrin::crt::malloc(0);
    ASSERT_NE(block, nullptr);
    static_cast<char*>(block)[0] = 1;
    // realloc to 0 returns a usable non-null block rather than only freeing.
    block = orrin::crt::realloc(block, 0);
    ASSERT_NE(block, nullptr);
    orrin::crt::free(block);
    auto* zeroed = static_cast<unsigned char*>(orrin::crt::zmalloc(64));
    ASSERT_NE(zeroed, nullptr);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(zeroed[i], 0);
    orrin::crt::free(zeroed);
    // realloc of null behaves as an allocation.
    void* fresh = orrin::crt::realloc(nullptr, 8);
    EXPECT_NE(fresh, nullptr);
    orrin::crt::free(fresh);
    EXPECT_GT(orrin::crt::time(), 1600000000);
    EXPECT_EQ(orrin::crt::floor(2.7), 2.0);
    EXPECT_EQ(orrin::crt::pow(2.0, 10.0), 1024.0);
}

} // namespace
