/*
 * Tests String's contracts. A null mark comes only from a null pointer and is cleared by any
 * preparing write. Storage is inline up to 15 bytes and then moves to a block with headroom.
 * Comparison orders bytes as signed values, and case folding touches only ASCII letters. Other
 * tests cover parsing in base 0, bounds and argument checks for insert, chop, fix and assign,
 * shared storage with other Strings and Bytes, wiping of secure strings, and printf-style
 * formatting.
 */
#include "orrin_bytes.h"
#include "orrin_exception.h"
#include "orrin_memory_util.h"
#include "orrin_string.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {

using orrin::String;

// Returns the code of the thrown orrin::exception, or -1 when f returns, so "no throw" differs
// from every checked code.
template <typename F>
int32_t thrownCode(F f)
{
    try {
        f();
    } catch (const orrin::exception& e) {
        return e.getCode();
    }
    return -1;
}

// Uses the explicit length so that embedded zero bytes survive into the comparison.
std::string text(const String& s) { return std::string(s.c_str(), s.length()); }

TEST(String, NullStateComesFromANullPointerAndGoesWithTheFirstWrite)
{
    // Only the null-pointer constructor yields the null mark; String() and String("") do not, as
    // the last checks show.
    String s(static_cast<const char*>(nullptr));
    EXPECT_TRUE(s.isNull());
    EXPECT_TRUE(s.isEmpty());
    EXPECT_STREQ(s.c_str(), "");
    // Appending nothing, clearing and copying all keep the mark, while assign removes it.
    s.append("");
    EXPECT_TRUE(s.isNull());
    s.clear();
    EXPECT_TRUE(s.isNull());
    String copy(s);
    EXPECT_TRUE(copy.isNull());
    s.assign("a");
    EXPECT_FALSE(s.isNull());
    EXPECT_EQ(text(s), "a");
    // setNull(true) also leaves the string empty.
    s.setNull(true);
    EXPECT_TRUE(s.isNull());
    EXPECT_TRUE(s.isEmpty());
    s.setNull(false);
    EXPECT_FALSE(s.isNull());
    EXPECT_FALSE(String().isNull());
    EXPECT_FALSE(String("").isNull());

    // Every preparing operation clears the mark.
    auto fromNull = [](auto op) {
        String n(static_cast<const char*>(nullptr));
        op(n);
        return n.isNull();
    };
    // Even operations that add no visible text, such as reserve, prepareAppend and fix(0), clear
    // the mark.
    EXPECT_FALSE(fromNull([](String& n) { n.append('x'); }));
    EXPECT_FALSE(fromNull([](String& n) { n.prepend('x'); }));
    EXPECT_FALSE(fromNull([](String& n) { n.insert(0, "x"); }));
    EXPECT_FALSE(fromNull([](String& n) { n.reserve(100); }));
    EXPECT_FALSE(fromNull([](String& n) { n.resize(3, 'r'); }));
    EXPECT_FALSE(fromNull([](String& n) { n.prepareAppend(4); }));
    EXPECT_FALSE(fromNull([](String& n) { n.fix(0); }));
}

TEST(String, FifteenCharactersStayInlineAndTheSixteenthMovesToABlock)
{
    String s("0123456789abcde");
    // Up to 15 bytes plus the terminator live inside the object itself, so c_str points at the
    // String.
    EXPECT_EQ(static_cast<const void*>(s.c_str()), static_cast<const void*>(&s));
    EXPECT_EQ(s.capacity(), 15u);
    s.append('f');
    // A 256-byte block with 64 bytes of headroom before the text leaves 256 - 64 - 1 = 191 bytes
    // of capacity after the terminator.
    EXPECT_EQ(s.capacity(), 191u);
    EXPECT_EQ(s.headroom(), 64u);
    // The block starts headroom bytes before the text.
    EXPECT_EQ(orrin::MemoryUtil::getBlockSize(s.c_str() - 64), 256u);
}

TEST(String, CompareOrdersBytesAsSignedValues)
{
    struct Case {
        std::string a, b;
        int expected;
    };
    // Bytes compare as signed values: 0xE3 is -29, below 'A' (65), and 0xFF (-1) is above 0x80
    // (-128). A proper prefix sorts first, so "a\0" is greater than "a".
    const Case cases[] = {
        {"\xE3", "A", -1}, {"A", "\xE3", 1},   {"\x80", "\x7F", -1}, {"\xFF", "\x80", 1}, {"ab", "abc", -1},
        {"abc", "ab", 1},  {"abc", "abc", 0}, {"", "", 0},          {"", "\xFF", -1},
        {std::string("a\0", 2), "a", 1},
    };
    for (const Case& c : cases) {
        String a(c.a.data(), c.a.size());
        String b(c.b.data(), c.b.size());
        EXPECT_EQ(a.compare(b), c.expected) << c.a << " / " << c.b;
        EXPECT_EQ(a < b, c.expected < 0);
        EXPECT_EQ(a == b, c.expected == 0);
    }
    // Bytes orders the same bytes unsigned.
    orrin::Bytes e3(reinterpret_cast<const uint8_t*>("\xE3"), 1);
    orrin::Bytes capitalA(reinterpret_cast<const uint8_t*>("A"), 1);
    // Bytes reads 0xE3 as 227, above 65, so it orders the same pair the other way.
    EXPECT_EQ(e3.compare(capitalA), 1);
}

TEST(String, EqualsWithEmbeddedNul)
{
    String s("ab\0", 3);
    // The one-argument form accepts "ab" for the three bytes "ab\0", while the counted form with
    // length 2 does not.
    EXPECT_TRUE(s.equals("ab"));
    EXPECT_TRUE(s == "ab");
    EXPECT_FALSE(s.equals("ab", 2));
    EXPECT_TRUE(s.equals("ab\0", 3));
    // An embedded zero byte before the end means the text is not a C string.
    EXPECT_FALSE(s.isCstring());
    EXPECT_TRUE(String("ab").isCstring());
    EXPECT_FALSE(s.equals(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(s != "abc");
    EXPECT_TRUE(String("x") != String("y"));
}

TEST(String, CasecmpFoldsAsciiOnly)
{
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // Folding is to upper case, so '[' (91) compares above 'a' folded to 'A' (65). Non-ASCII bytes
    // stay unfolded and signed: 0xE4 (-28) is above 0xC4 (-60).
    const Case cases[] = {
        {"abc", "ABC", 0},   {"abc", "abd", -1}, {"ABD", "abc", 1},   {"abc", "ab", 1},   {"ab", "abc", -1},
        {"", "", 0},         {"\xE3", "a", -1},  {"a", "\xE3", 1},    {"\xE4", "\xC4", 1}, {"[", "a", 1},
        {"\xE3" "x", "\xE3" "X", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(String(c.a).casecmp(c.b), c.expected) << c.a << " / " << c.b;
        EXPECT_EQ(String(c.a).casecmp(String(c.b)), c.expected) << c.a << " / " << c.b;
    }
    // Against a zero-terminated text an exhausted text is a zero byte.
    EXPECT_EQ(String("ab\0", 3).casecmp("ab"), 1);
    // Signed 0xF0 (-16) compares below the zero byte that stands for the end of "AB".
    EXPECT_EQ(String("ab\xF0", 3).casecmp("AB"), -1);
    EXPECT_EQ(String(static_cast<const char*>(nullptr)).casecmp(""), 0);
    EXPECT_EQ(thrownCode([] { String("a").casecmp(static_cast<const char*>(nullptr)); }), orrin::ErrorCode::ARGUMENT_REQUIRED);
}

TEST(String, ToLowerFoldsAsciiLettersOnly)
{
    // Only ASCII letters change; the two bytes C3 84 and the brackets pass through, and the 17
    // bytes include both of them.
    EXPECT_EQ(text(String::toLower(orrin::cstring("MiXeD Case \xC3\x84 [Z]", 17))), "mixed case \xC3\x84 [z]");
    EXPECT_TRUE(String::toLower(orrin::cstring()).isEmpty());
    // 100 bytes exceed inline storage, so the block-backed path is covered too.
    String longText(std::string(100, 'Q').c_str());
    EXPECT_EQ(text(String::toLower(longText)), std::string(100, 'q'));
}

TEST(String, ToUintReadsBase0WithoutPlus)
{
    struct Case {
        const char* in;
        uint32_t expected;
    };
    // Parsing works like strtoul in base 0: "0x" means hex, a leading 0 means octal ("0017" is 15,
    // "0009" stops at 9 and gives 0), and leading spaces are skipped. A sign, overflow past
    // 4294967295, or no digits give 0, and trailing junk is ignored ("12ab" is 12).
    const Case cases[] = {{"0x10", 16}, {"010", 8}, {"+5", 0}, {"abc", 0}, {"  42", 42}, {"0", 0}, {"0017", 15}, {"0009", 0},
                          {"4294967295", 4294967295u}, {"4294967296", 0}, {"-1", 0}, {"12ab", 12}, {"", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(String(c.in).toUint(), c.expected) << c.in;
    EXPECT_EQ(String("ff").toUint(16), 255u);
}

TEST(String, InsertChecksItsPosition)
{
    String s("abc");
    // A position equal to the length is allowed and appends, as the later insert at 4 shows; one
    // past it raises.
    EXPECT_EQ(thrownCode([&] { s.insert(s.length() + 1, "x"); }), orrin::ErrorCode::INDEX_OUT_OF_RANGE);
    EXPECT_EQ(thrownCode([&] { s.insert(0, static_cast<const char*>(nullptr)); }), orrin::ErrorCode::ARGUMENT_REQUIRED);
    EXPECT_EQ(thrownCode([&] { s.insert(0, nullptr, 1); }), orrin::ErrorCode::ARGUMENT_REQUIRED);
    s.insert(0, "x");
    EXPECT_EQ(text(s), "xabc");
    s.insert(4, "yz");
    EXPECT_EQ(text(s), "xabcyz");
    s.insert(2, std::string(50, '-').c_str());
    EXPECT_EQ(text(s), "xa" + std::string(50, '-') + "bcyz");
    // The source points into s itself; the result shows the three dashes are inserted intact
    // despite the overlap.
    s.insert(1, s.c_str() + 2, 3);
    EXPECT_EQ(text(s), "x---a" + std::string(50, '-') + "bcyz");
}

TEST(String, ChopAndFix)
{
    String s("hello");
    // chop returns the new length, and chopping more than the length empties the string instead of
    // raising.
    EXPECT_EQ(s.chop(2), 3u);
    EXPECT_EQ(text(s), "hel");
    EXPECT_EQ(s.chop(100), 0u);
    EXPECT_TRUE(s.isEmpty());

    String shared(std::string(40, 'c').c_str());
    String other(shared);
    // Chopping a copy that shares storage leaves the original at 40 bytes.
    EXPECT_EQ(other.chop(10), 30u);
    EXPECT_EQ(shared.length(), 40u);
    EXPECT_EQ(text(other), std::string(30, 'c'));

    String f("abc");
    // The returned span lies past the current length; bytes written there become text only once
    // fix counts them.
    orrin::chars room = f.prepareAppend(3);
    std::memcpy(room.data, "def", 3);
    // fix beyond the free room raises and leaves the text unchanged.
    EXPECT_EQ(thrownCode([&] { f.fix(f.capacity() - f.length() + 1); }), orrin::ErrorCode::INDEX_OUT_OF_RANGE);
    EXPECT_EQ(text(f), "abc");
    f.fix(3);
    EXPECT_EQ(text(f), "abcdef");
}

TEST(String, ArgumentErrors)
{
    String s("keep");
    // A null pointer with a nonzero length raises ARGUMENT_REQUIRED, while a zero length is
    // accepted as nothing, as the final append shows.
    EXPECT_EQ(thrownCode([] { String x(nullptr, 1); }), orrin::ErrorCode::ARGUMENT_REQUIRED);
    EXPECT_EQ(thrownCode([&] { s.assign(static_cast<const char*>(nullptr)); }), orrin::ErrorCode::ARGUMENT_REQUIRED);
    EXPECT_EQ(thrownCode([&] { s.assign(nullptr, 1); }), orrin::ErrorCode::ARGUMENT_REQUIRED);
    EXPECT_EQ(thrownCode([&] { s.append(static_cast<const char*>(nullptr)); }), orrin::ErrorCode::ARGUMENT_REQUIRED);
    EXPECT_EQ(thrownCode([&] { s.append(nullptr, 1); }), orrin::ErrorCode::ARGUMENT_REQUIRED);
    EXPECT_EQ(thrownCode([&] { s.prepend(nullptr, 1); }), orrin::ErrorCode::ARGUMENT_REQUIRED);
    EXPECT_EQ(thrownCode([] { String::strlen(nullptr); }), orrin::ErrorCode::ARGUMENT_REQUIRED);
    EXPECT_EQ(text(s), "keep");
    s.append(nullptr, 0);
    EXPECT_EQ(text(s), "keep");
}

TEST(String, AppendSharesIntoAnEmptyStringAndCopiesOtherwise)
{
    String a(std::string(30, 'a').c_str());
    String b;
    // Appending into an empty string shares the source's storage (same pointer); the next append
    // copies, so a keeps 30 bytes.
    b.append(a);
    EXPECT_EQ(b.c_str(), a.c_str());
    b.append(a);
    EXPECT_EQ(text(b), std::string(60, 'a'));
    EXPECT_EQ(text(a), std::string(30, 'a'));
    b.prepend("<<", 2);
    b.append(orrin::cstring(">>", 2));
    EXPECT_EQ(text(b), "<<" + std::string(60, 'a') + ">>");
}

TEST(String, SecureStringWipesItsInlineBytesAndMarksItsBlocks)
{
    // Placement new into raw bytes lets the test inspect the object's memory after its destructor
    // has run.
    alignas(String) unsigned char place[sizeof(String)];
    String* s = new (place) String("password");
    s->setSecure(true);
    String copy(*s);
    // The secure flag carries over to copies.
    EXPECT_TRUE(copy.isSecure());
    s->~String();
    // The 16 inline bytes are zeroed by the destructor of a secure string.
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(place[i], 0) << i;

    String big("key");
    big.setSecure(true);
    big.append(std::string(200, 'k').c_str());
    // After growing into a block, the block, which starts headroom bytes before the text, is
    // marked secure.
    EXPECT_TRUE(orrin::MemoryUtil::isBlockSecure(big.c_str() - big.headroom()));
}

TEST(String, SharesStorageWithBytes)
{
    orrin::Bytes b(reinterpret_cast<const uint8_t*>("raw octets shared with a string"), 31);
    // The String points at the Bytes' data; appending copies first, so b keeps its 31 bytes.
    String s(b);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(s.c_str()), b.data());
    s.append('!');
    EXPECT_EQ(text(s), "raw octets shared with a string!");
    EXPECT_EQ(b.length(), 31u);
}

TEST(String, FormatMatchesSnprintf)
{
    char expected[2048];
    String s("old text");
    // format replaces the existing "old text" rather than appending to it.
    s.format("%s=%d/%u/%x", "key", -42, 4000000000u, 0xbeefu);
    std::snprintf(expected, sizeof(expected), "%s=%d/%u/%x", "key", -42, 4000000000u, 0xbeefu);
    EXPECT_EQ(text(s), expected);

    // Longer than one 512-byte reservation of the engine.
    std::string long1(700, 'L');
    // The return value is the number of bytes added, and "%5d" pads 7 with four spaces.
    uint32_t added = s.appendFormat("[%s|%5d]", long1.c_str(), 7);
    std::string all = std::string(expected) + "[" + long1 + "|    7]";
    EXPECT_EQ(added, all.size() - std::strlen(expected));
    EXPECT_EQ(text(s), all);

    // format returns the formatted string even when called on a temporary.
    String made = orrin::String().format("%c%c", 'o', 'k');
    EXPECT_EQ(text(made), "ok");
}

} // namespace
