/*
 * Builds the encoded form of a NetBIOS name, where each byte becomes two letters: 'A' plus its
 * high nibble, then 'A' plus its low nibble.
 */
#include "orrin_nbt_util.h"

#include "orrin_system.h"

namespace orrin {

namespace {

void putEncodedByte(char* out, uint8_t byte) noexcept
{
    out[0] = static_cast<char>('A' + (byte >> 4));
    out[1] = static_cast<char>('A' + (byte & 0x0F));
}

} // namespace

String NbtUtil::encodeWindowsName(uint8_t suffix, const cstring& name)
{
    if (name.length > MAX_NAME_LENGTH)
        ORRIN_RAISEF(ErrorCode::MALFORMED_DATA, "NetBIOS name is too long: length = %u.", name.length);
    char label[ENCODED_LENGTH];
    for (uint32_t i = 0; i < MAX_NAME_LENGTH; ++i)
        putEncodedByte(label + 2 * i, i < name.length ? static_cast<uint8_t>(name.data[i]) : 0x20);
    putEncodedByte(label + 2 * MAX_NAME_LENGTH, suffix);
    return String(label, ENCODED_LENGTH);
}

} // namespace orrin
