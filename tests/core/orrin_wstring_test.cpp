#include "orrin_wstring.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "../io/char_test_support.h"
#include "orrin_exception.h"
#include "orrin_memory_util.h"
#include "orrin_unicode_util.h"
#include "prerequisite.h"

using namespace orrin;

namespace {

std::vector<uint32_t> unitsOf(const Wstring& w)
{
    return std::vector<uint32_t>(w.c_wstr(), w.c_wstr() + w.length());
}

int32_t codeOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const orrin::exception& e) {
        return e.getCode();
    }
    return 0;
}

} // namespace

TEST(Wstring, FromUtf8)
{
    struct Case {
        std::string utf8;
        std::vector<uint32_t> units;
    } cases[] = {
        {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
        {"\xFF", {0xFFFD}},
        {"a\xC3\xA9\xE3\x81\x82", {0x61, 0xE9, 0x3042}},
        {"\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},
        // A stray byte before a quote must not eat the quote.
        {"\xE9\"", {0xFFFD, 0x22}},
        {"\xF0\x9F\x98\"", {0xFFFD, 0x22}},
        {"\xED\xA0\x80.", {0xFFFD, 0x2E}},
        {"\xF4\x90\x80\x80", {0xFFFD}},
        {"\xC0\x80", {0xFFFD}},
        {"", {}},
    };
    for (const Case& c : cases) {
        Wstring w;
        w.fromUtf8n(c.utf8.data(), static_cast<uint32_t>(c.utf8.size()));
        EXPECT_EQ(unitsOf(w), c.units) << testing::PrintToString(c.utf8);
        EXPECT_EQ(w.c_wstr()[w.length()], 0);
    }
    Wstring fromText("x\xC3\xA9");
    EXPECT_EQ(unitsOf(fromText), (std::vector<uint32_t>{0x78, 0xE9}));
    EXPECT_FALSE(fromText.isNull());
    Wstring null(static_cast<const char*>(nullptr));
    EXPECT_TRUE(null.isNull());
    EXPECT_EQ(null.length(), 0u);
    EXPECT_EQ(codeOf([] { Wstring w; w.fromUtf8n(nullptr, 1); }), static_cast<int32_t>(orrin::ErrorCode::ARGUMENT_REQUIRED));
    EXPECT_EQ(codeOf([] { Wstring w; w.fromUtf8n(nullptr); }), static_cast<int32_t>(orrin::ErrorCode::ARGUMENT_REQUIRED));
    EXPECT_EQ(codeOf([] { Wstring w; w.fromUtf8n(nullptr, 0); }), 0);
}

TEST(Wstring, ToUtf8)
{
    struct Case {
        std::vector<wchar_t> units;
        std::string utf8;
    } cases[] = {
        {{0x61, 0xD83D, 0xDE00}, "a\xF0\x9F\x98\x80"},
        // Unpaired surrogates: replaced, and the next unit kept.
        {{0xD83D, 0x22}, "\xEF\xBF\xBD\""},
        {{0xD83D, 0xD83D, 0xDE00}, "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        {{0xDE00, 0x41}, "\xEF\xBF\xBD" "A"},
        {{0x41, 0xD800}, "A\xEF\xBF\xBD"},
        {{0x110000}, "\xEF\xBF\xBD"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        Wstring w;
        w.assign(c.units.data(), static_cast<uint32_t>(c.units.size()));
        String s = w.toUtf8n();
        EXPECT_EQ(std::string(s.c_str(), s.length()), c.utf8);
    }
    // Longer than the conversion buffer.
    Wstring many;
    for (int i = 0; i < 1000; ++i)
        many.append(static_cast<wchar_t>(0x3042));
    EXPECT_EQ(many.toUtf8n().length(), 3000u);
}

TEST(Wstring, StorageSharingAndErrors)
{
    Wstring w;
    w.append(L"abcdefghijklmnop", 16);
    EXPECT_EQ(w.length(), 16u);
    // Appending past the 15 inline units takes half as much again.
    EXPECT_EQ(w.capacity(), 22u);
    Wstring copy(w);
    EXPECT_EQ(copy.c_wstr(), w.c_wstr());
    copy.append(L'q');
    EXPECT_NE(copy.c_wstr(), w.c_wstr());
    EXPECT_EQ(w.length(), 16u);
    EXPECT_EQ(copy.length(), 17u);
    // Appending itself, inline and in a block.
    copy.append(copy.c_wstr(), copy.length());
    EXPECT_EQ(copy.length(), 34u);
    EXPECT_EQ(copy.c_wstr()[17], L'a');
    Wstring small("xy");
    small.append(small.c_wstr(), 2);
    EXPECT_EQ(unitsOf(small), (std::vector<uint32_t>{'x', 'y', 'x', 'y'}));
    small.assign(small.c_wstr() + 1, 2);
    EXPECT_EQ(unitsOf(small), (std::vector<uint32_t>{'y', 'x'}));
    w = w;
    EXPECT_EQ(w.length(), 16u);

    wchars span = w.prepareAppend(3);
    span.data[0] = L'1';
    span.data[1] = L'2';
    w.fix(2);
    EXPECT_EQ(w.length(), 18u);
    EXPECT_EQ(w.c_wstr()[18], 0);
    EXPECT_EQ(codeOf([&] { w.fix(w.capacity()); }), static_cast<int32_t>(orrin::ErrorCode::INDEX_OUT_OF_RANGE));
    EXPECT_EQ(w.length(), 18u);
    EXPECT_EQ(codeOf([&] { w.append(nullptr, 1); }), static_cast<int32_t>(orrin::ErrorCode::ARGUMENT_REQUIRED));
    EXPECT_EQ(codeOf([&] { w.append(nullptr, 0); }), 0);
    EXPECT_EQ(codeOf([&] { w.assign(nullptr, 2); }), static_cast<int32_t>(orrin::ErrorCode::ARGUMENT_REQUIRED));
    w.clear();
    EXPECT_EQ(w.length(), 0u);
    w.reserve(1000);
    EXPECT_GE(w.capacity(), 1000u);

    Wstring secret("key");
    secret.setSecure(true);
    Wstring shared(secret);
    EXPECT_TRUE(shared.isSecure());
    EXPECT_TRUE(secret.toUtf8n().isSecure());

    EXPECT_EQ(Wstring::strlen(L"abc"), 3u);
    EXPECT_EQ(codeOf([] { Wstring::strlen(nullptr); }), static_cast<int32_t>(orrin::ErrorCode::ARGUMENT_REQUIRED));
}

// The block pointer shares its bytes with the inline units: each move
// between the two keeps the content, leaves copies alone and keeps the wipe
// mark on every block of a secure string.
TEST(Wstring, InlineAndBlockStorageHandOver)
{
    const std::vector<uint32_t> sixteen = {'0', '1', '2', '3', '4', '5', '6', '7',
                                           '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    Wstring secret;
    secret.setSecure(true);
    secret.append(L"0123456789abcde", 15);
    EXPECT_EQ(secret.capacity(), 15u);
    secret.append(L'f');
    EXPECT_EQ(unitsOf(secret), sixteen);
    EXPECT_TRUE(orrin::MemoryUtil::isBlockSecure(secret.c_wstr()));

    // A short text written into a copy that shares the block goes inline.
    Wstring copy(secret);
    EXPECT_EQ(copy.c_wstr(), secret.c_wstr());
    copy.assign(L"xy", 2);
    EXPECT_EQ(unitsOf(copy), (std::vector<uint32_t>{'x', 'y'}));
    EXPECT_EQ(copy.capacity(), 15u);
    EXPECT_EQ(unitsOf(secret), sixteen);

    // A long one gets a block of its own, marked like the first.
    Wstring longer(secret);
    longer.append(L'g');
    EXPECT_NE(longer.c_wstr(), secret.c_wstr());
    EXPECT_TRUE(orrin::MemoryUtil::isBlockSecure(longer.c_wstr()));
    EXPECT_EQ(longer.length(), 17u);
    EXPECT_EQ(unitsOf(secret), sixteen);

    // Moving hands the block over and leaves the source empty and inline.
    const wchar_t* block = longer.c_wstr();
    Wstring moved(std::move(longer));
    EXPECT_EQ(moved.c_wstr(), block);
    EXPECT_EQ(moved.length(), 17u);
    EXPECT_TRUE(moved.isSecure());
    EXPECT_EQ(longer.length(), 0u);
    EXPECT_EQ(longer.c_wstr()[0], 0);
    EXPECT_EQ(longer.capacity(), 15u);
    moved = copy;
    EXPECT_EQ(unitsOf(moved), (std::vector<uint32_t>{'x', 'y'}));

    // A text assigned whole gets a block of its own length, not a fixed
    // minimum: a parsed document holds many such strings.
    std::vector<wchar_t> forty(40, L'z');
    Wstring exact;
    exact.assign(forty.data(), 40);
    EXPECT_EQ(exact.capacity(), 40u);
    EXPECT_EQ(exact.c_wstr()[40], 0);
}

TEST(Wstring, CompareUnitByUnit)
{
    Wstring e("e"), eAcute("\xC3\xA9"), ab("ab"), abc("abc"), empty;
    EXPECT_LT(e.compare(eAcute), 0);
    EXPECT_GT(eAcute.compare(e), 0);
    EXPECT_LT(ab.compare(abc), 0);
    EXPECT_GT(abc.compare(ab), 0);
    EXPECT_EQ(abc.compare(Wstring("abc")), 0);
    EXPECT_LT(empty.compare(ab), 0);
    EXPECT_TRUE(e < eAcute);
    // Above the surrogate area and below it: plain unit values decide.
    Wstring high("\xEF\xBF\xBD"), pair("\xF0\x9F\x98\x80");
    EXPECT_LT(pair.compare(high), 0);
}

class WstringPython : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!char_test::havePython())
            MISSING_PREREQUISITE() << "/usr/bin/python3 is not installed";
    }
};

// Random broken UTF-8: every character Python's decoder keeps must be kept
// (runs of U+FFFD compared as one); random units with lone surrogates: the
// UTF-8 Python makes of them after decoding UTF-16 with errors='replace'.
TEST_F(WstringPython, AgreesWithPythonCodecs)
{
    std::mt19937 rng(4242);
    static const uint8_t PIECES[] = {0x22, 0x41, 0x80, 0xBF, 0xC0, 0xC3, 0xE0, 0xE3, 0xED, 0xF0, 0xF4, 0xF8, 0xFF, 0xA0};
    for (int round = 0; round < 15; ++round) {
        std::string bytes;
        for (int i = 0; i < 300; ++i)
            bytes += static_cast<char>(rng() % 3 == 0 ? rng() % 256 : PIECES[rng() % sizeof(PIECES)]);
        Wstring w;
        w.fromUtf8n(bytes.data(), static_cast<uint32_t>(bytes.size()));
        std::vector<uint32_t> points;
        for (const wchar_t* p = w.c_wstr(); p < w.c_wstr() + w.length();) {
            uint32_t c;
            p += UnicodeUtil::decodeUtf16(&c, p, w.c_wstr() + w.length());
            points.push_back(c);
        }
        std::vector<uint32_t> expected = char_test::fromUtf32be(char_test::pythonDecode("utf-8", bytes));
        EXPECT_EQ(char_test::collapseReplacements(points), char_test::collapseReplacements(expected))
            << testing::PrintToString(bytes);

        Wstring units;
        std::string le;
        static const uint16_t UNITS[] = {0x41, 0x22, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xD83D, 0xDE00, 0xE9};
        for (int i = 0; i < 300; ++i) {
            uint16_t u = rng() % 2 ? UNITS[rng() % 9] : static_cast<uint16_t>(1 + rng() % 0xFFFF);
            units.append(static_cast<wchar_t>(u));
            le += static_cast<char>(u & 0xFF);
            le += static_cast<char>(u >> 8);
        }
        String ours = units.toUtf8n();
        std::string theirs = char_test::run("/usr/bin/python3 -c \"import sys; sys.stdout.buffer.write("
                                            "sys.stdin.buffer.read().decode('utf-16-le', 'replace').encode('utf-8'))\"",
                                            le);
        EXPECT_EQ(std::string(ours.c_str(), ours.length()), theirs);
    }
}
