/*
 * Bits keeps a bit string in 32-bit words, held either in a four-word inline array or in a
 * reference-counted heap block that copies share. Copying and assignment only add a reference;
 * setAsn1Bytes calls ensureCapacity before writing, which first hands back words this object alone
 * owns. setAsn1Bytes and getAsn1Bytes convert between the ASN.1 byte form and words through
 * REV_TABLE, and the unsigned big-endian export reads the words as an integer with the least
 * significant word first. FLAG_SECURE makes released inline words get wiped and marks heap blocks
 * through MemoryUtil.
 */
#include "orrin_bits.h"

#include "orrin_bits_util.h"
#include "orrin_memory_util.h"
#include "orrin_system.h"

#include <cstring>
#include <strings.h>

namespace orrin {

namespace {

// Heap blocks grow in steps of 1 KB (header included).
constexpr uint32_t BLOCK_GRANULARITY_BITS = 10;

// One word from four bytes of the ASN.1 form: the first byte, bit-reversed,
// becomes the lowest byte.
inline uint32_t asn1Word(const uint8_t* p, uint32_t n) noexcept
{
    // Only n bytes are read, so a final partial word never reads past the input, and with n = 0
    // the word is 0. Byte i lands at bits 8i to 8i+7.
    uint32_t word = 0;
    for (uint32_t i = 0; i < n; ++i)
        word |= static_cast<uint32_t>(BitsUtil::REV_TABLE[p[i]]) << (8 * i);
    return word;
}

} // namespace

// An empty value starts on the zeroed inline words; capacity counts words, not bits.
Bits::Bits() noexcept : inlineWords{0, 0, 0, 0}, words(inlineWords), bitLength(0), capacity(INLINE_WORDS), flags(0) {}

// Inline contents are copied word for word; a heap block is shared by taking one more reference,
// so both objects read the same words until one of them reallocates.
Bits::Bits(const Bits& o) noexcept
    : inlineWords{0, 0, 0, 0}, words(inlineWords), bitLength(o.bitLength), capacity(INLINE_WORDS), flags(o.flags)
{
    if (o.isInline()) {
        std::memcpy(inlineWords, o.inlineWords, sizeof(inlineWords));
    } else {
        MemoryUtil::addRefBlock(o.words);
        words = o.words;
        capacity = o.capacity;
    }
}

// The reference to the source block is taken before release(): when both objects already share
// that block, releasing first could drop its last reference and free it.
Bits& Bits::operator=(const Bits& o) noexcept
{
    if (this == &o)
        return *this;
    if (!o.isInline())
        MemoryUtil::addRefBlock(o.words);
    release();
    if (o.isInline()) {
        std::memcpy(inlineWords, o.inlineWords, sizeof(inlineWords));
    } else {
        words = o.words;
        capacity = o.capacity;
    }
    bitLength = o.bitLength;
    flags = o.flags;
    return *this;
}

Bits::~Bits()
{
    release();
}

// Leaves words on the inline array with capacity reset but keeps bitLength and flags; the inline
// words are wiped only under FLAG_SECURE.
void Bits::release() noexcept
{
    if (!isInline())
        MemoryUtil::releaseBlock(words);
    if ((flags & FLAG_SECURE) != 0)
        explicit_bzero(inlineWords, sizeof(inlineWords));
    words = inlineWords;
    capacity = INLINE_WORDS;
}

// Makes words a buffer of at least required words that this object alone owns, carrying over the
// first keep words; keep is clamped first so the copy reads no more than the current words hold
// and writes no more than the new buffer keeps.
void Bits::ensureCapacity(uint32_t required, uint32_t keep)
{
    if (keep > copyWords())
        keep = copyWords();
    if (keep > capacity)
        keep = capacity;
    if (keep > required)
        keep = required;
    // Inline words, or a block whose only reference is ours, may be written in place.
    bool own = isInline() || MemoryUtil::getBlockRefCount(words) == 1;
    if (own && required <= capacity)
        return;
    if (required <= INLINE_WORDS) {
        // A shared block goes back into the inline words.
        uint32_t kept[INLINE_WORDS] = {0, 0, 0};
        std::memcpy(kept, words, keep * sizeof(uint32_t));
        uint32_t* old = words;
        words = inlineWords;
        capacity = INLINE_WORDS;
        std::memcpy(inlineWords, kept, sizeof(kept));
        explicit_bzero(kept, sizeof(kept));
        MemoryUtil::releaseBlock(old);
        return;
    }
    uint64_t bytes = static_cast<uint64_t>(required) * sizeof(uint32_t);
    // Leaves room for the block header and one 1 KB step of rounding, so the granted size still
    // fits in 32 bits.
    if (bytes > 0xFFFFFFFFull - MemoryUtil::HEADER_SIZE - (1u << BLOCK_GRANULARITY_BITS))
        ORRIN_RAISE(ErrorCode::OUT_OF_MEMORY, NO_MESSAGE);
    uint32_t granted = 0;
    uint32_t* block = static_cast<uint32_t*>(
        MemoryUtil::xallocBlockAligned(static_cast<uint32_t>(bytes), &granted, BLOCK_GRANULARITY_BITS));
    if ((flags & FLAG_SECURE) != 0)
        MemoryUtil::setBlockSecure(block);
    std::memcpy(block, words, keep * sizeof(uint32_t));
    if (isInline()) {
        if ((flags & FLAG_SECURE) != 0)
            explicit_bzero(inlineWords, sizeof(inlineWords));
    } else {
        MemoryUtil::releaseBlock(words);
    }
    words = block;
    // The allocator may grant more than asked; all of it becomes capacity.
    capacity = granted / sizeof(uint32_t);
}

Bits& Bits::setAsn1Bytes(const uint8_t* data, uint64_t bitCount)
{
    // An empty value still gets one zeroed word, so words[0] is always defined.
    if (bitCount == 0) {
        ensureCapacity(1, 0);
        words[0] = 0;
        bitLength = 0;
        return *this;
    }
    if (data == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    if (bitCount > MAX_BIT_LENGTH)
        ORRIN_RAISE(ErrorCode::TOO_MANY, "Bit-size too big.");
    uint32_t wholeWords = static_cast<uint32_t>(bitCount / 32);
    // One word beyond the whole words holds the partial tail, even when bitCount is a multiple of
    // 32. Example: 40 bits give wholeWords 1 and restBits 8, so word 1 takes one byte and 5 bytes
    // are read in all.
    ensureCapacity(wholeWords + 1, 0);
    for (uint32_t i = 0; i < wholeWords; ++i)
        words[i] = asn1Word(data + static_cast<uint64_t>(i) * 4, 4);
    uint32_t restBits = static_cast<uint32_t>(bitCount % 32);
    words[wholeWords] = asn1Word(data + static_cast<uint64_t>(wholeWords) * 4, (restBits + 7) / 8);
    bitLength = bitCount;
    return *this;
}

// Writes ceil(bitLength / 8) bytes and returns that count; out must have that room. Example:
// bitLength 13 gives two bytes, and the last is masked with 0xF8, keeping only its top 5 bits so
// bits past the length read as zero.
uint32_t Bits::getAsn1Bytes(uint8_t* out) const noexcept
{
    uint32_t wholeWords = static_cast<uint32_t>(bitLength / 32);
    uint8_t* p = out;
    for (uint32_t i = 0; i < wholeWords; ++i) {
        uint32_t w = words[i];
        for (uint32_t b = 0; b < 4; ++b)
            *p++ = BitsUtil::REV_TABLE[(w >> (8 * b)) & 0xFFu];
    }
    uint32_t restBits = static_cast<uint32_t>(bitLength % 32);
    uint32_t restBytes = (restBits + 7) / 8;
    for (uint32_t b = 0; b < restBytes; ++b)
        *p++ = BitsUtil::REV_TABLE[(words[wholeWords] >> (8 * b)) & 0xFFu];
    uint32_t unused = static_cast<uint32_t>(bitLength % 8);
    if (unused != 0)
        p[-1] &= static_cast<uint8_t>(0xFFu << (8 - unused));
    return static_cast<uint32_t>(p - out);
}

uint32_t Bits::getUnsignedBeBytes(uint8_t* out) const noexcept
{
    // Rounds up, so 40 bits need 2 words. The bytes end at out + getByteLength() and are written
    // backwards, without leading zero bytes.
    uint32_t integerWords = static_cast<uint32_t>((bitLength + 31) / 32);
    return BitsUtil::lsWordsToBeBytes(out + getByteLength(), words, integerWords);
}

Bytes Bits::toUnsignedBeBytes() const
{
    Bytes result;
    uint32_t length = getByteLength();
    if (length == 0)
        return result;
    if (isSecure())
        result.setSecure(true);
    bytes room = result.getWritable(length);
    uint32_t n = getUnsignedBeBytes(room.data);
    // When the value has fewer significant bytes than getByteLength(), they sit at the end of the
    // room and are moved to the front; with length 5 and n 3, bytes 2 to 4 move to 0 to 2.
    if (n != 0 && n < length)
        std::memmove(room.data, room.data + (length - n), n);
    result.fix(n);
    return result;
}

void Bits::setSecure(bool secure) noexcept
{
    if (secure)
        flags |= FLAG_SECURE;
    else
        flags &= ~FLAG_SECURE;
    // Inline words carry no block mark; the flag alone governs their wiping in release().
    if (!isInline()) {
        if (secure)
            MemoryUtil::setBlockSecure(words);
        else
            MemoryUtil::clearBlockSecure(words);
    }
}

} // namespace orrin
