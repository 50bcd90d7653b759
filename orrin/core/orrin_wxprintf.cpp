#include "orrin_wxprintf.h"

#include "orrin_unicode_util.h"

namespace orrin {

const FormatPrinter<wchar_t> Wxprintf::c_printf(Wxprintf::c_handlers);

bool Wxprintf::handler_t(const PrintfFields& fields, FormatPrinter<wchar_t>::OutputHandler& out, va_listx* args)
{
    const char* text = va_arg(args->ap, const char*);
    if (text == nullptr)
        text = "(null)";
    auto limit = static_cast<uint32_t>(fields.precision);
    for (uint32_t printed = 0; printed < limit; ++printed) {
        uint32_t codePoint;
        uint32_t used = UnicodeUtil::decodeUtf8Terminated(&codePoint, text);
        if (used == 0)
            break;
        text += used;
        uint32_t second;
        uint32_t first = UnicodeUtil::encodeUtf16(&second, codePoint);
        if (!out.put(static_cast<wchar_t>(first)))
            return false;
        if (second != 0 && !out.put(static_cast<wchar_t>(second)))
            return false;
    }
    return true;
}

} // namespace orrin
