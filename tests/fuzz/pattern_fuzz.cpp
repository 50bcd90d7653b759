// The small regular-expression language: a fuzzed pattern matched against
// a fuzzed text. Too complex a pattern may be refused, never run away.

#include "fuzz_input.h"
#include "orrin_exception.h"
#include "orrin_string.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzInput input(data, size);
    const std::string pattern = input.takeField();
    const std::string text = input.takeRest();
    try {
        orrin::String subject(text.data(), uint32_t(text.size()));
        subject.xmatch(orrin::cstring(pattern.data(), uint32_t(pattern.size())));
    } catch (const orrin::exception&) {
    }
    return 0;
}
