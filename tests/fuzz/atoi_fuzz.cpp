// Integers as text in every base and with every combination of parsing
// flags; the end position must stay inside the text.

#include "fuzz_input.h"
#include "orrin_atoi_parser.h"
#include "orrin_exception.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzInput input(data, size);
    const uint32_t base = input.takeByte() % 37;
    const uint32_t flags = (uint32_t(input.takeByte()) | uint32_t(input.takeByte()) << 8) & 0x1FF;
    const std::string text = input.takeRest();
    const orrin::cstring span(text.data(), uint32_t(text.size()));
    const char* end = nullptr;
    auto check = [&] {
        if (end != nullptr && (end < text.data() || end > text.data() + text.size()))
            std::abort();
        end = nullptr;
    };
    try {
        orrin::AtoiParser<char>::parseInt(span, &end, base, flags);
        check();
        orrin::AtoiParser<char>::parseUint(span, &end, base, flags);
        check();
        orrin::AtoiParser<char>::parseInt64(span, &end, base, flags);
        check();
    } catch (const orrin::exception&) {
    }
    return 0;
}
