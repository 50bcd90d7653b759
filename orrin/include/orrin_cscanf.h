#ifndef ORRIN_CSCANF_H
#define ORRIN_CSCANF_H

#include "orrin_cstring.h"
#include "orrin_format_scanner.h"

namespace orrin {

// The scanf table of the library: the base conversions and %a, which stores
// the field as a cstring span into the text (nothing is copied).
class Cscanf {
public:
    static const char* handler_a(const ScanfFields& fields, const char* text, const char* textEnd, va_listx* args);

    static constexpr FormatScanner<char>::HandlerEntry c_handlers[] = {{'a', &handler_a}, {0, nullptr}};
    static const FormatScanner<char> c_scanf;

    // Matches fmt against a zero-terminated text (a null text or format
    // counts as empty); the position after the match or null.
    static const char* sscanf(const char* text, const char* fmt, ...);
    // The same over a span.
    static const char* sscanf(const cstring& text, const char* fmt, ...);

    static const FormatScanner<char>* getScanfTable() { return &c_scanf; }
};

} // namespace orrin

#endif
