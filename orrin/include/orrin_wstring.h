#ifndef ORRIN_WSTRING_H
#define ORRIN_WSTRING_H

#include <cstdint>

#include "orrin_cwstring.h"
#include "orrin_string.h"
#include "orrin_wide_storage.h"

namespace orrin {

// Text as UTF-16 code units, one unit per 32-bit wchar_t (JSON object keys,
// text converted from and to UTF-8). Always terminated by a 0 unit; the
// storage (WideStorage) is that of String in 4-byte units without headroom:
// 15 units inline, else a block that copies share and the first write
// unshares, as large as asked for (assign, reserve) or grown geometrically
// (append).
//
// A Wstring made from a null pointer is null: empty and marked; every
// operation that prepares storage clears the mark. A secure Wstring wipes
// its storage when it lets it go. Not thread-safe per object.
//
// Argument errors are raised through the reporting function: ErrorCode::ARGUMENT_REQUIRED for a
// missing text, ErrorCode::INDEX_OUT_OF_RANGE for a size out of range. Running out of memory
// throws ErrorCode::OUT_OF_MEMORY.
class Wstring {
public:
    Wstring() noexcept = default;
    // Null: empty and null; else fromUtf8n(utf8).
    Wstring(const char* utf8);
    // Copies share the block and take the source's flags.
    Wstring(const Wstring& o) noexcept = default;
    Wstring(Wstring&& o) noexcept = default;
    ~Wstring() = default;

    // Assignment to itself does nothing.
    Wstring& operator=(const Wstring& o) noexcept;
    Wstring& operator=(Wstring&& o) noexcept;
    void assign(const Wstring& o) noexcept;
    // Copies n units (null p with n > 0 raises ErrorCode::ARGUMENT_REQUIRED); n = 0 empties.
    void assign(const wchar_t* p, uint32_t n);
    // Length 0; a shared block is released, an own block stays.
    void clear() noexcept;

    const wchar_t* c_wstr() const noexcept { return m.data(); }
    uint32_t length() const noexcept { return m.length; }
    bool isEmpty() const noexcept { return m.length == 0; }
    uint32_t capacity() const noexcept { return m.capacity(); }
    operator cwstring() const noexcept { return cwstring(m.data(), m.length); }

    bool isNull() const noexcept { return (m.flags & decltype(m)::FLAG_NULL) != 0; }
    bool isSecure() const noexcept { return (m.flags & decltype(m)::FLAG_SECURE) != 0; }
    // Sets or clears the secure flag and the wipe flag of the current block.
    void setSecure(bool secure) noexcept { m.setSecure(secure); }

    // Room for n units keeping the content.
    void reserve(uint32_t n);
    // Room for n more units; the span after the content, committed with fix.
    wchars prepareAppend(uint32_t n);
    // The length grows by n written units; n above the room left raises
    // ErrorCode::INDEX_OUT_OF_RANGE and leaves the text unchanged.
    void fix(uint32_t n);
    // n = 0: nothing; null p raises ErrorCode::ARGUMENT_REQUIRED.
    void append(const wchar_t* p, uint32_t n);
    void append(wchar_t unit);

    // Replaces the content by the UTF-16 form of n bytes of UTF-8 (null p
    // with n > 0 raises ErrorCode::ARGUMENT_REQUIRED). Malformed UTF-8 never raises and never
    // costs a well-formed character: each malformed piece (a stray
    // continuation byte, a sequence cut by the end or by a byte that does
    // not continue it, an overlong form, a surrogate or a value above
    // U+10FFFF) becomes U+FFFD and decoding goes on at the first byte the
    // piece did not need. Code points above U+FFFF become surrogate pairs.
    void fromUtf8n(const char* p, uint32_t n);
    // The same up to the first NUL; null raises ErrorCode::ARGUMENT_REQUIRED.
    void fromUtf8n(const char* s);
    // The content as UTF-8 without byte-order mark. Surrogate pairs become
    // their character; an unpaired surrogate becomes U+FFFD and the unit
    // after it is converted on its own; units above U+10FFFF become U+FFFD.
    String toUtf8n() const;

    // Unit-by-unit order of the 32-bit values, a proper prefix first: -1, 0
    // or 1. The key order of JSON objects.
    int compare(const Wstring& o) const noexcept;
    bool operator<(const Wstring& o) const noexcept { return compare(o) < 0; }
    bool operator==(const Wstring& o) const noexcept { return compare(o) == 0; }
    bool operator!=(const Wstring& o) const noexcept { return compare(o) != 0; }

    // The units before the first 0 unit; null raises ErrorCode::ARGUMENT_REQUIRED.
    static uint32_t strlen(const wchar_t* s);

private:
    WideStorage<wchar_t> m;
};

} // namespace orrin

#endif
