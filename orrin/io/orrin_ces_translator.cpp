/*
 * Convenience overloads over the virtual methods that take a pointer and count. Null-terminated
 * forms measure their input with strlen, and cstring forms pass data and length. Value-returning
 * forms fill a fresh string and return it, dropping the count.
 */
#include "orrin_ces_translator.h"

namespace orrin {

CesTranslator::~CesTranslator() {}

// Passes the view's data and length on, so embedded zero codes are encoded.
uint32_t CesTranslator::encode(String& out, const cxstring& codes) const
{
    return encode(out, codes.data, codes.length);
}

// Goes through the null-terminated overload, which the subclass measures itself.
String CesTranslator::encode(const xchar_t* codes) const
{
    String out;
    encode(out, codes);
    return out;
}

String CesTranslator::encode(const xchar_t* codes, uint32_t count) const
{
    String out;
    encode(out, codes, count);
    return out;
}

String CesTranslator::encode(const cxstring& codes) const
{
    String out;
    encode(out, codes.data, codes.length);
    return out;
}

uint32_t CesTranslator::decode(Xstring& out, const cstring& bytes) const
{
    return decode(out, bytes.data, bytes.length);
}

// The result is tagged with the translator's ccs, so the decoded codes keep their character set.
Xstring CesTranslator::decodeToXstring(const char* bytes) const
{
    Xstring out(ccs());
    decode(out, bytes);
    return out;
}

// Passing count reads past zero bytes; the forms without count stop at the first one.
Xstring CesTranslator::decodeToXstring(const char* bytes, uint32_t count) const
{
    Xstring out(ccs());
    decode(out, bytes, count);
    return out;
}

Xstring CesTranslator::decodeToXstring(const cstring& bytes) const
{
    Xstring out(ccs());
    decode(out, bytes.data, bytes.length);
    return out;
}

// Input ends at the first zero unit; a zero inside the text needs the count or view overloads.
uint32_t CesTranslator::fromUcs2(String& out, const wchar_t* units) const
{
    return fromUcs2(out, units, Wstring::strlen(units));
}

uint32_t CesTranslator::fromUcs2(String& out, const xchar_t* units) const
{
    return fromUcs2(out, units, Xstring::strlen(units));
}

uint32_t CesTranslator::fromUcs2(String& out, const cwstring& units) const
{
    return fromUcs2(out, units.data, units.length);
}

uint32_t CesTranslator::fromUcs2(String& out, const cxstring& units) const
{
    return fromUcs2(out, units.data, units.length);
}

// Builds a default String, passes the measured length, and returns only the string.
String CesTranslator::fromUcs2(const wchar_t* units) const
{
    String out;
    fromUcs2(out, units, Wstring::strlen(units));
    return out;
}

String CesTranslator::fromUcs2(const xchar_t* units) const
{
    String out;
    fromUcs2(out, units, Xstring::strlen(units));
    return out;
}

String CesTranslator::fromUcs2(const wchar_t* units, uint32_t count) const
{
    String out;
    fromUcs2(out, units, count);
    return out;
}

String CesTranslator::fromUcs2(const xchar_t* units, uint32_t count) const
{
    String out;
    fromUcs2(out, units, count);
    return out;
}

String CesTranslator::fromUcs2(const cwstring& units) const
{
    String out;
    fromUcs2(out, units.data, units.length);
    return out;
}

String CesTranslator::fromUcs2(const cxstring& units) const
{
    String out;
    fromUcs2(out, units.data, units.length);
    return out;
}

// Code points are counted up to the first zero with Xstring::strlen.
uint32_t CesTranslator::fromUcs4(String& out, const xchar_t* codePoints) const
{
    return fromUcs4(out, codePoints, Xstring::strlen(codePoints));
}

uint32_t CesTranslator::fromUcs4(String& out, const cxstring& codePoints) const
{
    return fromUcs4(out, codePoints.data, codePoints.length);
}

String CesTranslator::fromUcs4(const xchar_t* codePoints) const
{
    String out;
    fromUcs4(out, codePoints, Xstring::strlen(codePoints));
    return out;
}

String CesTranslator::fromUcs4(const xchar_t* codePoints, uint32_t count) const
{
    String out;
    fromUcs4(out, codePoints, count);
    return out;
}

String CesTranslator::fromUcs4(const cxstring& codePoints) const
{
    String out;
    fromUcs4(out, codePoints.data, codePoints.length);
    return out;
}

// Bytes are read up to the first zero byte.
uint32_t CesTranslator::toUcs2(Wstring& out, const char* bytes) const
{
    return toUcs2(out, bytes, String::strlen(bytes));
}

uint32_t CesTranslator::toUcs2(Xstring& out, const char* bytes) const
{
    return toUcs2(out, bytes, String::strlen(bytes));
}

uint32_t CesTranslator::toUcs2(Wstring& out, const cstring& bytes) const
{
    return toUcs2(out, bytes.data, bytes.length);
}

uint32_t CesTranslator::toUcs2(Xstring& out, const cstring& bytes) const
{
    return toUcs2(out, bytes.data, bytes.length);
}

// The returned Wstring is default-constructed and the unit count is not returned.
Wstring CesTranslator::toUcs2(const char* bytes) const
{
    Wstring out;
    toUcs2(out, bytes, String::strlen(bytes));
    return out;
}

Wstring CesTranslator::toUcs2(const char* bytes, uint32_t count) const
{
    Wstring out;
    toUcs2(out, bytes, count);
    return out;
}

Wstring CesTranslator::toUcs2(const cstring& bytes) const
{
    Wstring out;
    toUcs2(out, bytes.data, bytes.length);
    return out;
}

uint32_t CesTranslator::toUcs4(Xstring& out, const char* bytes) const
{
    return toUcs4(out, bytes, String::strlen(bytes));
}

uint32_t CesTranslator::toUcs4(Xstring& out, const cstring& bytes) const
{
    return toUcs4(out, bytes.data, bytes.length);
}

Xstring CesTranslator::toUcs4(const char* bytes) const
{
    // Tagged UCS4 whatever this translator's ccs is, because toUcs4 writes code points.
    Xstring out(CharCoding::CCS::UCS4);
    toUcs4(out, bytes, String::strlen(bytes));
    return out;
}

Xstring CesTranslator::toUcs4(const char* bytes, uint32_t count) const
{
    Xstring out(CharCoding::CCS::UCS4);
    toUcs4(out, bytes, count);
    return out;
}

Xstring CesTranslator::toUcs4(const cstring& bytes) const
{
    Xstring out(CharCoding::CCS::UCS4);
    toUcs4(out, bytes.data, bytes.length);
    return out;
}

} // namespace orrin
