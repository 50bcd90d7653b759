#ifndef ORRIN_CES_TRANSLATOR_H
#define ORRIN_CES_TRANSLATOR_H

#include <cstdint>

#include "orrin_char_coding.h"
#include "orrin_cstring.h"
#include "orrin_cwstring.h"
#include "orrin_cxstring.h"
#include "orrin_smart_ptr.h"
#include "orrin_string.h"
#include "orrin_wstring.h"
#include "orrin_xa_translator.h"
#include "orrin_xstring.h"

namespace orrin {

// One encoding scheme: turns codes of its own coded character set (ccs()),
// UTF-16 units or Unicode code points into the bytes of its scheme (ces())
// and back. A translator is immutable, so one object may serve any number of
// threads at once.
//
// Every conversion into a String, Wstring or Xstring passed by reference
// appends (never clears, never looks at the CCS tag) and returns the number
// of bytes or codes appended; the value-returning forms build a new result.
// The forms without a length take a zero-terminated sequence (a null
// pointer raises ErrorCode::ARGUMENT_REQUIRED); the counted forms raise ErrorCode::ARGUMENT_REQUIRED for a null
// pointer with a non-zero length. Malformed input and characters the target
// cannot represent never raise: they take the scheme's replacement.
//
// A scheme implements the pure operations; the others are defined here on
// top of them.
class CesTranslator {
public:
    virtual ~CesTranslator();

    // The set of the codes that encode takes and decode gives.
    virtual CharCoding::CCS ccs() const = 0;
    virtual CharCoding::CES ces() const = 0;

    // Codes of ccs() to bytes.
    virtual uint32_t encode(String& out, const xchar_t* codes) const = 0;
    virtual uint32_t encode(String& out, const xchar_t* codes, uint32_t count) const = 0;
    virtual uint32_t encode(String& out, const cxstring& codes) const;
    virtual String encode(const xchar_t* codes) const;
    virtual String encode(const xchar_t* codes, uint32_t count) const;
    virtual String encode(const cxstring& codes) const;

    // Bytes to codes of ccs(); the value forms tag the result with ccs().
    virtual uint32_t decode(Xstring& out, const char* bytes) const = 0;
    virtual uint32_t decode(Xstring& out, const char* bytes, uint32_t count) const = 0;
    virtual uint32_t decode(Xstring& out, const cstring& bytes) const;
    virtual Xstring decodeToXstring(const char* bytes) const;
    virtual Xstring decodeToXstring(const char* bytes, uint32_t count) const;
    virtual Xstring decodeToXstring(const cstring& bytes) const;

    // UTF-16 units (in wide characters or 32-bit codes) to bytes.
    virtual uint32_t fromUcs2(String& out, const wchar_t* units) const;
    virtual uint32_t fromUcs2(String& out, const xchar_t* units) const;
    virtual uint32_t fromUcs2(String& out, const wchar_t* units, uint32_t count) const = 0;
    virtual uint32_t fromUcs2(String& out, const xchar_t* units, uint32_t count) const = 0;
    virtual uint32_t fromUcs2(String& out, const cwstring& units) const;
    virtual uint32_t fromUcs2(String& out, const cxstring& units) const;
    virtual String fromUcs2(const wchar_t* units) const;
    virtual String fromUcs2(const xchar_t* units) const;
    virtual String fromUcs2(const wchar_t* units, uint32_t count) const;
    virtual String fromUcs2(const xchar_t* units, uint32_t count) const;
    virtual String fromUcs2(const cwstring& units) const;
    virtual String fromUcs2(const cxstring& units) const;

    // Unicode code points to bytes.
    virtual uint32_t fromUcs4(String& out, const xchar_t* codePoints) const;
    virtual uint32_t fromUcs4(String& out, const xchar_t* codePoints, uint32_t count) const = 0;
    virtual uint32_t fromUcs4(String& out, const cxstring& codePoints) const;
    virtual String fromUcs4(const xchar_t* codePoints) const;
    virtual String fromUcs4(const xchar_t* codePoints, uint32_t count) const;
    virtual String fromUcs4(const cxstring& codePoints) const;

    // Bytes to UTF-16 units (wide characters, or 32-bit codes).
    virtual uint32_t toUcs2(Wstring& out, const char* bytes) const;
    virtual uint32_t toUcs2(Xstring& out, const char* bytes) const;
    virtual uint32_t toUcs2(Wstring& out, const char* bytes, uint32_t count) const = 0;
    virtual uint32_t toUcs2(Xstring& out, const char* bytes, uint32_t count) const = 0;
    virtual uint32_t toUcs2(Wstring& out, const cstring& bytes) const;
    virtual uint32_t toUcs2(Xstring& out, const cstring& bytes) const;
    virtual Wstring toUcs2(const char* bytes) const;
    virtual Wstring toUcs2(const char* bytes, uint32_t count) const;
    virtual Wstring toUcs2(const cstring& bytes) const;

    // Bytes to Unicode code points; the value forms are tagged UCS4.
    virtual uint32_t toUcs4(Xstring& out, const char* bytes) const;
    virtual uint32_t toUcs4(Xstring& out, const char* bytes, uint32_t count) const = 0;
    virtual uint32_t toUcs4(Xstring& out, const cstring& bytes) const;
    virtual Xstring toUcs4(const char* bytes) const;
    virtual Xstring toUcs4(const char* bytes, uint32_t count) const;
    virtual Xstring toUcs4(const cstring& bytes) const;

    // The process-wide translator between the codes of ccs() and ASCII.
    virtual smart_ptr<XaTranslator> getXaTranslator() const = 0;

protected:
    CesTranslator() = default;
    CesTranslator(const CesTranslator&) = default;
    CesTranslator& operator=(const CesTranslator&) = default;
};

typedef smart_ptr<CesTranslator> CesTranslatorPtr;

} // namespace orrin

#endif
