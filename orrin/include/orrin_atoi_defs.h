#ifndef ORRIN_ATOI_DEFS_H
#define ORRIN_ATOI_DEFS_H

#include <cstdint>

namespace orrin {

// Character/digit tables shared by every number parser and printer.
class AtoiDefs {
public:
    // Digit value of each byte: '0'-'9' give 0-9, letters of either case
    // 10-35, every other byte 0xFF. A byte is a digit when its value is
    // below the base.
    static const uint8_t TBL_C2N[256];
    // The 36 digit characters in upper and lower case; index 33 is the
    // X / x of hexadecimal prefixes.
    static const char* const TBL_N2HA;
    static const char* const TBL_N2LA;
};

} // namespace orrin

#endif
