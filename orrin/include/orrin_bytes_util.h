#ifndef ORRIN_BYTES_UTIL_H
#define ORRIN_BYTES_UTIL_H

#include <cstdint>

#include "orrin_cbytes.h"

namespace orrin {

// Trimming of leading bytes from big-endian numbers and padded fields.
class BytesUtil {
public:
    // A first byte 0x00 skips it and every following 0x00; a first byte 0xFF
    // skips it and every following 0xFF; else the span unchanged. The result
    // may be empty.
    static cbytes trimSignExtension(const uint8_t* p, uint32_t n) noexcept;
    // Skips every leading byte equal to `value`.
    static cbytes trimLeading(const uint8_t* p, uint32_t n, uint8_t value) noexcept;
};

} // namespace orrin

#endif
