/*
 * Checks the converter that keeps every code as it is and only relabels its set. replaceEx copies
 * count codes and returns the count, and convert and convertEx wrap the copy in an Xstring tagged
 * with the target set. The UCS-2 forms throw UNSUPPORTED_METHOD and leave their output untouched.
 */
#include "orrin_ccs_any_to_any.h"

#include "orrin_exception.h"
#include "orrin_wstring.h"
#include "orrin_xstring.h"

#include <gtest/gtest.h>

#include <vector>

using orrin::CcsAnyToAny;

namespace {

TEST(CcsAnyToAny, CopiesCodesUnchangedUnderNewSets)
{
    const CcsAnyToAny converter(orrin::CharCoding::CCS::US_ASCII, orrin::CharCoding::CCS::EUC_JP);
    EXPECT_EQ(converter.sourceCcs(), orrin::CharCoding::CCS::US_ASCII);
    EXPECT_EQ(converter.targetCcs(), orrin::CharCoding::CCS::EUC_JP);
    // The auxiliary set reported here is the source set.
    EXPECT_EQ(converter.auxiliaryCcs(), orrin::CharCoding::CCS::US_ASCII);
    // 0xFFFFFFFF belongs to no set, yet it passes through unchanged.
    const std::vector<uint32_t> in = {0x41, 0xA4A2, 0x1F600, 0xFFFFFFFF};
    std::vector<uint32_t> out(in.size());
    EXPECT_EQ(converter.replaceEx(out.data(), in.data(), 4), 4u);
    EXPECT_EQ(out, in);
    EXPECT_EQ(converter.replaceEx(out.data(), out.data(), 4), 4u);
    EXPECT_EQ(out, in);
    // Overlapping arrays behave as a move.
    std::vector<uint32_t> shifted = {1, 2, 3, 4};
    // Three codes are copied one slot ahead, so {1,2,3} lands at indexes 1 to 3, giving {1,1,2,3}.
    converter.replaceEx(shifted.data() + 1, shifted.data(), 3);
    EXPECT_EQ(shifted, (std::vector<uint32_t>{1, 1, 2, 3}));
}

TEST(CcsAnyToAny, RejectsNullArraysWithCodes)
{
    const CcsAnyToAny converter(orrin::CharCoding::CCS::JIS, orrin::CharCoding::CCS::US_ASCII);
    uint32_t code = 0x41;
    EXPECT_THROW(converter.replaceEx(nullptr, &code, 1), orrin::logic_exception);
    EXPECT_THROW(converter.replaceEx(&code, nullptr, 1), orrin::logic_exception);
    // A null array is rejected only when the count is nonzero.
    EXPECT_EQ(converter.replaceEx(nullptr, nullptr, 0), 0u);
}

} // namespace

namespace {

TEST(CcsAnyToAny, ConvertTagsTheCopyWithTheTargetAndHasNoUcs2Forms)
{
    const CcsAnyToAny converter(orrin::CharCoding::CCS::US_ASCII, orrin::CharCoding::CCS::SHIFT_JIS);
    const uint32_t codes[] = {0x41, 0x7A};
    orrin::Xstring x = converter.convert(codes, 2);
    EXPECT_EQ(x.getCcs(), orrin::CharCoding::CCS::SHIFT_JIS);
    EXPECT_EQ(std::vector<uint32_t>(x.c_xstr(), x.c_xstr() + x.length()), (std::vector<uint32_t>{0x41, 0x7A}));
    // convertEx appends to x, so 2 codes plus 1 gives 3, and it returns the number appended.
    EXPECT_EQ(converter.convertEx(x, codes, 1), 1u);
    EXPECT_EQ(x.length(), 3u);
    EXPECT_EQ(converter.convert(nullptr, 0).length(), 0u);
    // convert also rejects a null array when the count is nonzero.
    EXPECT_THROW(converter.convert(nullptr, 1), orrin::logic_exception);
    try {
        converter.fromUcs2Ex(x, L"A", 1);
        FAIL() << "no exception";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::UNSUPPORTED_METHOD);
        EXPECT_STREQ(e.what(), "fromUcs2() is not available.");
    }
    orrin::Wstring w;
    try {
        converter.toUcs2Ex(w, codes, 1);
        FAIL() << "no exception";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::UNSUPPORTED_METHOD);
        EXPECT_STREQ(e.what(), "toUcs2() is not available.");
    }
    // Neither failed call changed its target string.
    EXPECT_EQ(x.length(), 3u);
    EXPECT_EQ(w.length(), 0u);
}

} // namespace
