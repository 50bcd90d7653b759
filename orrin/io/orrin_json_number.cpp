/*
 * Holds a JSON number in one of three forms: a 64-bit magnitude with a separate sign, a shared
 * BigInt for integers wider than 8 bytes, or a double. Each setter goes through setInteger, so
 * fields left from an earlier form are reset. toUint32E and toUint64E refuse every negative value,
 * while toInt64 and toUint64 accept negatives and return two's-complement results. parse and write
 * hand the work to JsonReader and JsonWriter.
 */
#include "orrin_json_number.h"

#include <cmath>
#include <new>

#include "orrin_json_reader.h"
#include "orrin_json_writer.h"
#include "orrin_system.h"

namespace orrin {

namespace {

// 2^63 and 2^64 are exact doubles; the truncated value of a real is in
// range when the real itself is strictly below these bounds.
constexpr double TWO_63 = 9223372036854775808.0;
constexpr double TWO_64 = 18446744073709551616.0;

void raiseIfNaN(double value)
{
    if (std::isnan(value))
        ORRIN_RAISE(ErrorCode::MALFORMED_DATA, "The number is not a number.");
}

[[noreturn]] void raiseMax(const char* type)
{
    ORRIN_RAISEF(ErrorCode::ABOVE_LIMIT, "The number exceeds the max limit of %s.", type);
}

[[noreturn]] void raiseMin(const char* type)
{
    ORRIN_RAISEF(ErrorCode::BELOW_LIMIT, "The number exceeds the min limit of %s.", type);
}

} // namespace

JsonNumber::JsonNumber() noexcept : real(false), negative(false), big(false), magnitude(0), realValue(0.0) {}

const BigInt& JsonNumber::getBig() const noexcept
{
    static const BigInt ZERO;
    // With no BigInt held the value reads as zero, so callers always get a reference.
    return bigValue != nullptr ? *bigValue : ZERO;
}

std::shared_ptr<const BigInt> JsonNumber::holdBig(const BigInt& value)
{
    try {
        // An allocation failure is turned into the library's OUT_OF_MEMORY error.
        return std::make_shared<const BigInt>(value);
    } catch (const std::bad_alloc&) {
        ORRIN_RAISE(ErrorCode::OUT_OF_MEMORY, NO_MESSAGE);
    }
}

void JsonNumber::setInteger(uint64_t value, bool isNegative)
{
    real = false;
    negative = isNegative;
    big = false;
    magnitude = value;
    bigValue.reset();
    realValue = 0.0;
}

void JsonNumber::setInt64(int64_t value)
{
    uint64_t bits = static_cast<uint64_t>(value);
    // The negation is done in unsigned arithmetic so that INT64_MIN works: its bits
    // 0x8000000000000000 negated stay the same, which is a magnitude of 2^63.
    setInteger(value < 0 ? 0 - bits : bits, value < 0);
}

void JsonNumber::setBig(const BigInt& value)
{
    const BigIntCore& core = value.getCore();
    // A magnitude that fits in 8 bytes is stored as a plain integer, rebuilt from big-endian
    // bytes; for example, 01 00 gives 256.
    if (core.getByteLength(false) <= 8) {
        uint8_t bytes[8];
        uint32_t length = sizeof(bytes);
        core.getUnsignedBeBytes(bytes, length);
        uint64_t fit = 0;
        for (uint32_t i = 0; i < length; ++i)
            fit = (fit << 8) | bytes[i];
        setInteger(fit, core.isNegative());
        return;
    }
    // The copy is made before any field changes, so an allocation failure leaves the number as it
    // was.
    std::shared_ptr<const BigInt> held = holdBig(value);
    // A big value keeps magnitude 0 and holds only its sign beside the BigInt.
    setInteger(0, core.isNegative());
    big = true;
    bigValue = std::move(held);
}

void JsonNumber::setReal(double value)
{
    // The sign bit is used, so -0.0 counts as negative.
    setInteger(0, std::signbit(value));
    real = true;
    realValue = value;
    double whole = std::trunc(std::fabs(value));
    // magnitude keeps the truncated absolute value when it fits in 64 bits, e.g. -3.7 gives 3; NaN
    // and infinity fail the comparison and leave it 0.
    if (whole < TWO_64)
        magnitude = static_cast<uint64_t>(whole);
}

uint32_t JsonNumber::toUint32E() const
{
    // Any negative value is refused, even -0.5 or -0.0, whose truncation would be 0.
    if (negative)
        raiseMin("uint32_t");
    if (big)
        raiseMax("uint32_t");
    if (real) {
        raiseIfNaN(realValue);
        // Reals are truncated toward zero: 4294967295.9 gives 4294967295, while 4294967296.0 is
        // rejected.
        if (realValue >= 4294967296.0)
            raiseMax("uint32_t");
        return static_cast<uint32_t>(realValue);
    }
    if (magnitude > 0xFFFFFFFFu)
        raiseMax("uint32_t");
    return static_cast<uint32_t>(magnitude);
}

uint64_t JsonNumber::toUint64E() const
{
    if (negative)
        raiseMin("uint64_t");
    if (big)
        raiseMax("uint64_t");
    if (real) {
        raiseIfNaN(realValue);
        if (realValue >= TWO_64)
            raiseMax("uint64_t");
        return static_cast<uint64_t>(realValue);
    }
    // A non-negative integer that is not big always fits in 64 bits.
    return magnitude;
}

int64_t JsonNumber::toInt64() const
{
    if (real) {
        raiseIfNaN(realValue);
        // Values from 2^63 upward are out of range.
        if (realValue >= TWO_63)
            raiseMax("int64_t");
        // -2^63 itself truncates into range; anything at or below the next
        // double down does not.
        if (realValue < -TWO_63)
            raiseMin("int64_t");
        return static_cast<int64_t>(realValue);
    }
    if (big) {
        if (negative)
            raiseMin("int64_t");
        raiseMax("int64_t");
    }
    // A negative integer is returned as the negation of its magnitude, e.g. magnitude 5 gives -5.
    return static_cast<int64_t>(negative ? 0 - magnitude : magnitude);
}

uint64_t JsonNumber::toUint64() const
{
    if (real) {
        raiseIfNaN(realValue);
        if (realValue >= TWO_64)
            raiseMax("uint64_t");
        if (realValue < -TWO_63)
            raiseMin("uint64_t");
        // Negative reals in range are truncated to int64_t first and then given as their
        // two's-complement bits: -1.5 becomes -1, then 0xFFFFFFFFFFFFFFFF.
        if (realValue < 0)
            return static_cast<uint64_t>(static_cast<int64_t>(realValue));
        return static_cast<uint64_t>(realValue);
    }
    if (big) {
        if (negative)
            raiseMin("uint64_t");
        raiseMax("uint64_t");
    }
    // Negative integers wrap the same way: magnitude 1 with the sign set gives 0xFFFFFFFFFFFFFFFF.
    return negative ? 0 - magnitude : magnitude;
}

bool JsonNumber::parse(CharReader& reader)
{
    *this = JsonNumber();
    return JsonReader(reader).readNumber(*this);
}

void JsonNumber::write(CharWriter& writer, int32_t level, int32_t width, int32_t indentChar,
                       const uint32_t* separator, uint32_t separatorLength, int32_t flags) const
{
    JsonWriter(writer, width, indentChar, separator, separatorLength).writeNumber(*this, level, flags);
}

} // namespace orrin
