#ifndef ORRIN_CES_UCS_UTF_H
#define ORRIN_CES_UCS_UTF_H

#include "orrin_ces_translator.h"

namespace orrin {

// The Unicode encoding schemes: UTF-7 (RFC 2152), the modified UTF-7 of
// IMAP mailbox names (RFC 3501), UTF-8 with and without byte-order mark,
// UTF-16 and UTF-32 in either byte order. One object serves one scheme and
// one width of its xchar_t codes (UTF-16 units or code points), chosen by
// its TYPE; fromUcs2, fromUcs4, toUcs2 and toUcs4 only use the scheme.
//
// Output is always well-formed: UTF-16 units are paired into characters
// wherever units become code points, and an unpaired surrogate becomes
// U+FFFD with the unit after it converted on its own; a code point that is
// a surrogate or lies above U+10FFFF becomes U+FFFD. Malformed bytes decode
// to U+FFFD; nothing raises but a bad type (ErrorCode::UNSUPPORTED) or a null pointer with
// a length (ErrorCode::ARGUMENT_REQUIRED).
class CesUcsUtf : public CesTranslator {
public:
    // A width (bits 12-15) plus a scheme (bits 0-3).
    enum TYPE : uint32_t {
        WIDTH_UCS2 = 0x1000,
        WIDTH_UCS4 = 0x2000,
        IMAP_UTF_7 = 0,
        UTF_7 = 1,
        UTF_8 = 2,
        UTF_8N = 3,
        UTF_16BE = 4,
        UTF_16LE = 5,
        UTF_32BE = 6,
        UTF_32LE = 7,
    };

    // Characters written directly in UTF-7: TAB, LF, CR, space, letters,
    // digits and ' ( ) , - . / : ?; everything else is base64-encoded.
    static const uint32_t UTF7_UNENC_MAP[8];
    // Characters written directly in modified UTF-7: 0x20-0x7E except '&'.
    static const uint32_t IMAP_UNENC_MAP[8];
    // The modified base64 digits, with ',' in place of '/'.
    static const char IMAP_B64E_MAP[64];
    // Digit value of each byte for modified UTF-7; 0 for a non-digit.
    static const uint8_t IMAP_B64D_MAP[256];

    // Stores any type; a bad one is reported when it is used.
    explicit CesUcsUtf(TYPE type) : type(type) {}

    // UCS2 for width 0x1000, UCS4 for 0x2000; another width raises ErrorCode::UNSUPPORTED
    // "Unknown type: %u".
    CharCoding::CCS ccs() const override;
    // IMAP_UTF_7, UTF_7N, UTF_8, UTF_8N, UTF_16BE, UTF_16LE, UTF_32BE or
    // UTF_32LE by the scheme nibble; 8-15 raise ErrorCode::UNSUPPORTED "Unknown type: %u".
    CharCoding::CES ces() const override;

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

    // Codes read as UTF-16 units (width 0x1000) or code points (0x2000) to
    // bytes; appends and returns the bytes appended. UTF_8 writes EF BB BF
    // first, also for no codes. A type that is not one of the sixteen valid
    // values raises ErrorCode::UNSUPPORTED "Unknown type: %u.".
    static uint32_t encodeX(TYPE type, String& out, const cxstring& codes);
    // Wide characters, always read as UTF-16 units, to bytes.
    static uint32_t encodeW(TYPE type, String& out, const cwstring& units);
    // Bytes to UTF-16 units (0x1000) or code points (0x2000). A UTF-8
    // byte-order mark at the start of three bytes or more is skipped; UTF-16
    // and UTF-32 look for none.
    static uint32_t decodeX(TYPE type, Xstring& out, const cstring& bytes);
    // Bytes to wide characters: UTF-16 units (0x1000), or one wide character
    // per code point (0x2000), U+FFFD for a code point above U+FFFF.
    static uint32_t decodeW(TYPE type, Wstring& out, const cstring& bytes);

    // The base64 body of one shifted UTF-7 run: from the first code up to
    // the first one the direct map marks, or the end; the codes consumed.
    // No shift character and no closing '-' are written.
    template <class T>
    static uint32_t encodeUtf7Base64FromUcs2(String& out, const T* codes, uint32_t count, const char* digits,
                                             const uint32_t* directMap);
    static uint32_t encodeUtf7Base64FromUcs4(String& out, const uint32_t* codePoints, uint32_t count,
                                             const char* digits, const uint32_t* directMap);
    // The body of one shifted run, starting after the shift character, as
    // UTF-16 units or as code points; returns the bytes consumed, not
    // counting a closing '-'. With the standard digits (whose table gives
    // non-digits 0xFF) the run ends at the first byte that is no base64
    // digit; with the modified digits only '-' or the end ends it.
    template <class T>
    static uint32_t decodeUtf7Base64ToUcs2(T& out, const uint8_t* bytes, uint32_t count,
                                           const uint8_t* digitValues);
    static uint32_t decodeUtf7Base64ToUcs4(Wstring& out, const uint8_t* bytes, uint32_t count,
                                           const uint8_t* digitValues);
    static uint32_t decodeUtf7Base64ToUcs4(Xstring& out, const uint8_t* bytes, uint32_t count,
                                           const uint8_t* digitValues);

private:
    TYPE withWidth(uint32_t width) const { return static_cast<TYPE>((type & 0x0FFF) | width); }

    TYPE type;
};

} // namespace orrin

#endif
