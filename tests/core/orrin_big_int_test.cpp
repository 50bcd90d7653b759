/*
 * Tests BigInt, whose value lives in a core reached through getCore(). The tests cover conversion
 * to uint32 in truncate, saturate and checked modes, signed and unsigned big-endian byte forms,
 * text in several bases, and how the secure flag carries into output buffers. Random values are
 * also checked against python3. The failure helper turns a raised orrin::exception into a code and
 * message pair, so each test can compare the outcome of a call as one value. The python test sends
 * one hex line per value through orrin_test::runPython and expects one answer line per input, in
 * the same order.
 */
#include "orrin_big_int.h"
#include "orrin_exception.h"
#include "orrin_secure_randomizer.h"

#include "orrin_outside_tool.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using orrin::BigInt;

// Runs f and returns the code and message of any orrin::exception it raises, or {0, ""} if it
// returns normally; other exception types are not caught and propagate.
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
    // The exact message the checked cast raises, whichever limit is crossed.
    const char* range = "This BitInteger value exceeds the range of unsigned int.";
    // Truncate keeps the low 32 bits of the two's complement (0x100000005 gives 5, -5 gives
    // 0xFFFFFFFB). Saturate clamps to 0 or 0xFFFFFFFF. checkedCode is the error the mode-less call
    // raises, with 0 meaning it returns the value.
    const struct {
        int64_t value;
        uint32_t truncated, saturated;
        int32_t checkedCode;
    } cases[] = {{0, 0, 0, 0},
                 {0xFFFFFFFFll, 0xFFFFFFFFu, 0xFFFFFFFFu, 0},
                 {0x100000005ll, 5, 0xFFFFFFFFu, orrin::ErrorCode::ABOVE_LIMIT},
                 {-1, 0xFFFFFFFFu, 0, orrin::ErrorCode::BELOW_LIMIT},
                 {-0x100000000ll, 0, 0, orrin::ErrorCode::BELOW_LIMIT},
                 {-5, 0xFFFFFFFBu, 0, orrin::ErrorCode::BELOW_LIMIT}};
    for (const auto& c : cases) {
        BigInt v(c.value);
        EXPECT_EQ(v.toUint32(BigInt::CAST_TRUNCATE), c.truncated) << c.value;
        EXPECT_EQ(v.toUint32(BigInt::CAST_SATURATE), c.saturated) << c.value;
        // With no mode argument the call raises for out-of-range values, so it behaves as the
        // checked mode.
        auto f = failure([&] { v.toUint32(); });
        EXPECT_EQ(f.first, c.checkedCode) << c.value;
        if (c.checkedCode != 0)
            EXPECT_EQ(f.second, range);
        else
            EXPECT_EQ(v.toUint32(), uint32_t(c.value));
    }
    // 3 is not one of the modes used above, so the cast must be refused rather than guessed.
    auto f = failure([] { BigInt(1).toUint32(BigInt::CAST(3)); });
    EXPECT_EQ(f.first, orrin::ErrorCode::ARGUMENT_REQUIRED);
    EXPECT_EQ(f.second, "Invalid cast type.");
}

TEST(BigInt, ValueWrappers)
{
    const uint8_t bytes[] = {0xFF, 0x7F};
    BigInt v;
    // 0xFF 0x7F read as signed two's complement is -129. Read unsigned, the same bytes are 0xFF7F.
    v.setBeBytes(bytes, 2);
    EXPECT_EQ(v.compare(-129), 0);
    v.setUnsignedBeBytes(bytes, 2);
    EXPECT_EQ(v.compare(0xFF7F), 0);
    // The magnitude needs 2 bytes. With true the count is 3, because the top bit of 0xFF calls for
    // a 0x00 sign byte in front.
    EXPECT_EQ(v.getByteLength(false), 2u);
    EXPECT_EQ(v.getByteLength(true), 3u);
    // mod yields a non-negative result for a negative dividend: -7 mod 2 is 1, not -1.
    EXPECT_EQ(BigInt(-7).mod(BigInt(2)).compare(1), 0);
    EXPECT_EQ(BigInt(4).modExp(BigInt(13), BigInt(497)).compare(445), 0);
    // 3 * 7 = 21, which is 1 modulo 10.
    EXPECT_EQ(BigInt(3).modInverse(BigInt(10)).compare(7), 0);
    EXPECT_EQ(BigInt(-6).multiply(BigInt(7)).compare(BigInt(-42)), 0);
    char text[32];
    uint32_t n = BigInt(-1234567890123ll).toDecimalChars(text, sizeof text);
    EXPECT_EQ(std::string(text, n), "-1234567890123");
    uint8_t out[4];
    // length goes in as the capacity and comes back as the count written: 0x1234 uses 2 of the 4
    // bytes.
    uint32_t length = sizeof out;
    BigInt(0x1234).getUnsignedBeBytes(out, length);
    EXPECT_EQ(length, 2u);
    EXPECT_EQ(out[0], 0x12);
    BigInt secret(99);
    secret.setSecure(true);
    EXPECT_TRUE(secret.getCore().isSecure());
    // A copy keeps the secure flag but not shared storage: changing the copy's core must leave the
    // original at 99.
    BigInt copy(secret);
    EXPECT_TRUE(copy.getCore().isSecure());
    copy.getCore().add(1u);
    EXPECT_EQ(copy.compare(100), 0);
    EXPECT_EQ(secret.compare(99), 0);
    // Self-assignment must keep the value.
    copy = copy;
    EXPECT_EQ(copy.compare(100), 0);
}

std::string hexOf(const orrin::Bytes& b)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (uint32_t i = 0; i < b.length(); ++i) {
        out += digits[b.data()[i] >> 4];
        out += digits[b.data()[i] & 15];
    }
    return out;
}

std::string str(const orrin::String& s) { return std::string(s.c_str(), s.length()); }

// Reads pairs of hex digits; an odd trailing digit is ignored by the loop bound.
std::vector<uint8_t> bytesOfHex(const std::string& hex)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

TEST(BigInt, ByteFormsEdgeCases)
{
    // The signed form is minimal two's complement (128 needs 00 80, while -128 fits in 80). The
    // unsigned form is the magnitude alone, and zero is written as a single 00 byte in both forms.
    const struct {
        int64_t value;
        const char* signedHex;
        const char* unsignedHex;
    } cases[] = {{0, "00", "00"},       {127, "7f", "7f"},       {128, "0080", "80"},      {-128, "80", "80"},
                 {-129, "ff7f", "81"},  {-1, "ff", "01"},        {-256, "ff00", "0100"},   {-32768, "8000", "8000"},
                 {65535, "00ffff", "ffff"}, {-65536, "ff0000", "010000"}};
    for (const auto& c : cases) {
        BigInt v(c.value);
        EXPECT_EQ(hexOf(v.toBeBytes()), c.signedHex) << c.value;
        EXPECT_EQ(hexOf(v.toUnsignedBeBytes()), c.unsignedHex) << c.value;
        std::vector<uint8_t> raw = bytesOfHex(c.signedHex);
        BigInt back;
        back.setBeBytes(orrin::cbytes(raw.data(), uint32_t(raw.size())));
        EXPECT_EQ(back.compare(v), 0) << c.value;
    }
    const uint8_t ones[] = {0xFF, 0xFF, 0xFF};
    const uint8_t plus128[] = {0x00, 0x80};
    BigInt v;
    // Redundant sign bytes are accepted (FF FF FF reads as -1), and an empty span reads as zero.
    EXPECT_EQ(v.setBeBytes(orrin::cbytes(ones, 3)).compare(-1), 0);
    EXPECT_EQ(v.setBeBytes(orrin::cbytes(plus128, 2)).compare(128), 0);
    EXPECT_EQ(v.setUnsignedBeBytes(orrin::cbytes(ones, 3)).compare(0xFFFFFF), 0);
    EXPECT_EQ(v.setBeBytes(orrin::cbytes()).compare(0), 0);

    // The caller's span: too short raises, otherwise its length becomes the
    // byte count.
    uint8_t buffer[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    orrin::bytes span(buffer, 4);
    EXPECT_EQ(BigInt(-129).getCore().getBeBytes(span), 2u);
    EXPECT_EQ(span.length, 2u);
    EXPECT_EQ(buffer[0], 0xFF);
    EXPECT_EQ(buffer[1], 0x7F);
    orrin::bytes small(buffer, 1);
    EXPECT_EQ(failure([&] { BigInt(256).getUnsignedBeBytes(small); }),
              std::make_pair(int32_t(orrin::ErrorCode::ARGUMENT_REQUIRED), std::string("Buffer is more required.")));
    orrin::bytes empty(buffer, 0);
    // Zero still takes one byte (both of its forms above are 00), so a zero-length span is
    // refused.
    EXPECT_EQ(failure([&] { BigInt(0).getCore().getBeBytes(empty); }).first, orrin::ErrorCode::ARGUMENT_REQUIRED);
}

TEST(BigInt, TextForms)
{
    EXPECT_EQ(str(BigInt(0).toString()), "0");
    EXPECT_EQ(str(BigInt(-1234567890123).toString()), "-1234567890123");
    // The flag picks upper-case digits; the base-36 text in the python test uses false and is
    // compared with lower-case letters.
    EXPECT_EQ(str(BigInt(255).getCore().toString(16, true)), "FF");
    EXPECT_EQ(str(BigInt(-255).getCore().toString(16, true)), "-FF");
    EXPECT_EQ(str(BigInt(5).getCore().toString(2, false)), "101");
    for (uint32_t base : {0u, 1u, 37u})
        EXPECT_EQ(failure([&] { BigInt(5).getCore().toString(base, false); }),
                  std::make_pair(int32_t(orrin::ErrorCode::ARGUMENT_REQUIRED), std::string("Invalid base.")));
}

TEST(BigInt, SecureValuesGiveSecureBuffers)
{
    BigInt plain(0x123456789);
    EXPECT_FALSE(plain.toBeBytes().isSecure());
    EXPECT_FALSE(plain.toString().isSecure());
    BigInt key(plain);
    key.setSecure(true);
    EXPECT_TRUE(key.toBeBytes().isSecure());
    EXPECT_TRUE(key.toUnsignedBeBytes().isSecure());
    EXPECT_TRUE(key.toString().isSecure());
    // 0x123456789 has 33 bits, so its unsigned form is 5 bytes with a leading 0x01.
    EXPECT_EQ(hexOf(key.toUnsignedBeBytes()), "0123456789");
}

TEST(BigInt, TypedMembersAgreeWithPython)
{
    if (!orrin_test::haveProgram("/usr/bin/python3"))
        MISSING_PREREQUISITE() << "python3 is not installed";
    // Random values of 0 to 2100 bits, both signs, from the library's own
    // random bits so that the byte round trip is exercised as well.
    std::mt19937 random(7);
    orrin::SecureRandomizer source;
    std::vector<BigInt> values;
    std::vector<std::string> input;
    for (int i = 0; i < 300; ++i) {
        BigInt v;
        v.getCore().randBits(random() % 2100, source);
        // Every seventh value gets bit 31 of some 32-bit word set and is then shifted right by 0
        // to 2, so lengths land on and just below word boundaries.
        if (i % 7 == 0)
            v.getCore().setBit(32 * (random() % 40) + 31).shiftRight(random() % 3);
        if (random() % 2 == 1)
            v.getCore().negate();
        values.push_back(v);
        input.push_back(str(v.getCore().toString(16, false)));
    }
    // For each hex line, prints the shortest signed bytes, the magnitude bytes (one byte for
    // zero), decimal, upper-case hex and signed lower-case base 36. These are in the same order as
    // the fields of `ours` below.
    const char* script = R"(
import sys
for line in sys.stdin:
    a = int(line, 16)
    n = 1
    while True:
        try:
            signed = a.to_bytes(n, 'big', signed=True)
            break
        except OverflowError:
            n += 1
    unsigned = abs(a).to_bytes(max(1, (abs(a).bit_length() + 7) // 8), 'big')
    b36 = ''
    m = abs(a)
    while True:
        b36 = '0123456789abcdefghijklmnopqrstuvwxyz'[m % 36] + b36
        m //= 36
        if m == 0:
            break
    print(signed.hex(), unsigned.hex(), str(a), format(a, 'X'), ('-' if a < 0 else '') + b36)
)";
    std::vector<std::string> lines = orrin_test::runPython(script, input);
    ASSERT_EQ(lines.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        const BigInt& v = values[i];
        std::string ours = hexOf(v.toBeBytes()) + " " + hexOf(v.toUnsignedBeBytes()) + " " + str(v.toString()) + " " +
                           str(v.getCore().toString(16, true)) + " " + str(v.getCore().toString(36, false));
        EXPECT_EQ(ours, lines[i]) << input[i];

        // The signed bytes must give back the same value. The unsigned bytes give only the
        // magnitude and are never negative.
        orrin::Bytes twos = v.toBeBytes();
        BigInt back;
        back.setBeBytes(twos);
        EXPECT_EQ(back.compare(v), 0) << input[i];
        back.setUnsignedBeBytes(v.toUnsignedBeBytes());
        EXPECT_EQ(back.getCore().compareMagnitude(v.getCore()), 0) << input[i];
        EXPECT_FALSE(back.getCore().isNegative());
    }
}

} // namespace

