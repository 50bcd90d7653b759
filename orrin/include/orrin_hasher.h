#ifndef ORRIN_HASHER_H
#define ORRIN_HASHER_H

#include "orrin_accumulator.h"

#include <cstdint>

namespace orrin {

// An accumulator whose result is a digest of fixed size that can be written
// straight into the caller's memory.
class Hasher : public Accumulator {
public:
    using Accumulator::update;

    // The digest as a new Bytes of size() bytes, by the buffer form below
    // (so it finishes the message the same way).
    Bytes finish() override;

    // Writes the digest of the message at the start of `buffer` and returns
    // its size. The first call after init() finishes the message; later calls
    // return the same digest, and bytes fed after it do not change it until
    // the next init(). A buffer shorter than size() raises ErrorCode::INDEX_OUT_OF_RANGE and leaves the
    // hasher as it was.
    virtual uint32_t finish(uint8_t* buffer, uint32_t length) = 0;

    // The digest size in bytes.
    virtual uint32_t size() const = 0;

    // The length in bytes of the blocks the compression function takes;
    // keyed constructions (HMAC, the PKCS#12 key derivation) pad to it.
    virtual uint32_t blockSize() const = 0;
};

typedef smart_ptr<Hasher> HasherPtr;

} // namespace orrin

#endif
