#include "orrin_wxprintf.h"

#include "orrin_cwstring.h"
#include "orrin_unicode_util.h"
#include "orrin_wstring.h"

namespace orrin {

namespace {

using Printer = FormatPrinter<wchar_t>;

// The units printed for the character at the start of a span.
struct Character {
    uint32_t used;  // span units it takes
    uint32_t count; // units printed: 1, or 2 for a pair
    wchar_t units[2];
};

// Wide text goes out as %t's characters do, so the table never prints a lone
// surrogate or a value that is no UTF-16 unit.
Character characterAt(const wchar_t* p, const wchar_t* end)
{
    uint32_t codePoint;
    Character c{};
    c.used = UnicodeUtil::decodeUtf16(&codePoint, p, end);
    if ((codePoint & 0xFFFFF800) == 0xD800)
        codePoint = 0xFFFD;
    uint32_t second;
    c.units[0] = static_cast<wchar_t>(UnicodeUtil::encodeUtf16(&second, codePoint));
    c.units[1] = static_cast<wchar_t>(second);
    c.count = second != 0 ? 2 : 1;
    return c;
}

// Prints the span cut by the precision and padded to the width. The units
// are counted in a first pass, since the padding before the text needs them.
bool putSpan(const PrintfFields& fields, Printer::OutputHandler& out, const wchar_t* data, uint32_t length)
{
    const wchar_t* end = data + length;
    const uint32_t limit = Printer::limit(fields, UINT32_MAX);
    uint32_t printed = 0;
    const wchar_t* cut = data;
    while (cut < end) {
        Character c = characterAt(cut, end);
        if (limit - printed < c.count)
            break;
        printed += c.count;
        cut += c.used;
    }
    if (!Printer::pad(fields, out, printed, false))
        return false;
    for (const wchar_t* p = data; p < cut;) {
        Character c = characterAt(p, cut);
        if (!out.putRun(c.units, c.count))
            return false;
        p += c.used;
    }
    return Printer::pad(fields, out, printed, true);
}

} // namespace

const FormatPrinter<wchar_t> Wxprintf::c_printf(Wxprintf::c_handlers);

bool Wxprintf::handler_a(const PrintfFields& fields, FormatPrinter<wchar_t>::OutputHandler& out, va_listx* args)
{
    const cwstring* span = va_arg(args->ap, const cwstring*);
    if (span == nullptr || span->data == nullptr)
        return Printer::putNullText(fields, out);
    return putSpan(fields, out, span->data, span->length);
}

bool Wxprintf::handler_S(const PrintfFields& fields, FormatPrinter<wchar_t>::OutputHandler& out, va_listx* args)
{
    const Wstring* text = va_arg(args->ap, const Wstring*);
    if (text == nullptr)
        return Printer::putNullText(fields, out);
    return putSpan(fields, out, text->c_wstr(), text->length());
}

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
