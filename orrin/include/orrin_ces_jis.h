#ifndef ORRIN_CES_JIS_H
#define ORRIN_CES_JIS_H

#include "orrin_ces_translator.h"

namespace orrin {

// ISO-2022-JP: 7-bit JIS codes with shift and escape sequences. Encoding
// designates JIS X 0208 with ESC $ B, shifts half-width katakana out with
// SO, and always ends the text back in ASCII. The shift state lives only
// for one call. Characters without a code become the full-width question
// mark 0x2129.
class CesJis : public CesTranslator {
public:
    // A sequence the decoder recognises and the mode it selects: 0 single
    // bytes as they are, 1 single bytes as half-width katakana (byte OR
    // 0x80), 2 byte pairs as JIS X 0208 codes. The row of length 0 ends the
    // table.
    struct Info {
        int32_t mode;
        int32_t length;
        uint8_t sequence[8];
    };
    static const Info INFOS[10];

    CesJis() = default;

    CharCoding::CCS ccs() const override { return CharCoding::CCS::JIS; }
    CharCoding::CES ces() const override { return CharCoding::CES::ISO_2022_JP; }

    // JIS codes: katakana 0xA1-0xDF, double-byte codes above 0xFF, single
    // bytes up to 0x7F; a value that is none of these (0x80-0xA0, 0xE0-0xFF,
    // above 0xFFFF) is written as 0x2129.
    uint32_t encode(String& out, const xchar_t* codes) const override;
    uint32_t encode(String& out, const xchar_t* codes, uint32_t count) const override;
    // Codes by the current mode; sequences of INFOS switch it (an ESC that
    // starts none is skipped alone), NUL bytes are dropped. In mode 2 a byte
    // pairs only with a following byte in 0x21-0x7E, so a line end or a
    // control byte is never swallowed; in mode 1 only bytes 0x21-0x7E are
    // shifted. toUcs2 and toUcs4 give U+FFFD for what is no JIS code: a byte
    // with bit 7 set and a shifted byte past the katakana (0xE0-0xFE).
    uint32_t decode(Xstring& out, const char* bytes) const override;
    uint32_t decode(Xstring& out, const char* bytes, uint32_t count) const override;
    uint32_t fromUcs2(String& out, const wchar_t* units, uint32_t count) const override;
    uint32_t fromUcs2(String& out, const xchar_t* units, uint32_t count) const override;
    uint32_t fromUcs4(String& out, const xchar_t* codePoints, uint32_t count) const override;
    uint32_t toUcs2(Wstring& out, const char* bytes, uint32_t count) const override;
    uint32_t toUcs2(Xstring& out, const char* bytes, uint32_t count) const override;
    uint32_t toUcs4(Xstring& out, const char* bytes, uint32_t count) const override;
    smart_ptr<XaTranslator> getXaTranslator() const override;
    using CesTranslator::decode;
    using CesTranslator::encode;
    using CesTranslator::fromUcs2;
    using CesTranslator::fromUcs4;
    using CesTranslator::toUcs2;
    using CesTranslator::toUcs4;
};

} // namespace orrin

#endif
