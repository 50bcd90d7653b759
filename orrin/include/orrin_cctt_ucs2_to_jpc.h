#ifndef ORRIN_CCTT_UCS2_TO_JPC_H
#define ORRIN_CCTT_UCS2_TO_JPC_H

#include <cstdint>

namespace orrin {

// Lookups from a UTF-16 unit to the code of a Japanese coded character set.
// They never fail: a unit without a code, U+0000 and any value above U+FFFF
// (never taken modulo 0x10000) give the full-width question mark of the
// target set: 0x8148 (Shift_JIS, MS932), 0xA1A9 (EUC-JP), 0x2129 (JIS).
class CcttUcs2ToJpc {
public:
    // The Shift_JIS code of every unit, 0 where there is none, in two levels:
    // FROM_UCS2[(FROM_UCS2_PAGE[unit >> 8] << 8) | (unit & 0xFF)]. Page 0 is
    // all zeros and serves every high byte without characters.
    static const uint8_t FROM_UCS2_PAGE[256];
    static const uint16_t FROM_UCS2[];

    // The FROM_UCS2 entry of a unit, 0 for none (and for values above 0xFFFF).
    static uint32_t entry(uint32_t unit);

    static uint32_t fromUcs2ToSjis(uint32_t unit);
    // As fromUcs2ToSjis, except U+005C and U+00A5 give 0x5C, U+FF3C 0x815F.
    static uint32_t fromUcs2ToMs932(uint32_t unit);
    static uint32_t fromUcs2ToEucJp(uint32_t unit);
    static uint32_t fromUcs2ToJis(uint32_t unit);

    static constexpr uint32_t SJIS_FALLBACK = 0x8148;
    static constexpr uint32_t EUC_JP_FALLBACK = 0xA1A9;
    static constexpr uint32_t JIS_FALLBACK = 0x2129;
};

} // namespace orrin

#endif
