#ifndef ORRIN_HEX_UTIL_H
#define ORRIN_HEX_UTIL_H

#include <cstdint>

namespace orrin {

// Two-character hexadecimal form of one byte.
class HexUtil {
public:
    // Writes two upper-case hex digits of `value` and returns the position
    // after them.
    static char* putHexByte(char* out, uint8_t value) noexcept;
    // Reads two ASCII hex digits (either case) at `in` into *out and sets
    // *next two characters further; otherwise sets *next to `in` and returns
    // false. Bytes 0x80 and above are never digits.
    static bool getHexByte(uint8_t* out, const char* in, const char** next) noexcept;
};

} // namespace orrin

#endif
