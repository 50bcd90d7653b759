/*
 * Thin C runtime wrappers that take 32-bit sizes. Callers rely on several differences from the
 * standard functions. The string functions that check for null treat a null pointer as a no-op.
 * strcpy, memcpy and memmove return the end of the copied data rather than its start. malloc and
 * realloc never ask for zero bytes, and the print functions route through Cprintf.
 */
#include "orrin_crt.h"

#include "orrin_atoi_defs.h"
#include "orrin_char_bmp.h"
#include "orrin_cprintf.h"

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace orrin {
namespace crt {

uint32_t c2n(uint32_t ch)
{
    // Only the low byte of ch indexes the table, so values above 255 wrap to their low byte.
    return AtoiDefs::TBL_C2N[ch & 0xFF];
}

uint32_t strlen(const char* text)
{
    return text == nullptr ? 0 : static_cast<uint32_t>(std::strlen(text));
}

char* strcpy(char* dst, const char* src)
{
    if (dst == nullptr || src == nullptr)
        return dst;
    size_t length = std::strlen(src);
    std::memcpy(dst, src, length + 1);
    // Returns a pointer to the copied terminator, so further text can be appended from there.
    return dst + length;
}

void strncpy(char* dst, const char* src, uint32_t n)
{
    if (dst == nullptr || src == nullptr)
        return;
    // At most n bytes are copied and a terminator is always written, so dst needs room for n + 1
    // bytes.
    size_t length = strnlen(src, n);
    std::memcpy(dst, src, length);
    dst[length] = '\0';
}

bool streq(const char* a, const char* b)
{
    return std::strcmp(a, b) == 0;
}

bool strneq(const char* a, const char* b, uint32_t n)
{
    return n == 0 || std::strncmp(a, b, n) == 0;
}

uint32_t strcspn(const char* text, const char* set)
{
    if (text == nullptr || set == nullptr)
        return 0;
    return static_cast<uint32_t>(std::strcspn(text, set));
}

uint32_t strncspn(const char* data, uint32_t len, const char* set)
{
    if (data == nullptr || set == nullptr)
        return 0;
    // Unlike strcspn, this scans exactly len bytes instead of stopping at a zero byte, and it
    // returns len when no byte of set occurs.
    CharBmp members(set);
    for (uint32_t i = 0; i < len; ++i) {
        if (members.check(static_cast<unsigned char>(data[i])))
            return i;
    }
    return len;
}

void* memcpy(void* dst, const void* src, uint32_t n)
{
    // A zero count returns before std::memcpy, so null pointers are accepted for an empty copy.
    if (n == 0)
        return dst;
    std::memcpy(dst, src, n);
    return static_cast<char*>(dst) + n;
}

void* memmove(void* dst, const void* src, uint32_t n)
{
    if (n == 0)
        return dst;
    std::memmove(dst, src, n);
    return static_cast<char*>(dst) + n;
}

void* memset(void* dst, int value, uint32_t n)
{
    if (n != 0)
        std::memset(dst, value & 0xFF, n);
    return dst;
}

bool memeq(const void* a, const void* b, uint32_t n)
{
    return n == 0 || std::memcmp(a, b, n) == 0;
}

void* malloc(uint32_t size)
{
    // A zero size is raised to 1, so an empty request gets a real block that can later be grown or
    // freed.
    return std::malloc(size == 0 ? 1 : size);
}

void* zmalloc(uint32_t size)
{
    void* block = malloc(size);
    if (block != nullptr && size != 0)
        std::memset(block, 0, size);
    return block;
}

void* realloc(void* block, uint32_t size)
{
    // A null block behaves as malloc, and a zero size is raised to 1, so the block is resized
    // rather than freed.
    if (block == nullptr)
        return malloc(size);
    return std::realloc(block, size == 0 ? 1 : size);
}

void free(void* block)
{
    std::free(block);
}

uint32_t printf(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    uint32_t length = Cprintf::fdprintv(1, fmt, args);
    va_end(args);
    return length;
}

uint32_t fdprintf(int fd, const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    uint32_t length = Cprintf::fdprintv(fd, fmt, args);
    va_end(args);
    return length;
}

// Unlike printf and fdprintf, this starts its own va_listx and calls fpprintx directly instead of
// going through a va_copy.
uint32_t sprintf(char* buf, uint32_t size, const char* fmt, ...)
{
    va_listx cursor;
    va_start(cursor.ap, fmt);
    uint32_t length = Cprintf::fpprintx(buf, size, fmt, &cursor);
    va_end(cursor.ap);
    return length;
}

int64_t time()
{
    return static_cast<int64_t>(std::time(nullptr));
}

double floor(double value)
{
    return std::floor(value);
}

double pow(double base, double exponent)
{
    return std::pow(base, exponent);
}

} // namespace crt
} // namespace orrin
