#include "orrin_big_int.h"
#include "orrin_exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using orrin::BigInt;

template <typename F>
std::pair<int32_t, std::string> failure(F f)
{
    try {
        f();
    } catch (const orrin::exception& e) {
        return {e.getCode(), e.what()};
    }
    return {0, ""};
}

TEST(BigInt, ToUint32Modes)
{
    const char* range = "This BitInteger value exceeds the range of unsigned int.";
    const struct {
        int64_t value;
        uint32_t truncated, saturated;
        int32_t checkedCode;
    } cases[] = {{0, 0, 0, 0},
                 {0xFFFFFFFFll, 0xFFFFFFFFu, 0xFFFFFFFFu, 0},
                 {0x100000005ll, 5, 0xFFFFFFFFu, 0x26008},
                 {-1, 0xFFFFFFFFu, 0, 0x26009},
                 {-0x100000000ll, 0, 0, 0x26009},
                 {-5, 0xFFFFFFFBu, 0, 0x26009}};
    for (const auto& c : cases) {
        BigInt v(c.value);
        EXPECT_EQ(v.toUint32(BigInt::CAST_TRUNCATE), c.truncated) << c.value;
        EXPECT_EQ(v.toUint32(BigInt::CAST_SATURATE), c.saturated) << c.value;
        auto f = failure([&] { v.toUint32(); });
        EXPECT_EQ(f.first, c.checkedCode) << c.value;
        if (c.checkedCode != 0)
            EXPECT_EQ(f.second, range);
        else
            EXPECT_EQ(v.toUint32(), uint32_t(c.value));
    }
    auto f = failure([] { BigInt(1).toUint32(BigInt::CAST(3)); });
    EXPECT_EQ(f.first, 0xAA022);
    EXPECT_EQ(f.second, "Invalid cast type.");
}

TEST(BigInt, ValueWrappers)
{
    const uint8_t bytes[] = {0xFF, 0x7F};
    BigInt v;
    v.setBeBytes(bytes, 2);
    EXPECT_EQ(v.compare(-129), 0);
    v.setUnsignedBeBytes(bytes, 2);
    EXPECT_EQ(v.compare(0xFF7F), 0);
    EXPECT_EQ(v.getByteLength(false), 2u);
    EXPECT_EQ(v.getByteLength(true), 3u);
    EXPECT_EQ(BigInt(-7).mod(BigInt(2)).compare(1), 0);
    EXPECT_EQ(BigInt(4).modExp(BigInt(13), BigInt(497)).compare(445), 0);
    EXPECT_EQ(BigInt(3).modInverse(BigInt(10)).compare(7), 0);
    EXPECT_EQ(BigInt(-6).multiply(BigInt(7)).compare(BigInt(-42)), 0);
    char text[32];
    uint32_t n = BigInt(-1234567890123ll).toDecimalChars(text, sizeof text);
    EXPECT_EQ(std::string(text, n), "-1234567890123");
    uint8_t out[4];
    uint32_t length = sizeof out;
    BigInt(0x1234).getUnsignedBeBytes(out, length);
    EXPECT_EQ(length, 2u);
    EXPECT_EQ(out[0], 0x12);
    BigInt secret(99);
    secret.setSecure(true);
    EXPECT_TRUE(secret.getCore().isSecure());
    BigInt copy(secret);
    EXPECT_TRUE(copy.getCore().isSecure());
    copy.getCore().add(1u);
    EXPECT_EQ(copy.compare(100), 0);
    EXPECT_EQ(secret.compare(99), 0);
    copy = copy;
    EXPECT_EQ(copy.compare(100), 0);
}

} // namespace
