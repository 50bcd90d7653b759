#ifndef ORRIN_BITS_H
#define ORRIN_BITS_H

#include "orrin_bytes.h"

#include <cstdint>

namespace orrin {

// A bit string of up to 2^35 - 8 bits: the content of an ASN.1 BIT STRING
// (signatures, unique identifiers, flag sets), also read as an unsigned
// integer by the key code.
//
// Bit i is bit (i mod 32) of word i / 32, words least significant first. In
// the ASN.1 byte form the first bit of the string is the top bit of the first
// byte. Up to 96 bits live inline; longer strings use a heap block that
// copies share until one of them changes. A secure value wipes its storage
// when the storage is released.
class Bits {
public:
    static constexpr uint32_t INLINE_WORDS = 3;
    static constexpr uint32_t FLAG_SECURE = 0x2;
    // 0xFFFFFFFF bytes.
    static constexpr uint64_t MAX_BIT_LENGTH = 0x7FFFFFFF8ull;

    Bits() noexcept;
    // Heap words are shared, inline words copied; bit length and flags too.
    Bits(const Bits& o) noexcept;
    Bits& operator=(const Bits& o) noexcept;
    ~Bits();

    bool isEmpty() const noexcept { return bitLength == 0; }
    uint64_t getBitLength() const noexcept { return bitLength; }
    // (bit length + 7) / 8.
    uint32_t getByteLength() const noexcept { return static_cast<uint32_t>((bitLength + 7) / 8); }
    bool isSecure() const noexcept { return (flags & FLAG_SECURE) != 0; }

    // Loads bitCount bits from the ASN.1 byte form (ceil(bitCount / 8)
    // bytes; the unused bits of the last byte are kept as they come). Null
    // data with a non-zero count raises ErrorCode::ARGUMENT_REQUIRED, more than MAX_BIT_LENGTH
    // bits raises ErrorCode::TOO_MANY, memory exhaustion ErrorCode::OUT_OF_MEMORY; the value is then
    // unchanged.
    Bits& setAsn1Bytes(const uint8_t* data, uint64_t bitCount);
    // Writes getByteLength() bytes of the ASN.1 byte form, the unused bits of
    // a partial last byte zero; returns their number.
    uint32_t getAsn1Bytes(uint8_t* out) const noexcept;
    // Writes the string as a minimal unsigned big-endian integer (bit i has
    // weight 2^i) so that it ends at out + getByteLength(); returns the byte
    // count (0 for zero).
    uint32_t getUnsignedBeBytes(uint8_t* out) const noexcept;
    // The same integer as exactly its minimal bytes (empty for zero).
    Bytes toUnsignedBeBytes() const;
    // Sets or clears the secure flag and the wipe flag of the heap block.
    void setSecure(bool secure) noexcept;

private:
    bool isInline() const noexcept { return words == inlineWords; }
    // Words that must be kept for copying: bit length / 32 + 1.
    uint32_t copyWords() const noexcept { return static_cast<uint32_t>(bitLength / 32) + 1; }
    // Own, writable storage for `required` words keeping the first `keep`
    // (at most copyWords()).
    void ensureCapacity(uint32_t required, uint32_t keep);
    void release() noexcept;

    uint32_t inlineWords[4];
    uint32_t* words;
    uint64_t bitLength;
    uint32_t capacity;
    uint32_t flags;
};

} // namespace orrin

#endif
