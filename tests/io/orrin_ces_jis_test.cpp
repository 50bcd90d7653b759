#include "orrin_ces_jis.h"
#include "orrin_exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using orrin::xchar_t;

std::string bytesOf(const orrin::String& s) { return std::string(s.c_str(), s.length()); }

std::vector<uint32_t> codesOf(const orrin::Xstring& x) { return std::vector<uint32_t>(x.c_xstr(), x.c_xstr() + x.length()); }

std::vector<uint32_t> decode(const std::string& bytes)
{
    return codesOf(orrin::CesJis().decodeToXstring(bytes.data(), uint32_t(bytes.size())));
}

std::vector<uint32_t> toUcs2(const std::string& bytes)
{
    orrin::Xstring out(orrin::CharCoding::CCS::UCS2);
    orrin::CesJis().toUcs2(out, bytes.data(), uint32_t(bytes.size()));
    return codesOf(out);
}

TEST(CesJis, EncodingShiftsAndReturnsToAscii)
{
    orrin::CesJis jis;
    EXPECT_EQ(jis.ces(), orrin::CharCoding::CES::ISO_2022_JP);
    EXPECT_EQ(jis.ccs(), orrin::CharCoding::CCS::JIS);
    struct Case {
        std::vector<xchar_t> units;
        std::string bytes;
    } cases[] = {
        {{0x61, 0x3042, 0xFF71, 0x62}, "a\x1B$B$\"\x1B(B\x0E\x31\x0F" "b"},
        {{0x3042}, "\x1B$B$\"\x1B(B"},
        {{0}, "\x1B$B!)\x1B(B"},
        // Katakana at the end is shifted back in; ASCII is still designated.
        {{0xFF71}, "\x0E\x31\x0F"},
        {{0xFF71, 0x3042}, "\x0E\x31\x0F\x1B$B$\"\x1B(B"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bytesOf(jis.fromUcs2(c.units.data(), uint32_t(c.units.size()))), c.bytes);
        if (c.units[0] != 0) {
            EXPECT_EQ(toUcs2(c.bytes), std::vector<uint32_t>(c.units.begin(), c.units.end()));
        }
    }
    // Values that are no JIS code take the fallback, never their low bits.
    const xchar_t codes[] = {0xE9, 0x12422};
    EXPECT_EQ(bytesOf(jis.encode(codes, 2)), "\x1B$B!)!)\x1B(B");
}

TEST(CesJis, DecodingFollowsTheSequences)
{
    struct Case {
        std::string bytes;
        std::vector<uint32_t> codes;
    } cases[] = {
        {"\x1B(I1", {0xB1}},
        {"\x0E\x31\x0F\x41", {0xB1, 0x41}},
        {"\x1B(ZA", {0x28, 0x5A, 0x41}},
        {std::string("A\0B", 3), {0x41, 0x42}},
        {"\x1B$B$", {0x24}},
        {"\x1B$(D$\"", {0x2422}},
        {"\x1B&@\x1B$B$\"", {0x2422}},
        // A line end inside JIS X 0208 is not swallowed by a pair.
        {"\x1B$B$\n$\"", {0x24, 0x0A, 0x2422}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decode(c.bytes), c.codes);
}

} // namespace
