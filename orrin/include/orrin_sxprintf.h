#ifndef ORRIN_SXPRINTF_H
#define ORRIN_SXPRINTF_H

#include "orrin_cprintf.h"
#include "orrin_format_printer.h"

#include <cstdarg>
#include <cstdint>

namespace orrin {

class String;

// The richest printf table, used for String and Ostream output: the base
// conversions "csdouxXp", %a (a cstring span), %r (zero-terminated text, like
// %s), %S (a String), and the nested %V / %v. The UTF-8 to EUC-JP conversion
// %t is not part of the table yet: it needs the UCS-2 to EUC-JP mapping.
class Sxprintf {
public:
    // %S: a pointer to a String; prints its bytes (min(length, precision)
    // when the precision is not negative) without padding.
    static bool handler_S(const PrintfFields& fields, FormatPrinter<char>::OutputHandler& out, va_listx* args);

    // %t: a pointer to zero-terminated UTF-8 text (null prints "(null)");
    // prints at most precision characters (no limit when negative), each as
    // its EUC-JP code, two bytes high byte first or one byte for ASCII.
    // Characters without a code, malformed sequences (U+FFFD) and code
    // points above U+FFFF print the full-width question mark A1 A9. No
    // padding.
    static bool handler_t(const PrintfFields& fields, FormatPrinter<char>::OutputHandler& out, va_listx* args);

    static constexpr FormatPrinter<char>::HandlerEntry c_handlers[] = {{'a', &Cprintf::handler_a},
                                                                       {'r', &FormatPrinter<char>::handler_s},
                                                                       {'S', &handler_S},
                                                                       {'t', &handler_t},
                                                                       {0, nullptr}};
    static const FormatPrinter<char> c_printf;

    static const FormatPrinter<char>& getPrintfTable() { return c_printf; }

    // Appends the output to s (never clears it) and returns the number of
    // bytes appended. The engine writes straight into the string's spare room
    // in 512-byte reservations. A null fmt raises ErrorCode::ARGUMENT_REQUIRED; an empty fmt
    // appends nothing. printx takes its arguments from a cursor the caller
    // owns and advances it.
    static uint32_t printv(String& s, const char* fmt, va_list args);
    static uint32_t printx(String& s, const char* fmt, va_listx* args);
    static uint32_t printf(String& s, const char* fmt, ...);

    // Flush function of the String front end (sink: the String): commits what
    // was written, appends the run, reserves the next 512 bytes.
    static bool flush(FormatPrinter<char>::OutputContext* ctx, const char* data, uint32_t len);
};

} // namespace orrin

#endif
