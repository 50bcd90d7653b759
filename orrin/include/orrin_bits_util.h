#ifndef ORRIN_BITS_UTIL_H
#define ORRIN_BITS_UTIL_H

#include <cstdint>

namespace orrin {

// Static helpers on 32-bit words and word arrays: bit scans, bit lengths,
// power-of-two rounding, bit reversal, multi-word shifts and the conversions
// between big-endian byte strings and word arrays that big integers, bit
// strings, the floating-point formatter and the random generators share.
//
// An "MSF" array holds its most significant word first (big integers); an
// "LSF" array its least significant word first (bit strings, the
// floating-point formatter). Arrays are passed as a pointer and a word count.
// Byte writers take the end of the output and write backwards from it.
class BitsUtil {
public:
    // Entry i is i with its 8 bits in reverse order.
    static const uint8_t REV_TABLE[256];
    // Entry i is the bit length of i (0 for 0, 8 for 128 to 255).
    static const uint8_t BASIC_COUNT[256];

    // Index of the lowest set bit; 32 (64) for 0.
    static uint32_t bsf32(uint32_t x) noexcept;
    static uint32_t bsf64(uint64_t x) noexcept;
    // Index of the lowest set bit of an MSF array counted from its least
    // significant word; 2^64 - 1 when every word is 0.
    static uint64_t bsfWords(const uint32_t* words, uint32_t count) noexcept;
    // Index of the highest set bit; 32 for 0.
    static uint32_t bsr32(uint32_t x) noexcept;
    // bsr32 + 1; 0 for 0.
    static uint32_t bitLength32(uint32_t x) noexcept;
    // The smallest power of two not below n; 0 for 0. n must not exceed 2^31.
    static uint32_t ceilPow2(uint32_t n) noexcept;
    // Bit length of an MSF array ignoring leading zero words; 0 when empty
    // or all zero.
    static uint64_t bitLengthWords(const uint32_t* words, uint32_t count) noexcept;
    // Minimal big-endian byte length of an MSF array.
    static uint32_t byteLengthWords(const uint32_t* words, uint32_t count) noexcept;
    // The 32 bits in reverse order.
    static uint32_t reverse32(uint32_t x) noexcept;

    // The LSF source shifted left by `shift` bits into the LSF destination,
    // zero-filled below, truncated to the destination's words. The arrays
    // must not overlap.
    static void shiftLeftWordsLsf(uint32_t* dst, uint32_t dstCount, const uint32_t* src, uint32_t srcCount,
                                  uint64_t shift) noexcept;
    // The same on MSF arrays: the low dstCount words of the shifted value,
    // right-aligned. The destination may overlap the source when it ends no
    // later than the source does (in place included). Returns dst + dstCount.
    static uint32_t* shiftLeftWords(uint32_t* dst, uint32_t dstCount, const uint32_t* src, uint32_t srcCount,
                                    uint64_t shift) noexcept;
    // The MSF source shifted right by `shift` bits (whole words drop the
    // least significant source words); the low words of the result are
    // written right-aligned into the destination, zero-filled above. Overlap
    // as for shiftLeftWords. Returns dst + dstCount.
    static uint32_t* shiftRightWords(uint32_t* dst, uint32_t dstCount, const uint32_t* src, uint32_t srcCount,
                                     uint64_t shift) noexcept;

    // Unsigned big-endian bytes (leading zero bytes skipped) into MSF words:
    // the first word takes the length mod 4 leading bytes, then 4 bytes per
    // word. dst needs room for (length + 3) / 4 words. Returns the number of
    // words written (0 for an all-zero or empty input).
    static uint32_t beBytesToWords(uint32_t* dst, const uint8_t* bytes, uint32_t length) noexcept;
    // Two's-complement big-endian bytes of a negative value (leading 0xFF
    // bytes skipped) into the MSF words of its magnitude; an all-0xFF input
    // gives the magnitude 1. dst needs room for length / 4 + 1 words.
    // Returns the number of words written.
    static uint32_t negativeBeBytesToWords(uint32_t* dst, const uint8_t* bytes, uint32_t length) noexcept;
    // Minimal unsigned big-endian bytes of an MSF array written backwards so
    // that they end at `end`; returns their number (0 for zero).
    static uint32_t wordsToBeBytes(uint8_t* end, const uint32_t* words, uint32_t count) noexcept;
    // As wordsToBeBytes, plus a leading 0x00 when the first byte's top bit
    // is set (the DER form of a positive integer).
    static uint32_t wordsToSignedBeBytes(uint8_t* end, const uint32_t* words, uint32_t count) noexcept;
    // The minimal two's complement of the magnitude, with a leading 0xFF
    // when the first byte's top bit would be clear; 0 bytes for zero.
    static uint32_t wordsToNegativeBeBytes(uint8_t* end, const uint32_t* words, uint32_t count) noexcept;
    // Minimal unsigned big-endian bytes of an LSF array, written backwards
    // ending at `end`; returns their number (0 for zero).
    static uint32_t lsWordsToBeBytes(uint8_t* end, const uint32_t* words, uint32_t count) noexcept;
};

} // namespace orrin

#endif
