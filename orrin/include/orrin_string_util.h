#ifndef ORRIN_STRING_UTIL_H
#define ORRIN_STRING_UTIL_H

#include <cstdint>

#include "orrin_string.h"

namespace orrin {

// Building Strings: formatted text and integers in any radix from 2 to 36.
class StringUtil {
public:
    // A new String holding the output of the string printf engine; a null
    // fmt raises ErrorCode::ARGUMENT_REQUIRED.
    static String format(const char* fmt, ...);

    // Appends '-' for a negative value and the digits of the magnitude (the
    // most negative value included), upper- or lower-case letters; returns
    // the number of characters appended. A radix outside 2..36 raises
    // ErrorCode::ARGUMENT_REQUIRED "Invalid radix.".
    static uint32_t itoa(String& out, int64_t value, uint32_t radix = 10, bool upper = false);
    // The same without a sign.
    static uint32_t uitoa(String& out, uint64_t value, uint32_t radix = 10, bool upper = false);
    static String itoa(int64_t value, uint32_t radix = 10, bool upper = false);
    static String uitoa(uint64_t value, uint32_t radix = 10, bool upper = false);
};

} // namespace orrin

#endif
