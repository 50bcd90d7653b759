#ifndef ORRIN_XSTRING_H
#define ORRIN_XSTRING_H

#include <cstdint>

#include "orrin_char_coding.h"
#include "orrin_cxstring.h"
#include "orrin_string.h"
#include "orrin_wide_storage.h"

namespace orrin {

// 32-bit character codes tagged with the coded character set they belong
// to: code points for UCS4, UTF-16 units for UCS2, native codes for the
// Japanese sets, byte values for US_ASCII. The converters produce and
// consume it. Always terminated by a 0 code; the storage is that of Wstring.
// Not thread-safe per object.
class Xstring {
public:
    explicit Xstring(CharCoding::CCS ccs) noexcept : set(ccs) {}
    // Copies share the block and take the flags and the set.
    Xstring(const Xstring& o) noexcept = default;
    Xstring(Xstring&& o) noexcept = default;
    ~Xstring() = default;
    Xstring& operator=(const Xstring& o) noexcept;
    Xstring& operator=(Xstring&& o) noexcept;

    // Copies n codes (null p with n > 0 raises ErrorCode::ARGUMENT_REQUIRED); n = 0 empties.
    void assign(const xchar_t* p, uint32_t n);
    // Length 0; a shared block is released, an own block stays.
    void clear() noexcept;

    const xchar_t* c_xstr() const noexcept { return m.data(); }
    uint32_t length() const noexcept { return m.length; }
    bool isEmpty() const noexcept { return m.length == 0; }
    uint32_t capacity() const noexcept { return m.capacity(); }
    operator cxstring() const noexcept { return cxstring(m.data(), m.length); }

    CharCoding::CCS getCcs() const noexcept { return set; }
    void setCcs(CharCoding::CCS ccs) noexcept { set = ccs; }
    bool isSecure() const noexcept { return (m.flags & decltype(m)::FLAG_SECURE) != 0; }
    // Sets or clears the secure flag and the wipe flag of the current block.
    void setSecure(bool secure) noexcept { m.setSecure(secure); }

    // Room for n codes keeping the content.
    void reserve(uint32_t n);
    // Room for n more codes; the span after the content, committed with fix.
    xchars prepareAppend(uint32_t n);
    // The length grows by n written codes; n above the room left raises
    // ErrorCode::INDEX_OUT_OF_RANGE and leaves the content unchanged.
    void fix(uint32_t n);
    // n = 0: nothing; null p raises ErrorCode::ARGUMENT_REQUIRED.
    void append(const xchar_t* p, uint32_t n);
    void append(xchar_t code);

    // The codes, read in the set this string is tagged with, encoded in the
    // scheme ces through the process-wide converter registry
    // (System::getIconv, Iconv::encodeX): UTF-16 units are paired (an
    // unpaired surrogate becomes U+FFFD), characters the scheme lacks take
    // its replacement ('?' for US_ASCII, the full-width question mark for
    // the Japanese schemes), UTF_8 starts with the byte-order mark. A
    // pairing without a route raises ErrorCode::UNSUPPORTED "Character code set convertion
    // is unavailable. CCS[%u(%s)] -> CES[%u(%s)].". The result is secure
    // when this string is.
    String encode(CharCoding::CES ces) const;

    // The codes before the first 0; null raises ErrorCode::ARGUMENT_REQUIRED.
    static uint32_t strlen(const xchar_t* s);

private:
    WideStorage<xchar_t> m;
    CharCoding::CCS set;
};

} // namespace orrin

#endif
