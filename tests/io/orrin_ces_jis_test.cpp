#include "orrin_ces_jis.h"
#include "orrin_exception.h"

#include <gtest/gtest.h>

#include "outside_tool.h"
#include "prerequisite.h"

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

std::vector<uint32_t> toUcs4(const std::string& bytes)
{
    return codesOf(orrin::CesJis().toUcs4(bytes.data(), uint32_t(bytes.size())));
}

// Python's ISO-2022-JP decoding of each line with errors replaced, one
// UTF-16 unit per character (the texts here hold no character above U+FFFF).
std::vector<std::vector<uint32_t>> pythonDecodes(const std::vector<std::string>& lines)
{
    const std::string script = std::string(outside_tool::PYTHON) +
                               " -c \"import sys\n"
                               "for line in sys.stdin.buffer.read().split(b'\\n')[:-1]:\n"
                               "    print(' '.join('%x' % ord(c) for c in line.decode('iso2022_jp', 'replace')))\n\"";
    std::vector<std::vector<uint32_t>> result;
    for (const std::string& line : outside_tool::splitLines(outside_tool::run(script, outside_tool::joinLines(lines)))) {
        std::vector<uint32_t> units;
        for (size_t at = 0; at < line.size();) {
            size_t used = 0;
            units.push_back(uint32_t(std::stoul(line.substr(at), &used, 16)));
            at += used;
        }
        result.push_back(units);
    }
    return result;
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

// 7-bit text never holds a byte with bit 7 set; such a byte, and a byte the
// katakana shift moves past the katakana, is U+FFFD, never the kanji the
// Shift_JIS arithmetic would make of it, and never costs its neighbours.
TEST(CesJis, BytesThatAreNoJisCodeBecomeTheReplacementCharacter)
{
    constexpr uint32_t R = 0xFFFD;
    struct Case {
        std::string bytes;
        std::vector<uint32_t> units;
        bool pythonAgrees; // false where the input uses SO, which Python's codec lacks
    } cases[] = {
        {"A\xE3" "B", {0x41, R, 0x42}, true},
        {"A\xFF" "B", {0x41, R, 0x42}, true},
        {"A\x80\xA0\xE0\xE3\xFF" "B", {0x41, R, R, R, R, R, 0x42}, true},
        {"\xB1", {R}, true},
        {"\x1B$B\xE3$\"\x1B(B", {R, 0x3042}, true},
        {"\x1B$B$\"\xE3\x1B(BA", {0x3042, R, 0x41}, true},
        {"\x1B(I\xB1" "1", {R, 0xFF71}, false},
        {"\x0E\x31\xE3\x0F", {0xFF71, R}, false},
        {"\x0E\x31\x60\x7E\x0F", {0xFF71, R, R}, false},
        {"\x0E\x31\r\n\x20\x31\x0F", {0xFF71, 0x0D, 0x0A, 0x20, 0xFF71}, false},
    };
    std::vector<std::string> judged;
    std::vector<std::vector<uint32_t>> expected;
    for (const Case& c : cases) {
        EXPECT_EQ(toUcs2(c.bytes), c.units) << c.bytes;
        EXPECT_EQ(toUcs4(c.bytes), c.units) << c.bytes;
        if (c.pythonAgrees) {
            judged.push_back(c.bytes);
            expected.push_back(c.units);
        }
    }
    // A control byte keeps its meaning in the katakana shift.
    EXPECT_EQ(decode("\x0E\x31\n\x31"), (std::vector<uint32_t>{0xB1, 0x0A, 0xB1}));
    if (!outside_tool::havePython())
        MISSING_PREREQUISITE() << "/usr/bin/python3 is not installed";
    EXPECT_EQ(pythonDecodes(judged), expected);
}

} // namespace
