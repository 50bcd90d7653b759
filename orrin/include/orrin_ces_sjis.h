#ifndef ORRIN_CES_SJIS_H
#define ORRIN_CES_SJIS_H

#include "orrin_ces_translator.h"

namespace orrin {

// Shift_JIS bytes: ASCII and half-width katakana (0xA1-0xDF) in one byte,
// JIS X 0208 in two. Characters without a code become the full-width
// question mark 0x8148; a code point above U+FFFF is split into its two
// UTF-16 units first and so gives two of them. Decoding never fails: a lead
// byte without a byte that can continue it stands alone (decode gives it as
// a one-byte code, toUcs2 gives U+FFFD) and the next byte starts afresh; a
// lead byte at the very end gives '?' in toUcs2 and toUcs4.
class CesSjis : public CesTranslator {
public:
    typedef uint32_t (*Lookup)(uint32_t code);

    CesSjis();

    CharCoding::CCS ccs() const override { return CharCoding::CCS::SHIFT_JIS; }
    CharCoding::CES ces() const override { return CharCoding::CES::SHIFT_JIS; }

    // Codes of the set: up to 0xFF one byte, else two (high byte first); a
    // value above 0xFFFF is no code and is written as 0x8148.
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

protected:
    // The lookups of a variant that shares the Shift_JIS byte rules.
    CesSjis(Lookup toUcs2Lookup, Lookup fromUcs2Lookup);

private:
    Lookup toUcs2Lookup;
    Lookup fromUcs2Lookup;
};

} // namespace orrin

#endif
