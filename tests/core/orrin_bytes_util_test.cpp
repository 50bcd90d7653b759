/*
 * Checks trimSignExtension against fixed inputs, each with the number of leading bytes it skips,
 * including an empty input and inputs trimmed to nothing. It also checks that trimLeading skips
 * only the leading run of the given byte.
 */
#include "orrin_bytes_util.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using orrin::BytesUtil;

TEST(BytesUtil, TrimSignExtension)
{
    struct Case {
        std::vector<uint8_t> in;
        size_t skipped;
    };
    const Case cases[] = {
        {{0x00, 0x00, 0x80}, 2}, {{0xFF}, 1}, {{0x01, 0x00}, 0}, {{}, 0},
        {{0xFF, 0xFF, 0x00}, 2}, {{0x00, 0xFF}, 1}, {{0x00, 0x00}, 2},
    };
    for (const Case& c : cases) {
        orrin::cbytes r = BytesUtil::trimSignExtension(c.in.data(), c.in.size());
        EXPECT_EQ(r.data, c.in.data() + c.skipped);
        EXPECT_EQ(r.length, c.in.size() - c.skipped);
    }
    const uint8_t padded[] = {' ', ' ', 'x', ' '};
    orrin::cbytes r = BytesUtil::trimLeading(padded, 4, ' ');
    EXPECT_EQ(r.data, padded + 2);
    EXPECT_EQ(r.length, 2u);
}

} // namespace
