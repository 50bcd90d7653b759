// Storage that grows by appending takes geometric steps, so building a long
// value moves it a logarithmic number of times; a size asked for explicitly
// is granted as asked.
#include "orrin_bytes.h"
#include "orrin_string.h"
#include "orrin_wstring.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// How often the storage moved while `append` ran `count` times.
template <typename Value, typename Append>
size_t movesWhileAppending(Value& value, uint32_t count, Append append)
{
    std::set<uint32_t> capacities;
    for (uint32_t i = 0; i < count; ++i) {
        append(value);
        capacities.insert(value.capacity());
    }
    return capacities.size();
}

TEST(BlockStorageGrowth, AppendsGrowGeometrically)
{
    constexpr uint32_t COUNT = 1u << 20;
    // Fixed steps of 1 KB would take about a thousand steps here.
    constexpr size_t MAX_STEPS = 40;
    orrin::Bytes bytes;
    EXPECT_LE(movesWhileAppending(bytes, COUNT, [](orrin::Bytes& b) { b.append(uint8_t('x')); }), MAX_STEPS);
    EXPECT_EQ(bytes.length(), COUNT);
    orrin::Bytes secret;
    secret.setSecure(true);
    EXPECT_LE(movesWhileAppending(secret, COUNT, [](orrin::Bytes& b) { b.append(uint8_t('s')); }), MAX_STEPS);
    EXPECT_TRUE(secret.isSecure());
    orrin::String text;
    EXPECT_LE(movesWhileAppending(text, COUNT / 16, [](orrin::String& s) { s.appendFormat("%08x%08x", 1u, 2u); }),
              MAX_STEPS);
    EXPECT_EQ(text.length(), COUNT);
    orrin::Wstring wide;
    EXPECT_LE(movesWhileAppending(wide, COUNT, [](orrin::Wstring& w) { w.append(L'w'); }), MAX_STEPS);
    EXPECT_EQ(wide.length(), COUNT);
}

TEST(BlockStorageGrowth, ReservedSizesStayExact)
{
    // A reservation is rounded to the allocation unit only: far below the
    // half again that growth would add.
    for (uint32_t size : {100u, 5000u, 1u << 20}) {
        orrin::Bytes bytes;
        bytes.append(uint8_t(1));
        bytes.reserve(size);
        EXPECT_GE(bytes.capacity(), size);
        EXPECT_LT(bytes.capacity(), size + 1280) << size;
        orrin::String text;
        text.reserve(size);
        EXPECT_LT(text.capacity(), size + 1280) << size;
        orrin::Wstring wide;
        wide.append(L'w');
        wide.reserve(size);
        EXPECT_GE(wide.capacity(), size);
        EXPECT_LT(wide.capacity(), size + 256) << size;
    }
}

} // namespace
