#ifndef ORRIN_ATOI_UTIL_H
#define ORRIN_ATOI_UTIL_H

#include <cstdint>

#include "orrin_cbytes.h"

namespace orrin {

// Shortcuts over AtoiParser for the common cases.
class AtoiUtil {
public:
    // A decimal number, white space around it and leading zeros allowed,
    // covering the whole span; stores it and returns true, else false (a
    // value above 4294967295 included).
    static bool parseDecimalUint32(uint32_t* value, const cbytes& text);
};

} // namespace orrin

#endif
