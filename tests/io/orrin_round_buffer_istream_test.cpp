/*
 * Checks that an input stream over a RoundBuffer returns wrapped contents in two reads and stops
 * at the end, and that both stream kinds refuse a null buffer.
 */
#include "orrin_exception.h"
#include "orrin_round_buffer_istream.h"
#include "orrin_round_buffer_ostream.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint8_t> pattern(uint32_t n, uint32_t seed)
{
    std::vector<uint8_t> v(n);
    for (uint32_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>((i * 31 + seed) ^ (i >> 8));
    return v;
}

TEST(RoundBufferIstream, WrappedBufferIsReadInTwoPieces)
{
    orrin::RoundBuffer b;
    orrin::RoundBufferOstream out(&b);
    orrin::RoundBufferIstream in(&b);
    auto data = pattern(4096, 6);
    out.write(data.data(), 4096);
    EXPECT_EQ(in.skip(3000), 3000u);
    out.write(data.data(), 1000);
    std::vector<uint8_t> got(5000);
    // One read stops at the end of the storage: 3000 of the 4096 bytes were skipped, so 1096
    // remain before the wrap, and the 1000 bytes written after the wrap need a second read.
    EXPECT_EQ(in.read(got.data(), 5000), 1096u);
    EXPECT_EQ(in.read(got.data() + 1096, 5000), 1000u);
    EXPECT_TRUE(in.isEnd());
    EXPECT_EQ(in.read(got.data(), 1), 0u);
    EXPECT_EQ(in.skip(1), 0u);
    out.flush();
    out.close();
}

TEST(RoundBufferIstream, RequireABuffer)
{
    // Both constructors run with a null buffer, and each must throw ARGUMENT_REQUIRED with the
    // same message.
    for (int which = 0; which < 2; ++which) {
        try {
            if (which == 0)
                orrin::RoundBufferIstream in(nullptr);
            else
                orrin::RoundBufferOstream out(nullptr);
            // This is reached only if construction did not throw.
            FAIL();
        } catch (const orrin::exception& e) {
            EXPECT_EQ(e.getCode(), orrin::ErrorCode::ARGUMENT_REQUIRED);
            EXPECT_STREQ(e.what(), "Round buffer is required.");
        }
    }
}

} // namespace
