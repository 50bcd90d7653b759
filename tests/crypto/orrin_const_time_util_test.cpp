// The branch-free masks and the comparison that the padding checks and the
// signature verification decide with: each mask is exactly all ones or
// zero, at the edges of its range too.

#include "orrin_const_time_util.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using orrin::ConstTimeUtil;

namespace {

// The mask every true result must equal. Any other non-zero value would fail the cases below, not
// just zero.
constexpr uint32_t ALL = 0xFFFFFFFF;

} // namespace

// Each row's mask is computed when the array is built, and a failing row is named by its what
// text. The zero and equality masks are tried at 0, at the top bit alone and at all ones.
TEST(ConstTimeUtil, MasksAreAllOnesOrZero)
{
    const struct {
        const char* what;
        uint32_t got;
        uint32_t expected;
    } cases[] = {
        {"zero is zero", ConstTimeUtil::maskIfZero(0), ALL},
        {"one is not zero", ConstTimeUtil::maskIfZero(1), 0},
        {"top bit alone", ConstTimeUtil::maskIfZero(0x80000000), 0},
        {"all ones", ConstTimeUtil::maskIfZero(ALL), 0},
        {"equal small", ConstTimeUtil::maskIfEqual(2, 2), ALL},
        {"equal at the top", ConstTimeUtil::maskIfEqual(ALL, ALL), ALL},
        {"differ in the low bit", ConstTimeUtil::maskIfEqual(0x12345678, 0x12345679), 0},
        {"differ in the top bit", ConstTimeUtil::maskIfEqual(0, 0x80000000), 0},
        {"0 < 1", ConstTimeUtil::maskIfLess(0, 1), ALL},
        {"1 < 0", ConstTimeUtil::maskIfLess(1, 0), 0},
        {"equal is not less", ConstTimeUtil::maskIfLess(16, 16), 0},
        {"0 < 2^31 - 1", ConstTimeUtil::maskIfLess(0, 0x7FFFFFFF), ALL},
        {"2^31 - 1 < 0", ConstTimeUtil::maskIfLess(0x7FFFFFFF, 0), 0},
        {"2^31 - 2 < 2^31 - 1", ConstTimeUtil::maskIfLess(0x7FFFFFFE, 0x7FFFFFFF), ALL},
        {"select with ones", ConstTimeUtil::select(ALL, 0xAAAA5555, 0x0F0F0F0F), 0xAAAA5555},
        {"select with zeros", ConstTimeUtil::select(0, 0xAAAA5555, 0x0F0F0F0F), 0x0F0F0F0F},
        {"barrier keeps the value", ConstTimeUtil::valueBarrier(0xDEADBEEF), 0xDEADBEEF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST(ConstTimeUtil, EqualsComparesEveryByte)
{
    // The bytes are i * 37 + 5 kept to 8 bits, for example 5, 42, 79, and 8 at i = 7, so
    // neighbouring bytes differ.
    std::vector<uint8_t> base(64);
    for (size_t i = 0; i < base.size(); ++i)
        base[i] = uint8_t(i * 37 + 5);
    // Returns a changed copy, which keeps base intact for every row that compares against it.
    const auto flipped = [&](size_t at, uint8_t bit) {
        std::vector<uint8_t> other = base;
        other[at] ^= bit;
        return other;
    };
    // A row is equal when no byte below length differs. A length of 0 ignores even a fully flipped
    // first byte, and a length of 40 stops just before the flipped byte 40.
    const struct {
        const char* what;
        std::vector<uint8_t> other;
        uint32_t length;
        bool equal;
    } cases[] = {
        {"the same bytes", base, 64, true},
        {"nothing to compare", flipped(0, 0xFF), 0, true},
        {"first byte differs", flipped(0, 0x01), 64, false},
        {"last byte differs in its top bit", flipped(63, 0x80), 64, false},
        {"a middle byte differs", flipped(31, 0x10), 64, false},
        {"the difference lies beyond the length", flipped(40, 0x04), 40, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConstTimeUtil::equals(base.data(), c.other.data(), c.length), c.equal) << c.what;
    // Null pointers are accepted when there are zero bytes to compare.
    EXPECT_TRUE(ConstTimeUtil::equals(nullptr, nullptr, 0));
}
