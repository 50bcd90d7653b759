/*
 * Reads a run of codes that are all in, or all not in, a character set.
 */
#include "orrin_char_reader.h"

namespace orrin {

uint32_t CharReader::readRun(uint32_t* codes, uint32_t max, const CharBmp& set, bool member)
{
    uint32_t n = 0;
    // Each code is peeked first and read only if it matches, so the first mismatch stays unread;
    // codes may be null to skip the run, and the count read is returned.
    while (n < max && !isEnd()) {
        uint32_t code = peek(static_cast<uint32_t*>(nullptr));
        if (set.check(code) != member)
            break;
        read(static_cast<uint32_t*>(nullptr));
        if (codes != nullptr)
            codes[n] = code;
        ++n;
    }
    return n;
}

} // namespace orrin
