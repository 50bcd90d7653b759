/*
 * Maps Japanese codes to UCS-2 through three tables, each indexed by offset into a Shift_JIS
 * range. EUC-JP and JIS codes are first turned into Shift_JIS, except half-width katakana, which
 * index the third table directly. Codes outside every range are returned unchanged.
 */
#include "orrin_cctt_jpc_to_ucs2.h"

#include "orrin_jis_code_util.h"

namespace orrin {

uint32_t CcttJpcToUcs2::fromSjisToUcs2(uint32_t code)
{
    if (code >= 0xA1 && code <= 0xDF)
        return TO_UCS2_3[code - 0xA1];
    if (code >= 0x8140 && code <= 0x9FFF)
        return TO_UCS2_1[code - 0x8140];
    if (code >= 0xE040 && code <= 0xEAA4)
        return TO_UCS2_2[code - 0xE040];
    return code;
}

uint32_t CcttJpcToUcs2::fromMs932ToUcs2(uint32_t code)
{
    // MS932 differs from Shift_JIS only for 0x8160, which maps to U+FF5E.
    return code == 0x8160 ? 0xFF5E : fromSjisToUcs2(code);
}

uint32_t CcttJpcToUcs2::fromEucJpToUcs2(uint32_t code)
{
    if (code <= 0x7F || code > 0xFFFF)
        return code;
    // Two-byte EUC katakana: 0x8EB1 indexes TO_UCS2_3[0x10], the same entry as Shift_JIS 0xB1.
    if (code >= 0x8EA1 && code <= 0x8EDF)
        return TO_UCS2_3[code - 0x8EA1];
    return fromSjisToUcs2(JisCodeUtil::eucJpToSjis(code));
}

uint32_t CcttJpcToUcs2::fromJisToUcs2(uint32_t code)
{
    if (code <= 0x7F || code > 0xFFFF)
        return code;
    if (code >= 0xA1 && code <= 0xDF)
        return TO_UCS2_3[code - 0xA1];
    return fromSjisToUcs2(JisCodeUtil::jisToSjis(code));
}

} // namespace orrin
