#ifndef ORRIN_CES_US_ASCII_H
#define ORRIN_CES_US_ASCII_H

#include "orrin_ces_translator.h"

namespace orrin {

// US-ASCII, one byte per character. Characters from 0x80 up are written as
// '?'; codes of the set (byte values) above 0xFF, which no byte holds, too.
// Bytes 0x80-0xFF decode to their own value, so nothing read is lost.
class CesUsAscii : public CesTranslator {
public:
    CesUsAscii() = default;

    CharCoding::CCS ccs() const override { return CharCoding::CCS::US_ASCII; }
    CharCoding::CES ces() const override { return CharCoding::CES::US_ASCII; }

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
