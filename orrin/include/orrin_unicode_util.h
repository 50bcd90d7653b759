#ifndef ORRIN_UNICODE_UTIL_H
#define ORRIN_UNICODE_UTIL_H

#include <cstdint>

namespace orrin {

// Encoding and decoding of single characters in UTF-8 and UTF-16, shared by
// the transcoders, the encoding schemes, JSON strings, wide strings and the
// printf engines. All functions are pure.
class UnicodeUtil {
public:
    // Code points 0x10000..0x10FFFF: returns the high surrogate and stores the
    // low one in *second. Above 0x10FFFF: returns 0xFFFD and stores 0. Any
    // other value (surrogate values included) is returned with 0 stored.
    static uint32_t encodeUtf16(uint32_t* second, uint32_t codePoint);

    // The code point of a surrogate pair. A high that is not a high surrogate
    // is returned unchanged; a low that is not a low surrogate gives 0xFFFD.
    static uint32_t combineSurrogates(uint32_t high, uint32_t low);

    static bool isHighSurrogate(uint32_t unit) { return (unit & 0xFC00) == 0xD800; }

    // Continuation bytes a lead byte announces: 0 for 0x00..0xBF, 1 for
    // 0xC0..0xDF, 2 for 0xE0..0xEF, 3 for 0xF0..0xF7, 4 for 0xF8..0xFB, 5 above.
    static uint32_t countUtf8Trail(uint8_t lead);

    // Writes the 1 to 6 bytes of the unrestricted (31-bit) UTF-8 form of the
    // value and returns their count; no value is rejected: values from
    // 0x4000000 up take six bytes, with bit 31 cleared.
    static uint32_t encodeUtf8(uint8_t* out, uint32_t codePoint);

    // Decodes one character from [data, end) into *out and returns the bytes
    // used; 0 (and *out 0) when the range is empty. Malformed input gives
    // U+FFFD: a run of stray continuation bytes (all used), a sequence cut by
    // the end of the range or by a byte that is not a continuation byte (the
    // bytes before that byte are used, the byte itself is not), and an
    // overlong form (the whole sequence is used). A well-formed sequence of a
    // surrogate value or of a value above 0x10FFFF is no character either and
    // gives U+FFFD with the whole sequence used.
    static uint32_t decodeUtf8(uint32_t* out, const uint8_t* data, const uint8_t* end);
    static uint32_t decodeUtf8(uint32_t* out, const char* data, const char* end);

    // decodeUtf8 over a NUL-terminated text; a NUL first gives 0, using 0.
    static uint32_t decodeUtf8Terminated(uint32_t* out, const char* text);

    // Decodes one character from UTF-16 units: none gives 0 using 0; a high
    // surrogate followed by a low one gives their combination using 2; a high
    // surrogate without a low one gives 0xFFFD using 1; any other unit is
    // returned unchanged using 1. The second form takes units held in 32-bit
    // elements.
    static uint32_t decodeUtf16(uint32_t* out, const wchar_t* units, const wchar_t* end);
    static uint32_t decodeUtf16(uint32_t* out, const uint32_t* units, const uint32_t* end);
};

} // namespace orrin

#endif
