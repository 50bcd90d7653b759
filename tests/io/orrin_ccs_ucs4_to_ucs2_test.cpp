/*
 * Checks the UCS-4 to UCS-2 converter, which splits each code point from 0x10000 to 0x10FFFF into
 * a surrogate pair. A value above 0x10FFFF becomes 0xFFFD, and every other value stays one unit, a
 * lone surrogate included. countUtf16Units sizes the output before splitToUtf16 fills it, the
 * appending forms split the same way, and replaceEx is unsupported.
 */
#include "orrin_ccs_ucs4_to_ucs2.h"

#include "orrin_exception.h"
#include "orrin_wstring.h"
#include "orrin_xstring.h"

#include <gtest/gtest.h>

#include <vector>

using orrin::CcsUcs4ToUcs2;

namespace {

TEST(CcsUcs4ToUcs2, SplitsCodePointsAboveTheBmpAndReplacesInvalidOnes)
{
    struct Case {
        std::vector<uint32_t> codes;
        std::vector<uint32_t> units;
    };
    // Worked split: 0x1F600 - 0x10000 = 0xF600. Its top 10 bits, 0x3D, give 0xD800 + 0x3D =
    // 0xD83D, and its low 10 bits, 0x200, give 0xDC00 + 0x200 = 0xDE00.
    const Case cases[] = {
        {{0x1F600}, {0xD83D, 0xDE00}},
        {{0x110000}, {0xFFFD}},
        {{0xFFFFFFFF}, {0xFFFD}},
        {{0x10000, 0x10FFFF}, {0xD800, 0xDC00, 0xDBFF, 0xDFFF}},
        {{0x41, 0xFFFF, 0xD800}, {0x41, 0xFFFF, 0xD800}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        const uint32_t n = static_cast<uint32_t>(c.codes.size());
        // The count must match what the split writes exactly, since out is sized from it.
        const uint32_t units = CcsUcs4ToUcs2::countUtf16Units(c.codes.data(), n);
        EXPECT_EQ(units, c.units.size());
        std::vector<uint32_t> out(units);
        EXPECT_EQ(CcsUcs4ToUcs2::splitToUtf16(out.data(), c.codes.data(), n), units);
        EXPECT_EQ(out, c.units);
        std::vector<wchar_t> wide(units);
        EXPECT_EQ(CcsUcs4ToUcs2::splitToUtf16(wide.data(), c.codes.data(), n), units);
        EXPECT_EQ(std::vector<uint32_t>(wide.begin(), wide.end()), c.units);
    }
}

TEST(CcsUcs4ToUcs2, HasNoInPlaceReplace)
{
    const CcsUcs4ToUcs2 converter;
    uint32_t code = 0x1F600;
    try {
        converter.replaceEx(&code, &code, 1);
        FAIL() << "no exception";
    } catch (const orrin::recoverable_application_error_exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::UNSUPPORTED_METHOD);
        EXPECT_STREQ(e.what(), "replace() is not available.");
    }
    // After the throw the code is still unsplit.
    EXPECT_EQ(code, 0x1F600u);
    EXPECT_EQ(converter.sourceCcs(), orrin::CharCoding::CCS::UCS4);
    EXPECT_EQ(converter.targetCcs(), orrin::CharCoding::CCS::UCS2);
    EXPECT_EQ(converter.auxiliaryCcs(), orrin::CharCoding::CCS::UCS2);
}

TEST(CcsUcs4ToUcs2, RejectsNullArrays)
{
    uint32_t unit = 0;
    EXPECT_THROW(CcsUcs4ToUcs2::countUtf16Units(nullptr, 1), orrin::logic_exception);
    EXPECT_THROW(CcsUcs4ToUcs2::splitToUtf16(&unit, nullptr, 1), orrin::logic_exception);
    // The cast picks the wchar_t overload of splitToUtf16.
    EXPECT_THROW(CcsUcs4ToUcs2::splitToUtf16(static_cast<wchar_t*>(nullptr), &unit, 1), orrin::logic_exception);
    // With a zero count, a null array is accepted.
    EXPECT_EQ(CcsUcs4ToUcs2::countUtf16Units(nullptr, 0), 0u);
}

} // namespace

namespace {

TEST(CcsUcs4ToUcs2, AppendingFormsSplitCodePoints)
{
    const CcsUcs4ToUcs2 converter;
    const uint32_t points[] = {0x41, 0x1F600, 0x110000};
    // Three points become four units: 0x41, the pair for 0x1F600, and 0xFFFD for 0x110000.
    orrin::Xstring x = converter.convert(points, 3);
    EXPECT_EQ(x.getCcs(), orrin::CharCoding::CCS::UCS2);
    EXPECT_EQ(std::vector<uint32_t>(x.c_xstr(), x.c_xstr() + x.length()),
              (std::vector<uint32_t>{0x41, 0xD83D, 0xDE00, 0xFFFD}));
    orrin::Wstring w;
    EXPECT_EQ(converter.toUcs2Ex(w, points, 3), 4u);
    EXPECT_EQ(std::vector<uint32_t>(w.c_wstr(), w.c_wstr() + w.length()),
              (std::vector<uint32_t>{0x41, 0xD83D, 0xDE00, 0xFFFD}));
    const wchar_t units[] = {0xD83D, 0x42};
    // fromUcs2Ex appends units unchanged, the unpaired 0xD83D included, so 4 plus 2 gives 6.
    EXPECT_EQ(converter.fromUcs2Ex(x, units, 2), 2u);
    EXPECT_EQ(x.length(), 6u);
    EXPECT_EQ(x.c_xstr()[4], 0xD83Du);
    EXPECT_THROW(converter.convert(nullptr, 2), orrin::logic_exception);
    EXPECT_THROW(converter.toUcs2Ex(w, nullptr, 2), orrin::logic_exception);
}

} // namespace
