/*
 * Tests DoubleUtil's double-to-decimal conversion: the text form from toString, the dtoa modes
 * (shortest, strict shortest, a count of significant digits, digits after the point), the special
 * results, the small-integer path and the big-integer powers of five. Results are compared as
 * Digits, a digit string plus point position. parseDecimal turns output from std::to_chars,
 * glibc's printf and Python's repr into that same form. randomDouble feeds those cross-checks
 * random values and values near boundaries.
 */
#include "orrin_double_util.h"
#include "orrin_exception.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using namespace orrin;

namespace {

// Reads as 0.digits times 10^exponent, so {"125", 1} is 1.25. An empty digit string means the
// value rounded to zero at that position.
struct Digits {
    std::string digits;
    int32_t exponent;
    bool operator==(const Digits& o) const { return digits == o.digits && exponent == o.exponent; }
};

std::ostream& operator<<(std::ostream& os, const Digits& d)
{
    return os << "0." << d.digits << "e" << d.exponent;
}

// memcpy reinterprets the bit pattern without breaking aliasing rules.
double fromBits(uint64_t bits)
{
    double d;
    memcpy(&d, &bits, sizeof d);
    return d;
}

// Digits carries no sign, so -0.0 and 0.0 compare alike; the digits are copied into std::string so
// gtest can compare and print them.
Digits ours(double value, DoubleUtil::MODE mode, int32_t ndigits)
{
    DoubleUtil::FaInfo info = DoubleUtil::dtoa(DoubleUtil::Ieee754Double(value), mode, ndigits);
    return {std::string(info.digits.c_str(), info.digits.length()), info.exponent};
}

// Digits and point position of a decimal text such as "-1.25e+07", "0.001"
// or "123.0": leading and trailing zeros removed; zero gives "0" with 1.
Digits parseDecimal(const std::string& text)
{
    std::string mantissa = text;
    int32_t e = 0;
    // atoi accepts the exponent's sign, so "e+07" gives 7 and "e-3" gives -3.
    size_t epos = mantissa.find_first_of("eE");
    if (epos != std::string::npos) {
        e = std::atoi(mantissa.c_str() + epos + 1);
        mantissa.resize(epos);
    }
    if (!mantissa.empty() && (mantissa[0] == '-' || mantissa[0] == '+'))
        mantissa.erase(0, 1);
    size_t dot = mantissa.find('.');
    // The point position is the count of digits before the point; text with no point is all
    // integer digits.
    int32_t point = static_cast<int32_t>(dot == std::string::npos ? mantissa.size() : dot);
    if (dot != std::string::npos)
        mantissa.erase(dot, 1);
    size_t first = mantissa.find_first_not_of('0');
    if (first == std::string::npos)
        return {"0", 1};
    // Each leading zero dropped moves the point one place left. For "0.001" the mantissa is "0001"
    // with point 1, first is 3, so point becomes -2, giving {"1", -2}.
    point -= static_cast<int32_t>(first);
    mantissa.erase(0, first);
    // A nonzero digit exists here, so find_last_not_of cannot return npos.
    mantissa.erase(mantissa.find_last_not_of('0') + 1);
    // Example: "-1.25e+07" gives e 7, mantissa "125" with point 1, so the result is {"125", 8}.
    return {mantissa, point + e};
}

Digits shortestByToChars(double value)
{
    char buffer[64];
    // Scientific format with no precision gives the shortest digits that read back to the same
    // double.
    auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    return parseDecimal(std::string(buffer, r.ptr));
}

bool readsBack(const Digits& d, double value)
{
    // Builds the text in the same 0.digits form that Digits stands for, and compares with fabs
    // because Digits has no sign.
    std::string text = "0." + d.digits + "e" + std::to_string(d.exponent);
    return std::strtod(text.c_str(), nullptr) == std::fabs(value);
}

std::string str(const String& s)
{
    return std::string(s.c_str(), s.length());
}

// A random finite double from a random bit pattern; every fifth one is taken
// among the subnormals, powers of two and the neighbours of powers of ten,
// where the stopping rules and the gaps are least regular.
double randomDouble(std::mt19937_64& rng)
{
    // The same draw picks the category (bits % 5) and supplies the bits; any draw that lands on
    // infinity or NaN is drawn again.
    for (;;) {
        uint64_t bits = rng();
        switch (bits % 5) {
        // Keeps the sign and mantissa and clears the exponent, giving a subnormal, or zero when
        // the mantissa is zero.
        case 0: bits &= 0x800FFFFFFFFFFFFFull; break;                          // subnormal
        // Keeps the sign and exponent and clears the mantissa, giving plus or minus 2^e, zero, or
        // infinity when the exponent is all ones; the isfinite check rejects infinity.
        case 1: bits &= 0xFFF0000000000000ull; break;                          // power of two
        case 2: {
            double p = std::pow(10.0, static_cast<int>(rng() % 600) - 300);
            uint64_t b;
            memcpy(&b, &p, sizeof b);
            // For positive doubles, consecutive bit patterns are consecutive values, so adding -2
            // to +2 picks 10^k or one of its four nearest neighbours, with k from -300 to 299.
            bits = b + (rng() % 5) - 2;
            break;
        }
        default: break;
        }
        double d = fromBits(bits);
        if (std::isfinite(d))
            return d;
    }
}

} // namespace

// The text form always has at least one fractional digit and keeps the sign of zero and infinity;
// NaN is printed without a sign. 9007199254740993.0 is 2^53 + 1, which has no double, so the
// literal becomes 2^53.
TEST(DoubleUtilTest, TextForm)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {1.5, "1.5e+0"},
        {150.0, "1.5e+2"},
        {0.001, "1.0e-3"},
        {1e21, "1.0e+21"},
        {-2.0, "-2.0e+0"},
        {0.0, "0.0e+0"},
        {-0.0, "-0.0e+0"},
        {0.1, "1.0e-1"},
        {1.0 / 3, "3.333333333333333e-1"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::numeric_limits<double>::denorm_min(), "5.0e-324"},
        {-std::numeric_limits<double>::min(), "-2.2250738585072014e-308"},
        {123456789012345.0, "1.23456789012345e+14"},
        {9007199254740993.0, "9.007199254740992e+15"},
        {1e23, "9.999999999999999e+22"}, // half-way decimals never count in the text form
        {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {-std::numeric_limits<double>::quiet_NaN(), "NaN"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(str(DoubleUtil::toString(c.value)), c.text) << c.text;
}

TEST(DoubleUtilTest, SpecialResultsAndModes)
{
    // NaN and infinity come back as flags rather than digits: NaN has exponent INT32_MAX and no
    // digits, infinity has INT32_MIN + 1, whatever the mode.
    DoubleUtil::FaInfo nan = DoubleUtil::dtoa(DoubleUtil::Ieee754Double(std::nan("")), DoubleUtil::MODE_SHORTEST, 0);
    EXPECT_TRUE(nan.isNaN());
    EXPECT_EQ(nan.exponent, 0x7FFFFFFF);
    EXPECT_EQ(nan.digits.length(), 0u);
    DoubleUtil::FaInfo inf = DoubleUtil::dtoa(DoubleUtil::Ieee754Double(-HUGE_VAL), DoubleUtil::MODE_DIGITS, 5);
    EXPECT_TRUE(inf.isInfinity());
    EXPECT_EQ(inf.exponent, static_cast<int32_t>(0x80000001));
    EXPECT_EQ(ours(0.0, DoubleUtil::MODE_FRACTION, 3), (Digits{"0", 1}));
    EXPECT_EQ(ours(-0.0, DoubleUtil::MODE_SHORTEST, 0), (Digits{"0", 1}));

    // The double nearest 1e23 is 99999999999999991611392, and 10^23 lies exactly halfway to the
    // next double up. MODE_SHORTEST lets that boundary count and gives one digit;
    // MODE_SHORTEST_STRICT leaves it out and needs sixteen.
    EXPECT_EQ(ours(1e23, DoubleUtil::MODE_SHORTEST, 0), (Digits{"1", 24}));
    EXPECT_EQ(ours(1e23, DoubleUtil::MODE_SHORTEST_STRICT, 0), (Digits{"9999999999999999", 23}));
    EXPECT_EQ(ours(2.5, DoubleUtil::MODE_DIGITS, 1), (Digits{"2", 1}));  // tie to even
    EXPECT_EQ(ours(3.5, DoubleUtil::MODE_DIGITS, 1), (Digits{"4", 1}));
    // 0.125 is exact, so two digits tie between 12 and 13, and the even 12 is kept with exponent
    // 0, meaning 0.12.
    EXPECT_EQ(ours(0.125, DoubleUtil::MODE_DIGITS, 2), (Digits{"12", 0}));
    // Rounding to two digits carries 9.96 up to 10, and the trailing zero is dropped, leaving
    // {"1", 2}.
    EXPECT_EQ(ours(9.96, DoubleUtil::MODE_DIGITS, 2), (Digits{"1", 2}));
    // A count of 0 still gives one digit. A huge count stops at the exact value; the exact value
    // of 0.1 has 55 significant digits.
    EXPECT_EQ(ours(1.0, DoubleUtil::MODE_DIGITS, 0), (Digits{"1", 1}));
    EXPECT_EQ(ours(1.0, DoubleUtil::MODE_DIGITS, 1000000), (Digits{"1", 1}));
    EXPECT_EQ(ours(0.1, DoubleUtil::MODE_DIGITS, 1000).digits.size(), 55u); // the exact value of 0.1
    // MODE_FRACTION counts places after the point, and negative counts round to the left of it.
    // With 1 place, 123.456 becomes 123.5; with -1 it becomes 120; with -3 it becomes 0, which is
    // empty digits with exponent 3.
    EXPECT_EQ(ours(123.456, DoubleUtil::MODE_FRACTION, 1), (Digits{"1235", 3}));
    EXPECT_EQ(ours(123.456, DoubleUtil::MODE_FRACTION, -1), (Digits{"12", 3}));
    EXPECT_EQ(ours(123.456, DoubleUtil::MODE_FRACTION, -3), (Digits{"", 3}));
    // 523 rounded to thousands carries to 1000, and 0.0006 to three places becomes 0.001 = {"1",
    // -2}. Zero results carry the exponent -places.
    EXPECT_EQ(ours(523.0, DoubleUtil::MODE_FRACTION, -3), (Digits{"1", 4}));
    EXPECT_EQ(ours(0.0004, DoubleUtil::MODE_FRACTION, 3), (Digits{"", -3}));
    EXPECT_EQ(ours(0.0006, DoubleUtil::MODE_FRACTION, 3), (Digits{"1", -2}));
    // The exact value of the smallest subnormal has 751 significant digits, and INT32_MAX places
    // yields all of them.
    EXPECT_EQ(ours(5e-324, DoubleUtil::MODE_FRACTION, 2147483647).digits.size(), 751u);
    // -INT32_MIN does not fit in int32_t; the empty result reports INT32_MAX - 1 instead.
    EXPECT_EQ(ours(1e300, DoubleUtil::MODE_FRACTION, INT32_MIN), (Digits{"", INT32_MAX - 1}));
    // A negative digit count in MODE_DIGITS still yields one digit.
    EXPECT_EQ(ours(1e300, DoubleUtil::MODE_DIGITS, INT32_MIN), (Digits{"1", 301}));

    try {
        // A mode cast from 4 must be rejected with ARGUMENT_REQUIRED.
        DoubleUtil::dtoa(DoubleUtil::Ieee754Double(1.0), static_cast<DoubleUtil::MODE>(4), 0);
        FAIL() << "no exception";
    } catch (const exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::ARGUMENT_REQUIRED);
    }
}

TEST(DoubleUtilTest, SmallIntegerPath)
{
    // dtoaSmall takes an integer value, its decimal exponent k (12 has k 1) and a digit count n,
    // where 0 means all digits. The result exponent is k + 1.
    auto small = [](double v, int32_t k, int32_t n) {
        DoubleUtil::FaInfo info = DoubleUtil::dtoaSmall(DoubleUtil::Ieee754Double(v), k, n);
        return Digits{std::string(info.digits.c_str(), info.digits.length()), info.exponent};
    };
    EXPECT_EQ(small(123000.0, 5, 0), (Digits{"123", 6}));
    // Two digits with ties to even: 125 gives 12 and 135 gives 14; 999 carries to 1000, so the
    // result is {"1", 4}.
    EXPECT_EQ(small(125.0, 2, 2), (Digits{"12", 3}));
    EXPECT_EQ(small(135.0, 2, 2), (Digits{"14", 3}));
    EXPECT_EQ(small(999.0, 2, 2), (Digits{"1", 4}));
    EXPECT_EQ(small(1e22, 22, 0), (Digits{"1", 23}));
    // (2^53 - 1) times 2^10 is 9223372036854774784, the largest double below 2^63.
    EXPECT_EQ(small(9007199254740991.0 * 1024, 18, 0), (Digits{"9223372036854774784", 19}));
    // Each pair breaks one precondition and must throw ILLEGAL_STATE: k -1 and k 2 do not match
    // 12, 1.5 is not an integer, and the double nearest 1e23 lies below 10^23, so its k is 22, not
    // 23.
    for (auto bad : {std::make_pair(12.0, -1), std::make_pair(12.0, 2), std::make_pair(1.5, 0),
                     std::make_pair(1e23, 23)}) {
        try {
            small(bad.first, bad.second, 0);
            FAIL() << bad.first;
        } catch (const exception& e) {
            EXPECT_EQ(e.getCode(), orrin::ErrorCode::ILLEGAL_STATE);
        }
    }
}

TEST(DoubleUtilTest, BigIntegerPowersOfFive)
{
    // 5^1023 is built two ways, by one pow5mult call and by 1023 multiply-by-5 steps. It has about
    // 2375.3 bits, so 75 words matches 32-bit words.
    DoubleUtil::DbigInt a, b;
    a.assign(1);
    a.pow5mult(1023);
    b.assign(1);
    for (int i = 0; i < 1023; ++i)
        b.multAdd(5, 0);
    EXPECT_EQ(a.compare(b), 0);
    EXPECT_EQ(a.wordCount(), 75u);
    try {
        // An exponent of 1024 must be refused with ABOVE_LIMIT.
        a.pow5mult(1024);
        FAIL() << "no exception";
    } catch (const exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::ABOVE_LIMIT);
    }
}

// Shortest digits against the standard library's shortest form; the strict
// mode must read back and may only be longer where a half-way decimal was
// the shortest.
TEST(DoubleUtilTest, ShortestDigitsAgreeWithToChars)
{
    std::mt19937_64 rng(0x5eed1234);
    int strictLonger = 0;
    for (int i = 0; i < 1000000; ++i) {
        // The first four inputs are fixed extremes: the smallest subnormal, the largest double,
        // the smallest normal and 1e23.
        double value = i < 4 ? (i == 0 ? 5e-324 : i == 1 ? 1.7976931348623157e308 : i == 2 ? 2.2250738585072014e-308
                                                                                              : 1e23)
                             : randomDouble(rng);
        Digits expected = shortestByToChars(value);
        // to_chars writes a zero as "0", and randomDouble can produce zeros of either sign; those
        // are skipped here.
        if (expected.digits == "0")
            continue;
        Digits shortest = ours(value, DoubleUtil::MODE_SHORTEST, 0);
        ASSERT_EQ(shortest, expected) << std::hexfloat << value;
        // The strict mode is checked on every tenth value, so 100000 checks. Fewer than 1000 of
        // them may differ from the shortest form.
        if (i % 10 == 0) {
            Digits strict = ours(value, DoubleUtil::MODE_SHORTEST_STRICT, 0);
            if (!(strict == shortest)) {
                ASSERT_TRUE(readsBack(strict, value)) << std::hexfloat << value;
                ASSERT_GT(strict.digits.size(), shortest.digits.size()) << std::hexfloat << value;
                ++strictLonger;
            }
        }
    }
    EXPECT_LT(strictLonger, 1000);
}

// Fixed digit counts against glibc's exactly rounded %.*e and %.*f.
TEST(DoubleUtilTest, FixedDigitsAgreeWithGlibc)
{
    std::mt19937_64 rng(77);
    std::vector<char> buffer(2000);
    for (int i = 0; i < 100000; ++i) {
        double value = randomDouble(rng);
        // n runs from 1 to 25 significant digits, and %.*e prints n - 1 digits after the point, so
        // the two agree.
        int n = 1 + static_cast<int>(rng() % 25);
        snprintf(buffer.data(), buffer.size(), "%.*e", n - 1, value);
        Digits expected = parseDecimal(buffer.data());
        if (expected.digits != "0") {
            ASSERT_EQ(ours(value, DoubleUtil::MODE_DIGITS, n), expected) << std::hexfloat << value << " " << n;
        }
        // Fixed point only for moderate magnitudes, where %f stays short.
        double moderate = std::ldexp(std::frexp(value, &n), static_cast<int>(rng() % 120) - 60);
        // moderate keeps value's binary mantissa but takes an exponent from -60 to 59, so %f stays
        // inside the buffer; frexp's exponent overwrites n, which is no longer needed. places runs
        // from -5 to 24.
        int places = static_cast<int>(rng() % 30) - 5;
        snprintf(buffer.data(), buffer.size(), "%.*f", places < 0 ? 0 : places, moderate);
        Digits fixed = ours(moderate, DoubleUtil::MODE_FRACTION, places);
        if (places < 0 || moderate == 0)
            continue; // no C conversion rounds to tens
        expected = parseDecimal(buffer.data());
        // When printf rounds to zero, the conversion must give empty digits with exponent -places,
        // as in the 0.0004 case above.
        if (expected.digits == "0") {
            EXPECT_EQ(fixed.digits, "") << std::hexfloat << moderate << " " << places;
            EXPECT_EQ(fixed.exponent, -places);
        } else {
            ASSERT_EQ(fixed, expected) << std::hexfloat << moderate << " " << places;
        }
    }
}

// Python's repr prints the shortest digits that read back; it is asked about
// a sample through one subprocess, and the text form is checked against it.
TEST(DoubleUtilTest, AgreesWithPythonRepr)
{
    // The test is skipped, not failed, when python3 cannot be run.
    if (system("python3 -c 'pass' >/dev/null 2>&1") != 0)
        MISSING_PREREQUISITE() << "python3 not available";
    std::mt19937_64 rng(4242);
    std::vector<double> values;
    for (int i = 0; i < 20000; ++i)
        values.push_back(randomDouble(rng));
    // Each value is sent as the 16 hex digits of its bit pattern, so Python gets the exact double.
    // '>d' unpacks the bytes most significant first, the same order snprintf prints them.
    char path[] = "/tmp/orrin_double_util_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    std::string input;
    for (double v : values) {
        char line[32];
        uint64_t bits;
        memcpy(&bits, &v, sizeof bits);
        snprintf(line, sizeof line, "%016llx\n", static_cast<unsigned long long>(bits));
        input += line;
    }
    ASSERT_EQ(write(fd, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    close(fd);
    std::string command = std::string("python3 -c \"import struct,sys\nfor l in open(sys.argv[1]):\n"
                                      "    print(repr(struct.unpack('>d', bytes.fromhex(l.strip()))[0]))\" ") +
                          path;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[64];
    size_t index = 0;
    int strictDiffers = 0;
    // Python prints one repr per line in input order, so index pairs each line with its value.
    while (fgets(line, sizeof line, pipe) != nullptr && index < values.size()) {
        std::string repr(line);
        repr.erase(repr.find_last_not_of("\n") + 1);
        double value = values[index++];
        Digits expected = parseDecimal(repr);
        Digits shortest = ours(value, DoubleUtil::MODE_SHORTEST, 0);
        ASSERT_EQ(shortest, expected) << repr;
        // The text form follows the strict mode, so where strict and shortest differ the repr
        // cannot be used to predict the text.
        Digits strict = ours(value, DoubleUtil::MODE_SHORTEST_STRICT, 0);
        if (!(strict == shortest)) {
            ++strictDiffers;
            continue;
        }
        // Rebuilds toString's layout from the repr digits. For example, {"15", 3} becomes "1.5"
        // and then e+2, because Digits puts the point before the first digit.
        std::string text = (std::signbit(value) ? "-" : "") + expected.digits.substr(0, 1) + "." +
                           (expected.digits.size() == 1 ? "0" : expected.digits.substr(1));
        char exponent[16];
        snprintf(exponent, sizeof exponent, "e%+d", expected.exponent - 1);
        ASSERT_EQ(str(DoubleUtil::toString(value)), text + exponent) << repr;
    }
    pclose(pipe);
    unlink(path);
    // Every value must get an answer, and fewer than 100 of the 20000 may differ between strict
    // and shortest.
    EXPECT_EQ(index, values.size());
    EXPECT_LT(strictDiffers, 100);
}
