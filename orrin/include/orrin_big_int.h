#ifndef ORRIN_BIG_INT_H
#define ORRIN_BIG_INT_H

#include "orrin_big_int_core.h"

#include <cstdint>

namespace orrin {

// The public face of BigIntCore: the same value and layout, with wrappers
// that return new values. getCore() gives the very BigIntCore inside for
// in-place arithmetic. Failures are those of BigIntCore.
class BigInt {
public:
    // Conversion modes of toUint32.
    enum CAST {
        CAST_TRUNCATE = 0, // low 32 bits of the two's-complement form
        CAST_SATURATE = 1, // clamped to 0 .. 0xFFFFFFFF
        CAST_CHECKED = 2,  // raises when out of range
    };

    BigInt() noexcept = default;
    BigInt(int64_t value) noexcept : core(value) {}
    BigInt(const BigIntCore& value) noexcept : core(value) {}
    BigInt(const BigInt& other) noexcept = default;
    ~BigInt() = default;
    BigInt& operator=(const BigInt& other) noexcept = default;

    // Big-endian two's complement (a set top bit of the first byte makes the
    // value negative) or unsigned bytes; empty input gives zero.
    BigInt& setBeBytes(const uint8_t* data, uint32_t length);
    BigInt& setUnsignedBeBytes(const uint8_t* data, uint32_t length);
    BigInt& setBeBytes(const cbytes& data);
    BigInt& setUnsignedBeBytes(const cbytes& data);
    BigInt& setUint32(uint32_t value);
    // The magnitude into the span (data, length), as BigIntCore.
    uint32_t getUnsignedBeBytes(uint8_t* data, uint32_t& length) const;
    uint32_t getUnsignedBeBytes(bytes& span) const { return core.getUnsignedBeBytes(span); }
    // Minimal two's-complement bytes, and the magnitude (zero: one 0x00);
    // both secure when the value is.
    Bytes toBeBytes() const { return core.toBeBytes(); }
    Bytes toUnsignedBeBytes() const { return core.toUnsignedBeBytes(); }

    BigInt multiply(const BigInt& other) const;
    // Remainder from 0 to m - 1.
    BigInt mod(const BigInt& m) const;
    BigInt modInverse(const BigInt& m) const;
    BigInt modExp(const BigInt& e, const BigInt& m) const;
    // -1, 0 or 1, signed.
    int compare(const BigInt& other) const noexcept { return core.compare(other.core); }
    int compare(int32_t value) const noexcept { return core.compare(value); }

    // Decimal text with '-' before a negative value, NUL-terminated; returns
    // the number of characters (see BigIntCore::toChars).
    uint32_t toDecimalChars(char* buffer, uint32_t capacity) const;
    uint32_t getDecimalCapacity() const { return core.getTextCapacity(10); }
    // Decimal text with '-' before a negative value.
    String toString() const { return core.toString(10, false); }

    // Mode 2 (also the form without argument) raises "This BitInteger value
    // exceeds the range of unsigned int." with ErrorCode::BELOW_LIMIT for a negative value
    // and ErrorCode::ABOVE_LIMIT above 0xFFFFFFFF; another mode raises "Invalid cast type."
    // (ErrorCode::ARGUMENT_REQUIRED).
    uint32_t toUint32(CAST mode) const;
    uint32_t toUint32() const { return toUint32(CAST_CHECKED); }
    uint32_t getByteLength(bool twosComplement) const noexcept { return core.getByteLength(twosComplement); }

    BigInt& setSecure(bool secure) noexcept;
    BigIntCore& getCore() noexcept { return core; }
    const BigIntCore& getCore() const noexcept { return core; }

private:
    BigIntCore core;
};

} // namespace orrin

#endif
