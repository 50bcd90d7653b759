/*
 * Implements String, a byte text held in the BlockStorage `m`, whose block can be shared with
 * other Strings and Bytes. Copies and assignments from a String or Bytes share the block through
 * assignShared, while raw-pointer input is copied in by assignBytes. The in-place writers here
 * (chop, getWritable) first unshare or prepare the block. A null state is kept apart from
 * emptiness by FLAG_NULL. Formatting goes through Sxprintf, comparison works on raw bytes, and a
 * null pointer given with a nonzero length raises ARGUMENT_REQUIRED.
 */
#include "orrin_string.h"

#include <cstring>

#include "orrin_atoi_parser.h"
#include "orrin_bytes.h"
#include "orrin_crt.h"
#include "orrin_cstring_util.h"
#include "orrin_exception.h"
#include "orrin_sxprintf.h"
#include "orrin_system.h"

namespace orrin {

// A null pointer is accepted only when n is 0.
String::String(const char* p, uint32_t n)
{
    if (p == nullptr && n > 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    m.assignBytes(reinterpret_cast<const uint8_t*>(p), n);
}

// Unlike the pointer-and-length form, a null s yields a string flagged null rather than an error.
String::String(const char* s)
{
    if (s == nullptr) {
        m.flags |= BlockStorage::FLAG_NULL;
        return;
    }
    m.assignBytes(reinterpret_cast<const uint8_t*>(s), strlen(s));
}

String::String(const cstring& v) : String(v.data, v.length) {}

String::String(const Bytes& o) noexcept : m(o.m) {}

String& String::operator=(const String& o) noexcept
{
    m.assignShared(o.m);
    return *this;
}

String& String::operator=(String&& o) noexcept
{
    m.assignMoved(o.m);
    return *this;
}

String& String::operator=(const Bytes& o) noexcept
{
    m.assignShared(o.m);
    return *this;
}

void String::assign(const char* p, uint32_t n)
{
    if (p == nullptr && n > 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    m.assignBytes(reinterpret_cast<const uint8_t*>(p), n);
}

// Here a null s raises an error, whereas the constructor turns it into a null string.
void String::assign(const char* s)
{
    if (s == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    m.assignBytes(reinterpret_cast<const uint8_t*>(s), strlen(s));
}

void String::assign(char ch) { m.assignBytes(reinterpret_cast<const uint8_t*>(&ch), 1); }

void String::assign(const cstring& v) { assign(v.data, v.length); }

void String::assign(const String& o) noexcept { m.assignShared(o.m); }

void String::assign(const Bytes& o) noexcept { m.assignShared(o.m); }

void String::clear() noexcept { m.clear(); }

// The current length is passed so the existing text is kept while room for n bytes is prepared.
void String::reserve(uint32_t n) { m.prepare(n, m.length); }

void String::resize(uint32_t n, char fill) { m.resize(n, static_cast<uint8_t>(fill)); }

// Removes n bytes from the end and returns the new length: a length of 5 chopped by 2 leaves 3,
// while an n of 5 or more clears the text and returns 0.
uint32_t String::chop(uint32_t n)
{
    if (n >= m.length) {
        m.clear();
        return 0;
    }
    if (n > 0) {
        // The NUL moves, so a shared text gets its own copy first.
        if (m.isShared())
            m.prepare(m.length - n, m.length - n);
        m.length -= n;
        // Keeps the text NUL-terminated at its new length.
        m.data[m.length] = 0;
    }
    return m.length;
}

chars String::prepareAppend(uint32_t n)
{
    return chars(reinterpret_cast<char*>(m.prepareAppend(n)), n);
}

// Unsharing first means that writes through the returned chars cannot reach other holders of the
// block.
chars String::getWritable()
{
    m.unshare();
    return chars(reinterpret_cast<char*>(m.data), m.length);
}

chars String::getWritable(uint32_t n)
{
    m.prepare(n, m.length);
    return chars(reinterpret_cast<char*>(m.data), n);
}

void String::fix(uint32_t n)
{
    if (!m.fix(n))
        ORRIN_RAISE(ErrorCode::INDEX_OUT_OF_RANGE, NO_MESSAGE);
}

// Setting null also clears the text, while clearing the flag leaves the text as it is.
void String::setNull(bool null) noexcept
{
    if (null) {
        m.clear();
        m.flags |= BlockStorage::FLAG_NULL;
    } else {
        m.flags &= ~BlockStorage::FLAG_NULL;
    }
}

// True when no byte within the length is NUL, so the whole text can be read as a C string.
bool String::isCstring() const noexcept { return std::memchr(m.data, 0, m.length) == nullptr; }

uint32_t String::strlen(const char* s)
{
    if (s == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    size_t n = std::strlen(s);
    // A length that does not fit in uint32_t is reported as OUT_OF_MEMORY, because String lengths
    // are uint32_t.
    if (n > UINT32_MAX)
        throw noresource_exception("", ErrorCode::OUT_OF_MEMORY);
    return static_cast<uint32_t>(n);
}

void String::append(const char* p, uint32_t n)
{
    // Returning before the null check lets (nullptr, 0) pass as a no-op.
    if (n == 0)
        return;
    if (p == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    m.appendBytes(reinterpret_cast<const uint8_t*>(p), n);
}

void String::append(const char* s)
{
    if (s == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    m.appendBytes(reinterpret_cast<const uint8_t*>(s), strlen(s));
}

void String::append(char ch) { m.appendBytes(reinterpret_cast<const uint8_t*>(&ch), 1); }

void String::append(const cstring& v) { append(v.data, v.length); }

void String::append(const String& o)
{
    // An empty target shares the other block instead of copying its bytes.
    if (m.length == 0)
        m.assignShared(o.m);
    else
        m.appendBytes(o.m.data, o.m.length);
}

void String::prepend(const char* p, uint32_t n)
{
    if (n == 0)
        return;
    if (p == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    m.prependBytes(reinterpret_cast<const uint8_t*>(p), n);
}

void String::prepend(char ch) { m.prependBytes(reinterpret_cast<const uint8_t*>(&ch), 1); }

void String::insert(uint32_t pos, const char* p, uint32_t n)
{
    if (p == nullptr && n > 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    // A pos equal to the length is allowed and inserts at the end.
    if (pos > m.length)
        ORRIN_RAISE(ErrorCode::INDEX_OUT_OF_RANGE, NO_MESSAGE);
    m.insertBytes(pos, reinterpret_cast<const uint8_t*>(p), n);
}

void String::insert(uint32_t pos, const char* s)
{
    if (s == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    insert(pos, s, strlen(s));
}

String& String::format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    // va_end must run on every path, so an exception from vformat is caught, the list is ended and
    // the exception is rethrown.
    try {
        vformat(fmt, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
    return *this;
}

String& String::vformat(const char* fmt, va_list args)
{
    // Clearing first makes this replace the text, whereas appendFormat keeps the text and adds to
    // its end.
    clear();
    Sxprintf::printv(*this, fmt, args);
    return *this;
}

uint32_t String::appendFormat(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    uint32_t count;
    try {
        count = Sxprintf::printv(*this, fmt, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
    return count;
}

int String::compare(const String& o) const noexcept
{
    // Compares byte by byte as signed values, so bytes of 0x80 and above sort before ASCII: 0xE9
    // reads as -23 and is less than 'a' (97). When one text is a prefix of the other, the shorter
    // one sorts first.
    uint32_t n = m.length < o.m.length ? m.length : o.m.length;
    const int8_t* a = reinterpret_cast<const int8_t*>(m.data);
    const int8_t* b = reinterpret_cast<const int8_t*>(o.m.data);
    for (uint32_t i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    }
    if (m.length == o.m.length)
        return 0;
    return m.length < o.m.length ? -1 : 1;
}

bool String::equals(const char* s) const noexcept
{
    // strcmp compares only up to the first NUL on either side.
    return s != nullptr && std::strcmp(c_str(), s) == 0;
}

bool String::equals(const char* p, uint32_t n) const noexcept
{
    if (n != m.length)
        return false;
    // With n of 0, a null p matches an empty text.
    return n == 0 || (p != nullptr && std::memcmp(m.data, p, n) == 0);
}

int String::casecmp(const char* s) const
{
    if (s == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    return CstringUtil::compareIgnoreCase(c_str(), m.length, s);
}

int String::casecmp(const String& o) const noexcept
{
    return CstringUtil::compareIgnoreCase(c_str(), m.length, o.c_str(), o.m.length);
}

uint32_t String::toUint(uint32_t base) const noexcept
{
    using Parser = AtoiParser<char>;
    const char* end;
    // Leading spaces and zeros are accepted but a '+' sign is not. When the parser sets end to
    // null, the value is discarded and 0 is returned.
    uint32_t value = Parser::parseUint(c_str(), m.length, &end, base,
                                       Parser::NO_PLUS | Parser::LEADING_SPACE | Parser::LEADING_ZEROS);
    return end == nullptr ? 0 : value;
}

String String::toLower(const cstring& v)
{
    if (v.data == nullptr && v.length > 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    String out;
    if (v.length == 0)
        return out;
    // prepare is asked to keep 0 bytes because every byte is written below, and the length and NUL
    // are then set by hand.
    out.m.prepare(v.length, 0);
    for (uint32_t i = 0; i < v.length; ++i)
        out.m.data[i] = static_cast<uint8_t>(crt::tolower(static_cast<unsigned char>(v.data[i])));
    out.m.length = v.length;
    out.m.data[v.length] = 0;
    return out;
}

} // namespace orrin
