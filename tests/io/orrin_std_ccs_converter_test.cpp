#include "orrin_std_ccs_converter.h"

#include "orrin_cctt_jpc_to_ucs2.h"
#include "orrin_exception.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using orrin::StdCcsConverter;

namespace {

enum : uint32_t { US_ASCII = 1, SHIFT_JIS = 2, MS932 = 3, JIS = 4, EUC_JP = 5, UCS2 = 6, UCS4 = 7 };

int32_t raisedCode(uint32_t source, uint32_t target)
{
    try {
        StdCcsConverter converter(source, target);
    } catch (const orrin::logic_exception& e) {
        EXPECT_STREQ(e.what(), "");
        return e.getCode();
    }
    return 0;
}

TEST(StdCcsConverter, AcceptsEveryPairOfDistinctSetsAndNothingElse)
{
    for (uint32_t source = 0; source <= 8; ++source)
        for (uint32_t target = 0; target <= 8; ++target) {
            const bool valid = source >= SHIFT_JIS && source <= UCS2 && target >= SHIFT_JIS && target <= UCS2 &&
                               source != target;
            if (!valid) {
                EXPECT_EQ(raisedCode(source, target), 0xAA022) << source << " -> " << target;
                continue;
            }
            StdCcsConverter converter(source, target);
            EXPECT_EQ(converter.sourceCcs(), source);
            EXPECT_EQ(converter.targetCcs(), target);
            EXPECT_EQ(converter.auxiliaryCcs(), UCS4);
        }
}

TEST(StdCcsConverter, ReplaceConvertsCodeForCodeByPair)
{
    struct Case {
        uint32_t source;
        uint32_t target;
        std::vector<uint32_t> in;
        std::vector<uint32_t> out;
    };
    const Case cases[] = {
        // ASCII, half-width katakana and a kana of JIS X 0208 in every form.
        {SHIFT_JIS, JIS, {0x41, 0xA1, 0x82A0}, {0x41, 0xA1, 0x2422}},
        {SHIFT_JIS, EUC_JP, {0x41, 0xA1, 0x82A0}, {0x41, 0x8EA1, 0xA4A2}},
        {SHIFT_JIS, MS932, {0x41, 0xA1, 0x8160}, {0x41, 0xA1, 0x8160}},
        {MS932, SHIFT_JIS, {0x5C, 0x815F, 0x8160}, {0x5C, 0x815F, 0x8160}},
        {MS932, JIS, {0x41, 0xDF, 0x82A0}, {0x41, 0xDF, 0x2422}},
        {MS932, EUC_JP, {0x41, 0xDF, 0x82A0}, {0x41, 0x8EDF, 0xA4A2}},
        {JIS, SHIFT_JIS, {0x41, 0xA1, 0x2422}, {0x41, 0xA1, 0x82A0}},
        {JIS, MS932, {0x41, 0xA1, 0x2422}, {0x41, 0xA1, 0x82A0}},
        {JIS, EUC_JP, {0x41, 0xA1, 0x2422}, {0x41, 0x8EA1, 0xA4A2}},
        {EUC_JP, JIS, {0x41, 0x8EA1, 0xA4A2}, {0x41, 0xA1, 0x2422}},
        {EUC_JP, SHIFT_JIS, {0x41, 0x8EA1, 0xA4A2}, {0x41, 0xA1, 0x82A0}},
        {EUC_JP, MS932, {0x41, 0x8EDF, 0xA4A2}, {0x41, 0xDF, 0x82A0}},
        // Through the tables: MS932 differs from Shift_JIS in four places.
        {SHIFT_JIS, UCS2, {0x41, 0xA1, 0x8160, 0x815F, 0x8740, 0xFA40}, {0x41, 0xFF61, 0x301C, 0x5C, 0x3000, 0xFA40}},
        {MS932, UCS2, {0x41, 0xA1, 0x8160, 0x815F}, {0x41, 0xFF61, 0xFF5E, 0x5C}},
        {JIS, UCS2, {0x41, 0xA1, 0x2422, 0x2141}, {0x41, 0xFF61, 0x3042, 0x301C}},
        {EUC_JP, UCS2, {0x41, 0x8EA1, 0xA4A2, 0xA1C1}, {0x41, 0xFF61, 0x3042, 0x301C}},
        {UCS2, SHIFT_JIS, {0x5C, 0xA5, 0xFF3C, 0xFF5E, 0x0000}, {0x815F, 0x8148, 0x8148, 0x8160, 0x8148}},
        {UCS2, MS932, {0x5C, 0xA5, 0xFF3C, 0xFF5E}, {0x5C, 0x5C, 0x815F, 0x8160}},
        {UCS2, JIS, {0x3042, 0xFF61, 0x0000}, {0x2422, 0xA1, 0x2129}},
        {UCS2, EUC_JP, {0x3042, 0xFF61, 0x0000}, {0xA4A2, 0x8EA1, 0xA1A9}},
        // Code points beyond UCS-2 are not looked up through their low bits.
        {UCS2, SHIFT_JIS, {0x1F600, 0x13042, 0x1005C}, {0x8148, 0x8148, 0x8148}},
        {UCS2, MS932, {0x1005C, 0x100A5, 0x1FF3C}, {0x8148, 0x8148, 0x8148}},
        {UCS2, EUC_JP, {0x13042}, {0xA1A9}},
        {UCS2, JIS, {0x13042}, {0x2129}},
        // Nor are such values taken for JIS-family codes by the arithmetic.
        {SHIFT_JIS, JIS, {0x182A0}, {0x182A0}},
        {EUC_JP, SHIFT_JIS, {0x1A4A2}, {0x1A4A2}},
        {JIS, EUC_JP, {0x12422}, {0x12422}},
    };
    for (const Case& c : cases) {
        const StdCcsConverter converter(c.source, c.target);
        std::vector<uint32_t> out(c.in.size(), 0xDEADBEEF);
        EXPECT_EQ(converter.replaceEx(out.data(), c.in.data(), static_cast<uint32_t>(c.in.size())), c.in.size());
        EXPECT_EQ(out, c.out) << c.source << " -> " << c.target;
        // The same conversion in place.
        std::vector<uint32_t> inPlace = c.in;
        converter.replaceEx(inPlace.data(), inPlace.data(), static_cast<uint32_t>(inPlace.size()));
        EXPECT_EQ(inPlace, c.out) << c.source << " -> " << c.target << " in place";
    }
}

TEST(StdCcsConverter, EveryJisX0208CharacterSurvivesTheRoundOfAllSets)
{
    const StdCcsConverter sjisToEuc(SHIFT_JIS, EUC_JP);
    const StdCcsConverter eucToJis(EUC_JP, JIS);
    const StdCcsConverter jisToUcs2(JIS, UCS2);
    const StdCcsConverter ucs2ToEuc(UCS2, EUC_JP);
    const StdCcsConverter eucToSjis(EUC_JP, SHIFT_JIS);
    std::vector<uint32_t> codes;
    for (uint32_t code = 0x8140; code <= 0xEAA4; ++code)
        if ((code <= 0x9FFF || code >= 0xE040) &&
            (code == 0x8140 || orrin::CcttJpcToUcs2::fromSjisToUcs2(code) != 0x3000))
            codes.push_back(code);
    ASSERT_EQ(codes.size(), 6879u);
    for (uint32_t code = 0xA1; code <= 0xDF; ++code)
        codes.push_back(code);
    std::vector<uint32_t> work = codes;
    const uint32_t n = static_cast<uint32_t>(work.size());
    for (const StdCcsConverter* step : {&sjisToEuc, &eucToJis, &jisToUcs2, &ucs2ToEuc, &eucToSjis})
        EXPECT_EQ(step->replaceEx(work.data(), work.data(), n), n);
    EXPECT_EQ(work, codes);
}

TEST(StdCcsConverter, UcsFunctionsFollowTheSourceSet)
{
    struct Case {
        uint32_t source;
        wchar_t unit;     // given to fromUcs2Codes
        uint32_t code;    // expected from it
        uint32_t native;  // given to toUcs2Units
        wchar_t expected; // expected from it
    };
    const Case cases[] = {
        {SHIFT_JIS, 0x5C, 0x815F, 0x8160, 0x301C},  {MS932, 0x5C, 0x5C, 0x8160, 0xFF5E},
        {JIS, 0x3042, 0x2422, 0x2422, 0x3042},      {EUC_JP, 0x3042, 0xA4A2, 0x8EA1, 0xFF61},
        {UCS2, 0x3042, 0x3042, 0x1F600, 0x1F600},
    };
    for (const Case& c : cases) {
        const StdCcsConverter converter(c.source, c.source == UCS2 ? SHIFT_JIS : UCS2);
        uint32_t code = 0;
        EXPECT_EQ(converter.fromUcs2Codes(&code, &c.unit, 1), 1u);
        EXPECT_EQ(code, c.code) << c.source;
        wchar_t unit = 0;
        EXPECT_EQ(converter.toUcs2Units(&unit, &c.native, 1), 1u);
        EXPECT_EQ(unit, c.expected) << c.source;
    }
}

TEST(StdCcsConverter, NullArraysWithCodesRaiseAndEmptyOnesDoNothing)
{
    const StdCcsConverter converter(SHIFT_JIS, EUC_JP);
    uint32_t codes[1] = {0x82A0};
    wchar_t units[1] = {0x3042};
    EXPECT_EQ(converter.replaceEx(nullptr, nullptr, 0), 0u);
    EXPECT_EQ(StdCcsConverter::convUcs2ToSjis(nullptr, nullptr, 0), 0u);
    try {
        converter.replaceEx(codes, nullptr, 1);
        FAIL() << "no exception";
    } catch (const orrin::logic_exception& e) {
        EXPECT_EQ(e.getCode(), 0xAA022);
    }
    EXPECT_THROW(converter.replaceEx(nullptr, codes, 1), orrin::logic_exception);
    EXPECT_THROW(converter.fromUcs2Codes(codes, nullptr, 1), orrin::logic_exception);
    EXPECT_THROW(converter.toUcs2Units(units, nullptr, 1), orrin::logic_exception);
    EXPECT_THROW(StdCcsConverter::replaceUcs2ToJis(nullptr, codes, 1), orrin::logic_exception);
    EXPECT_THROW(StdCcsConverter::convEucJpToUcs2(nullptr, codes, 1), orrin::logic_exception);
    // A failed call writes nothing.
    EXPECT_EQ(codes[0], 0x82A0u);
    EXPECT_EQ(units[0], 0x3042);
}

} // namespace
