// The scanf engine: fuzzed text against the formats the code uses, and
// fuzzed formats whose conversions all carry '*' (they store nothing and
// take no argument, so any format is safe to run).

#include "fuzz_input.h"
#include "orrin_cscanf.h"
#include "orrin_sxscanf.h"
#include "orrin_format_printer.h"
#include "orrin_string.h"

#include <cstdarg>
#include <cstdlib>

namespace {

void checkEnd(const char* end, const std::string& text)
{
    if (end != nullptr && (end < text.data() || end > text.data() + text.size()))
        std::abort();
}

void fixedFormats(uint8_t choice, const std::string& text)
{
    const orrin::cstring span(text.data(), uint32_t(text.size()));
    unsigned a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
    int year = 0, month = 0;
    long long wide = 0;
    char field[16];
    switch (choice % 6) {
    case 0:
        checkEnd(orrin::Cscanf::sscanf(span, "%02x:%02x:%02x:%02x:%02x:%02x", &a, &b, &c, &d, &e, &f), text);
        break;
    case 1:
        checkEnd(orrin::Cscanf::sscanf(span, "%-4D%-2D", &year, &month), text);
        break;
    case 2:
        checkEnd(orrin::Cscanf::sscanf(span, "%s", field, uint32_t{sizeof field}), text);
        break;
    case 3:
        checkEnd(orrin::Cscanf::sscanf(span, "%[^:]s:%llx", field, uint32_t{sizeof field}, &wide), text);
        break;
    case 4:
        checkEnd(orrin::Cscanf::sscanf(span, "%i.%i.%i.%i", &a, &b, &c, &d), text);
        break;
    default:
        checkEnd(orrin::Cscanf::sscanf(span, "%[\\d]D-%3c", &a, field), text);
        break;
    }
}

// Every '%' of the input becomes "%*": no conversion takes an argument.
std::string storingNothing(const std::string& format)
{
    std::string safe;
    for (char c : format) {
        safe.push_back(c);
        if (c == '%')
            safe.push_back('*');
    }
    return safe;
}

// The table with %S over the text's span, as Cscanf::sscanf runs its own.
const char* sxscanf(const std::string& text, const char* format, ...)
{
    orrin::va_listx args;
    va_start(args.ap, format);
    const char* end = orrin::Sxscanf::c_scanf.scanx(text.data(), text.data() + text.size(), format, nullptr, &args);
    va_end(args.ap);
    return end;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzInput input(data, size);
    const uint8_t choice = input.takeByte();
    if (choice & 0x80) {
        const std::string format = storingNothing(input.takeField());
        const std::string text = input.takeRest();
        checkEnd(sxscanf(text, format.c_str()), text);
    } else {
        fixedFormats(choice, input.takeRest());
    }
    return 0;
}
