#ifndef ORRIN_CSTRING_UTIL_H
#define ORRIN_CSTRING_UTIL_H

#include "orrin_cstring.h"

#include <cstdint>

namespace orrin {

// Comparisons of zero-terminated texts and (pointer, length) spans, exact
// and ASCII case-insensitive. Two bytes match ignoring case when they are
// equal or both below 0x80 and equal after folding a-z to A-Z; bytes 0x80
// and above match only themselves. A null zero-terminated text, or a null
// span pointer with a non-zero length, throws logic_exception ErrorCode::ARGUMENT_REQUIRED with
// an empty message.
class CstringUtil {
public:
    // The span begins with the whole prefix (an empty prefix always
    // matches); rest, when not null, receives the position after it.
    static bool startsWith(const char* data, uint32_t len, const char* prefix, const char** rest);
    // The span has exactly the bytes of text.
    static bool equals(const char* data, uint32_t len, const char* text);
    static bool equals(const cstring& span, const char* text) { return equals(span.data, span.length, text); }

    static bool startsWithIgnoreCase(const char* text, const char* prefix, const char** rest);
    // False when the prefix is longer than the span.
    static bool startsWithIgnoreCase(const char* data, uint32_t len, const char* prefix, uint32_t prefixLen,
                                     const char** rest);
    static bool equalsIgnoreCase(const char* a, const char* b);
    static bool equalsIgnoreCase(const char* a, uint32_t aLen, const char* b, uint32_t bLen);

    // -1, 0 or 1. At the first mismatch the folded bytes are compared as
    // signed 8-bit values (bytes 0x80 and above order before ASCII). A span
    // that runs out first is the smaller one; a text that runs out first is
    // compared as a zero byte against the span's next byte.
    static int compareIgnoreCase(const char* data, uint32_t len, const char* text);
    // Of two spans, the shorter one is smaller when one is a prefix of the other.
    static int compareIgnoreCase(const char* a, uint32_t aLen, const char* b, uint32_t bLen);
};

} // namespace orrin

#endif
