#ifndef ORRIN_STREAM_UTIL_H
#define ORRIN_STREAM_UTIL_H

#include "orrin_istream.h"
#include "orrin_ostream.h"

#include <cstdint>

namespace orrin {

class StreamUtil {
public:
    // Copies in up to its end into out through one pooled 4096-byte buffer;
    // returns the number of bytes copied. Errors of either stream pass on.
    static uint64_t copy(Ostream& out, Istream& in);
};

} // namespace orrin

#endif
