#ifndef ORRIN_CXSTRING_H
#define ORRIN_CXSTRING_H

#include <cstdint>

#include "orrin_char_coding.h"

namespace orrin {

// Read-only view of 32-bit character codes owned by someone else: a
// pointer and a length in codes.
struct cxstring {
    const xchar_t* data;
    uint32_t length;

    constexpr cxstring() noexcept : data(nullptr), length(0) {}
    constexpr cxstring(const xchar_t* p, uint32_t n) noexcept : data(p), length(n) {}
};

// Writable span of codes that an Xstring hands out (Xstring::prepareAppend),
// committed with Xstring::fix.
struct xchars {
    xchar_t* data;
    uint32_t length;

    constexpr xchars() noexcept : data(nullptr), length(0) {}
    constexpr xchars(xchar_t* p, uint32_t n) noexcept : data(p), length(n) {}
};

} // namespace orrin

#endif
