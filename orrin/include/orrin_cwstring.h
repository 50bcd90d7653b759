#ifndef ORRIN_CWSTRING_H
#define ORRIN_CWSTRING_H

#include <cstdint>

namespace orrin {

// Read-only view of UTF-16 units held in wchar_t, owned by someone else: a
// pointer and a length in units.
struct cwstring {
    const wchar_t* data;
    uint32_t length;

    constexpr cwstring() noexcept : data(nullptr), length(0) {}
    constexpr cwstring(const wchar_t* p, uint32_t n) noexcept : data(p), length(n) {}
};

// Writable span of units that a Wstring hands out (Wstring::prepareAppend),
// committed with Wstring::fix.
struct wchars {
    wchar_t* data;
    uint32_t length;

    constexpr wchars() noexcept : data(nullptr), length(0) {}
    constexpr wchars(wchar_t* p, uint32_t n) noexcept : data(p), length(n) {}
};

} // namespace orrin

#endif
