#ifndef ORRIN_WXPRINTF_H
#define ORRIN_WXPRINTF_H

#include "orrin_format_printer.h"

namespace orrin {

// The printf table over wide characters (UTF-16 units held in wchar_t): the
// base conversions "csdouxXp", the nested %V / %v, %t, which converts UTF-8
// text to UTF-16 units, and %a and %S, which print wide text. %s takes wide
// text; %c prints the unit of the argument's low 8 bits (their Latin-1
// character). No front end formats with this table yet.
class Wxprintf {
public:
    // %a: a pointer to a cwstring span of UTF-16 units. Printed like %t
    // prints its characters: a surrogate pair stays a pair, a lone surrogate
    // becomes U+FFFD, a unit holding a value above U+FFFF becomes its pair
    // and one above U+10FFFF U+FFFD. The precision caps the units printed,
    // never splitting a pair; the width pads like %s. A null pointer or a
    // span with null data prints "(null)" as %s does.
    static bool handler_a(const PrintfFields& fields, FormatPrinter<wchar_t>::OutputHandler& out, va_listx* args);

    // %S: a pointer to a Wstring, printed like %a; a null pointer prints
    // "(null)".
    static bool handler_S(const PrintfFields& fields, FormatPrinter<wchar_t>::OutputHandler& out, va_listx* args);

    // %t: a pointer to zero-terminated UTF-8 text (null prints "(null)");
    // prints at most precision characters (no limit when negative), each as
    // one UTF-16 unit or a surrogate pair; values above U+10FFFF and
    // malformed sequences print U+FFFD. No padding.
    static bool handler_t(const PrintfFields& fields, FormatPrinter<wchar_t>::OutputHandler& out, va_listx* args);

    static constexpr FormatPrinter<wchar_t>::HandlerEntry c_handlers[] = {
        {'a', &handler_a}, {'t', &handler_t}, {'S', &handler_S}, {0, nullptr}};
    static const FormatPrinter<wchar_t> c_printf;
};

} // namespace orrin

#endif
