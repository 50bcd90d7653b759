#ifndef VEXAL_TESTS_FUZZ_FUZZ_FILTER_H
#define VEXAL_TESTS_FUZZ_FUZZ_FILTER_H

// Drives a decoding filter over fuzzed text the way callers do: the input
// offered in pieces, the output taken through a small area, then finish.
// Malformed text may raise the library's exception; nothing else may go
// wrong.

#include "fuzz_input.h"
#include "orrin_exception.h"
#include "orrin_filter.h"

#include <cstdlib>
#include <string>

namespace fuzz {

inline void runFilter(orrin::Filter& filter, FuzzInput& input)
{
    const uint32_t piece = 1 + input.takeByte() % 64;
    const uint32_t area = 1 + input.takeByte() % 64;
    const std::string text = input.takeRest();
    std::string room(area, '\0');
    uint8_t* out = reinterpret_cast<uint8_t*>(&room[0]);
    const uint8_t* in = reinterpret_cast<const uint8_t*>(text.data());
    try {
        filter.init();
        size_t pos = 0;
        uint32_t idle = 0;
        while (pos < text.size()) {
            const uint32_t offered = uint32_t(text.size() - pos < piece ? text.size() - pos : piece);
            uint32_t produced = 0, consumed = 0;
            filter.update(out, area, &produced, in + pos, offered, &consumed);
            if (produced > area || consumed > offered)
                std::abort();
            pos += consumed;
            idle = produced == 0 && consumed == 0 ? idle + 1 : 0;
            if (idle > 4)
                std::abort(); // no progress with room to spare
        }
        for (uint32_t rounds = 0;; ++rounds) {
            uint32_t produced = 0;
            const bool done = filter.finish(out, area, &produced);
            if (produced > area || rounds > text.size() + 16)
                std::abort();
            if (done)
                break;
        }
    } catch (const orrin::exception&) {
    }
}

} // namespace fuzz

#endif
