/*
 * Converts a double to a decimal digit string with a decimal-point position. It offers three
 * modes: the shortest digits that identify the value, a fixed number of significant digits, or a
 * fixed number of places after the point. generate first tries a double-precision estimate for
 * short fixed-count requests, then an exact 128-bit path for integers below 10^15, and otherwise
 * the exact digit generator. That generator runs on a 128-bit integer when the scaled values fit
 * and on the growable DbigInt otherwise. dtoa and dtoaSmall return the digits and position in a
 * FaInfo, with special exponents for NaN and infinity, and toString prints the shortest digits in
 * scientific form.
 */
#include "orrin_double_util.h"

#include "orrin_cprintf.h"
#include "orrin_memory_util.h"
#include "orrin_system.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace orrin {

namespace {

// Locates one power of five in P5_WORDS: the exponent it stands for, the index of its lowest word,
// and how many words it spans.
struct P5Entry {
    uint32_t exponent;
    uint32_t first;
    uint32_t count;
};

// 5^4, 5^8, ..., 5^512 as little-endian 32-bit words: any power of five up to
// 5^1023 is a product of these and 5, 25 or 125.
const uint32_t P5_WORDS[] = {
    0x00000271, 0x0005f5e1, 0x86f26fc1, 0x00000023, 0x85acef81, 0x2d6d415b,
    0x000004ee, 0xbf6a1f01, 0x6e38ed64, 0xdaa797ed, 0xe93ff9f4, 0x00184f03,
    0x2e953e01, 0x03df9909, 0x0f1538fd, 0x2374e42f, 0xd3cff5ec, 0xc404dc08,
    0xbccdb0da, 0xa6337f19, 0xe91f2603, 0x0000024e, 0x982e7c01, 0xbed3875b,
    0xd8d99f72, 0x12152f87, 0x6bde50c6, 0xcf4a6e70, 0xd595d80f, 0x26b2716e,
    0xadc666b0, 0x1d153624, 0x3c42d35a, 0x63ff540e, 0xcc5573c0, 0x65f9ef17,
    0x55bc28f2, 0x80dcc7f7, 0xf46eeddc, 0x5fdcefce, 0x000553f7, 0xfc6cf801,
    0x77f27267, 0x8f9546dc, 0x5d96976f, 0xb83a8a97, 0xc31e1ad9, 0x46c40513,
    0x94e65747, 0xc88976c1, 0x4475b579, 0x28f8733b, 0xaa1da1bf, 0x703ed321,
    0x1e25cfea, 0xb21a2f22, 0xbc51fb2e, 0x96e14f5d, 0xbfa3edac, 0x329c57ae,
    0xe7fc7153, 0xc3fc0695, 0x85a91924, 0xf95f635e, 0xb2908ee0, 0x93abade4,
    0x1366732a, 0x9449775c, 0x69be5b0e, 0x7343afac, 0xb099bc81, 0x45a71d46,
    0xa2699748, 0x8cb07303, 0x8a0b1f13, 0x8cab8a97, 0xc1d238d9, 0x633415d4,
    0x0000001c,
};
// (exponent, first word, word count) of 5^4, 5^8, ..., 5^512.
const P5Entry P5_TABLE[8] = {
    {4, 0, 1}, {8, 1, 1}, {16, 2, 2}, {32, 4, 3}, {64, 7, 5}, {128, 12, 10}, {256, 22, 19}, {512, 41, 38},
};

// Digits of a double never exceed 767 significant ones; requests for more
// end early because the remainder becomes zero, so this bound changes no
// result.
constexpr int32_t MAX_DIGITS = 800;

// Zero is handled separately because __builtin_clz is undefined for it. Example: 0x10 gives 5.
uint32_t bitLength(uint32_t word)
{
    return word == 0 ? 0 : 32 - static_cast<uint32_t>(__builtin_clz(word));
}

// A finite positive double as f * 2^e with f an integer.
struct Decomposed {
    uint64_t f;
    int32_t e;
    bool lowerGapSmaller; // f is a power of two above the smallest normal: the gap below is half the gap above
    bool evenMantissa;
};

// Normal values get the hidden bit and e = biased - 1075, so f * 2^e equals the value with f an
// integer; subnormals use the fraction alone with the fixed exponent -1074. Example: 1.0 has
// biased 1023, f = 2^52 and e = -52.
Decomposed decompose(const DoubleUtil::Ieee754Double& value)
{
    uint64_t fraction = (static_cast<uint64_t>(value.high & 0xFFFFF) << 32) | value.low;
    auto biased = static_cast<int32_t>((value.high >> 20) & 0x7FF);
    Decomposed d;
    if (biased == 0) {
        d.f = fraction;
        d.e = -1074;
    } else {
        d.f = fraction | (uint64_t{1} << 52);
        d.e = biased - 1075;
    }
    // At biased 1 the double below is subnormal and has the same spacing, so the narrower lower
    // gap starts only at biased 2.
    d.lowerGapSmaller = fraction == 0 && biased > 1;
    d.evenMantissa = (value.low & 1) == 0;
    return d;
}

// Increments the decimal number in digits[0..len), dropping the 9s that
// carry; all 9s become "1" one place higher.
void roundUp(char* digits, uint32_t& len, int32_t& decpt)
{
    // Example: "1299" with len 4 becomes "13" with len 2, and "999" becomes "1" with decpt raised
    // by one.
    while (len > 0 && digits[len - 1] == '9')
        --len;
    if (len == 0) {
        digits[0] = '1';
        len = 1;
        ++decpt;
        return;
    }
    ++digits[len - 1];
}

void stripZeros(const char* digits, uint32_t& len)
{
    // At least one digit is kept, so "0" stays "0" while "100" becomes "1".
    while (len > 1 && digits[len - 1] == '0')
        --len;
}

unsigned __int128 integerValue(const Decomposed& d)
{
    // Exact only for integers: a negative e shifts the fraction bits away, so callers first check
    // that there are none, as isSmallInteger does.
    return d.e >= 0 ? static_cast<unsigned __int128>(d.f) << d.e : d.f >> -d.e;
}

// Digits of an integer value below 10^23 with decimal exponent k, at most
// ilim of them when ilim > 0. Exact in 128-bit arithmetic.
uint32_t smallDigits(const Decomposed& d, int32_t k, int32_t ilim, char* digits, int32_t& decpt)
{
    unsigned __int128 n = integerValue(d);
    // p = 10^k is the place of the leading digit. Each step takes n / p as the digit and then
    // scales the remainder by ten. Example: n = 1234, k = 3, ilim 2 gives "1", then "2" with
    // remainder 340; twice 340 is below 1000, so the result is "12" with decpt 4.
    unsigned __int128 p = 1;
    for (int32_t i = 0; i < k; ++i)
        p *= 10;
    decpt = k + 1;
    uint32_t len = 0;
    for (;;) {
        auto digit = static_cast<uint32_t>(n / p);
        n %= p;
        digits[len++] = static_cast<char>('0' + digit);
        if (n == 0)
            break;
        if (ilim > 0 && static_cast<int32_t>(len) == ilim) {
            unsigned __int128 twice = n * 2;
            if (twice > p || (twice == p && (digit & 1) != 0))
                roundUp(digits, len, decpt);
            break;
        }
        n *= 10;
    }
    stripZeros(digits, len);
    return len;
}

// Sets k to the decimal digit count minus one and accepts at most maxK + 1 digits. With e below
// -52 the value is below one and so not an integer. With e above 24 it is at least 2^77, which is
// above 10^23, so refusing it loses no case. Example: 1234.0 gives k = 3.
bool isSmallInteger(const Decomposed& d, int32_t maxK, int32_t* k)
{
    if (d.e < 0) {
        if (d.e < -52 || (d.f & ((uint64_t{1} << -d.e) - 1)) != 0)
            return false;
    } else if (d.e > 24) {
        return false;
    }
    unsigned __int128 n = integerValue(d);
    unsigned __int128 p = 10;
    int32_t digits = 0;
    while (p <= n && digits <= maxK) {
        p *= 10;
        ++digits;
    }
    if (digits > maxK)
        return false;
    *k = digits;
    return true;
}

// Shifts so that the divisor's top word lies in [2^27, 2^28): quotient
// digits are then estimated from the top words within one.
void prepareDivision(DoubleUtil::DbigInt& r, DoubleUtil::DbigInt& s, DoubleUtil::DbigInt& mMinus)
{
    // Example: a 5-bit top word is shifted by 23 to reach 28 bits; a 30-bit top word is shifted by
    // 30, so its bits move into a new word where they occupy 28 bits.
    uint32_t top = bitLength(s.topWord());
    uint32_t shift = top <= 28 ? 28 - top : 60 - top;
    r.lshift(shift);
    s.lshift(shift);
    mMinus.lshift(shift);
}

// The same arithmetic in 128 bits, for the values whose scaled numbers stay
// far enough below 2^128 (roughly 1e-18 to 1e30): the digit generator's
// decisions are identical, only the integers are narrower.
class Wide128 {
public:
    void assign(uint64_t value) { v = value; }
    void assign(const Wide128& other) { v = other.v; }
    void multAdd(uint32_t m, uint32_t a) { v = v * m + a; }
    void pow5mult(uint32_t k)
    {
        while (k-- > 0)
            v *= 5;
    }
    void lshift(uint32_t bits) { v <<= bits; }
    int compare(const Wide128& other) const { return v < other.v ? -1 : v > other.v ? 1 : 0; }
    void sum(const Wide128& a, const Wide128& b) { v = a.v + b.v; }
    // Repeated subtraction is enough because R is kept below 10 S, so there are at most nine
    // passes.
    uint32_t quorem(const Wide128& divisor)
    {
        uint32_t q = 0;
        while (v >= divisor.v) {
            v -= divisor.v;
            ++q;
        }
        return q;
    }
    bool isZero() const { return v == 0; }

private:
    unsigned __int128 v = 0;
};

// 128-bit division needs no normalization, so this overload does nothing.
void prepareDivision(Wide128&, Wide128&, Wide128&) {}

// The exact digit generator. v = f * 2^e is scaled to R / S in [1, 10); the
// half-gaps to the neighbouring doubles, M- and M+, are scaled alike.
template <typename Big>
uint32_t exactDigits(const Decomposed& d, DoubleUtil::MODE mode, int32_t ndigits, int32_t k, char* digits,
                     int32_t& decpt)
{
    bool shortest = mode == DoubleUtil::MODE_SHORTEST || mode == DoubleUtil::MODE_SHORTEST_STRICT;
    // With b = 1 and e >= 0, R = f 2^(e+1), S = 2 and M- = 2^e, so R/S = v and M-/S = 2^(e-1),
    // half the spacing of doubles at v. Beside a power of two, b = 2 doubles R and S instead, so
    // M- stays an integer while representing the smaller lower half-gap.
    uint32_t b = d.lowerGapSmaller && shortest ? 2 : 1;
    Big r, s, mMinus, mPlus;
    r.assign(d.f);
    s.assign(1);
    mMinus.assign(1);
    if (d.e >= 0) {
        r.lshift(static_cast<uint32_t>(d.e) + b);
        s.lshift(b);
        mMinus.lshift(static_cast<uint32_t>(d.e));
    } else {
        r.lshift(b);
        s.lshift(b + static_cast<uint32_t>(-d.e));
    }
    // Scaling by 10^k as 5^k times 2^k, applied to S or else to R and M-, brings R/S into [1, 10)
    // when k = floor(log10 v).
    if (k >= 0) {
        s.pow5mult(static_cast<uint32_t>(k));
        s.lshift(static_cast<uint32_t>(k));
    } else {
        r.pow5mult(static_cast<uint32_t>(-k));
        r.lshift(static_cast<uint32_t>(-k));
        mMinus.pow5mult(static_cast<uint32_t>(-k));
        mMinus.lshift(static_cast<uint32_t>(-k));
    }
    // The logarithm may miss by one near powers of ten.
    if (r.compare(s) < 0) {
        // M+ is derived from M- only afterwards, so it needs no scaling here.
        --k;
        r.multAdd(10, 0);
        mMinus.multAdd(10, 0);
    } else {
        Big tenS;
        tenS.assign(s);
        tenS.multAdd(10, 0);
        if (r.compare(tenS) >= 0) {
            ++k;
            s.assign(tenS);
        }
    }
    prepareDivision(r, s, mMinus);
    // M+ is M- except beside a power of two, where the gap above is twice
    // the gap below; sharing it saves a multiplication per digit.
    Big* plus = &mMinus;
    if (b == 2) {
        mPlus.assign(mMinus);
        mPlus.lshift(1);
        plus = &mPlus;
    }

    uint32_t len = 0;
    if (!shortest) {
        // ilim is the number of digits to produce: ndigits significant digits (at least 1) in
        // MODE_DIGITS, otherwise ndigits places after the point, k + 1 + ndigits. Example: v =
        // 123.456, k = 2, ndigits 1 gives ilim 4 and the digits "1235" with decpt 3.
        int64_t ilim = mode == DoubleUtil::MODE_DIGITS ? (ndigits <= 0 ? 1 : ndigits)
                                                       : static_cast<int64_t>(k) + 1 + ndigits;
        if (ilim <= 0) {
            // Rounds to 0 or to one unit in the place above the first digit.
            Big fiveS;
            fiveS.assign(s);
            fiveS.multAdd(5, 0);
            // With ilim 0 the value is compared with half a unit of the place just above the first
            // digit: it rounds up only when R exceeds 5 S, and a tie goes to zero. A negative ilim
            // always gives zero. Example: 0.06 with one place has k = -2 and ilim 0, and R/S = 6
            // exceeds 5, so the result is "1" with decpt 0, meaning 0.1.
            if (ilim < 0 || r.compare(fiveS) <= 0) {
                decpt = -ndigits;
                return 0;
            }
            digits[0] = '1';
            decpt = k + 2;
            return 1;
        }
        if (ilim > MAX_DIGITS)
            ilim = MAX_DIGITS;
        decpt = k + 1;
        uint32_t digit = 0;
        for (;;) {
            // A zero remainder means the digits so far are exact, so the loop stops early without
            // rounding.
            digit = r.quorem(s);
            digits[len++] = static_cast<char>('0' + digit);
            if (r.isZero()) {
                stripZeros(digits, len);
                return len;
            }
            if (static_cast<int64_t>(len) >= ilim)
                break;
            r.multAdd(10, 0);
        }
        // Doubling the remainder compares it with half a unit of the last digit; a tie rounds to
        // an even last digit.
        r.lshift(1);
        int j = r.compare(s);
        if (j > 0 || (j == 0 && (digit & 1) != 0))
            roundUp(digits, len, decpt);
        stripZeros(digits, len);
        return len;
    }

    // inclusive lets the digits land exactly on a boundary between doubles. It holds only in
    // MODE_SHORTEST and only for an even mantissa, because reading back a tie rounds to the even
    // neighbour. MODE_SHORTEST_STRICT never accepts the boundary.
    bool inclusive = mode == DoubleUtil::MODE_SHORTEST && d.evenMantissa;
    decpt = k + 1;
    Big upper;
    for (;;) {
        // Each pass emits one digit. When only the low test holds, the digit is kept; when only
        // the high test holds, it is raised; and when both hold, the doubled remainder picks the
        // nearer, with ties going to even. When neither holds, the digit is final and R, M- and M+
        // are scaled by ten for the next place.
        uint32_t digit = r.quorem(s);
        int j = r.compare(mMinus); // low: the digits so far are within the lower half-gap
        upper.sum(r, *plus);
        int j1 = upper.compare(s); // high: rounding up is within the upper half-gap
        if (j1 == 0 && inclusive) {
            // The decimal above lies exactly on the upper boundary, which counts.
            if (digit == 9) {
                digits[len++] = '9';
                roundUp(digits, len, decpt);
                break;
            }
            if (j > 0)
                ++digit;
            digits[len++] = static_cast<char>('0' + digit);
            break;
        }
        if (j < 0 || (j == 0 && inclusive)) {
            if (!r.isZero() && j1 > 0) {
                r.lshift(1);
                int half = r.compare(s);
                if (half > 0 || (half == 0 && (digit & 1) != 0)) {
                    if (digit == 9) {
                        digits[len++] = '9';
                        roundUp(digits, len, decpt);
                        break;
                    }
                    ++digit;
                }
            }
            digits[len++] = static_cast<char>('0' + digit);
            break;
        }
        if (j1 > 0) {
            // A 9 that would become 10 is stored as 9 and then carried upward by roundUp.
            if (digit == 9) {
                digits[len++] = '9';
                roundUp(digits, len, decpt);
                break;
            }
            digits[len++] = static_cast<char>('0' + digit + 1);
            break;
        }
        digits[len++] = static_cast<char>('0' + digit);
        r.multAdd(10, 0);
        mMinus.multAdd(10, 0);
        // When plus points at M-, it was already scaled on the previous line and must not be
        // scaled twice.
        if (plus != &mMinus)
            mPlus.multAdd(10, 0);
    }
    stripZeros(digits, len);
    return len;
}

// Chooses the integer width from the sizes the scaled numbers reach: R and
// S need about 53 + |e| + 3.33 |k| bits, and the loop multiplies by 10.
uint32_t bignumDigits(const Decomposed& d, DoubleUtil::MODE mode, int32_t ndigits, char* digits, int32_t& decpt)
{
    double v = std::ldexp(static_cast<double>(d.f), d.e);
    // k is only an estimate from double arithmetic; exactDigits corrects it when it misses by one.
    // Example: v = 1.5 has e = -52 and k = 0, giving rBits 56 and sBits 55, so the 128-bit path
    // runs.
    auto k = static_cast<int32_t>(std::floor(std::log10(v)));
    int32_t rBits = 56 + (d.e > 0 ? d.e : 0) + (k < 0 ? (-k * 10 + 2) / 3 : 0);
    int32_t sBits = 3 + (d.e < 0 ? -d.e : 0) + (k > 0 ? (k * 10 + 2) / 3 : 0);
    if (rBits <= 116 && sBits <= 116)
        return exactDigits<Wide128>(d, mode, ndigits, k, digits, decpt);
    return exactDigits<DoubleUtil::DbigInt>(d, mode, ndigits, k, digits, decpt);
}

// The floating-point estimate for up to 14 digits (modes 2 and 3): the
// value is scaled to [1, 10) in double arithmetic with a bound on the
// accumulated error; when the digit after the last one is not clearly
// below or above one half within that bound, the exact path decides.
// Values near the subnormal range are left to the exact path, where the
// scaling itself would lose precision.
bool quickDigits(double value, DoubleUtil::MODE mode, int32_t ndigits, char* digits, uint32_t& len, int32_t& decpt)
{
    if (value < 1e-280)
        return false;
    auto k = static_cast<int32_t>(std::floor(std::log10(value)));
    // ilim1 is the digit count to use if k proves one too high; in MODE_DIGITS the count does not
    // depend on k.
    int64_t ilim = mode == DoubleUtil::MODE_DIGITS ? (ndigits <= 0 ? 1 : ndigits) : int64_t{k} + 1 + ndigits;
    int64_t ilim1 = mode == DoubleUtil::MODE_DIGITS ? ilim : ilim - 1;
    // A negative count, or more than 14 digits, is left to the exact path.
    if (ilim < 0 || ilim > 14)
        return false;
    double u = value;
    int ieps = 2; // each inexact scaling step adds one unit of error
    // For k > 0 the divisor 10^k is built from TENS[k mod 16] and the BIG_TENS entries chosen by
    // the bits of k / 16. Example: k = 40 uses 1e8 and 1e32. For k of 256 or more, the value is
    // first divided by 1e256 so the divisor itself cannot overflow.
    if (k > 0) {
        double ds = DoubleUtil::TENS[k & 0xF];
        int j = k >> 4;
        if ((j & 0x10) != 0) {
            j &= 0xF;
            u /= DoubleUtil::BIG_TENS[4];
            ++ieps;
        }
        for (int i = 0; j != 0; j >>= 1, ++i) {
            if ((j & 1) != 0) {
                ++ieps;
                ds *= DoubleUtil::BIG_TENS[i];
            }
        }
        u /= ds;
    } else if (k < 0) {
        int j = -k;
        u *= DoubleUtil::TENS[j & 0xF];
        for (int i = 0, rest = j >> 4; rest != 0; rest >>= 1, ++i) {
            if ((rest & 1) != 0) {
                ++ieps;
                u *= DoubleUtil::BIG_TENS[i];
            }
        }
    }
    // A value of u below 1 means log10 overshot, so one place lower is used and ilim becomes
    // ilim1.
    if (u < 1.0 && ilim > 0) {
        if (ilim1 <= 0)
            return false;
        ilim = ilim1;
        --k;
        u *= 10.0;
        ++ieps;
    }
    if (u >= 10.0 || u < 1.0)
        return false;
    // eps bounds the accumulated error in u as (ieps u + 7) units of 2^-52. Each later
    // multiplication by ten magnifies it, so it is scaled by 10^(ilim - 1) before the digit loop.
    double eps = std::ldexp(ieps * u + 7.0, -52);
    if (ilim == 0) {
        u -= 5.0;
        if (u > eps) {
            digits[0] = '1';
            len = 1;
            decpt = k + 2;
            return true;
        }
        if (u < -eps) {
            len = 0;
            decpt = -ndigits;
            return true;
        }
        return false;
    }
    eps *= DoubleUtil::TENS[ilim - 1];
    len = 0;
    decpt = k + 1;
    for (int64_t i = 1;; ++i, u *= 10.0) {
        auto digit = static_cast<int>(u);
        u -= digit;
        // A zero remainder means the digits are exact, so this digit becomes the last and the
        // stripping branch below ends the loop.
        if (u == 0.0)
            ilim = i;
        digits[len++] = static_cast<char>('0' + digit);
        if (i == ilim) {
            // Only a remainder that is beyond one half by more than eps decides; anything within
            // eps of one half returns false so that the exact path rounds.
            if (u > 0.5 + eps) {
                roundUp(digits, len, decpt);
                return true;
            }
            if (u < 0.5 - eps) {
                stripZeros(digits, len);
                return true;
            }
            return false;
        }
    }
}

// Digits of a finite non-zero value into digits (MAX_DIGITS + 1 bytes).
uint32_t generate(const DoubleUtil::Ieee754Double& value, DoubleUtil::MODE mode, int32_t ndigits, char* digits,
                  int32_t& decpt)
{
    Decomposed d = decompose(value);
    int32_t k;
    bool shortest = mode == DoubleUtil::MODE_SHORTEST || mode == DoubleUtil::MODE_SHORTEST_STRICT;
    uint32_t len;
    // The estimate is tried only for the fixed-count modes.
    if (!shortest && quickDigits(std::fabs(value.toDouble()), mode, ndigits, digits, len, decpt))
        return len;
    // Integers below 10^15 are converted exactly by smallDigits, where ilim 0 in shortest mode
    // means every digit of the integer. A fraction request with ilim at or below zero falls
    // through so that the bignum path does that rounding.
    if (isSmallInteger(d, 14, &k)) {
        int64_t ilim = shortest ? 0 : mode == DoubleUtil::MODE_DIGITS ? (ndigits <= 0 ? 1 : ndigits)
                                                                      : static_cast<int64_t>(k) + 1 + ndigits;
        if (shortest || ilim > 0)
            return smallDigits(d, k, static_cast<int32_t>(ilim > MAX_DIGITS ? MAX_DIGITS : ilim), digits, decpt);
    }
    return bignumDigits(d, mode, ndigits, digits, decpt);
}

// Classifies the value: 0 finite non-zero, 1 zero, 2 infinity, 3 NaN.
int classify(const DoubleUtil::Ieee754Double& value)
{
    // An exponent field with all bits set is NaN when any fraction bit is set and infinity
    // otherwise.
    if ((value.high & 0x7FF00000) == 0x7FF00000)
        return (value.high & 0xFFFFF) != 0 || value.low != 0 ? 3 : 2;
    // The sign bit is masked off, so -0 also counts as zero.
    if ((value.high & 0x7FFFFFFF) == 0 && value.low == 0)
        return 1;
    return 0;
}

} // namespace

// TENS holds 10^0 to 10^22, each exactly representable as a double; BIG_TENS holds 1e16 to 1e256,
// each the square of the one before, and they are combined by the bits of k / 16.
const double DoubleUtil::TENS[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
const double DoubleUtil::BIG_TENS[5] = {1e16, 1e32, 1e64, 1e128, 1e256};

DoubleUtil::Ieee754Double::Ieee754Double(double value)
{
    uint64_t bits;
    // memcpy reads the bit pattern without type punning.
    memcpy(&bits, &value, sizeof bits);
    low = static_cast<uint32_t>(bits);
    high = static_cast<uint32_t>(bits >> 32);
}

double DoubleUtil::Ieee754Double::toDouble() const
{
    uint64_t bits = (static_cast<uint64_t>(high) << 32) | low;
    double value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

// Returns only a special exponent for NaN and infinity, "0" with exponent 1 for zero, and
// otherwise the generated digits with decpt, the position of the decimal point counted from the
// left of the digits. Example: 123.5 in shortest mode gives "1235" with exponent 3.
DoubleUtil::FaInfo DoubleUtil::dtoa(const Ieee754Double& value, MODE mode, int32_t ndigits)
{
    // The cast to unsigned also rejects negative mode values.
    if (static_cast<uint32_t>(mode) > MODE_FRACTION)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    FaInfo info;
    switch (classify(value)) {
    case 3: info.exponent = FaInfo::NAN_EXPONENT; return info;
    case 2: info.exponent = FaInfo::INFINITY_EXPONENT; return info;
    case 1:
        info.digits.assign('0');
        info.exponent = 1;
        return info;
    default: break;
    }
    // A value that rounds to nothing gives the exponent -ndigits, which must
    // stay clear of the special exponents.
    if (mode == MODE_FRACTION && ndigits < -(INT32_MAX - 1))
        ndigits = -(INT32_MAX - 1);
    char digits[MAX_DIGITS + 1];
    int32_t decpt = 0;
    uint32_t len = generate(value, mode, ndigits, digits, decpt);
    info.digits.assign(digits, len);
    info.exponent = decpt;
    return info;
}

// Accepts only a finite non-zero integer whose decimal digit count is exactly k + 1, which is at
// most 23 digits; anything else raises ILLEGAL_STATE. ndigits caps the digit count as in
// smallDigits, where zero or less means no cap.
DoubleUtil::FaInfo DoubleUtil::dtoaSmall(const Ieee754Double& value, int32_t k, int32_t ndigits)
{
    Decomposed d = decompose(value);
    int32_t actual;
    if (k < 0 || classify(value) != 0 || !isSmallInteger(d, 22, &actual) || actual != k)
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, NO_MESSAGE);
    char digits[32];
    int32_t decpt = 0;
    uint32_t len = smallDigits(d, k, ndigits, digits, decpt);
    FaInfo info;
    info.digits.assign(digits, len);
    info.exponent = decpt;
    return info;
}

// Prints d.ddd followed by e and a signed exponent, always with at least one fractional digit.
// Example: 1234.5 gives "1.2345e+3", zero gives "0.0e+0", and any NaN gives "NaN" without a sign.
String DoubleUtil::toString(double x)
{
    Ieee754Double value(x);
    String out;
    int kind = classify(value);
    if (kind == 3) {
        out.assign("NaN");
        return out;
    }
    bool negative = value.isNegative();
    if (kind == 2) {
        out.assign(negative ? "-Infinity" : "Infinity");
        return out;
    }
    char digits[MAX_DIGITS + 1];
    int32_t decpt = 1;
    uint32_t len = 1;
    digits[0] = '0';
    if (kind == 0)
        len = generate(value, MODE_SHORTEST_STRICT, -1, digits, decpt);
    // sign, d, '.', the other digits (or 0), "e", the signed exponent
    char text[40];
    uint32_t n = 0;
    if (negative)
        text[n++] = '-';
    text[n++] = digits[0];
    text[n++] = '.';
    if (len == 1) {
        text[n++] = '0';
    } else {
        memcpy(text + n, digits + 1, len - 1);
        n += len - 1;
    }
    // The exponent is decpt - 1 because the point is placed after the first digit.
    n += Cprintf::fpprintf(text + n, sizeof text - n, "e%+d", decpt - 1);
    out.assign(text, n);
    return out;
}

// DbigInt

DoubleUtil::DbigInt::DbigInt() : sign(false), words(local), used(1), capacity(16), local{} {}

DoubleUtil::DbigInt::~DbigInt()
{
    if (words != local)
        free(words);
}

// Grows to at least twice the capacity and copies only the used words. The inline array is never
// freed, and words above used are left uncleared.
void DoubleUtil::DbigInt::reserve(uint32_t count)
{
    if (count <= capacity)
        return;
    uint32_t grown = count < capacity * 2 ? capacity * 2 : count;
    auto* fresh = static_cast<uint32_t*>(MemoryUtil::xmalloc(grown * sizeof(uint32_t)));
    memcpy(fresh, words, used * sizeof(uint32_t));
    if (words != local)
        free(words);
    words = fresh;
    capacity = grown;
}

void DoubleUtil::DbigInt::trim()
{
    while (used > 1 && words[used - 1] == 0)
        --used;
}

// Trimming after filling two words keeps zero as a single zero word, so used never falls below
// one.
void DoubleUtil::DbigInt::assign(uint64_t value)
{
    sign = false;
    words[0] = static_cast<uint32_t>(value);
    words[1] = static_cast<uint32_t>(value >> 32);
    used = 2;
    trim();
}

void DoubleUtil::DbigInt::assign(const DbigInt& other)
{
    reserve(other.used);
    memcpy(words, other.words, other.used * sizeof(uint32_t));
    used = other.used;
    sign = other.sign;
}

// Multiplies by one word and adds a, growing by one word on a final carry. Example: one word
// 0x80000000 times 4 leaves 0 and carries 2 into a new word.
void DoubleUtil::DbigInt::multAdd(uint32_t m, uint32_t a)
{
    uint64_t carry = a;
    for (uint32_t i = 0; i < used; ++i) {
        uint64_t t = static_cast<uint64_t>(words[i]) * m + carry;
        words[i] = static_cast<uint32_t>(t);
        carry = t >> 32;
    }
    if (carry != 0) {
        reserve(used + 1);
        words[used++] = static_cast<uint32_t>(carry);
    }
}

// Multiplies in place by a little-endian word array. The product goes into a 96-word stack array,
// or into heap memory when it needs more words. Each row writes its final carry to out[i + used],
// which no earlier row has reached, so plain assignment is enough.
void DoubleUtil::DbigInt::mult(const uint32_t* other, uint32_t otherUsed)
{
    uint32_t total = used + otherUsed;
    uint32_t product[96];
    uint32_t* out = product;
    if (total > sizeof product / sizeof product[0])
        out = static_cast<uint32_t*>(MemoryUtil::xmalloc(total * sizeof(uint32_t)));
    memset(out, 0, total * sizeof(uint32_t));
    for (uint32_t i = 0; i < otherUsed; ++i) {
        uint64_t carry = 0;
        uint64_t factor = other[i];
        if (factor == 0)
            continue;
        for (uint32_t j = 0; j < used; ++j) {
            // The largest possible sum is (2^32 - 1)^2 + 2 (2^32 - 1) = 2^64 - 1, so the 64-bit
            // sum cannot overflow.
            uint64_t t = words[j] * factor + out[i + j] + carry;
            out[i + j] = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        out[i + used] = static_cast<uint32_t>(carry);
    }
    reserve(total);
    memcpy(words, out, total * sizeof(uint32_t));
    used = total;
    trim();
    if (out != product)
        free(out);
}

// Splits k into k mod 4, applied as one small multiplier, and the bits of k / 4, each selecting
// 5^4, 5^8, up to 5^512 from the table. Example: k = 23 multiplies by 125, then by 5^4 and 5^16,
// because 23 / 4 = 5 = 0b101. Exponents of 1024 and above exceed the table and raise ABOVE_LIMIT.
void DoubleUtil::DbigInt::pow5mult(uint32_t k)
{
    if (k >= 1024)
        ORRIN_RAISE(ErrorCode::ABOVE_LIMIT, NO_MESSAGE);
    static constexpr uint32_t SMALL[4] = {1, 5, 25, 125};
    if ((k & 3) != 0)
        multAdd(SMALL[k & 3], 0);
    k >>= 2;
    for (const P5Entry& p : P5_TABLE) {
        if (k == 0)
            break;
        if ((k & 1) != 0)
            mult(P5_WORDS + p.first, p.count);
        k >>= 1;
    }
}

void DoubleUtil::DbigInt::lshift(uint32_t bits)
{
    if (isZero() || bits == 0)
        return;
    uint32_t wordShift = bits >> 5;
    uint32_t bitShift = bits & 31;
    reserve(used + wordShift + 1);
    // The spare top word is cleared first because the loop ORs carried bits into it; words are
    // moved from the top down so each source is read before it is overwritten. Example: a shift of
    // 40 bits moves one whole word and 8 bits.
    words[used + wordShift] = 0;
    for (uint32_t i = used; i-- > 0;) {
        uint32_t w = words[i];
        if (bitShift != 0) {
            words[i + wordShift + 1] |= w >> (32 - bitShift);
            words[i + wordShift] = w << bitShift;
        } else {
            words[i + wordShift] = w;
        }
    }
    for (uint32_t i = 0; i < wordShift; ++i)
        words[i] = 0;
    used += wordShift + 1;
    trim();
}

int DoubleUtil::DbigInt::compare(const DbigInt& other) const
{
    // Relies on trimmed values: more words means a larger value.
    if (used != other.used)
        return used < other.used ? -1 : 1;
    for (uint32_t i = used; i-- > 0;) {
        if (words[i] != other.words[i])
            return words[i] < other.words[i] ? -1 : 1;
    }
    return 0;
}

// The caller must ensure this value is not below other, as quorem does; the borrow is bit 32 of
// the wrapped 64-bit difference.
void DoubleUtil::DbigInt::subtract(const DbigInt& other)
{
    uint64_t borrow = 0;
    for (uint32_t i = 0; i < used; ++i) {
        uint64_t o = i < other.used ? other.words[i] : 0;
        uint64_t t = static_cast<uint64_t>(words[i]) - o - borrow;
        words[i] = static_cast<uint32_t>(t);
        borrow = (t >> 32) & 1;
    }
    trim();
}

void DoubleUtil::DbigInt::sum(const DbigInt& a, const DbigInt& b)
{
    // Reserving one extra word first leaves room for the final carry.
    const DbigInt& longer = a.used >= b.used ? a : b;
    const DbigInt& shorter = a.used >= b.used ? b : a;
    reserve(longer.used + 1);
    uint64_t carry = 0;
    for (uint32_t i = 0; i < longer.used; ++i) {
        uint64_t t = static_cast<uint64_t>(longer.words[i]) + (i < shorter.used ? shorter.words[i] : 0) + carry;
        words[i] = static_cast<uint32_t>(t);
        carry = t >> 32;
    }
    used = longer.used;
    if (carry != 0)
        words[used++] = static_cast<uint32_t>(carry);
    sign = false;
}

uint32_t DoubleUtil::DbigInt::quorem(const DbigInt& divisor)
{
    // Since the divisor's top word is below 2^28 and R is below 10 S, R never has more words than
    // S; fewer words means R < S, so the quotient is 0.
    uint32_t n = divisor.used;
    if (used < n)
        return 0;
    // The top words give the quotient digit, too small by at most one.
    auto q = static_cast<uint32_t>(words[n - 1] / (static_cast<uint64_t>(divisor.words[n - 1]) + 1));
    if (q != 0) {
        uint64_t carry = 0;
        uint64_t borrow = 0;
        // Subtracts q times S in one pass, carrying the high half of each product into the next
        // word.
        for (uint32_t i = 0; i < n; ++i) {
            uint64_t p = static_cast<uint64_t>(divisor.words[i]) * q + carry;
            carry = p >> 32;
            uint64_t t = static_cast<uint64_t>(words[i]) - static_cast<uint32_t>(p) - borrow;
            words[i] = static_cast<uint32_t>(t);
            borrow = (t >> 32) & 1;
        }
        trim();
    }
    // Corrects the low estimate upward by plain subtraction.
    while (compare(divisor) >= 0) {
        subtract(divisor);
        ++q;
    }
    return q;
}

} // namespace orrin
