#ifndef ORRIN_JIS_CODE_UTIL_H
#define ORRIN_JIS_CODE_UTIL_H

#include <cstdint>

namespace orrin {

// Row-and-cell arithmetic between the three forms of a JIS X 0208 code:
// JIS (two 7-bit bytes 0x21-0x7E), Shift_JIS (lead 0x81-0x9F or 0xE0-0xEF)
// and EUC-JP (JIS with the high bit of both bytes set). Only the low 16 bits
// take part; a value that is not a code of the source form gives a value
// that is not meaningful, but never undefined behaviour. Inline because
// every table lookup of a JIS or EUC-JP code goes through it.
class JisCodeUtil {
public:
    static constexpr uint32_t sjisToJis(uint32_t code)
    {
        uint32_t s1 = (code >> 8) & 0xFF;
        const uint32_t s2 = code & 0xFF;
        if (s1 >= 0xE0)
            s1 -= 0x40;
        // Trail bytes from 0x9F on stand for the even row of the pair.
        const bool evenRow = s2 >= 0x9F;
        const uint32_t j1 = (s1 - 0x70) * 2 - (evenRow ? 0 : 1);
        const uint32_t j2 = evenRow ? s2 - 0x7E : s2 - (s2 >= 0x80 ? 0x20 : 0x1F);
        return ((j1 & 0xFF) << 8) | (j2 & 0xFF);
    }

    static constexpr uint32_t jisToSjis(uint32_t code)
    {
        const uint32_t j1 = (code >> 8) & 0xFF;
        const uint32_t j2 = code & 0xFF;
        uint32_t s1 = ((j1 + 1) >> 1) + 0x70;
        if (s1 >= 0xA0)
            s1 += 0x40;
        // Odd rows take trail bytes 0x40-0x9E, skipping 0x7F; even rows 0x9F-0xFC.
        const uint32_t s2 = (j1 & 1) ? j2 + 0x1F + (j2 + 0x1F >= 0x7F ? 1 : 0) : j2 + 0x7E;
        return ((s1 & 0xFF) << 8) | (s2 & 0xFF);
    }

    static constexpr uint32_t eucJpToJis(uint32_t code) { return code & 0x7F7F; }
    static constexpr uint32_t jisToEucJp(uint32_t code) { return (code & 0xFFFF) | 0x8080; }
    static constexpr uint32_t sjisToEucJp(uint32_t code) { return sjisToJis(code) | 0x8080; }
    static constexpr uint32_t eucJpToSjis(uint32_t code) { return jisToSjis(code & 0x7F7F); }
};

} // namespace orrin

#endif
