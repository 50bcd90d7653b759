#ifndef ORRIN_FORMAT_SCANNER_H
#define ORRIN_FORMAT_SCANNER_H

#include "orrin_char_bmp.h"
#include "orrin_format_printer.h"

#include <cstdint>
#include <initializer_list>

namespace orrin {

// One parsed conversion of the scanf engine.
struct ScanfFields {
    static constexpr uint8_t SKIP = 0x01;  // '*': match, store nothing, take no argument
    static constexpr uint8_t EXACT = 0x02; // '-': the field must be exactly width characters
    static constexpr uint8_t SIZE_SHIFT = 2;
    static constexpr uint8_t SIZE_MASK = 0x0C;
    static constexpr uint8_t SIZE_NONE = 0, SIZE_H = 1, SIZE_L = 2, SIZE_LL = 3;

    using SetTest = bool (*)(const uint32_t* set, uint32_t ch);

    uint8_t flags;
    char letter;
    int32_t width; // -1 when none was given
    CharBmp set;
    SetTest setTest; // CharBmp::check, CharBmp::checkv for a negated set, null without a set

    uint8_t size() const { return static_cast<uint8_t>((flags & SIZE_MASK) >> SIZE_SHIFT); }
    bool accepts(uint32_t ch) const { return setTest == nullptr || setTest(set.words(), ch); }
};

// The table-driven scanf matcher over the character type T (instantiated for
// char). Unlike the C library's scanf it never skips white space on its own,
// reads strings to the end of their field, supports exact field widths
// ("%-4D") and character sets with escapes ("%[^:]", "\d \w \s" and their
// upper-case complements), and returns the position after the match instead
// of a count. It raises nothing: a mismatch gives null, and what was stored
// before the failing conversion stays stored.
//
// Conversions of every table ("csidoxDOXu"):
//   c  one character, stored sign-extended as char, int16 (h), int32 (l) or int64 (ll)
//   s  the field's characters; takes a char* and a uint32_t size of the
//      destination, which receives the field and a zero byte. A field that
//      does not fit in size - 1 bytes fails; a null destination stores nothing
//   d o x i  signed decimal, octal, hexadecimal, or base from the text
//      (0x: 16, leading 0: 8); int16 (h), int32 (none, l), int64 (ll)
//   D u O X  unsigned decimal, octal, hexadecimal, optional '+';
//      uint16 (h), uint32 (none, l), uint64 (ll)
// A value outside the target's range fails. "%%" matches a '%'; any other
// character after '%' that is not a conversion must equal the next text
// character and is consumed. A set given before a number limits the
// characters of the number (sign and prefix included) to its members.
template <typename T>
class FormatScanner {
public:
    // Returns the position after what the handler consumed, or null when the
    // text does not match. textEnd null: the text is zero-terminated.
    using Handler = const T* (*)(const ScanfFields& fields, const T* text, const T* textEnd, va_listx* args);

    struct HandlerEntry {
        char letter;
        Handler handler;
    };

    // Builds the base set "csidoxDOXu" and then installs the rows of extra
    // (ended by a letter 0; extra may be null).
    constexpr explicit FormatScanner(const HandlerEntry* extra) : handlers{}, letters{}
    {
        install('c', &handler_c);
        install('s', &handler_s);
        for (char letter : {'i', 'd', 'o', 'x'})
            install(letter, &handler_snumber);
        for (char letter : {'D', 'O', 'X', 'u'})
            install(letter, &handler_unumber);
        for (const HandlerEntry* e = extra; e != nullptr && e->letter != 0; ++e)
            install(e->letter, e->handler);
    }
    FormatScanner(const FormatScanner&) = delete;
    FormatScanner& operator=(const FormatScanner&) = delete;

    // Matches fmt (up to fmtEnd, or its zero when fmtEnd is null) against the
    // text; the position after the last character consumed, or null when the
    // text does not match or args is null.
    const T* scanx(const T* text, const T* textEnd, const T* fmt, const T* fmtEnd, va_listx* args) const;

    bool hasHandler(T letter) const;

    // The end of the field that starts at text: the width limit, the end of
    // the text and the first character the set rejects end it. Null when the
    // field must have an exact width and is shorter.
    static const T* fieldEnd(const ScanfFields& fields, const T* text, const T* textEnd);

    static const T* handler_c(const ScanfFields& fields, const T* text, const T* textEnd, va_listx* args);
    static const T* handler_s(const ScanfFields& fields, const T* text, const T* textEnd, va_listx* args);
    static const T* handler_snumber(const ScanfFields& fields, const T* text, const T* textEnd, va_listx* args);
    static const T* handler_unumber(const ScanfFields& fields, const T* text, const T* textEnd, va_listx* args);

private:
    constexpr void install(char letter, Handler handler)
    {
        auto v = static_cast<unsigned char>(letter);
        handlers[v] = handler;
        letters[v >> 5] |= 1u << (v & 31);
    }

    Handler handlers[256];
    uint32_t letters[8];
};

extern template class FormatScanner<char>;

} // namespace orrin

#endif
