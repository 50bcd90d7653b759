#include "orrin_ccs_ucs4_to_ucs2.h"

#include "orrin_exception.h"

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
        EXPECT_EQ(e.getCode(), 0x2C038);
        EXPECT_STREQ(e.what(), "replace() is not available.");
    }
    EXPECT_EQ(code, 0x1F600u);
    EXPECT_EQ(converter.sourceCcs(), 7u);
    EXPECT_EQ(converter.targetCcs(), 6u);
    EXPECT_EQ(converter.auxiliaryCcs(), 6u);
}

TEST(CcsUcs4ToUcs2, RejectsNullArrays)
{
    uint32_t unit = 0;
    EXPECT_THROW(CcsUcs4ToUcs2::countUtf16Units(nullptr, 1), orrin::logic_exception);
    EXPECT_THROW(CcsUcs4ToUcs2::splitToUtf16(&unit, nullptr, 1), orrin::logic_exception);
    EXPECT_THROW(CcsUcs4ToUcs2::splitToUtf16(static_cast<wchar_t*>(nullptr), &unit, 1), orrin::logic_exception);
    EXPECT_EQ(CcsUcs4ToUcs2::countUtf16Units(nullptr, 0), 0u);
}

} // namespace
