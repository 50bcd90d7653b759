#ifndef ORRIN_CRT_H
#define ORRIN_CRT_H

#include <cstdint>

namespace orrin {

// Thin wrappers over the system's runtime library with uniform conventions:
// null pointers are accepted where noted, copies return the end of what they
// wrote, and an allocation of 0 bytes is never passed to the system.
namespace crt {

// TBL_C2N of the low 8 bits.
uint32_t c2n(uint32_t ch);
// ASCII letters only; any other value is returned unchanged.
inline int toupper(int ch) { return ch >= 'a' && ch <= 'z' ? ch - ('a' - 'A') : ch; }
inline int tolower(int ch) { return ch >= 'A' && ch <= 'Z' ? ch + ('a' - 'A') : ch; }

// Null gives 0.
uint32_t strlen(const char* text);
// Copies src with its zero and returns the position of that zero in dst; a
// null dst or src copies nothing and returns dst.
char* strcpy(char* dst, const char* src);
// Copies src up to and including its zero, at most n bytes, then stores a
// zero after what was copied (dst must hold n + 1 bytes).
void strncpy(char* dst, const char* src, uint32_t n);
// Both texts must be non-null.
bool streq(const char* a, const char* b);
// The first n bytes compare equal as by strncmp; n = 0 is true.
bool strneq(const char* a, const char* b, uint32_t n);
// As strcspn; a null argument gives 0.
uint32_t strcspn(const char* text, const char* set);
// Index of the first byte of the span that is in set (a zero-terminated
// text); len when none is; a null data or set gives 0.
uint32_t strncspn(const char* data, uint32_t len, const char* set);

// Copy n bytes and return dst + n; n = 0 touches nothing.
void* memcpy(void* dst, const void* src, uint32_t n);
void* memmove(void* dst, const void* src, uint32_t n);
// Fills n bytes with the low 8 bits of value and returns dst.
void* memset(void* dst, int value, uint32_t n);
// The n bytes are equal; n = 0 is true.
bool memeq(const void* a, const void* b, uint32_t n);

// System allocation (1 byte when size is 0); null on failure.
void* malloc(uint32_t size);
// malloc, zero-filled when it succeeded.
void* zmalloc(uint32_t size);
// Null block: malloc(size); otherwise the system reallocation (1 byte for 0).
void* realloc(void* block, uint32_t size);
void free(void* block);

// Formatted output with the library's printf engine (the conversions of
// Cprintf's table). printf writes to descriptor 1; fdprintf serves only
// descriptors 1 and 2 (any other prints nothing and returns 0); both return
// the number of bytes the formatting produced. sprintf formats into buf of
// size bytes: at most size - 1 bytes of text, always followed by a zero byte;
// it returns the number of bytes stored without the zero (0 for a null buf,
// a size of 0 or a null fmt).
uint32_t printf(const char* fmt, ...);
uint32_t fdprintf(int fd, const char* fmt, ...);
uint32_t sprintf(char* buf, uint32_t size, const char* fmt, ...);

// Seconds since 1970, signed.
int64_t time();
double floor(double value);
double pow(double base, double exponent);

} // namespace crt
} // namespace orrin

#endif
