#ifndef ORRIN_DOUBLE_UTIL_H
#define ORRIN_DOUBLE_UTIL_H

#include "orrin_string.h"

#include <cstdint>

namespace orrin {

// Turns a double into correctly rounded decimal digits (the dtoa algorithm:
// an exact big-integer digit generator with the shortest-form stopping rule,
// a fast path for small integers and a floating-point estimate with an error
// bound for up to 14 fixed digits) and into the one text form the library
// prints doubles in. Reentrant: all working storage is local to the call.
class DoubleUtil {
public:
    // A double viewed as its two 32-bit words.
    struct Ieee754Double {
        uint32_t low;
        uint32_t high; // sign, 11-bit exponent, top 20 fraction bits

        Ieee754Double() : low(0), high(0) {}
        explicit Ieee754Double(double value);
        double toDouble() const;
        bool isNegative() const { return (high & 0x80000000u) != 0; }
    };

    // Digits and decimal point position: the value is 0.<digits> x 10^exponent.
    // Trailing zeros are never part of the digits. Zero is "0" with exponent 1.
    struct FaInfo {
        static constexpr int32_t NAN_EXPONENT = 0x7FFFFFFF;
        static constexpr int32_t INFINITY_EXPONENT = INT32_MIN + 1;

        String digits;
        int32_t exponent;

        bool isNaN() const { return exponent == NAN_EXPONENT; }
        bool isInfinity() const { return exponent == INFINITY_EXPONENT; }
    };

    enum MODE : int32_t {
        // The shortest digits that read back as the same double; a decimal
        // exactly half-way to a neighbour counts when the mantissa is even.
        MODE_SHORTEST = 0,
        // Shortest by the Steele and White stopping rule: half-way decimals
        // never count (1e23 gives 9.999999999999999e22).
        MODE_SHORTEST_STRICT = 1,
        // max(1, ndigits) significant digits.
        MODE_DIGITS = 2,
        // ndigits digits after the decimal point (may be negative); a value
        // that rounds to zero gives no digits and the exponent -ndigits.
        MODE_FRACTION = 3,
    };

    // The exact powers of ten 1e0..1e22 and 1e16, 1e32, 1e64, 1e128, 1e256.
    static const double TENS[23];
    static const double BIG_TENS[5];

    // Digits and exponent of the absolute value, correctly rounded, ties to
    // even. NaN and infinity give the special exponents and no digits. A mode
    // above 3 raises ErrorCode::ARGUMENT_REQUIRED.
    static FaInfo dtoa(const Ieee754Double& value, MODE mode, int32_t ndigits);

    // The path for a value that is an integer below 10^23 whose decimal
    // exponent is k (10^k <= value < 10^(k+1)): digits by division by 10^k,
    // at most ndigits of them when ndigits > 0, the last rounded half to
    // even. A negative k, or a value that is not an integer below 10^23 with
    // that exponent, raises ErrorCode::ILLEGAL_STATE.
    static FaInfo dtoaSmall(const Ieee754Double& value, int32_t k, int32_t ndigits);

    // The library's text form: shortest digits (mode 1) as d.ddde<sign>x,
    // e.g. 1.5e+0, 1.5e+2, 1.0e-3, -0.0e+0; "NaN", "Infinity", "-Infinity".
    static String toString(double value);

    // Big integer of the exact digit generator: 32-bit words, least
    // significant first, 16 words inside the object and the heap beyond.
    class DbigInt {
    public:
        DbigInt();
        ~DbigInt();
        DbigInt(const DbigInt&) = delete;
        DbigInt& operator=(const DbigInt&) = delete;

        void assign(uint64_t value);
        void assign(const DbigInt& other);
        // this = this * m + a
        void multAdd(uint32_t m, uint32_t a);
        // this = this * other
        void mult(const uint32_t* otherWords, uint32_t otherUsed);
        // Multiplies by 5^k; k of 1024 or more raises ErrorCode::ABOVE_LIMIT.
        void pow5mult(uint32_t k);
        void lshift(uint32_t bits);
        // -1, 0 or 1 (magnitudes).
        int compare(const DbigInt& other) const;
        // this = this - other; requires this >= other.
        void subtract(const DbigInt& other);
        // this = a + b
        void sum(const DbigInt& a, const DbigInt& b);
        // The quotient digit of this / divisor (this < 10 * divisor); this
        // becomes the remainder. The divisor's top word must be below 2^28.
        uint32_t quorem(const DbigInt& divisor);
        bool isZero() const { return used == 1 && words[0] == 0; }
        uint32_t wordCount() const { return used; }
        uint32_t topWord() const { return words[used - 1]; }

    private:
        void reserve(uint32_t count);
        void trim();

        bool sign;
        uint32_t* words;
        uint32_t used;
        uint32_t capacity;
        uint32_t local[16];
    };
};

} // namespace orrin

#endif
