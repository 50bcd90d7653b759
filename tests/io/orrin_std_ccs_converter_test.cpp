/*
 * Checks StdCcsConverter between Shift_JIS, MS932, JIS, EUC-JP and UCS-2. The tests cover which
 * pairs may be constructed, code-for-code results of replaceEx for every pair, a full round of all
 * JIS X 0208 codes through the sets, and UCS-2 helpers that follow the source set. They also cover
 * null arrays and the forms that append to Xstring and Wstring. replaceEx, fromUcs2Codes and
 * toUcs2Units take an output array, an input array and a count, and return the count converted.
 */
#include "orrin_std_ccs_converter.h"

#include "orrin_cctt_jpc_to_ucs2.h"
#include "orrin_exception.h"
#include "orrin_wstring.h"
#include "orrin_xstring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using orrin::StdCcsConverter;

namespace {

// ccs casts these numbers straight to CharCoding::CCS, so the tests rely on them matching that
// enum's values.
enum : uint32_t { US_ASCII = 1, SHIFT_JIS = 2, MS932 = 3, JIS = 4, EUC_JP = 5, UCS2 = 6, UCS4 = 7 };

orrin::CharCoding::CCS ccs(uint32_t number)
{
    return static_cast<orrin::CharCoding::CCS>(number);
}

// Returns the code of the logic_exception raised by construction, or 0 if construction succeeded.
// Other exception types propagate.
int32_t raisedCode(uint32_t source, uint32_t target)
{
    try {
        StdCcsConverter converter(ccs(source), ccs(target));
    } catch (const orrin::logic_exception& e) {
        EXPECT_STREQ(e.what(), "");
        return e.getCode();
    }
    return 0;
}

TEST(StdCcsConverter, AcceptsEveryPairOfDistinctSetsAndNothingElse)
{
    // The range 0..8 includes values outside the enum as well as US_ASCII and UCS4. Only distinct
    // pairs from SHIFT_JIS..UCS2 are valid, 20 in all; for example (2, 2), (1, 2) and (7, 6) are
    // refused.
    for (uint32_t source = 0; source <= 8; ++source)
        for (uint32_t target = 0; target <= 8; ++target) {
            const bool valid = source >= SHIFT_JIS && source <= UCS2 && target >= SHIFT_JIS && target <= UCS2 &&
                               source != target;
            if (!valid) {
                EXPECT_EQ(raisedCode(source, target), orrin::ErrorCode::ARGUMENT_REQUIRED) << source << " -> " << target;
                continue;
            }
            StdCcsConverter converter(ccs(source), ccs(target));
            EXPECT_EQ(converter.sourceCcs(), ccs(source));
            EXPECT_EQ(converter.targetCcs(), ccs(target));
            // Every valid pair reports UCS4 as its auxiliary set.
            EXPECT_EQ(converter.auxiliaryCcs(), ccs(UCS4));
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
    // The JIS-family codes follow fixed arithmetic: EUC-JP adds 0x8080 to JIS (0x2422 to 0xA4A2)
    // and prefixes half-width kana with 0x8E (0xA1 to 0x8EA1). The fallback is 0x8148 in
    // Shift_JIS, 0x2129 in JIS and 0xA1A9 in EUC-JP, which is 0x2129 + 0x8080.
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
    // Each case runs into a separate array and then in place with one pointer, so replaceEx must
    // read each code before it writes that slot.
    for (const Case& c : cases) {
        const StdCcsConverter converter(ccs(c.source), ccs(c.target));
        // Filling with 0xDEADBEEF shows that every slot is written.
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
    const StdCcsConverter sjisToEuc(ccs(SHIFT_JIS), ccs(EUC_JP));
    const StdCcsConverter eucToJis(ccs(EUC_JP), ccs(JIS));
    const StdCcsConverter jisToUcs2(ccs(JIS), ccs(UCS2));
    const StdCcsConverter ucs2ToEuc(ccs(UCS2), ccs(EUC_JP));
    const StdCcsConverter eucToSjis(ccs(EUC_JP), ccs(SHIFT_JIS));
    std::vector<uint32_t> codes;
    // Lead bytes 0xA0..0xDF are skipped. Codes whose table value is 0x3000, as 0x8740 shows above,
    // are dropped, except 0x8140, which is always kept. The count of 6879 guards the filter.
    for (uint32_t code = 0x8140; code <= 0xEAA4; ++code)
        if ((code <= 0x9FFF || code >= 0xE040) &&
            (code == 0x8140 || orrin::CcttJpcToUcs2::fromSjisToUcs2(code) != 0x3000))
            codes.push_back(code);
    ASSERT_EQ(codes.size(), 6879u);
    // The 63 half-width codes 0xA1..0xDF are added to the round.
    for (uint32_t code = 0xA1; code <= 0xDF; ++code)
        codes.push_back(code);
    std::vector<uint32_t> work = codes;
    const uint32_t n = static_cast<uint32_t>(work.size());
    // The five steps go Shift_JIS, EUC-JP, JIS, UCS-2, EUC-JP and back to Shift_JIS, so every code
    // must come back unchanged.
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
    // The same unit 0x5C becomes 0x815F from a Shift_JIS source but 0x5C from MS932, and 0x8160
    // becomes U+301C against U+FF5E. A UCS-2 source passes values through, even 0x1F600.
    const Case cases[] = {
        {SHIFT_JIS, 0x5C, 0x815F, 0x8160, 0x301C},  {MS932, 0x5C, 0x5C, 0x8160, 0xFF5E},
        {JIS, 0x3042, 0x2422, 0x2422, 0x3042},      {EUC_JP, 0x3042, 0xA4A2, 0x8EA1, 0xFF61},
        {UCS2, 0x3042, 0x3042, 0x1F600, 0x1F600},
    };
    for (const Case& c : cases) {
        // The target only has to differ from the source, because equal pairs are refused.
        const StdCcsConverter converter(ccs(c.source), ccs(c.source == UCS2 ? SHIFT_JIS : UCS2));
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
    const StdCcsConverter converter(ccs(SHIFT_JIS), ccs(EUC_JP));
    uint32_t codes[1] = {0x82A0};
    wchar_t units[1] = {0x3042};
    // A zero count with null arrays is allowed and returns 0.
    EXPECT_EQ(converter.replaceEx(nullptr, nullptr, 0), 0u);
    EXPECT_EQ(StdCcsConverter::convUcs2ToSjis(nullptr, nullptr, 0), 0u);
    try {
        converter.replaceEx(codes, nullptr, 1);
        FAIL() << "no exception";
    } catch (const orrin::logic_exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::ARGUMENT_REQUIRED);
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

namespace {

// Copies length() codes out of the Xstring so they can be compared.
std::vector<uint32_t> codesOf(const orrin::Xstring& x)
{
    return std::vector<uint32_t>(x.c_xstr(), x.c_xstr() + x.length());
}

std::vector<uint32_t> unitsOf(const orrin::Wstring& w)
{
    return std::vector<uint32_t>(w.c_wstr(), w.c_wstr() + w.length());
}

TEST(StdCcsConverter, AppendingFormsUseTheSetsOfThePair)
{
    const StdCcsConverter sjisToEuc(ccs(SHIFT_JIS), ccs(EUC_JP));
    const uint32_t sjis[] = {0x82A0, 0x41, 0xA1};
    // convert builds a new Xstring in the target set, EUC-JP here.
    orrin::Xstring x = sjisToEuc.convert(sjis, 3);
    EXPECT_EQ(x.getCcs(), ccs(EUC_JP));
    EXPECT_EQ(codesOf(x), (std::vector<uint32_t>{0xA4A2, 0x41, 0x8EA1}));
    // convertEx appends to the existing string and returns the count appended.
    EXPECT_EQ(sjisToEuc.convertEx(x, sjis, 1), 1u);
    EXPECT_EQ(codesOf(x), (std::vector<uint32_t>{0xA4A2, 0x41, 0x8EA1, 0xA4A2}));
    // The UCS-2 forms follow the source set, Shift_JIS here.
    const wchar_t units[] = {0x3042, 0x5C};
    orrin::Xstring fromUnits(ccs(SHIFT_JIS));
    // 0x5C becomes 0x815F because the source set is Shift_JIS.
    EXPECT_EQ(sjisToEuc.fromUcs2Ex(fromUnits, units, 2), 2u);
    EXPECT_EQ(codesOf(fromUnits), (std::vector<uint32_t>{0x82A0, 0x815F}));
    orrin::Wstring w("x");
    // The units are appended after the existing "x".
    EXPECT_EQ(sjisToEuc.toUcs2Ex(w, sjis, 3), 3u);
    EXPECT_EQ(unitsOf(w), (std::vector<uint32_t>{'x', 0x3042, 0x41, 0xFF61}));
    EXPECT_THROW(sjisToEuc.fromUcs2Ex(fromUnits, nullptr, 1), orrin::logic_exception);
    EXPECT_THROW(sjisToEuc.toUcs2Ex(w, nullptr, 1), orrin::logic_exception);
    // The failed calls changed neither length.
    EXPECT_EQ(fromUnits.length(), 2u);
    EXPECT_EQ(w.length(), 4u);
}

TEST(StdCcsConverter, StringFormsOfTheUcs2Functions)
{
    const wchar_t units[] = {0x3042, 0x5C};
    struct From {
        uint32_t (*convert)(orrin::Xstring&, const wchar_t*, uint32_t);
        std::vector<uint32_t> codes;
    } froms[] = {
        {StdCcsConverter::convUcs2ToSjis, {0x82A0, 0x815F}}, {StdCcsConverter::convUcs2ToMs932, {0x82A0, 0x5C}},
        {StdCcsConverter::convUcs2ToJis, {0x2422, 0x2140}},  {StdCcsConverter::convUcs2ToEucJp, {0xA4A2, 0xA1C0}},
        {StdCcsConverter::convUcs2ToX, {0x3042, 0x5C}},
    };
    for (const From& f : froms) {
        // Each function appends to an Xstring made in UCS4. convUcs2ToX keeps the values as they
        // are.
        orrin::Xstring x(ccs(UCS4));
        EXPECT_EQ(f.convert(x, units, 2), 2u);
        EXPECT_EQ(codesOf(x), f.codes);
        EXPECT_THROW(f.convert(x, nullptr, 1), orrin::logic_exception);
        // A null array is allowed only with a count of 0.
        EXPECT_EQ(f.convert(x, nullptr, 0), 0u);
    }
    struct To {
        uint32_t (*convert)(orrin::Wstring&, const uint32_t*, uint32_t);
        uint32_t code;
        uint32_t unit;
    } tos[] = {
        {StdCcsConverter::convSjisToUcs2, 0x8160, 0x301C}, {StdCcsConverter::convMs932ToUcs2, 0x8160, 0xFF5E},
        {StdCcsConverter::convJisToUcs2, 0x2422, 0x3042},  {StdCcsConverter::convEucJpToUcs2, 0xA4A2, 0x3042},
        {StdCcsConverter::convUcs2ToW, 0x3042, 0x3042},
    };
    for (const To& t : tos) {
        orrin::Wstring w;
        EXPECT_EQ(t.convert(w, &t.code, 1), 1u);
        EXPECT_EQ(unitsOf(w), std::vector<uint32_t>{t.unit});
        EXPECT_THROW(t.convert(w, nullptr, 1), orrin::logic_exception);
    }
}

} // namespace
