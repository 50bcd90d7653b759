#ifndef ORRIN_CCTT_JPC_TO_UCS2_H
#define ORRIN_CCTT_JPC_TO_UCS2_H

#include <cstdint>

namespace orrin {

// Lookups from a code of a Japanese coded character set to its UTF-16 unit.
// They never fail: an empty position of the double-byte tables gives U+3000,
// and a value outside the tables (ASCII, invalid single bytes, the
// user-defined area, anything above 0xEAA4) is returned unchanged. Values
// above 0xFFFF are never codes of these sets and are also returned unchanged,
// so that they cannot alias a character through their low bits.
class CcttJpcToUcs2 {
public:
    // Shift_JIS 0x8140-0x9FFF, indexed by code - 0x8140.
    static const uint16_t TO_UCS2_1[7872];
    // Shift_JIS 0xE040-0xEAA4, indexed by code - 0xE040.
    static const uint16_t TO_UCS2_2[2661];
    // Half-width katakana 0xA1-0xDF, indexed by code - 0xA1.
    static const uint16_t TO_UCS2_3[63];

    // Shift_JIS code to UTF-16 unit.
    static uint32_t fromSjisToUcs2(uint32_t code);
    // As fromSjisToUcs2, except that 0x8160 is the full-width tilde U+FF5E.
    static uint32_t fromMs932ToUcs2(uint32_t code);
    // EUC-JP code (0x00-0x7F, 0x8EA1-0x8EDF, 0xA1A1-0xFEFE) to UTF-16 unit.
    static uint32_t fromEucJpToUcs2(uint32_t code);
    // JIS code (0x00-0x7F, katakana 0xA1-0xDF, 0x2121-0x7E7E) to UTF-16 unit.
    static uint32_t fromJisToUcs2(uint32_t code);
};

} // namespace orrin

#endif
