#ifndef ORRIN_ACCUMULATOR_H
#define ORRIN_ACCUMULATOR_H

#include "orrin_bytes.h"
#include "orrin_cbytes.h"
#include "orrin_smart_ptr.h"

#include <cstdint>

namespace orrin {

class Ostream;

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
    // raises ErrorCode::ARGUMENT_REQUIRED.
    virtual void update(const uint8_t* data, uint32_t length) = 0;

    // Adds the bytes of the view, as the pointer form does.
    virtual void update(const cbytes& data);

    // The result of the message.
    virtual Bytes finish() = 0;

    // One whole message: init, the bytes, and the result. Null data with a
    // non-zero length raises ErrorCode::ARGUMENT_REQUIRED. Whatever the object held before is
    // discarded, so one object serves any number of messages.
    Bytes computeToBytes(const uint8_t* data, uint32_t length);
    Bytes computeToBytes(const cbytes& data);
    Bytes computeToBytes(const Bytes& data);

    // computeToBytes, then one write of the result to `out`; errors of the
    // stream pass through. Null data with a non-zero length raises ErrorCode::ARGUMENT_REQUIRED.
    void compute(Ostream& out, const uint8_t* data, uint32_t length);
    void compute(Ostream& out, const cbytes& data);
    // computeToBytes into a buffer, whose previous content is replaced.
    void compute(const cbytes& data, Bytes& out);
};

typedef smart_ptr<Accumulator> AccumulatorPtr;

} // namespace orrin

#endif
