#ifndef ORRIN_WXPRINTF_H
#define ORRIN_WXPRINTF_H

#include "orrin_format_printer.h"

namespace orrin {

// The printf table over wide characters (UTF-16 units held in wchar_t): the
// base conversions "csdouxXp", the nested %V / %v and %t, which converts
// UTF-8 text to UTF-16 units. %s takes wide text; %c prints the unit of the
// argument's low 8 bits (their Latin-1 character). No front end formats with
// this table yet.
class Wxprintf {
public:
    // %t: a pointer to zero-terminated UTF-8 text (null prints "(null)");
    // prints at most precision characters (no limit when negative), each as
    // one UTF-16 unit or a surrogate pair; values above U+10FFFF and
    // malformed sequences print U+FFFD. No padding.
    static bool handler_t(const PrintfFields& fields, FormatPrinter<wchar_t>::OutputHandler& out, va_listx* args);

    static constexpr FormatPrinter<wchar_t>::HandlerEntry c_handlers[] = {{'t', &handler_t}, {0, nullptr}};
    static const FormatPrinter<wchar_t> c_printf;
};

} // namespace orrin

#endif
