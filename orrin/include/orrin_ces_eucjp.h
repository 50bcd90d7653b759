#ifndef ORRIN_CES_EUCJP_H
#define ORRIN_CES_EUCJP_H

#include "orrin_ces_translator.h"

namespace orrin {

// EUC-JP bytes: ASCII in one byte, JIS X 0208 as two bytes with bit 7 set,
// half-width katakana as 8E A1-8E DF. Three-byte JIS X 0212 sequences
// (8F xx xx) are not recognised. Characters without a code become the
// full-width question mark A1 A9; a code point above U+FFFF is split into
// its two UTF-16 units first. Decoding never fails: a byte with bit 7 set
// only joins a following byte with bit 7 set, else it stands alone (decode
// gives it as a code, toUcs2 gives U+FFFD) and the next byte starts afresh;
// such a byte at the very end gives '?' in toUcs2 and toUcs4.
class CesEucJp : public CesTranslator {
public:
    CesEucJp() = default;

    CharCoding::CCS ccs() const override { return CharCoding::CCS::EUC_JP; }
    CharCoding::CES ces() const override { return CharCoding::CES::EUC_JP; }

    // Codes of the set: up to 0x7F one byte, else two (high byte first); a
    // value above 0xFFFF is no code and is written as A1 A9.
    uint32_t encode(String& out, const xchar_t* codes) const override;
    uint32_t encode(String& out, const xchar_t* codes, uint32_t count) const override;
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
