/*
 * Checks the UCS-2 to UCS-4 converter, which joins each high surrogate followed by a low one into
 * one code point. A high surrogate with no low one after it becomes 0xFFFD, and every other unit
 * is kept, a lone low surrogate included. replaceEx, the static joinSurrogates over wchar_t,
 * convert and fromUcs2Ex all join this way, but toUcs2Ex copies the units unchanged.
 */
#include "orrin_ccs_ucs2_to_ucs4.h"

#include "orrin_exception.h"
#include "orrin_wstring.h"
#include "orrin_xstring.h"

#include <gtest/gtest.h>

#include <vector>

using orrin::CcsUcs2ToUcs4;

namespace {

TEST(CcsUcs2ToUcs4, JoinsPairsAndReplacesUnpairedHighSurrogates)
{
    struct Case {
        std::vector<uint32_t> units;
        std::vector<uint32_t> codes;
    };
    // Worked pair: 0xD840, 0xDC00 gives 0x10000 + (0x40 << 10) + 0 = 0x20000. With 0xD800, 0xD800,
    // 0xDC00, the first high surrogate becomes 0xFFFD and the second pairs with 0xDC00.
    const Case cases[] = {
        {{0xD840, 0xDC00}, {0x20000}},
        {{0xD83D, 0xDE00, 0x41}, {0x1F600, 0x41}},
        {{0xDBFF, 0xDFFF}, {0x10FFFF}},
        {{0xD800, 0x0041}, {0xFFFD, 0x41}},
        {{0xD800, 0xD800, 0xDC00}, {0xFFFD, 0x10000}},
        {{0x41, 0xD800}, {0x41, 0xFFFD}},
        {{0xDC00, 0x3042}, {0xDC00, 0x3042}},
        {{0xFFFF, 0x0000}, {0xFFFF, 0x0000}},
        {{}, {}},
    };
    const CcsUcs2ToUcs4 converter;
    for (const Case& c : cases) {
        const uint32_t n = static_cast<uint32_t>(c.units.size());
        // Joining never yields more codes than units, so n slots are enough, and the vector is
        // trimmed to the returned count.
        std::vector<uint32_t> out(n);
        EXPECT_EQ(converter.replaceEx(out.data(), c.units.data(), n), c.codes.size());
        out.resize(c.codes.size());
        EXPECT_EQ(out, c.codes);
        // In place, the joined codes land at the front.
        std::vector<uint32_t> inPlace = c.units;
        inPlace.resize(converter.replaceEx(inPlace.data(), inPlace.data(), n));
        EXPECT_EQ(inPlace, c.codes);
        std::vector<wchar_t> wide(c.units.begin(), c.units.end());
        std::vector<uint32_t> fromWide(n);
        fromWide.resize(CcsUcs2ToUcs4::joinSurrogates(fromWide.data(), wide.data(), n));
        EXPECT_EQ(fromWide, c.codes);
    }
}

TEST(CcsUcs2ToUcs4, NamesItsSetsAndRejectsNullArrays)
{
    const CcsUcs2ToUcs4 converter;
    EXPECT_EQ(converter.sourceCcs(), orrin::CharCoding::CCS::UCS2);
    EXPECT_EQ(converter.targetCcs(), orrin::CharCoding::CCS::UCS4);
    // The auxiliary set is the target, UCS4.
    EXPECT_EQ(converter.auxiliaryCcs(), orrin::CharCoding::CCS::UCS4);
    uint32_t code = 0x41;
    EXPECT_THROW(converter.replaceEx(&code, nullptr, 1), orrin::logic_exception);
    EXPECT_THROW(CcsUcs2ToUcs4::joinSurrogates(nullptr, L"A", 1), orrin::logic_exception);
    EXPECT_EQ(converter.replaceEx(nullptr, nullptr, 0), 0u);
}

} // namespace

namespace {

TEST(CcsUcs2ToUcs4, AppendingFormsJoinPairs)
{
    const CcsUcs2ToUcs4 converter;
    const uint32_t units[] = {0xD840, 0xDC00, 0xD800, 0x41};
    orrin::Xstring x = converter.convert(units, 4);
    EXPECT_EQ(x.getCcs(), orrin::CharCoding::CCS::UCS4);
    EXPECT_EQ(std::vector<uint32_t>(x.c_xstr(), x.c_xstr() + x.length()),
              (std::vector<uint32_t>{0x20000, 0xFFFD, 0x41}));
    const wchar_t wide[] = {0xD83D, 0xDE00};
    // The two units join into 0x1F600, so one code is appended, at index 3.
    EXPECT_EQ(converter.fromUcs2Ex(x, wide, 2), 1u);
    EXPECT_EQ(x.length(), 4u);
    EXPECT_EQ(x.c_xstr()[3], 0x1F600u);
    orrin::Wstring w;
    // toUcs2Ex copies the four units as they are, the unpaired 0xD800 included, and returns 4.
    EXPECT_EQ(converter.toUcs2Ex(w, units, 4), 4u);
    EXPECT_EQ(std::vector<uint32_t>(w.c_wstr(), w.c_wstr() + w.length()),
              (std::vector<uint32_t>(units, units + 4)));
    EXPECT_THROW(converter.fromUcs2Ex(x, nullptr, 1), orrin::logic_exception);
    EXPECT_THROW(converter.toUcs2Ex(w, nullptr, 1), orrin::logic_exception);
}

} // namespace
