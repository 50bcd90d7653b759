#ifndef ORRIN_JSON_NUMBER_H
#define ORRIN_JSON_NUMBER_H

#include <cstdint>
#include <memory>

#include "orrin_big_int.h"
#include "orrin_char_reader.h"
#include "orrin_char_writer.h"

namespace orrin {

// A JSON number as its text gave it: an integer of any size (a 64-bit
// magnitude with a sign, or a big integer beyond 64 bits) or a real (the
// text had a fraction). Which field holds the value: the real when isReal,
// else the big integer when isBig, else sign and magnitude. Minus zero is
// the integer 0 with the negative flag. A new number is the integer 0.
//
// Range errors are recoverable application errors: ErrorCode::ABOVE_LIMIT "The number
// exceeds the max limit of <type>.", ErrorCode::BELOW_LIMIT "The number exceeds the min
// limit of <type>."; a real that is not a number raises ErrorCode::MALFORMED_DATA "The number
// is not a number." rather than being cast.
class JsonNumber {
public:
    JsonNumber() noexcept;
    JsonNumber(const JsonNumber& o) noexcept = default;
    JsonNumber& operator=(const JsonNumber& o) noexcept = default;
    ~JsonNumber() = default;

    // Whether the text had a fraction.
    bool isReal() const noexcept { return real; }
    // Whether the text began with '-'.
    bool isNegative() const noexcept { return negative; }
    // Whether the integer digits did not fit in 64 bits.
    bool isBig() const noexcept { return big; }
    // The integer digits while they fit in 64 bits (a real's integer part).
    uint64_t getMagnitude() const noexcept { return magnitude; }
    // The signed integer value when isBig (zero otherwise).
    const BigInt& getBig() const noexcept;
    // The signed value when isReal.
    double getReal() const noexcept { return realValue; }

    // An integer of the given magnitude and sign flag.
    void setInteger(uint64_t magnitude, bool negative);
    void setInt64(int64_t value);
    // An integer beyond 64 bits; a value that fits is stored as an integer.
    void setBig(const BigInt& value);
    // A real; the magnitude becomes its integer part when that fits.
    void setReal(double value);

    // Negative flag: min-limit error; isBig: max-limit error; a real is
    // truncated toward zero and from 4294967296 (infinity included) raises
    // the max-limit error; an integer above 4294967295 the max-limit error.
    uint32_t toUint32E() const;
    // As toUint32E with the limits of uint64_t (a real from 2^64 on).
    uint64_t toUint64E() const;
    // An integer: the magnitude with the sign applied in two's complement,
    // without a range check. A real: its value truncated toward zero, below
    // -2^63 the min-limit error, from 2^63 on the max-limit error. isBig:
    // the min- or max-limit error by its sign.
    int64_t toInt64() const;
    // An integer: as toInt64 read as unsigned (so -5 gives 2^64 - 5). A
    // real: truncated toward zero; below -2^63 the min-limit error, from
    // 2^64 on the max-limit error; a negative result wraps like an integer's.
    // isBig: the min- or max-limit error by its sign.
    uint64_t toUint64() const;

    // Clears this number, then reads one (JsonReader); false when the text
    // is not a number, leaving the integer 0.
    bool parse(CharReader& reader);
    // The number form (JsonWriter); see JsonValue::write for the arguments.
    void write(CharWriter& writer, int32_t level, int32_t width, int32_t indentChar, const uint32_t* separator,
               uint32_t separatorLength, int32_t flags) const;

private:
    friend class JsonReader;

    // A big integer held apart from the number, so that a number (and
    // with it every JSON value) stays small; copies share it, and it is
    // never changed in place, only replaced.
    static std::shared_ptr<const BigInt> holdBig(const BigInt& value);

    bool real;
    bool negative;
    bool big;
    uint64_t magnitude;
    std::shared_ptr<const BigInt> bigValue;
    double realValue;
};

} // namespace orrin

#endif
