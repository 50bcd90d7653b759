#ifndef ORRIN_BIG_INT_CORE_H
#define ORRIN_BIG_INT_CORE_H

#include "orrin_bytes.h"
#include "orrin_cbytes.h"
#include "orrin_randomizer.h"
#include "orrin_string.h"

#include <cstdint>

namespace orrin {

// Signed arbitrary-precision integer worked on in place.
//
// The magnitude is a run of 32-bit words, most significant first, from
// words[offset] over `length` words; up to 16 words live inline, longer values
// sit in a shared heap block (BigIntBlock) that copies share and that is
// unshared before any change. After every public operation the value is
// normal: zero has length 0 and is never negative, otherwise words[offset] is
// not 0. A secure value wipes its words whenever they are released, and the
// temporaries of its arithmetic are wiped too.
//
// Failures are raised through the library's report function: division by
// zero ErrorCode::ILLEGAL_STATE "BigIntCore divide by 0", a too small output buffer ErrorCode::ARGUMENT_REQUIRED
// "Buffer is more required.", a bad base ErrorCode::ARGUMENT_REQUIRED "Invalid base.", a modulus
// that is not positive ErrorCode::ILLEGAL_STATE "Modulus not positive" (modExp) or ErrorCode::ARGUMENT_REQUIRED
// "Modulus not positive." (modInverse), a value without inverse ErrorCode::ILLEGAL_STATE,
// exhausted memory ErrorCode::OUT_OF_MEMORY.
class BigIntCore {
public:
    class PrimeGenerator;

    static constexpr uint32_t INLINE_WORDS = 16;

    BigIntCore() noexcept;
    BigIntCore(int64_t value) noexcept;
    BigIntCore(const BigIntCore& other) noexcept;
    ~BigIntCore();
    BigIntCore& operator=(const BigIntCore& other) noexcept;
    // Exchanges two values, moving inline words between the objects.
    void swap(BigIntCore& other) noexcept;
    // Becomes a copy of other, sign and secure mark included (the
    // assignment under a name).
    BigIntCore& copyFrom(const BigIntCore& other) noexcept;

    // Assignment. `clear` keeps the storage.
    BigIntCore& clear() noexcept;
    BigIntCore& setUint32(uint32_t value);
    BigIntCore& setUint64(uint64_t value);
    BigIntCore& setInt64(int64_t value);
    // Unsigned big-endian bytes, leading zero bytes skipped; empty gives 0.
    BigIntCore& setUnsignedBeBytes(const uint8_t* data, uint32_t length);
    // Big-endian two's complement: a set top bit of the first byte makes the
    // value negative; empty gives 0.
    BigIntCore& setBeBytes(const uint8_t* data, uint32_t length);
    BigIntCore& setUnsignedBeBytes(const cbytes& data) { return setUnsignedBeBytes(data.data, data.length); }
    BigIntCore& setBeBytes(const cbytes& data) { return setBeBytes(data.data, data.length); }

    // The magnitude as minimal big-endian bytes (zero: one 0x00) into the
    // first bytes of the span (data, length); length becomes the byte count,
    // which is also returned. A span too short raises "Buffer is more
    // required." (ErrorCode::ARGUMENT_REQUIRED).
    uint32_t getUnsignedBeBytes(uint8_t* data, uint32_t& length) const;
    // The minimal big-endian two's-complement form, written the same way.
    uint32_t getBeBytes(uint8_t* data, uint32_t& length) const;
    // The same into the caller's span, whose length becomes the byte count.
    uint32_t getUnsignedBeBytes(bytes& span) const { return getUnsignedBeBytes(span.data, span.length); }
    uint32_t getBeBytes(bytes& span) const { return getBeBytes(span.data, span.length); }
    // The two byte forms as new buffers, secure when the value is (marked
    // before any byte is written).
    Bytes toBeBytes() const;
    Bytes toUnsignedBeBytes() const;

    // Text in a base from 2 to 36 (digits 0-9 then a-z, or A-Z when `upper`),
    // '-' before a negative value, NUL-terminated into the buffer; returns the
    // number of characters. getTextCapacity is a buffer size that always
    // suffices. A base outside 2..36 raises "Invalid base." (ErrorCode::ARGUMENT_REQUIRED), a
    // buffer too small "Numeric string is too long." (ErrorCode::ABOVE_LIMIT).
    uint32_t toChars(char* buffer, uint32_t capacity, uint32_t base, bool upper) const;
    uint32_t getTextCapacity(uint32_t base) const;
    // The text of toChars as a String, secure when the value is.
    String toString(uint32_t base, bool upper) const;

    bool isZero() const noexcept { return length == 0; }
    bool isNegative() const noexcept { return negative; }
    bool isEven() const noexcept { return length == 0 || (words[offset + length - 1] & 1) == 0; }
    bool isOdd() const noexcept { return !isEven(); }
    bool isSecure() const noexcept { return secure; }
    bool equals(int32_t value) const noexcept { return compare(value) == 0; }
    // -1, 0 or 1: magnitudes only, or signed values.
    int compareMagnitude(const BigIntCore& other) const noexcept;
    int compare(const BigIntCore& other) const noexcept;
    int compare(int32_t value) const noexcept;
    int compare(uint32_t value) const noexcept;

    BigIntCore& negate() noexcept;
    BigIntCore& abs() noexcept;

    // Adds the word to the magnitude, keeping the sign.
    BigIntCore& addMagnitude(uint32_t value);
    // Signed addition and subtraction in place; adding a value to itself
    // doubles it, subtracting it from itself gives zero.
    BigIntCore& add(uint32_t value);
    BigIntCore& subtract(uint32_t value);
    BigIntCore& add(const BigIntCore& other);
    BigIntCore& subtract(const BigIntCore& other);

    // Schoolbook products; `result` may be either operand. A product is
    // secure when a factor is.
    void multiply(const BigIntCore& other, BigIntCore& result) const;
    BigIntCore& multiply(const BigIntCore& other);
    BigIntCore& multiply(uint32_t value);
    BigIntCore square() const;

    // Knuth division of the magnitudes; quotient and remainder may be any of
    // the operands.
    void divArrayTo(const BigIntCore& divisor, BigIntCore& quotient, BigIntCore& remainder) const;
    // Truncating division: the quotient has the exclusive or of the signs,
    // the remainder the dividend's sign.
    void divideAndRemainder(const BigIntCore& divisor, BigIntCore& quotient, BigIntCore& remainder) const;
    BigIntCore divide(const BigIntCore& divisor) const;
    // Remainder from 0 to m - 1 for a positive m.
    BigIntCore mod(const BigIntCore& m) const;
    // Divides the magnitude in place, returns the remainder.
    uint32_t divideByWord(uint32_t divisor);
    // Divides the magnitude in place by |d|; the remainder is negated for a
    // negative d.
    int32_t divideByInt(int32_t divisor);
    uint32_t modWord(uint32_t divisor) const;

    // Shifts of the magnitude (the sign is kept).
    BigIntCore& shiftLeft(uint64_t bits);
    BigIntCore& shiftRight(uint64_t bits);
    // Keeps the low `bits` bits of the magnitude.
    BigIntCore& truncateBits(uint64_t bits);
    // Bit access on the two's-complement form (infinitely many sign bits).
    BigIntCore& setBit(uint64_t index);
    bool testBit(uint64_t index) const noexcept;
    // The n-th 32-bit word of the two's-complement form, least significant
    // first.
    uint32_t getInt(uint32_t n) const noexcept;
    // Bits of the magnitude, one less for a negative power of two, 1 for 0.
    uint64_t bitLength() const noexcept;
    // Bits of the magnitude whatever the sign, 1 for 0.
    uint64_t getBitLength() const noexcept;
    // Index of the lowest set bit of the magnitude, 2^64 - 1 for zero.
    uint64_t getLowestSetBit() const noexcept;
    // The same as 32 bits; zero or a larger index raises "Bit length too
    // large." (ErrorCode::TOO_MANY).
    uint32_t bsf32() const;
    // Bytes of the magnitude (1 for zero) or of the minimal two's-complement
    // form.
    uint32_t getByteLength(bool twosComplement) const noexcept;

    // this^e mod m; a negative e inverts the result.
    BigIntCore modExp(const BigIntCore& e, const BigIntCore& m) const;
    // r1 = x1^e1 mod m1 and r2 = x2^e2 mod m2, as two modExp calls give
    // them; on processors that can, both at once (MontgomeryIfma), which is
    // how the halves of an RSA private-key operation are computed. The
    // results are secure when any operand is.
    static void modExpPair(BigIntCore& r1, const BigIntCore& x1, const BigIntCore& e1, const BigIntCore& m1,
                           BigIntCore& r2, const BigIntCore& x2, const BigIntCore& e2, const BigIntCore& m2);
    BigIntCore modInverse(const BigIntCore& m) const;
    BigIntCore gcd(const BigIntCore& other) const;
    // this mod 2^k and this^e mod 2^k ("P is too large." ErrorCode::TOO_MANY when the
    // word count of k does not fit 32 bits).
    BigIntCore mod2(uint64_t k) const;
    BigIntCore modExp2(const BigIntCore& e, uint64_t k) const;

    // Inner steps of modExp and modInverse, callable on their own.
    // oddModExp: base from 0 to m - 1, m odd; Montgomery reduction with a
    // sliding window.
    BigIntCore oddModExp(const BigIntCore& e, const BigIntCore& m) const;
    // Replaces this value (from 0 to m - 1) by its inverse modulo m.
    BigIntCore& mutableModInverse(const BigIntCore& m);
    // Inverse modulo an odd p: of a value from 1 to p - 1 by the binary
    // extended Euclidean algorithm on 64-bit limbs, of others by the
    // almost-inverse method.
    BigIntCore modInverse2(const BigIntCore& p) const;
    // Inverse of an odd value modulo 2^k.
    BigIntCore modInverseMP2(uint64_t k) const;
    BigIntCore euclidModInverse(uint64_t k) const;
    // 2^-j mod p, and x / 2^j mod p, for an odd p.
    static BigIntCore modInverseBP2(const BigIntCore& p, uint64_t j);
    static BigIntCore fixup(const BigIntCore& x, const BigIntCore& p, uint64_t j);

    // A non-negative value of at most n bits from the randomizer; without
    // one, from the system's cryptographic source (System::
    // getSecureRandomizer), since these values become keys and primes.
    BigIntCore& randBits(uint64_t n, Randomizer& source);
    BigIntCore& randBits(uint64_t n);
    // A value from 0 to limit - 1; a zero, negative or unnormalised limit
    // raises ErrorCode::INVALID_ARGUMENT.
    BigIntCore& randRange(const BigIntCore& limit, Randomizer& source);

    // Makes the buffer private with room for n words, keeping the first m
    // significant words (words[offset..offset+m) afterwards).
    void ensureCapacity(uint32_t n, uint32_t m);
    // Frees the heap block (wiped when secure), zeroes the inline words of a
    // secure value and leaves zero in inline storage.
    void releaseStorage() noexcept;
    void normalize() noexcept;
    BigIntCore& setSecure(bool secure) noexcept;

    // Storage inspection.
    const uint32_t* getWords() const noexcept { return words; }
    uint32_t getCapacity() const noexcept { return capacity; }
    uint32_t getLength() const noexcept { return length; }
    uint32_t getOffset() const noexcept { return offset; }
    bool isInline() const noexcept { return words == inlineWords; }
    // The i-th magnitude word counted from the least significant one (0
    // beyond the length).
    uint32_t getMagnitudeWord(uint32_t i) const noexcept { return i < length ? words[offset + length - 1 - i] : 0; }

private:
    const uint32_t* magnitude() const noexcept { return words + offset; }
    uint32_t* end() noexcept { return words + capacity; }
    // The copy constructor's step: shares or copies other's words into a
    // fresh object.
    void shareFrom(const BigIntCore& other) noexcept;
    void alignRight() noexcept;
    void assignMagnitude(const uint32_t* source, uint32_t count, bool negative);
    void subtractMagnitudeFrom(const BigIntCore& other);
    // The magnitude from `count` 64-bit digits, least significant first;
    // the sign is kept, the secure flag decides how the words are stored.
    void setMagnitudeDigits(const uint64_t* digits, uint32_t count);

    uint32_t inlineWords[INLINE_WORDS];
    uint32_t* words;
    uint32_t capacity;
    uint32_t length;
    uint32_t offset;
    bool negative;
    bool secure;
};

} // namespace orrin

#endif
