#ifndef ORRIN_JPC_BYTE_RULES_H
#define ORRIN_JPC_BYTE_RULES_H

#include <cstdint>

namespace orrin {

// How Shift_JIS (and MS932) and EUC-JP codes are cut from bytes and laid
// down as bytes; shared by the encoding schemes and the transcoding readers
// and writers so that both read malformed input the same way.
//
// A lead byte only joins a following byte that can continue it, so a bad
// lead byte never swallows an ASCII delimiter (a quote, a comma, a line
// end) after it: the lead stands alone and the next byte starts afresh.
class JpcByteRules {
public:
    // Bytes that start a two-byte Shift_JIS code: everything from 0x80 up
    // except the half-width katakana 0xA1-0xDF.
    static constexpr bool isSjisLead(uint32_t byte) { return byte >= 0x80 && (byte < 0xA1 || byte > 0xDF); }
    static constexpr bool isSjisTrail(uint32_t byte)
    {
        return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
    }
    // A Shift_JIS code takes one byte up to 0xFF (ASCII, katakana), else two.
    static constexpr bool isSjisSingle(uint32_t code) { return code <= 0xFF; }

    // Every byte with bit 7 set starts a two-byte EUC-JP code and only a
    // byte with bit 7 set continues it.
    static constexpr bool isEucJpLead(uint32_t byte) { return byte >= 0x80; }
    static constexpr bool isEucJpTrail(uint32_t byte) { return byte >= 0x80; }
    // An EUC-JP code takes one byte up to 0x7F, else two.
    static constexpr bool isEucJpSingle(uint32_t code) { return code <= 0x7F; }

    // Writes a code of at most 16 bits: one byte when single, else the high
    // byte and then the low one; returns the byte count.
    static uint32_t put(uint8_t* out, uint32_t code, bool single)
    {
        if (single) {
            out[0] = static_cast<uint8_t>(code);
            return 1;
        }
        out[0] = static_cast<uint8_t>(code >> 8);
        out[1] = static_cast<uint8_t>(code);
        return 2;
    }
};

} // namespace orrin

#endif
