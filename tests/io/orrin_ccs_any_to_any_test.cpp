#include "orrin_ccs_any_to_any.h"

#include "orrin_exception.h"

#include <gtest/gtest.h>

#include <vector>

using orrin::CcsAnyToAny;

namespace {

TEST(CcsAnyToAny, CopiesCodesUnchangedUnderNewSets)
{
    const CcsAnyToAny converter(1, 5);
    EXPECT_EQ(converter.sourceCcs(), 1u);
    EXPECT_EQ(converter.targetCcs(), 5u);
    EXPECT_EQ(converter.auxiliaryCcs(), 1u);
    const std::vector<uint32_t> in = {0x41, 0xA4A2, 0x1F600, 0xFFFFFFFF};
    std::vector<uint32_t> out(in.size());
    EXPECT_EQ(converter.replaceEx(out.data(), in.data(), 4), 4u);
    EXPECT_EQ(out, in);
    EXPECT_EQ(converter.replaceEx(out.data(), out.data(), 4), 4u);
    EXPECT_EQ(out, in);
    // Overlapping arrays behave as a move.
    std::vector<uint32_t> shifted = {1, 2, 3, 4};
    converter.replaceEx(shifted.data() + 1, shifted.data(), 3);
    EXPECT_EQ(shifted, (std::vector<uint32_t>{1, 1, 2, 3}));
}

TEST(CcsAnyToAny, RejectsNullArraysWithCodes)
{
    const CcsAnyToAny converter(4, 1);
    uint32_t code = 0x41;
    EXPECT_THROW(converter.replaceEx(nullptr, &code, 1), orrin::logic_exception);
    EXPECT_THROW(converter.replaceEx(&code, nullptr, 1), orrin::logic_exception);
    EXPECT_EQ(converter.replaceEx(nullptr, nullptr, 0), 0u);
}

} // namespace
