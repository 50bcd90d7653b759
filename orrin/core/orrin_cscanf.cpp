/*
 * Scans text with one shared FormatScanner. Its extra handler stores a cstring span pointing into
 * the input rather than copying the text. Both sscanf overloads substitute an empty string for a
 * null text or format, and the cstring overload bounds the scan by the span's length.
 */
#include "orrin_cscanf.h"

namespace orrin {

const FormatScanner<char> Cscanf::c_scanf(Cscanf::c_handlers);

const char* Cscanf::handler_a(const ScanfFields& fields, const char* text, const char* textEnd, va_listx* args)
{
    const char* end = FormatScanner<char>::fieldEnd(fields, text, textEnd);
    if (end == nullptr)
        return nullptr;
    // With the SKIP flag the field is consumed but no argument is taken from the list, keeping
    // later arguments aligned.
    if ((fields.flags & ScanfFields::SKIP) == 0)
        *va_arg(args->ap, cstring*) = cstring(text, static_cast<uint32_t>(end - text));
    return end;
}

const char* Cscanf::sscanf(const char* text, const char* fmt, ...)
{
    va_listx args;
    va_start(args.ap, fmt);
    const char* result = c_scanf.scanx(text != nullptr ? text : "", nullptr, fmt != nullptr ? fmt : "", nullptr,
                                       &args);
    va_end(args.ap);
    return result;
}

const char* Cscanf::sscanf(const cstring& text, const char* fmt, ...)
{
    va_listx args;
    va_start(args.ap, fmt);
    const char* data = text.data != nullptr ? text.data : "";
    const char* result =
        c_scanf.scanx(data, data + (text.data != nullptr ? text.length : 0), fmt != nullptr ? fmt : "", nullptr,
                      &args);
    va_end(args.ap);
    return result;
}

} // namespace orrin
