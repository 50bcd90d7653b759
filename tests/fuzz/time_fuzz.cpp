// Times given as text: the start time of the command line, RFC 1123 dates,
// ASN.1 UTC and generalized times, and patterns of the format language
// (fixed ones, or one taken from the input).

#include "fuzz_input.h"
#include "orrin_exception.h"
#include "orrin_time.h"
#include "orrin_time_elems.h"
#include "orrin_time_format.h"

namespace {

const char* const PATTERNS[] = {"%Y-%M-%D %H:%m:%s", "%w, %D %b %Y %H:%m:%s %z", "%Y%M%D%H%m%s", "%D/%b/%Y:%H:%m:%s"};
constexpr size_t PATTERN_COUNT = sizeof PATTERNS / sizeof PATTERNS[0];

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzInput input(data, size);
    const uint8_t choice = input.takeByte();
    const std::string pattern = choice < PATTERN_COUNT ? PATTERNS[choice] : input.takeField();
    const std::string text = input.takeRest();
    const orrin::cstring span(text.data(), uint32_t(text.size()));
    try {
        orrin::TimeElems elems;
        orrin::TimeFormat::parse(span, pattern.c_str(), elems);
        orrin::TimeFormat::decodeUtcTime(span, 1950 + choice % 100, elems);
        orrin::TimeFormat::decodeGeneralizedTime(span, elems);
    } catch (const orrin::exception&) {
    }
    try {
        orrin::Time time;
        const char* patterns[] = {pattern.c_str(), PATTERNS[choice % PATTERN_COUNT]};
        time.decodemCalmly(span, patterns, 2);
    } catch (const orrin::exception&) {
    }
    return 0;
}
