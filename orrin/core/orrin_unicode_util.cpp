/*
 * Converts single characters between UTF-8, UTF-16 and code points. Each decoder takes a [data,
 * end) range, writes one code point through out and returns how many units it used, so callers
 * advance by the return value. It returns 0 only for a null or empty range. Malformed input
 * decodes to U+FFFD but still uses at least one unit, so a decoding loop always moves forward. The
 * encoders write into buffers supplied by the caller.
 */
#include "orrin_unicode_util.h"

namespace orrin {

namespace {

constexpr uint32_t REPLACEMENT = 0xFFFD;
constexpr uint32_t MAX_CHARACTER = 0x10FFFF;

// Masking off the low 11 bits leaves 0xD800 for every value from 0xD800 to 0xDFFF.
bool isSurrogate(uint32_t value) { return (value & 0xFFFFF800) == 0xD800; }

// Smallest value that needs a sequence of the index's length; anything below
// is an overlong form.
constexpr uint32_t MIN_FOR_LENGTH[7] = {0, 0, 0x80, 0x800, 0x10000, 0x200000, 0x4000000};

// Shared by both decodeUtf16 overloads. A lone low surrogate passes through unchanged. A high
// surrogate that has no low one after it becomes U+FFFD and uses one unit.
template <typename Unit>
uint32_t decodeUtf16Units(uint32_t* out, const Unit* units, const Unit* end)
{
    if (units == nullptr || units >= end) {
        *out = 0;
        return 0;
    }
    auto first = static_cast<uint32_t>(units[0]);
    if (!UnicodeUtil::isHighSurrogate(first)) {
        *out = first;
        return 1;
    }
    if (end - units >= 2) {
        auto second = static_cast<uint32_t>(units[1]);
        if ((second & 0xFC00) == 0xDC00) {
            *out = UnicodeUtil::combineSurrogates(first, second);
            return 2;
        }
    }
    *out = REPLACEMENT;
    return 1;
}

} // namespace

// Returns the first unit and stores the second through second, or stores 0 when one unit is
// enough. Values below 0x10000 come back unchanged, surrogates included. For example, 0x1F600
// minus 0x10000 is 0xF600; shifting it right by 10 gives 0x3D, so the result is 0xD83D, and the
// low 10 bits 0x200 give a second unit of 0xDE00.
uint32_t UnicodeUtil::encodeUtf16(uint32_t* second, uint32_t codePoint)
{
    *second = 0;
    if (codePoint < 0x10000)
        return codePoint;
    if (codePoint > 0x10FFFF)
        return REPLACEMENT;
    *second = 0xDC00 + (codePoint & 0x3FF);
    return 0xD800 + ((codePoint - 0x10000) >> 10);
}

// For example, 0xD83D and 0xDE00 give 0x10000 + (0x3D << 10) + 0x200, which is 0x1F600. A first
// value that is not a high surrogate is returned as it is.
uint32_t UnicodeUtil::combineSurrogates(uint32_t high, uint32_t low)
{
    if (!isHighSurrogate(high))
        return high;
    if ((low & 0xFC00) != 0xDC00)
        return REPLACEMENT;
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// ASCII bytes and continuation bytes (below 0xC0) report no trail bytes. The 5- and 6-byte lead
// bytes are still counted.
uint32_t UnicodeUtil::countUtf8Trail(uint8_t lead)
{
    if (lead < 0xC0)
        return 0;
    if (lead < 0xE0)
        return 1;
    if (lead < 0xF0)
        return 2;
    if (lead < 0xF8)
        return 3;
    if (lead < 0xFC)
        return 4;
    return 5;
}

// out needs room for up to six bytes. Continuation bytes are filled from the end, six bits at a
// time. For example, 0xE9 has length 2: out[1] = 0x80 | 0x29 = 0xA9, which leaves 3, so out[0] =
// 0xC0 | 3 = 0xC3.
uint32_t UnicodeUtil::encodeUtf8(uint8_t* out, uint32_t codePoint)
{
    if (codePoint < 0x80) {
        out[0] = static_cast<uint8_t>(codePoint);
        return 1;
    }
    uint32_t length = codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : codePoint < 0x200000 ? 4
                      : codePoint < 0x4000000 ? 5 : 6;
    // Six bytes carry 31 bits; a value with bit 31 set keeps the six-byte form.
    codePoint &= 0x7FFFFFFF;
    static constexpr uint8_t LEAD[7] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
    for (uint32_t i = length - 1; i > 0; --i) {
        out[i] = static_cast<uint8_t>(0x80 | (codePoint & 0x3F));
        codePoint >>= 6;
    }
    out[0] = static_cast<uint8_t>(LEAD[length] | codePoint);
    return length;
}

uint32_t UnicodeUtil::decodeUtf8(uint32_t* out, const uint8_t* data, const uint8_t* end)
{
    if (data == nullptr || data >= end) {
        *out = 0;
        return 0;
    }
    uint8_t lead = data[0];
    if (lead < 0x80) {
        *out = lead;
        return 1;
    }
    // A stray continuation byte and the whole run of continuation bytes after it become a single
    // U+FFFD.
    if (lead < 0xC0) {
        uint32_t used = 1;
        while (data + used < end && (data[used] & 0xC0) == 0x80)
            ++used;
        *out = REPLACEMENT;
        return used;
    }
    uint32_t length = countUtf8Trail(lead) + 1;
    // Keeps the payload bits of the lead byte: 0x1F for length 2, 0x0F for 3, 0x07 for 4.
    uint32_t value = lead & (0x7Fu >> length);
    uint32_t used = 1;
    for (; used < length; ++used) {
        // A sequence that is cut short uses only the bytes read so far, so the next call starts at
        // the byte that broke it.
        if (data + used >= end || (data[used] & 0xC0) != 0x80) {
            *out = REPLACEMENT;
            return used;
        }
        value = (value << 6) | (data[used] & 0x3F);
    }
    // Overlong forms, surrogates and values above 0x10FFFF become U+FFFD but still use the full
    // length of the sequence.
    bool character = value >= MIN_FOR_LENGTH[length] && !isSurrogate(value) && value <= MAX_CHARACTER;
    *out = character ? value : REPLACEMENT;
    return length;
}

uint32_t UnicodeUtil::decodeUtf8(uint32_t* out, const char* data, const char* end)
{
    return decodeUtf8(out, reinterpret_cast<const uint8_t*>(data), reinterpret_cast<const uint8_t*>(end));
}

uint32_t UnicodeUtil::decodeUtf8Terminated(uint32_t* out, const char* text)
{
    if (text == nullptr || *text == 0) {
        *out = 0;
        return 0;
    }
    // A sequence is at most six bytes; the NUL ends the range earlier.
    const char* end = text + 1;
    // Stops at the NUL or after six bytes, whichever comes first, so the decoder never reads past
    // the terminator.
    while (end < text + 6 && *end != 0)
        ++end;
    return decodeUtf8(out, text, end);
}

uint32_t UnicodeUtil::decodeUtf16(uint32_t* out, const wchar_t* units, const wchar_t* end)
{
    return decodeUtf16Units(out, units, end);
}

uint32_t UnicodeUtil::decodeUtf16(uint32_t* out, const uint32_t* units, const uint32_t* end)
{
    return decodeUtf16Units(out, units, end);
}

} // namespace orrin
