#include "orrin_cctt_ucs2_to_jpc.h"

#include "orrin_jis_code_util.h"

namespace orrin {

uint32_t CcttUcs2ToJpc::entry(uint32_t unit)
{
    // A code point beyond the BMP has no Japanese code; its low 16 bits are
    // some unrelated character and must not be looked up.
    if (unit > 0xFFFF)
        return 0;
    return FROM_UCS2[(static_cast<uint32_t>(FROM_UCS2_PAGE[unit >> 8]) << 8) | (unit & 0xFF)];
}

uint32_t CcttUcs2ToJpc::fromUcs2ToSjis(uint32_t unit)
{
    const uint32_t code = entry(unit);
    return code != 0 ? code : SJIS_FALLBACK;
}

uint32_t CcttUcs2ToJpc::fromUcs2ToMs932(uint32_t unit)
{
    switch (unit) {
    case 0x005C:
    case 0x00A5:
        return 0x5C;
    case 0xFF3C:
        return 0x815F;
    default:
        return fromUcs2ToSjis(unit);
    }
}

uint32_t CcttUcs2ToJpc::fromUcs2ToEucJp(uint32_t unit)
{
    const uint32_t code = entry(unit);
    if (code == 0)
        return EUC_JP_FALLBACK;
    if (code <= 0x7F)
        return code;
    if (code <= 0xFF)
        return 0x8E00 | code;
    return JisCodeUtil::sjisToEucJp(code);
}

uint32_t CcttUcs2ToJpc::fromUcs2ToJis(uint32_t unit)
{
    const uint32_t code = entry(unit);
    if (code == 0)
        return JIS_FALLBACK;
    if (code <= 0xFF)
        return code;
    return JisCodeUtil::sjisToJis(code);
}

} // namespace orrin
