/*
 * Converts one byte to two hex digits and back using the shared digit tables; parsing reports a
 * bad digit by returning false instead of raising.
 */
#include "orrin_hex_util.h"

#include "orrin_atoi_defs.h"

namespace orrin {

namespace {

// TBL_C2N knows all 36 digits; only the first 16 are hex.
uint32_t hexValue(char c) { return AtoiDefs::TBL_C2N[static_cast<unsigned char>(c)]; }

} // namespace

char* HexUtil::putHexByte(char* out, uint8_t value) noexcept
{
    out[0] = AtoiDefs::TBL_N2HA[value >> 4];
    out[1] = AtoiDefs::TBL_N2HA[value & 0xF];
    return out + 2;
}

bool HexUtil::getHexByte(uint8_t* out, const char* in, const char** next) noexcept
{
    uint32_t high = hexValue(in[0]);
    // The second character is looked up only once the first is a hex digit, so a bad first
    // character never causes a read past it; 0xFF just forces the failure branch.
    uint32_t low = high < 16 ? hexValue(in[1]) : 0xFF;
    if (high >= 16 || low >= 16) {
        *next = in;
        // On failure *next stays at the input, so the caller can report where the bad text starts.
        return false;
    }
    *out = static_cast<uint8_t>((high << 4) | low);
    *next = in + 2;
    return true;
}

} // namespace orrin
