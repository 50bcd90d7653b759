/*
 * Helpers over arrays of 32-bit words and bytes used for bit strings and big integers. Most word
 * arrays are most significant word first (MSF), with msfWordAt giving access by an index counted
 * from the least significant end; shiftLeftWordsLsf and lsWordsToBeBytes take the opposite order.
 * Byte converters write big-endian output backwards from an end pointer and return the count
 * written, so callers reserve room before end. The bit scans split a word into bytes and read the
 * 256-entry tables REV_TABLE and BASIC_COUNT.
 */
#include "orrin_bits_util.h"

namespace orrin {

const uint8_t BitsUtil::REV_TABLE[256] = {
    0x00, 0x80, 0x40, 0xC0, 0x20, 0xA0, 0x60, 0xE0, 0x10, 0x90, 0x50, 0xD0, 0x30, 0xB0, 0x70, 0xF0,
    0x08, 0x88, 0x48, 0xC8, 0x28, 0xA8, 0x68, 0xE8, 0x18, 0x98, 0x58, 0xD8, 0x38, 0xB8, 0x78, 0xF8,
    0x04, 0x84, 0x44, 0xC4, 0x24, 0xA4, 0x64, 0xE4, 0x14, 0x94, 0x54, 0xD4, 0x34, 0xB4, 0x74, 0xF4,
    0x0C, 0x8C, 0x4C, 0xCC, 0x2C, 0xAC, 0x6C, 0xEC, 0x1C, 0x9C, 0x5C, 0xDC, 0x3C, 0xBC, 0x7C, 0xFC,
    0x02, 0x82, 0x42, 0xC2, 0x22, 0xA2, 0x62, 0xE2, 0x12, 0x92, 0x52, 0xD2, 0x32, 0xB2, 0x72, 0xF2,
    0x0A, 0x8A, 0x4A, 0xCA, 0x2A, 0xAA, 0x6A, 0xEA, 0x1A, 0x9A, 0x5A, 0xDA, 0x3A, 0xBA, 0x7A, 0xFA,
    0x06, 0x86, 0x46, 0xC6, 0x26, 0xA6, 0x66, 0xE6, 0x16, 0x96, 0x56, 0xD6, 0x36, 0xB6, 0x76, 0xF6,
    0x0E, 0x8E, 0x4E, 0xCE, 0x2E, 0xAE, 0x6E, 0xEE, 0x1E, 0x9E, 0x5E, 0xDE, 0x3E, 0xBE, 0x7E, 0xFE,
    0x01, 0x81, 0x41, 0xC1, 0x21, 0xA1, 0x61, 0xE1, 0x11, 0x91, 0x51, 0xD1, 0x31, 0xB1, 0x71, 0xF1,
    0x09, 0x89, 0x49, 0xC9, 0x29, 0xA9, 0x69, 0xE9, 0x19, 0x99, 0x59, 0xD9, 0x39, 0xB9, 0x79, 0xF9,
    0x05, 0x85, 0x45, 0xC5, 0x25, 0xA5, 0x65, 0xE5, 0x15, 0x95, 0x55, 0xD5, 0x35, 0xB5, 0x75, 0xF5,
    0x0D, 0x8D, 0x4D, 0xCD, 0x2D, 0xAD, 0x6D, 0xED, 0x1D, 0x9D, 0x5D, 0xDD, 0x3D, 0xBD, 0x7D, 0xFD,
    0x03, 0x83, 0x43, 0xC3, 0x23, 0xA3, 0x63, 0xE3, 0x13, 0x93, 0x53, 0xD3, 0x33, 0xB3, 0x73, 0xF3,
    0x0B, 0x8B, 0x4B, 0xCB, 0x2B, 0xAB, 0x6B, 0xEB, 0x1B, 0x9B, 0x5B, 0xDB, 0x3B, 0xBB, 0x7B, 0xFB,
    0x07, 0x87, 0x47, 0xC7, 0x27, 0xA7, 0x67, 0xE7, 0x17, 0x97, 0x57, 0xD7, 0x37, 0xB7, 0x77, 0xF7,
    0x0F, 0x8F, 0x4F, 0xCF, 0x2F, 0xAF, 0x6F, 0xEF, 0x1F, 0x9F, 0x5F, 0xDF, 0x3F, 0xBF, 0x7F, 0xFF,
};

const uint8_t BitsUtil::BASIC_COUNT[256] = {
    0x00, 0x01, 0x02, 0x02, 0x03, 0x03, 0x03, 0x03, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04,
    0x05, 0x05, 0x05, 0x05, 0x05, 0x05, 0x05, 0x05, 0x05, 0x05, 0x05, 0x05, 0x05, 0x05, 0x05, 0x05,
    0x06, 0x06, 0x06, 0x06, 0x06, 0x06, 0x06, 0x06, 0x06, 0x06, 0x06, 0x06, 0x06, 0x06, 0x06, 0x06,
    0x06, 0x06, 0x06, 0x06, 0x06, 0x06, 0x06, 0x06, 0x06, 0x06, 0x06, 0x06, 0x06, 0x06, 0x06, 0x06,
    0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07,
    0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07,
    0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07,
    0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07,
    0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08,
    0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08,
    0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08,
    0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08,
    0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08,
    0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08,
    0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08,
    0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08,
};

namespace {

// The word at LSF index k of an MSF array, 0 outside it.
inline uint32_t msfWordAt(const uint32_t* words, uint32_t count, uint64_t k) noexcept
{
    // k counts from the least significant end, so k = 0 is words[count - 1]; indices past the
    // array read as zero, which lets the shifts pull in zeros without separate bounds checks.
    return k < count ? words[count - 1 - k] : 0;
}

// Index of the single set bit of y (y a power of two).
inline uint32_t singleBitIndex(uint32_t y) noexcept
{
    // Precondition: exactly one bit of y is set, so the first non-zero byte from the bottom is the
    // only one; the constant added for byte j is 8j - 1, matching the - 1 on the lowest byte.
    if ((y & 0xFFu) != 0)
        return BitsUtil::BASIC_COUNT[y & 0xFFu] - 1u;
    if ((y & 0xFF00u) != 0)
        return 7u + BitsUtil::BASIC_COUNT[(y >> 8) & 0xFFu];
    if ((y & 0xFF0000u) != 0)
        return 15u + BitsUtil::BASIC_COUNT[(y >> 16) & 0xFFu];
    return 23u + BitsUtil::BASIC_COUNT[y >> 24];
}

// Bytes of a non-zero word without its leading zero bytes.
inline uint32_t wordByteLength(uint32_t w) noexcept
{
    // Rounds bits up to whole bytes: a word of bit length 9 needs 2 bytes.
    return (BitsUtil::bitLength32(w) + 7u) / 8u;
}

} // namespace

uint32_t BitsUtil::bsf32(uint32_t x) noexcept
{
    // Zero has no set bit and returns 32, one past the last index. x & (0u - x) keeps only the
    // lowest set bit: for x = 12 it leaves 4.
    if (x == 0)
        return 32;
    return singleBitIndex(x & (0u - x));
}

uint32_t BitsUtil::bsf64(uint64_t x) noexcept
{
    // Zero returns 64; otherwise the lower half is searched first and an index found in the upper
    // half is offset by 32.
    if (x == 0)
        return 64;
    uint32_t low = static_cast<uint32_t>(x);
    if (low != 0)
        return bsf32(low);
    return 32u + bsf32(static_cast<uint32_t>(x >> 32));
}

uint64_t BitsUtil::bsfWords(const uint32_t* words, uint32_t count) noexcept
{
    // words is MSF, so k = 0 reads the last element, the least significant word, and the index is
    // counted from that end. An all-zero array returns all ones as a not-found value.
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t w = words[count - 1 - k];
        if (w != 0)
            return static_cast<uint64_t>(k) * 32u + bsf32(w);
    }
    return ~static_cast<uint64_t>(0);
}

uint32_t BitsUtil::bsr32(uint32_t x) noexcept
{
    // Zero returns 32. The highest non-zero byte is chosen and its table entry is offset by 8j - 1
    // for byte j, the same scheme as singleBitIndex.
    if (x == 0)
        return 32;
    if ((x >> 24) != 0)
        return 23u + BASIC_COUNT[x >> 24];
    if ((x >> 16) != 0)
        return 15u + BASIC_COUNT[x >> 16];
    if ((x >> 8) != 0)
        return 7u + BASIC_COUNT[x >> 8];
    return BASIC_COUNT[x] - 1u;
}

uint32_t BitsUtil::bitLength32(uint32_t x) noexcept
{
    // Zero has bit length 0; otherwise one more than the index bsr32 gives.
    return x == 0 ? 0 : bsr32(x) + 1u;
}

uint32_t BitsUtil::ceilPow2(uint32_t n) noexcept
{
    // 0 and 1 are returned unchanged. Otherwise the bit length of n - 1 is used, so an exact power
    // of two maps to itself, since n - 1 then needs one bit fewer.
    if (n <= 1)
        return n;
    return 1u << bitLength32(n - 1u);
}

uint64_t BitsUtil::bitLengthWords(const uint32_t* words, uint32_t count) noexcept
{
    // Leading zero words are skipped from the front; the first non-zero word adds its own bit
    // length plus 32 for each word after it. Example: {0, 5, 7} gives 32 + bitLength32(5). All
    // zeros give 0.
    for (uint32_t i = 0; i < count; ++i) {
        if (words[i] != 0)
            return static_cast<uint64_t>(count - 1 - i) * 32u + bitLength32(words[i]);
    }
    return 0;
}

uint32_t BitsUtil::byteLengthWords(const uint32_t* words, uint32_t count) noexcept
{
    // Same scan as bitLengthWords, counted in bytes: the top word without its leading zero bytes
    // plus 4 for each word after it.
    for (uint32_t i = 0; i < count; ++i) {
        if (words[i] != 0)
            return wordByteLength(words[i]) + (count - 1 - i) * 4u;
    }
    return 0;
}

uint32_t BitsUtil::reverse32(uint32_t x) noexcept
{
    // Swaps the byte order and passes each byte through REV_TABLE.
    return static_cast<uint32_t>(REV_TABLE[x & 0xFFu]) << 24 | static_cast<uint32_t>(REV_TABLE[(x >> 8) & 0xFFu]) << 16 |
           static_cast<uint32_t>(REV_TABLE[(x >> 16) & 0xFFu]) << 8 | REV_TABLE[x >> 24];
}

void BitsUtil::shiftLeftWordsLsf(uint32_t* dst, uint32_t dstCount, const uint32_t* src, uint32_t srcCount,
                                 uint64_t shift) noexcept
{
    // Both arrays are least significant word first. dst[k] takes src[k - wordShift] shifted up
    // plus the top bits of the word below it; bits moved past dstCount are dropped and the low
    // words fill with zeros. Example: shift 40 gives wordShift 1 and bitShift 8, so dst[2] =
    // src[1] << 8 | src[0] >> 24.
    uint64_t wordShift = shift / 32;
    uint32_t bitShift = static_cast<uint32_t>(shift % 32);
    for (uint32_t k = 0; k < dstCount; ++k) {
        uint32_t value = 0;
        if (k >= wordShift) {
            uint64_t from = k - wordShift;
            uint32_t high = from < srcCount ? src[from] : 0;
            uint32_t low = from >= 1 && from - 1 < srcCount ? src[from - 1] : 0;
            // bitShift 0 is handled apart because shifting a 32-bit value by 32 is undefined in
            // C++; the other shifts guard the same way.
            value = bitShift == 0 ? high : (high << bitShift) | (low >> (32 - bitShift));
        }
        dst[k] = value;
    }
}

uint32_t* BitsUtil::shiftLeftWords(uint32_t* dst, uint32_t dstCount, const uint32_t* src, uint32_t srcCount,
                                   uint64_t shift) noexcept
{
    // Both arrays are MSF and may differ in length; k is the LSF index of the result word written
    // to dst[i]. Returns the end of the written words.
    uint64_t wordShift = shift / 32;
    uint32_t bitShift = static_cast<uint32_t>(shift % 32);
    // Most significant result word first: each step reads only source words
    // of lower significance, which an in-place shift has not overwritten yet.
    for (uint32_t i = 0; i < dstCount; ++i) {
        uint64_t k = dstCount - 1 - i;
        uint32_t value = 0;
        if (k >= wordShift) {
            uint64_t from = k - wordShift;
            uint32_t high = msfWordAt(src, srcCount, from);
            uint32_t low = from >= 1 ? msfWordAt(src, srcCount, from - 1) : 0;
            value = bitShift == 0 ? high : (high << bitShift) | (low >> (32 - bitShift));
        }
        dst[i] = value;
    }
    return dst + dstCount;
}

uint32_t* BitsUtil::shiftRightWords(uint32_t* dst, uint32_t dstCount, const uint32_t* src, uint32_t srcCount,
                                    uint64_t shift) noexcept
{
    uint64_t wordShift = shift / 32;
    uint32_t bitShift = static_cast<uint32_t>(shift % 32);
    // Least significant result word first: each step reads source words of
    // equal or higher significance only.
    for (uint32_t k = 0; k < dstCount; ++k) {
        // Example: shift 33 gives wordShift 1 and bitShift 1, so the least significant result word
        // is LSF source word 1 >> 1 combined with word 2 << 31; words beyond the source read as
        // zero, so the top result words fill with zeros.
        uint64_t from = k + wordShift;
        uint32_t low = msfWordAt(src, srcCount, from);
        uint32_t high = msfWordAt(src, srcCount, from + 1);
        uint32_t value = bitShift == 0 ? low : (low >> bitShift) | (high << (32 - bitShift));
        dst[dstCount - 1 - k] = value;
    }
    return dst + dstCount;
}

uint32_t BitsUtil::beBytesToWords(uint32_t* dst, const uint8_t* bytes, uint32_t length) noexcept
{
    // Leading zero bytes are skipped, so the result has no leading zero word; an empty or all-zero
    // input writes nothing and returns 0.
    uint32_t start = 0;
    while (start < length && bytes[start] == 0)
        ++start;
    uint32_t n = length - start;
    // Example: 00 01 02 03 04 05 gives start 1, n 5 and count 2, with dst[1] = 0x02030405 and
    // dst[0] = 0x01.
    uint32_t count = (n + 3) / 4;
    // Packed from the last byte backwards, so the first word takes the
    // n mod 4 leading bytes.
    uint32_t pos = length;
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t word = 0;
        for (uint32_t shift = 0; shift < 32 && pos > start; shift += 8)
            word |= static_cast<uint32_t>(bytes[--pos]) << shift;
        dst[count - 1 - k] = word;
    }
    return count;
}

uint32_t BitsUtil::negativeBeBytesToWords(uint32_t* dst, const uint8_t* bytes, uint32_t length) noexcept
{
    // Reads bytes as a negative two's-complement big-endian number and writes its magnitude as MSF
    // words, returning the word count. Leading 0xFF bytes are sign extension; when every byte is
    // 0xFF the value is -1 and the magnitude is 1.
    uint32_t start = 0;
    while (start < length && bytes[start] == 0xFF)
        ++start;
    if (start == length) {
        dst[0] = 1;
        return 1;
    }
    // The magnitude is 2^(8n) minus the remaining n bytes: invert and add
    // one, the carry running from the least significant byte; a carry out of
    // the top byte adds one more byte of value 1.
    uint32_t n = length - start;
    // The word beyond n / 4 leaves room for a carry out of the top byte. Example: FF 00 leaves the
    // byte 00, which inverts to FF; adding one gives 0 with a carry, the next byte becomes 1, and
    // the magnitude is 0x100, that is -256.
    uint32_t count = n / 4 + 1;
    uint32_t pos = length;
    uint32_t carry = 1;
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t word = 0;
        for (uint32_t shift = 0; shift < 32; shift += 8) {
            uint32_t value;
            if (pos > start) {
                value = (static_cast<uint32_t>(static_cast<uint8_t>(~bytes[--pos])) + carry);
                carry = value >> 8;
                value &= 0xFFu;
            } else {
                value = carry;
                carry = 0;
            }
            word |= value << shift;
        }
        dst[count - 1 - k] = word;
    }
    uint32_t skip = 0;
    // Leading zero words, such as an unused spare word, are removed, keeping at least one word,
    // and the rest slides to the front.
    while (skip + 1 < count && dst[skip] == 0)
        ++skip;
    if (skip != 0) {
        for (uint32_t i = skip; i < count; ++i)
            dst[i - skip] = dst[i];
    }
    return count - skip;
}

uint32_t BitsUtil::wordsToBeBytes(uint8_t* end, const uint32_t* words, uint32_t count) noexcept
{
    // Leading zero words are skipped; every later word is written as 4 bytes, and the top word
    // last, without its leading zero bytes. Example: {0, 0x1234, 0xAABBCCDD} gives 12 34 AA BB CC
    // DD and returns 6. All-zero words write nothing and return 0.
    uint32_t first = 0;
    while (first < count && words[first] == 0)
        ++first;
    uint8_t* p = end;
    for (uint32_t i = count; i > first + 1; --i) {
        uint32_t w = words[i - 1];
        *--p = static_cast<uint8_t>(w);
        *--p = static_cast<uint8_t>(w >> 8);
        *--p = static_cast<uint8_t>(w >> 16);
        *--p = static_cast<uint8_t>(w >> 24);
    }
    if (first < count) {
        uint32_t top = words[first];
        while (top != 0) {
            *--p = static_cast<uint8_t>(top);
            top >>= 8;
        }
    }
    return static_cast<uint32_t>(end - p);
}

uint32_t BitsUtil::wordsToSignedBeBytes(uint8_t* end, const uint32_t* words, uint32_t count) noexcept
{
    uint32_t n = wordsToBeBytes(end, words, count);
    // A set top bit would read as negative, so one 0x00 byte is put in front; the caller must
    // leave a byte of room beyond the unsigned form. Example: 0x80 becomes 00 80.
    if (n != 0 && (end[-static_cast<int64_t>(n)] & 0x80) != 0) {
        end[-static_cast<int64_t>(n) - 1] = 0x00;
        ++n;
    }
    return n;
}

uint32_t BitsUtil::wordsToNegativeBeBytes(uint8_t* end, const uint32_t* words, uint32_t count) noexcept
{
    // words hold the magnitude; its bytes are negated in place by inverting and adding one from
    // the last byte, and 0xFF is put in front when the top bit would read as non-negative.
    // Example: magnitude 0x81 becomes 7F, then FF 7F; magnitude 0x80 stays 80. A zero magnitude
    // writes nothing.
    uint32_t n = wordsToBeBytes(end, words, count);
    if (n == 0)
        return 0;
    uint32_t carry = 1;
    for (uint32_t i = 1; i <= n; ++i) {
        uint32_t value = static_cast<uint32_t>(static_cast<uint8_t>(~end[-static_cast<int64_t>(i)])) + carry;
        carry = value >> 8;
        end[-static_cast<int64_t>(i)] = static_cast<uint8_t>(value);
    }
    if ((end[-static_cast<int64_t>(n)] & 0x80) == 0) {
        end[-static_cast<int64_t>(n) - 1] = 0xFF;
        ++n;
    }
    return n;
}

uint32_t BitsUtil::lsWordsToBeBytes(uint8_t* end, const uint32_t* words, uint32_t count) noexcept
{
    // words are least significant first here, so zero words are trimmed from the end of the array
    // before the same backward big-endian writing as wordsToBeBytes.
    uint32_t top = count;
    while (top > 0 && words[top - 1] == 0)
        --top;
    uint8_t* p = end;
    for (uint32_t i = 0; i + 1 < top; ++i) {
        uint32_t w = words[i];
        *--p = static_cast<uint8_t>(w);
        *--p = static_cast<uint8_t>(w >> 8);
        *--p = static_cast<uint8_t>(w >> 16);
        *--p = static_cast<uint8_t>(w >> 24);
    }
    if (top > 0) {
        uint32_t w = words[top - 1];
        while (w != 0) {
            *--p = static_cast<uint8_t>(w);
            w >>= 8;
        }
    }
    return static_cast<uint32_t>(end - p);
}

} // namespace orrin
