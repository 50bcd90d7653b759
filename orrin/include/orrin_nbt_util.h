#ifndef ORRIN_NBT_UTIL_H
#define ORRIN_NBT_UTIL_H

#include "orrin_cstring.h"
#include "orrin_string.h"

#include <cstdint>

namespace orrin {

// NetBIOS names as the name service carries them: up to 15 name bytes and a
// suffix byte, encoded into one 32-character label ("first-level" encoding:
// each byte becomes 'A' + high nibble, 'A' + low nibble; the name is padded
// with spaces to 15 bytes). The label is the whole domain name of a question.
class NbtUtil {
public:
    static constexpr uint32_t MAX_NAME_LENGTH = 15;
    static constexpr uint32_t ENCODED_LENGTH = 32;

    // The encoded label. The name bytes are taken as they are (no change of
    // letter case). A name over 15 bytes raises ErrorCode::MALFORMED_DATA "NetBIOS name is too
    // long: length = %u.".
    static String encodeWindowsName(uint8_t suffix, const cstring& name);
    // True when the name is at most 15 bytes long.
    static bool isValidWindowsName(const cstring& name) noexcept { return name.length <= MAX_NAME_LENGTH; }
};

} // namespace orrin

#endif
