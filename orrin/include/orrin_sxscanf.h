#ifndef ORRIN_SXSCANF_H
#define ORRIN_SXSCANF_H

#include "orrin_cscanf.h"
#include "orrin_format_scanner.h"

namespace orrin {

// The scanf table with %S, which assigns the field to a String, beside the
// base conversions and %a.
class Sxscanf {
public:
    // Field rules as %s; unless '*' is given takes a String* and assigns the
    // field's characters to it.
    static const char* handler_S(const ScanfFields& fields, const char* text, const char* textEnd, va_listx* args);

    static constexpr FormatScanner<char>::HandlerEntry c_handlers[] = {
        {'a', &Cscanf::handler_a}, {'S', &handler_S}, {0, nullptr}};
    static const FormatScanner<char> c_scanf;
};

} // namespace orrin

#endif
