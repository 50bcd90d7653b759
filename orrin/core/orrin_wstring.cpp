/*
 * Wide string that stores UTF-16 units in wchar_t, kept in the WideStorage member m. Null
 * arguments are checked and reported as ARGUMENT_REQUIRED before the call reaches the storage.
 * Copies and assignments share the storage block, and writes copy it when it is shared. UTF-8
 * conversion in both directions goes one code point at a time through UnicodeUtil, and malformed
 * input becomes U+FFFD.
 */
#include "orrin_wstring.h"

#include <cstring>
#include <strings.h>

#include "orrin_system.h"
#include "orrin_unicode_util.h"

namespace orrin {

namespace {

constexpr uint32_t REPLACEMENT = 0xFFFD;

bool isSurrogate(uint32_t value) { return (value & 0xFFFFF800) == 0xD800; }

} // namespace

// A null pointer gives a null string, which FLAG_NULL tells apart from an empty one.
Wstring::Wstring(const char* utf8)
{
    if (utf8 == nullptr) {
        m.flags |= WideStorage<wchar_t>::FLAG_NULL;
        return;
    }
    fromUtf8n(utf8);
}

Wstring& Wstring::operator=(const Wstring& o) noexcept
{
    m.assignShared(o.m);
    return *this;
}

Wstring& Wstring::operator=(Wstring&& o) noexcept
{
    m.assignMoved(o.m);
    return *this;
}

void Wstring::assign(const Wstring& o) noexcept { m.assignShared(o.m); }

void Wstring::assign(const wchar_t* p, uint32_t n)
{
    if (p == nullptr && n > 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    m.assignUnits(p, n);
}

void Wstring::clear() noexcept { m.clear(); }

// The current content is kept, as keep is the whole length.
void Wstring::reserve(uint32_t n) { m.prepare(n, m.length); }

// Write into the returned units, then call fix(n) to commit them.
wchars Wstring::prepareAppend(uint32_t n) { return wchars(m.prepareAppend(n), n); }

void Wstring::fix(uint32_t n)
{
    if (!m.fix(n))
        ORRIN_RAISE(ErrorCode::INDEX_OUT_OF_RANGE, NO_MESSAGE);
}

void Wstring::append(const wchar_t* p, uint32_t n)
{
    if (n == 0)
        return;
    if (p == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    m.appendUnits(p, n);
}

void Wstring::append(wchar_t unit) { m.appendUnits(&unit, 1); }

void Wstring::fromUtf8n(const char* p, uint32_t n)
{
    if (p == nullptr && n > 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    if (n == 0) {
        m.assignUnits(nullptr, 0);
        return;
    }
    // n bytes of UTF-8 never make more than n units: a unit of its own needs
    // at least one byte, a surrogate pair four.
    m.prepare(n, 0);
    wchar_t* out = m.data();
    const char* end = p + n;
    while (p < end) {
        uint32_t codePoint;
        p += UnicodeUtil::decodeUtf8(&codePoint, p, end);
        uint32_t second;
        *out++ = static_cast<wchar_t>(UnicodeUtil::encodeUtf16(&second, codePoint));
        if (second != 0)
            *out++ = static_cast<wchar_t>(second);
    }
    // Set here because prepare does not update length on unshared storage.
    m.length = static_cast<uint32_t>(out - m.data());
    m.data()[m.length] = 0;
}

void Wstring::fromUtf8n(const char* s)
{
    if (s == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    fromUtf8n(s, String::strlen(s));
}

// Secure strings give secure UTF-8 output.
String Wstring::toUtf8n() const
{
    String text;
    text.setSecure(isSecure());
    // Converted through a small buffer appended piece by piece, so no size
    // arithmetic on the whole text can overflow.
    uint8_t piece[256];
    uint32_t used = 0;
    const wchar_t* units = m.data();
    const wchar_t* end = units + m.length;
    while (units < end) {
        uint32_t codePoint;
        units += UnicodeUtil::decodeUtf16(&codePoint, units, end);
        // Lone surrogates and units above 0x10FFFF become U+FFFD. That keeps each encoding to at
        // most 4 bytes and the output valid UTF-8.
        if (isSurrogate(codePoint) || codePoint > 0x10FFFF)
            codePoint = REPLACEMENT;
        used += UnicodeUtil::encodeUtf8(piece + used, codePoint);
        // Flushing once more than 252 bytes are used leaves room for the next encoding of up to 4
        // bytes.
        if (used > sizeof(piece) - 4) {
            text.append(reinterpret_cast<const char*>(piece), used);
            used = 0;
        }
    }
    text.append(reinterpret_cast<const char*>(piece), used);
    if (isSecure())
        explicit_bzero(piece, sizeof(piece));
    return text;
}

// Compares unsigned UTF-16 units one by one, so the order follows units rather than code points.
// When one string is a prefix of the other, the shorter one sorts first.
int Wstring::compare(const Wstring& o) const noexcept
{
    uint32_t shorter = m.length < o.m.length ? m.length : o.m.length;
    const wchar_t* mine = m.data();
    const wchar_t* theirs = o.m.data();
    for (uint32_t i = 0; i < shorter; ++i) {
        uint32_t a = static_cast<uint32_t>(mine[i]);
        uint32_t b = static_cast<uint32_t>(theirs[i]);
        if (a != b)
            return a < b ? -1 : 1;
    }
    if (m.length == o.m.length)
        return 0;
    return m.length < o.m.length ? -1 : 1;
}

// Counts units up to the first 0.
uint32_t Wstring::strlen(const wchar_t* s)
{
    if (s == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    const wchar_t* p = s;
    while (*p != 0)
        ++p;
    return static_cast<uint32_t>(p - s);
}

} // namespace orrin
