/*
 * Scans into a String: the handler takes the field's extent from fieldEnd and, unless the field is
 * skipped, assigns those bytes to the next String pointer argument.
 */
#include "orrin_sxscanf.h"

#include "orrin_string.h"

namespace orrin {

const FormatScanner<char> Sxscanf::c_scanf(Sxscanf::c_handlers);

const char* Sxscanf::handler_S(const ScanfFields& fields, const char* text, const char* textEnd, va_listx* args)
{
    const char* end = FormatScanner<char>::fieldEnd(fields, text, textEnd);
    if (end == nullptr)
        return nullptr;
    if ((fields.flags & ScanfFields::SKIP) == 0)
        va_arg(args->ap, String*)->assign(text, static_cast<uint32_t>(end - text));
    return end;
}

} // namespace orrin
