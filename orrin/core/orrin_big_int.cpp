/*
 * Thin wrapper over one BigIntCore member: setters forward to the core and return *this for
 * chaining, arithmetic builds a new BigInt from the core's result, and toUint32 narrows to 32 bits
 * under one of three cast modes.
 */
#include "orrin_big_int.h"

#include "orrin_system.h"

namespace orrin {

// BigInt holds nothing besides its core, so the two stay the same size.
static_assert(sizeof(BigInt) == sizeof(BigIntCore), "BigInt is a BigIntCore and nothing more");

BigInt& BigInt::setBeBytes(const uint8_t* data, uint32_t length)
{
    core.setBeBytes(data, length);
    return *this;
}

BigInt& BigInt::setUnsignedBeBytes(const uint8_t* data, uint32_t length)
{
    core.setUnsignedBeBytes(data, length);
    return *this;
}

BigInt& BigInt::setBeBytes(const cbytes& data)
{
    core.setBeBytes(data);
    return *this;
}

BigInt& BigInt::setUnsignedBeBytes(const cbytes& data)
{
    core.setUnsignedBeBytes(data);
    return *this;
}

BigInt& BigInt::setUint32(uint32_t value)
{
    core.setUint32(value);
    return *this;
}

uint32_t BigInt::getUnsignedBeBytes(uint8_t* data, uint32_t& length) const
{
    return core.getUnsignedBeBytes(data, length);
}

// The core multiplies straight into the result's core, with no copy.
BigInt BigInt::multiply(const BigInt& other) const
{
    BigInt result;
    core.multiply(other.core, result.core);
    return result;
}

BigInt BigInt::mod(const BigInt& m) const { return BigInt(core.mod(m.core)); }

BigInt BigInt::modInverse(const BigInt& m) const { return BigInt(core.modInverse(m.core)); }

BigInt BigInt::modExp(const BigInt& e, const BigInt& m) const { return BigInt(core.modExp(e.core, m.core)); }

uint32_t BigInt::toDecimalChars(char* buffer, uint32_t capacity) const
{
    return core.toChars(buffer, capacity, 10, false);
}

// above means more than one magnitude word, a magnitude that needs over 32 bits.
uint32_t BigInt::toUint32(CAST mode) const
{
    bool above = core.getLength() > 1;
    switch (mode) {
    case CAST_TRUNCATE:
        // The low 32 bits of the two's complement form: -1 gives 0xFFFFFFFF, 2^32 + 5 gives 5.
        return core.getInt(0);
    case CAST_SATURATE:
        // Clamped to [0, 0xFFFFFFFF]: negatives give 0, magnitudes above 32 bits give all ones.
        if (core.isNegative())
            return 0;
        return above ? 0xFFFFFFFFu : core.getMagnitudeWord(0);
    case CAST_CHECKED:
        if (core.isNegative())
            ORRIN_RAISE(ErrorCode::BELOW_LIMIT, "This BitInteger value exceeds the range of unsigned int.");
        if (above)
            ORRIN_RAISE(ErrorCode::ABOVE_LIMIT, "This BitInteger value exceeds the range of unsigned int.");
        return core.getMagnitudeWord(0);
    }
    // Reached only with a mode outside the three handled above.
    ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, "Invalid cast type.");
}

BigInt& BigInt::setSecure(bool secure) noexcept
{
    core.setSecure(secure);
    return *this;
}

} // namespace orrin
