#ifndef ORRIN_STRING_H
#define ORRIN_STRING_H

#include <cstdarg>
#include <cstdint>

#include "orrin_block_storage.h"
#include "orrin_cbytes.h"
#include "orrin_char_coding.h"
#include "orrin_cstring.h"

namespace orrin {

class Bytes;

// The library's 8-bit text value: always NUL-terminated, may contain NUL
// bytes, same storage as Bytes (15 bytes inline, else a shared block that
// copies share and the first write unshares, 64 bytes of headroom on new
// blocks), so a String and a Bytes take over each other's storage without
// copying.
//
// A String made from a null pointer, or set null, is null: empty and marked.
// Every operation that prepares storage (assign, append of at least one
// byte, prepend, insert, resize, reserve, fix, getWritable, prepareAppend)
// clears the mark; clear() keeps it. A secure String wipes its storage when
// it releases it. Not thread-safe per object.
//
// Argument errors are raised through the reporting function: ErrorCode::ARGUMENT_REQUIRED for a
// missing text, ErrorCode::INDEX_OUT_OF_RANGE for a position or size out of range. Running out of
// memory throws ErrorCode::OUT_OF_MEMORY.
class String {
public:
    String() noexcept = default;
    // Null p with n > 0 raises ErrorCode::ARGUMENT_REQUIRED.
    String(const char* p, uint32_t n);
    // Null s: empty and null.
    String(const char* s);
    explicit String(const cstring& v);
    // Copies share the block and take the source's flags.
    String(const String& o) noexcept = default;
    String(String&& o) noexcept = default;
    // Shares the Bytes' block and takes its flags.
    explicit String(const Bytes& o) noexcept;
    ~String() = default;

    // Assignment; a failure leaves the target empty and passes on.
    String& operator=(const String& o) noexcept;
    String& operator=(String&& o) noexcept;
    String& operator=(const Bytes& o) noexcept;

    // Copies n bytes (null p with n > 0 raises ErrorCode::ARGUMENT_REQUIRED); n = 0 empties.
    void assign(const char* p, uint32_t n);
    // Null s raises ErrorCode::ARGUMENT_REQUIRED.
    void assign(const char* s);
    void assign(char ch);
    void assign(const cstring& v);
    // Shares o's block (an inline source is copied) and takes its flags.
    void assign(const String& o) noexcept;
    void assign(const Bytes& o) noexcept;
    // Length 0; a shared block is released, an own block stays; the null
    // mark stays.
    void clear() noexcept;

    void reserve(uint32_t n);
    // Longer: new bytes set to `fill`; shorter: cut.
    void resize(uint32_t n, char fill = '\0');
    // Removes n bytes from the end (all when n >= length); the new length.
    uint32_t chop(uint32_t n);
    // Room for n more bytes; the span after the text to write into and
    // commit with fix.
    chars prepareAppend(uint32_t n);
    // Unshares; a writable view of the text.
    chars getWritable();
    // Room for n bytes keeping the text; the span of n bytes from the start.
    chars getWritable(uint32_t n);
    // The length grows by n written bytes; n above capacity minus length
    // raises ErrorCode::INDEX_OUT_OF_RANGE and leaves the text unchanged.
    void fix(uint32_t n);

    const char* c_str() const noexcept { return reinterpret_cast<const char*>(m.data); }
    uint32_t length() const noexcept { return m.length; }
    bool isEmpty() const noexcept { return m.length == 0; }
    uint32_t capacity() const noexcept { return m.capacity; }
    uint32_t headroom() const noexcept { return m.headroom(); }
    operator cstring() const noexcept { return cstring(c_str(), m.length); }
    operator cbytes() const noexcept { return cbytes(m.data, m.length); }

    // Sets or clears the secure flag and the wipe flag of the current block.
    void setSecure(bool secure) noexcept { m.setSecure(secure); }
    bool isSecure() const noexcept { return (m.flags & BlockStorage::FLAG_SECURE) != 0; }
    // true: marks null and clears the text; false: removes the mark.
    void setNull(bool null) noexcept;
    bool isNull() const noexcept { return (m.flags & BlockStorage::FLAG_NULL) != 0; }
    // No NUL byte inside the text, so c_str() holds all of it.
    bool isCstring() const noexcept;
    // Length up to the first NUL; null raises ErrorCode::ARGUMENT_REQUIRED.
    static uint32_t strlen(const char* s);

    // n = 0: nothing; null p raises ErrorCode::ARGUMENT_REQUIRED.
    void append(const char* p, uint32_t n);
    // Null s raises ErrorCode::ARGUMENT_REQUIRED.
    void append(const char* s);
    void append(char ch);
    void append(const cstring& v);
    // An empty target shares o's block.
    void append(const String& o);
    // Uses the headroom when it suffices, else moves the text; null p with
    // n > 0 raises ErrorCode::ARGUMENT_REQUIRED.
    void prepend(const char* p, uint32_t n);
    void prepend(char ch);
    // Null p with n > 0 raises ErrorCode::ARGUMENT_REQUIRED; pos above the length raises ErrorCode::INDEX_OUT_OF_RANGE.
    void insert(uint32_t pos, const char* p, uint32_t n);
    // Null s raises ErrorCode::ARGUMENT_REQUIRED.
    void insert(uint32_t pos, const char* s);

    // Replaces the text with the output of the library's string printf
    // engine (the conversions of Sxprintf); returns the String. A null fmt
    // raises ErrorCode::ARGUMENT_REQUIRED.
    String& format(const char* fmt, ...);
    String& vformat(const char* fmt, va_list args);
    // Appends the engine's output; returns the number of bytes appended.
    uint32_t appendFormat(const char* fmt, ...);

    // Byte-wise order of the bytes as signed 8-bit values (0x80-0xFF before
    // 0x00-0x7F), a proper prefix first: -1, 0 or 1. This is the key order
    // of every map and set keyed by String.
    int compare(const String& o) const noexcept;
    bool operator<(const String& o) const noexcept { return compare(o) < 0; }
    // Null s is unequal; else the text up to its first NUL equals s.
    bool equals(const char* s) const noexcept;
    bool equals(const char* p, uint32_t n) const noexcept;
    bool equals(const String& o) const noexcept { return equals(o.c_str(), o.length()); }
    bool operator==(const char* s) const noexcept { return equals(s); }
    bool operator!=(const char* s) const noexcept { return !equals(s); }
    bool operator==(const String& o) const noexcept { return equals(o); }
    bool operator!=(const String& o) const noexcept { return !equals(o); }
    // ASCII case-insensitive order of the text against s: -1, 0 or 1; null
    // s raises ErrorCode::ARGUMENT_REQUIRED.
    int casecmp(const char* s) const;
    int casecmp(const String& o) const noexcept;

    // The text as an unsigned number (base 0: 0x hexadecimal, a leading 0
    // octal, else decimal; leading white space skipped, '+' rejected,
    // leading zeros allowed); 0 when it does not parse.
    uint32_t toUint(uint32_t base = 0) const noexcept;
    // A new String holding the ASCII lower-case copy of v.
    static String toLower(const cstring& v);

    // The text re-encoded from the scheme `from` into `to` through the
    // process-wide converter registry (System::getIconv): from = to copies,
    // otherwise every character goes through its code point and one the
    // target lacks takes that scheme's replacement. A scheme without a
    // translator raises ErrorCode::UNSUPPORTED; an empty registry reports "Null pointer
    // exception." (ErrorCode::ILLEGAL_STATE). The result is secure when this text is.
    String transcode(CharCoding::CES from, CharCoding::CES to) const;

    // True when the bytes from min(begin, end) to end match the pattern of
    // the library's small regular-expression language in full. end above
    // the length raises ErrorCode::INDEX_OUT_OF_RANGE, a null pattern with a length ErrorCode::ARGUMENT_REQUIRED, an
    // invalid or too complex pattern (or value) ErrorCode::MALFORMED_DATA.
    bool xmatch(uint32_t begin, uint32_t end, const char* pattern, uint32_t patternLength) const;
    // The whole text.
    bool xmatch(const cstring& pattern) const;

private:
    friend class Bytes;
    BlockStorage m;
};

} // namespace orrin

#endif
