#ifndef ORRIN_CSTRING_H
#define ORRIN_CSTRING_H

#include <cstdint>

namespace orrin {

// Read-only view of 8-bit text owned by someone else: a pointer and a length
// in bytes. The text need not be NUL-terminated and may contain NUL bytes.
struct cstring {
    const char* data;
    uint32_t length;

    constexpr cstring() noexcept : data(nullptr), length(0) {}
    constexpr cstring(const char* p, uint32_t n) noexcept : data(p), length(n) {}
};

// Writable view of text: the span a String hands out for the caller to fill
// (String::prepareAppend, String::getWritable), committed with String::fix.
struct chars {
    char* data;
    uint32_t length;

    constexpr chars() noexcept : data(nullptr), length(0) {}
    constexpr chars(char* p, uint32_t n) noexcept : data(p), length(n) {}
    constexpr operator cstring() const noexcept { return cstring(data, length); }
};

} // namespace orrin

#endif
