/*
 * Unit tests for BigIntCore, a signed big integer, check its arithmetic, byte and text conversion,
 * bit queries, modular operations, random generation and storage handling against hand-worked
 * values. The helpers at the top turn a value into text, build a value from a signed hex string,
 * render two's-complement bytes as spaced hex, and capture the code or message of an
 * orrin::exception thrown by a lambda. Each test builds values with these helpers and checks both
 * results and the exact error raised for bad input. The last tests follow the word storage itself:
 * inline versus heap words, blocks shared between copies until one is written, and the secure flag
 * that marks words for wiping.
 */
#include "orrin_big_int_block.h"
#include "orrin_big_int_core.h"
#include "orrin_exception.h"
#include "orrin_system.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using orrin::BigIntCore;

// Sizes the buffer with getTextCapacity for the base, then keeps only as many characters as
// toChars reports written.
std::string text(const BigIntCore& v, uint32_t base = 10, bool upper = false)
{
    std::vector<char> buffer(v.getTextCapacity(base));
    return std::string(buffer.data(), v.toChars(buffer.data(), uint32_t(buffer.size()), base, upper));
}

// Parses an optional leading minus and then hex digits. An odd digit count gets a leading zero so
// that each pair forms one byte. For example "-abc" becomes bytes 0A BC, which are read as the
// unsigned magnitude 2748 and then negated.
BigIntCore fromHex(const std::string& hex)
{
    bool minus = !hex.empty() && hex[0] == '-';
    std::string h = hex.substr(minus ? 1 : 0);
    if (h.size() % 2)
        h = "0" + h;
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < h.size(); i += 2)
        bytes.push_back(uint8_t(std::stoul(h.substr(i, 2), nullptr, 16)));
    BigIntCore v;
    v.setUnsignedBeBytes(bytes.data(), uint32_t(bytes.size()));
    if (minus)
        v.negate();
    return v;
}

std::string beBytes(const BigIntCore& v)
{
    // The fixed 600-byte buffer bounds the size of value this helper can render.
    uint8_t buffer[600];
    uint32_t n = sizeof buffer;
    // n goes in as the buffer size and comes back as the count of bytes written, and the loop
    // below relies on that count.
    v.getBeBytes(buffer, n);
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (uint32_t i = 0; i < n; ++i)
        s += std::string(s.empty() ? "" : " ") + digits[buffer[i] >> 4] + digits[buffer[i] & 15];
    return s;
}

// Returns the code of an orrin::exception thrown by f, or 0 when f returns normally; other
// exception types pass through.
template <typename F>
int32_t codeOf(F f)
{
    try {
        f();
    } catch (const orrin::exception& e) {
        return e.getCode();
    }
    return 0;
}

// Returns what() of an orrin::exception thrown by f, or an empty string when f returns normally.
template <typename F>
std::string messageOf(F f)
{
    try {
        f();
    } catch (const orrin::exception& e) {
        return e.what();
    }
    return "";
}

TEST(BigIntCore, ZeroIsNormalAndPositive)
{
    BigIntCore zero;
    EXPECT_EQ(zero.getLength(), 0u);
    // Zero holds no words, yet bitLength and both byte lengths count it as one, so it serialises
    // as a single 00 byte.
    EXPECT_EQ(zero.bitLength(), 1u);
    EXPECT_EQ(zero.getByteLength(false), 1u);
    EXPECT_EQ(zero.getByteLength(true), 1u);
    EXPECT_EQ(beBytes(zero), "00");
    uint8_t byte = 0xAA;
    uint32_t n = 1;
    zero.getUnsignedBeBytes(&byte, n);
    EXPECT_EQ(byte, 0);
    EXPECT_EQ(text(zero), "0");
    EXPECT_TRUE(zero.isEven());
    // Having no set bit is reported as all 64 bits set.
    EXPECT_EQ(zero.getLowestSetBit(), ~uint64_t(0));
    // Negation, multiplying by zero, truncating -3/7, -6 mod 3 and subtracting a value from itself
    // must each yield a zero without a negative sign.
    EXPECT_FALSE(BigIntCore(zero).negate().isNegative());
    BigIntCore product;
    BigIntCore(-5).multiply(zero, product);
    EXPECT_FALSE(product.isNegative());
    EXPECT_FALSE(BigIntCore(-3).divide(BigIntCore(7)).isNegative());
    EXPECT_FALSE(BigIntCore(-6).mod(BigIntCore(3)).isNegative());
    BigIntCore same(-9);
    EXPECT_FALSE(same.subtract(same).isNegative());
    n = 0;
    // A zero-size buffer is rejected with ARGUMENT_REQUIRED even though the value is zero.
    EXPECT_EQ(codeOf([&] { zero.getUnsignedBeBytes(&byte, n); }), orrin::ErrorCode::ARGUMENT_REQUIRED);
}

TEST(BigIntCore, TwosComplementBytes)
{
    // Each case pairs a value with its minimal two's-complement bytes and their count. For
    // example, 128 needs a leading 00 so its top bit does not read as a sign, while -128 fits in
    // the single byte 80.
    const struct {
        int64_t value;
        const char* bytes;
        uint32_t length;
    } cases[] = {{127, "7F", 1},      {128, "00 80", 2},   {-128, "80", 1},        {-129, "FF 7F", 2},
                 {-1, "FF", 1},       {-256, "FF 00", 2},  {-32768, "80 00", 2},   {32768, "00 80 00", 3},
                 {-32769, "FF 7F FF", 3}, {-8388608, "80 00 00", 3}, {-2147483648ll, "80 00 00 00", 4},
                 {-4294967296ll, "FF 00 00 00 00", 5}, {255, "00 FF", 2}};
    for (const auto& c : cases) {
        BigIntCore v(c.value);
        EXPECT_EQ(beBytes(v), c.bytes) << c.value;
        EXPECT_EQ(v.getByteLength(true), c.length) << c.value;
        uint8_t buffer[8];
        uint32_t n = sizeof buffer;
        v.getBeBytes(buffer, n);
        BigIntCore back;
        // Reading the written bytes back must reproduce the value exactly.
        back.setBeBytes(buffer, n);
        EXPECT_EQ(back.compare(v), 0) << c.value;
        // A buffer one byte short of the minimal length must raise the buffer error instead of
        // writing fewer bytes.
        n = c.length - 1;
        EXPECT_EQ(messageOf([&] { v.getBeBytes(buffer, n); }), "Buffer is more required.");
    }
    const uint8_t allOnes[] = {0xFF, 0xFF, 0xFF};
    const uint8_t leadingZero[] = {0x00, 0x80};
    BigIntCore v;
    // setBeBytes reads the top bit as the sign: FF FF FF is -1, 00 80 is 128, and an empty input
    // gives zero.
    EXPECT_EQ(v.setBeBytes(allOnes, 3).compare(-1), 0);
    EXPECT_EQ(v.setBeBytes(leadingZero, 2).compare(128), 0);
    EXPECT_TRUE(v.setBeBytes(allOnes, 0).isZero());
    const uint8_t zeros[] = {0, 0, 0, 0, 0, 1, 2};
    // setUnsignedBeBytes ignores leading zeros, so 01 02 (258) occupies one 32-bit word.
    EXPECT_EQ(v.setUnsignedBeBytes(zeros, 7).compare(258), 0);
    EXPECT_EQ(v.getLength(), 1u);
}

TEST(BigIntCore, Text)
{
    EXPECT_EQ(text(BigIntCore(255), 16, true), "FF");
    EXPECT_EQ(text(BigIntCore(-255), 16, true), "-FF");
    EXPECT_EQ(text(BigIntCore(-255), 16, false), "-ff");
    EXPECT_EQ(text(BigIntCore(5), 2), "101");
    EXPECT_EQ(text(BigIntCore(35), 36), "z");
    EXPECT_EQ(text(BigIntCore(-1000000000000ll), 10), "-1000000000000");
    // This is 2^96, with 24 zero hex digits, whose decimal form is 79228162514264337593543950336.
    BigIntCore big = fromHex("1000000000000000000000000");
    EXPECT_EQ(text(big, 10), "79228162514264337593543950336");
    EXPECT_EQ(text(big, 36), "7oiylpimjg5u2ca1yps");
    char buffer[64];
    // Bases 0, 1 and 37 are each rejected.
    for (uint32_t base : {0u, 1u, 37u})
        EXPECT_EQ(messageOf([&] { big.toChars(buffer, sizeof buffer, base, false); }), "Invalid base.");
    // Ten characters cannot hold the 29 decimal digits, so toChars raises ABOVE_LIMIT instead of
    // truncating.
    EXPECT_EQ(codeOf([&] { big.toChars(buffer, 10, 10, false); }), orrin::ErrorCode::ABOVE_LIMIT);
}

TEST(BigIntCore, SignedDivision)
{
    // The quotient truncates toward zero and the remainder takes the dividend's sign, while mod
    // lands in [0, b). For example, -7/2 gives q -3, r -1 and mod 1.
    const struct {
        int64_t a, b, q, r, mod;
    } cases[] = {{7, -2, -3, 1, 1},   {-7, 2, -3, -1, 1}, {-7, -2, 3, -1, 1}, {7, 2, 3, 1, 1},
                 {-6, 3, -2, 0, 0},   {3, 7, 0, 3, 3},    {-3, 7, 0, -3, 4},  {7, 7, 1, 0, 0},
                 {0, 5, 0, 0, 0}};
    for (const auto& c : cases) {
        BigIntCore q, r;
        BigIntCore(c.a).divideAndRemainder(BigIntCore(c.b), q, r);
        EXPECT_EQ(q.compare(BigIntCore(c.q)), 0) << c.a << "/" << c.b;
        EXPECT_EQ(r.compare(BigIntCore(c.r)), 0) << c.a << "%" << c.b;
        // mod is checked only for positive divisors.
        if (c.b > 0) {
            EXPECT_EQ(BigIntCore(c.a).mod(BigIntCore(c.b)).compare(BigIntCore(c.mod)), 0) << c.a << " mod " << c.b;
        }
    }
    // A zero divisor makes divide raise this message and makes mod raise ILLEGAL_STATE.
    EXPECT_EQ(messageOf([] { BigIntCore(5).divide(BigIntCore()); }), "BigIntCore divide by 0");
    EXPECT_EQ(codeOf([] { BigIntCore(5).mod(BigIntCore()); }), orrin::ErrorCode::ILLEGAL_STATE);
    BigIntCore v(-100);
    // divideByInt leaves the quotient in v and returns the signed remainder: -100 = 14 * -7 + -2.
    EXPECT_EQ(v.divideByInt(-7), -2);
    EXPECT_EQ(v.compare(-14), 0);
    // 100 = 14 * 7 + 2.
    EXPECT_EQ(BigIntCore(100).modWord(7), 2u);
    // Quotient and remainder may be the operands themselves.
    BigIntCore a(1000), b(33);
    // 1000 = 30 * 33 + 10, so b receives the quotient and a the remainder even though both alias
    // the operands.
    a.divideAndRemainder(b, b, a);
    EXPECT_EQ(b.compare(30), 0);
    EXPECT_EQ(a.compare(10), 0);
}

TEST(BigIntCore, WordAdditionAcrossSigns)
{
    // Adding or subtracting a word can cross zero. -5 + 7 flips to 2, -5 + 5 lands on zero, and
    // 4294967295 + 1 carries into a second word.
    const struct {
        int64_t value;
        uint32_t word;
        int64_t sum, difference;
    } cases[] = {{-5, 3, -2, -8}, {-5, 7, 2, -12}, {-5, 5, 0, -10}, {5, 7, 12, -2},
                 {0, 0, 0, 0},    {4294967295ll, 1, 4294967296ll, 4294967294ll}};
    for (const auto& c : cases) {
        BigIntCore sum(c.value), difference(c.value);
        EXPECT_EQ(sum.add(c.word).compare(BigIntCore(c.sum)), 0) << c.value << "+" << c.word;
        EXPECT_EQ(difference.subtract(c.word).compare(BigIntCore(c.difference)), 0) << c.value << "-" << c.word;
        // A non-zero sum's sign must match the expected sign.
        EXPECT_FALSE(sum.isZero() == false && sum.isNegative() != (c.sum < 0));
    }
    BigIntCore self = fromHex("ffffffffffffffffffffffff");
    // Adding a value to itself aliases operand and result: 96 one-bits doubled gives 1 followed by
    // 95 ones and a final zero bit.
    self.add(self);
    EXPECT_EQ(text(self, 16), "1fffffffffffffffffffffffe");
}

TEST(BigIntCore, Shifts)
{
    BigIntCore twoWords = fromHex("123456789abcdef0");
    // Shifting right by 32 drops exactly the low word.
    EXPECT_EQ(text(BigIntCore(twoWords).shiftRight(32), 16), "12345678");
    BigIntCore power = fromHex("10000000000000000");
    // 2^64 >> 33 = 2^31, and a shift of 65 moves every bit out.
    EXPECT_EQ(text(BigIntCore(power).shiftRight(33), 16), "80000000");
    EXPECT_TRUE(BigIntCore(power).shiftRight(65).isZero());
    // A left shift of a negative value shifts its magnitude: -3 * 2^100 is 3 followed by 25 zero
    // hex digits.
    EXPECT_EQ(text(BigIntCore(-3).shiftLeft(100), 16), "-30000000000000000000000000");
    // A right shift of a negative value also shifts the magnitude and truncates toward zero: -31
    // >> 4 gives -1, not the floor -2.
    EXPECT_EQ(text(BigIntCore(-0x1F).shiftRight(4), 16), "-1");
    // truncateBits keeps only the low bits: 0x7FF cut to 4 bits is f, and the low 8 bits of 0x700
    // are all zero.
    EXPECT_EQ(text(BigIntCore(0x7FF).truncateBits(4), 16), "f");
    EXPECT_TRUE(BigIntCore(0x700).truncateBits(8).isZero());
}

TEST(BigIntCore, BitsOfNegativeValues)
{
    BigIntCore v(-12); // ...11110100
    const bool bits[] = {false, false, true, false, true, true, true};
    for (uint64_t i = 0; i < 7; ++i)
        EXPECT_EQ(v.testBit(i), bits[i]) << i;
    // Bits far above the magnitude of a negative value read as 1, as in an endless
    // two's-complement form.
    EXPECT_TRUE(v.testBit(1000));
    // getInt returns a 32-bit two's-complement word. The low word of -12 is FFFFFFF4, and words
    // past the stored length sign-extend to all ones.
    EXPECT_EQ(v.getInt(0), 0xFFFFFFF4u);
    EXPECT_EQ(v.getInt(5), 0xFFFFFFFFu);
    BigIntCore w = fromHex("-100000000"); // -2^32
    EXPECT_EQ(w.getInt(0), 0u);
    EXPECT_EQ(w.getInt(1), 0xFFFFFFFFu);
    // setBit works on the two's-complement form: -12 | 1 = -11, -12 | 8 = -4, and bit 2 is already
    // set, so that value is unchanged.
    EXPECT_EQ(BigIntCore(v).setBit(0).compare(-11), 0);
    EXPECT_EQ(BigIntCore(v).setBit(3).compare(-4), 0);
    EXPECT_EQ(BigIntCore(v).setBit(2).compare(-12), 0);
    // 2^70 is 4 followed by 17 zero hex digits, so setting bit 70 on 5 gives 400000000000000005.
    EXPECT_EQ(BigIntCore(5).setBit(70).compare(fromHex("400000000000000005")), 0);
    // bitLength excludes the sign bit: -128 fits in 7 bits, while -129 and 128 need 8.
    EXPECT_EQ(BigIntCore(-128).bitLength(), 7u);
    EXPECT_EQ(BigIntCore(-129).bitLength(), 8u);
    EXPECT_EQ(BigIntCore(128).bitLength(), 8u);
    // The magnitude's bits, whatever the sign.
    const struct {
        int64_t value;
        uint64_t bits;
    } magnitudes[] = {{0, 1}, {1, 1}, {-128, 8}, {-129, 8}, {128, 8}, {-1, 1}, {int64_t(1) << 40, 41}};
    // getBitLength measures the magnitude, so -128 counts 8 where bitLength counts 7, and zero
    // still counts 1.
    for (const auto& c : magnitudes)
        EXPECT_EQ(BigIntCore(c.value).getBitLength(), c.bits) << c.value;
    // -2^48, with 12 zero hex digits, has its lowest set bit at 48.
    EXPECT_EQ(fromHex("-1000000000000").getLowestSetBit(), 48u);
    // 96 is binary 1100000, so bsf32 gives 5; zero has no set bit and raises an error.
    EXPECT_EQ(BigIntCore(96).bsf32(), 5u);
    EXPECT_EQ(messageOf([] { BigIntCore().bsf32(); }), "Bit length too large.");
    const struct {
        int64_t value;
        uint32_t bytes;
    } lengths[] = {{128, 2}, {-128, 1}, {-32768, 2}, {-256, 2}, {-257, 2}, {65535, 3}, {-65536, 3}};
    // Signed byte lengths: -257 needs FE FF, and 65535 needs 00 FF FF.
    for (const auto& c : lengths)
        EXPECT_EQ(BigIntCore(c.value).getByteLength(true), c.bytes) << c.value;
    // The unsigned length counts the magnitude 0x10000, which is 3 bytes.
    EXPECT_EQ(BigIntCore(-65536).getByteLength(false), 3u);
}

TEST(BigIntCore, ModularEdgeCases)
{
    BigIntCore one(1), two(2), ten(10);
    // Any value modulo 1 is zero, even 7^0.
    EXPECT_TRUE(BigIntCore(7).modExp(BigIntCore(), one).isZero());
    // A negative base is reduced into [0, m): (-1)^4 mod 10 = 1 and (-1)^3 mod 10 = 9.
    EXPECT_EQ(BigIntCore(-1).modExp(BigIntCore(4), ten).compare(1), 0);
    EXPECT_EQ(BigIntCore(-1).modExp(BigIntCore(3), ten).compare(9), 0);
    // A negative exponent goes through the inverse: 3 * 7 = 21 ≡ 1 mod 10, so 3^-1 gives 7.
    EXPECT_EQ(BigIntCore(3).modExp(BigIntCore(-1), ten).compare(7), 0);
    EXPECT_TRUE(BigIntCore().modExp(BigIntCore(5), ten).isZero());
    // A zero modulus raises this message, while a negative one raises ILLEGAL_STATE.
    EXPECT_EQ(messageOf([&] { two.modExp(two, BigIntCore()); }), "Modulus not positive");
    EXPECT_EQ(codeOf([&] { two.modExp(two, BigIntCore(-5)); }), orrin::ErrorCode::ILLEGAL_STATE);
    // An even modulus 2^k * q agrees with repeated multiplication.
    BigIntCore m(96), base(-7), expected(1);
    // 96 = 2^5 * 3; the expected value applies 13 multiplications, each reduced by mod.
    for (int i = 0; i < 13; ++i)
        expected = expected.multiply(base).mod(m);
    EXPECT_EQ(base.modExp(BigIntCore(13), m).compare(expected), 0);

    // 3 * 7 = 21 ≡ 1 mod 10.
    EXPECT_EQ(BigIntCore(3).modInverse(ten).compare(7), 0);
    // gcd(2, 4) = 2, so no inverse exists. A negative modulus here raises ARGUMENT_REQUIRED,
    // unlike modExp's ILLEGAL_STATE.
    EXPECT_EQ(messageOf([&] { two.modInverse(BigIntCore(4)); }), "BigInteger is not invertible.");
    EXPECT_EQ(messageOf([&] { two.modInverse(BigIntCore(-4)); }), "Modulus not positive.");
    EXPECT_EQ(codeOf([&] { two.modInverse(BigIntCore(-4)); }), orrin::ErrorCode::ARGUMENT_REQUIRED);
    // Modulo 1, the inverse reduces to zero.
    EXPECT_TRUE(BigIntCore(12345).modInverse(one).isZero());
    // An even value has no inverse modulo a power of two.
    EXPECT_EQ(messageOf([&] { two.modInverseMP2(8); }), "Non-invertible. (GCD != 1)");
    // Inverses modulo 2^k on the word path and the Euclidean path.
    BigIntCore odd = fromHex("-9e3779b97f4a7c15f39cc0605cedc8341082276bf3a27251");
    // For each k, the odd value times its inverse modulo 2^k must reduce to 1 under mod2. The
    // chosen k sit on both sides of the 32- and 64-bit boundaries.
    for (uint64_t k : {1u, 5u, 32u, 33u, 63u, 64u, 65u, 100u, 191u, 300u}) {
        BigIntCore product;
        odd.multiply(odd.modInverseMP2(k), product);
        EXPECT_EQ(product.mod2(k).compare(1), 0) << k;
    }
    // modInverseBP2 yields the inverse of 2^10 modulo 101, so multiplying it by 1024 and reducing
    // gives 1.
    EXPECT_EQ(BigIntCore::modInverseBP2(BigIntCore(101), 10).multiply(1024u).mod(BigIntCore(101)).compare(1), 0);
    // mod2 reduces into [0, 2^k): -3 mod 16 = 13.
    EXPECT_EQ(BigIntCore(-3).mod2(4).compare(13), 0);
    // 6^3 = 216 = 6 * 32 + 24, and any odd power is 1 modulo 2.
    EXPECT_EQ(BigIntCore(6).modExp2(BigIntCore(3), 5).compare(24), 0);
    EXPECT_EQ(BigIntCore(7).modExp2(BigIntCore(1000001), 1).compare(1), 0);
    // oddModExp must agree with modExp for the odd modulus 1000003.
    EXPECT_EQ(BigIntCore(3).oddModExp(BigIntCore(200), BigIntCore(1000003)).compare(
                  BigIntCore(3).modExp(BigIntCore(200), BigIntCore(1000003))),
              0);
}

TEST(BigIntCore, Gcd)
{
    // The gcd with zero is the other operand's absolute value, in either order.
    EXPECT_EQ(BigIntCore().gcd(BigIntCore(-12)).compare(12), 0);
    EXPECT_EQ(BigIntCore(-12).gcd(BigIntCore()).compare(12), 0);
    // Lengths differing by one word take the binary method.
    BigIntCore a = fromHex("3000000000000000000000006");
    BigIntCore b = fromHex("900000000000000012");
    EXPECT_EQ(text(a.gcd(b), 16), "12");
    // The gcd of two negative values is positive.
    EXPECT_EQ(text(BigIntCore(-48).gcd(BigIntCore(-180)), 10), "12");
}

TEST(BigIntCore, RandomValues)
{
    const struct {
        // The limits include 1, where only 0 is allowed, a single word boundary and values just
        // above it. Each of 200 draws must fall in [0, limit).
        const char* limit;
    } limits[] = {{"1"}, {"2"}, {"100000000"}, {"100000001"}, {"1ffffffffffffffff"}, {"ffffffff"}};
    for (const auto& c : limits) {
        BigIntCore limit = fromHex(c.limit);
        for (int i = 0; i < 200; ++i) {
            BigIntCore v;
            v.randRange(limit, *orrin::System::getSecureRandomizer());
            ASSERT_LT(v.compare(limit), 0) << c.limit;
            ASSERT_FALSE(v.isNegative());
        }
    }
    BigIntCore v;
    // Zero and negative limits are rejected with different messages, and the negative one raises
    // INVALID_ARGUMENT.
    EXPECT_EQ(messageOf([&] { v.randRange(BigIntCore(), *orrin::System::getSecureRandomizer()); }), "N is 0. required plus value.");
    EXPECT_EQ(messageOf([&] { v.randRange(BigIntCore(-3), *orrin::System::getSecureRandomizer()); }),
              "N is minus. required plus value.");
    EXPECT_EQ(codeOf([&] { v.randRange(BigIntCore(-3), *orrin::System::getSecureRandomizer()); }), orrin::ErrorCode::INVALID_ARGUMENT);
    // Zero is counted as 0 bits here because bitLength reports 1 for it, which would fail the n =
    // 0 case.
    for (uint64_t n : {0u, 1u, 31u, 32u, 33u, 1000u}) {
        v.randBits(n);
        EXPECT_LE(v.isZero() ? 0 : v.bitLength(), n);
    }
    BigIntCore first, second;
    first.randBits(256);
    second.randBits(256);
    // Two 256-bit draws are expected to differ.
    EXPECT_NE(first.compare(second), 0);
}

TEST(BigIntCore, CopiesShareHeapWordsUntilWritten)
{
    BigIntCore small = fromHex(std::string(128, 'f'));
    // 128 hex digits of f are 512 bits, still held inline.
    EXPECT_TRUE(small.isInline()); // 512 bits
    BigIntCore big(small);
    // One more bit moves the value to heap words.
    big.shiftLeft(1);
    EXPECT_FALSE(big.isInline());
    EXPECT_EQ(big.getCapacity() * 4 + 32, 1024u);
    // A copy shares the heap words, raising the block's reference count to 2.
    BigIntCore copy(big);
    EXPECT_EQ(copy.getWords(), big.getWords());
    EXPECT_EQ(orrin::BigIntBlock::getRefCount(big.getWords()), 2);
    // Writing to the copy gives it its own words and drops the shared count back to 1.
    copy.add(1u);
    EXPECT_NE(copy.getWords(), big.getWords());
    EXPECT_EQ(orrin::BigIntBlock::getRefCount(big.getWords()), 1);
    // big ends in e after the left shift, and the copy's added 1 ends in f.
    EXPECT_EQ(text(copy, 16).back(), 'f');
    EXPECT_EQ(text(big, 16).back(), 'e');
    // Shifting a shared copy must not alter the words big still uses.
    BigIntCore shared(big);
    shared.shiftRight(40);
    EXPECT_TRUE(shared.isInline() || shared.getWords() != big.getWords());
    EXPECT_EQ(text(big, 16).back(), 'e');

    BigIntCore inl(77);
    // Swapping exchanges heap and inline storage: inl takes big's value (copy minus 1) and big
    // becomes an inline 77.
    inl.swap(big);
    EXPECT_EQ(inl.compare(copy.subtract(1u)), 0);
    EXPECT_EQ(big.compare(77), 0);
    EXPECT_TRUE(big.isInline());
    // Swapping with itself and assigning to itself keep the value.
    inl.swap(inl);
    inl = inl;
    EXPECT_EQ(inl.compare(copy), 0);

    BigIntCore target(5);
    // copyFrom takes the secure flag from its source, so a plain source clears the target's flag
    // and a secure source sets it.
    target.setSecure(true);
    target.copyFrom(fromHex("-123456789abcdef0123"));
    EXPECT_EQ(text(target, 16), "-123456789abcdef0123");
    EXPECT_FALSE(target.isSecure());
    BigIntCore secret(9);
    secret.setSecure(true);
    EXPECT_TRUE(target.copyFrom(secret).isSecure());
    EXPECT_EQ(target.compare(9), 0);
}

TEST(BigIntCore, SecureValuesWipeTheirWords)
{
    BigIntCore key = fromHex("123456789abcdef0123456789abcdef");
    key.setSecure(true);
    // Releasing a secure value's storage zeroes every inline word.
    key.releaseStorage();
    for (uint32_t i = 0; i < BigIntCore::INLINE_WORDS; ++i)
        EXPECT_EQ(key.getWords()[i], 0u);

    // 2^4000 lives in heap words, so setSecure marks the block itself.
    BigIntCore big(1);
    big.shiftLeft(4000);
    big.setSecure(true);
    EXPECT_TRUE(orrin::BigIntBlock::isSecure(big.getWords()));
    BigIntCore product;
    // A secure operand makes the product secure, down to its block. The same holds for modExp with
    // a secure exponent and for modInverse of a secure value, while all-plain operands leave the
    // result unmarked.
    big.multiply(BigIntCore(3), product);
    EXPECT_TRUE(product.isSecure());
    EXPECT_TRUE(orrin::BigIntBlock::isSecure(product.getWords()));
    BigIntCore m = fromHex("f123456789abcdef0123456789abcdef1");
    EXPECT_TRUE(BigIntCore(5).modExp(big, m).isSecure());
    EXPECT_TRUE(big.modInverse(m).isSecure());
    EXPECT_TRUE(BigIntCore(5).modExp(BigIntCore(3), m).isSecure() == false);
}

// Copies share their block; an operation that marks its working copy must
// not unmark a secret held by another copy, and copies in several threads
// mark the one block without a data race (the thread-sanitizer run checks).
TEST(BigIntCore, SharedBlocksStayWipedAndTakeMarksFromThreads)
{
    BigIntCore secret(1);
    secret.shiftLeft(3000);
    secret.setSecure(true);
    BigIntCore copy(secret);
    ASSERT_EQ(copy.getWords(), secret.getWords());
    // Clearing the flag on a copy must leave the block it shares with secret marked.
    copy.setSecure(false);
    EXPECT_TRUE(orrin::BigIntBlock::isSecure(secret.getWords()));

    BigIntCore plain(1);
    plain.shiftLeft(3000);
    std::vector<std::thread> threads;
    // Each thread repeatedly copies plain and marks its copy, which marks the shared block. After
    // the joins the mark remains and, with the copies gone, the count is back to 1.
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&plain] {
            for (int round = 0; round < 200; ++round) {
                BigIntCore mine(plain);
                mine.setSecure(true);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_TRUE(orrin::BigIntBlock::isSecure(plain.getWords()));
    EXPECT_EQ(orrin::BigIntBlock::getRefCount(plain.getWords()), 1);
}

} // namespace
