#ifndef ORRIN_ACCUMULATOR_H
#define ORRIN_ACCUMULATOR_H

#include <cstdint>

namespace orrin {

// Anything that consumes a message in pieces and produces one result at the
// end: the hashers, and the keyed and signing accumulators built on them.
// A message starts with init(), takes any number of update() calls and ends
// with the result; the same object then serves the next message after init().
class Accumulator {
public:
    virtual ~Accumulator();

    // Starts a new message, forgetting everything fed before.
    virtual void init() = 0;

    // Adds `length` bytes at `data` to the message. A length of 0 does
    // nothing (data may then be null); null data with a non-zero length
    // raises 0xAA022.
    virtual void update(const uint8_t* data, uint32_t length) = 0;
};

} // namespace orrin

#endif
