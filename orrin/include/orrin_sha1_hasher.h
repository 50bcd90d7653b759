#ifndef ORRIN_SHA1_HASHER_H
#define ORRIN_SHA1_HASHER_H

#include "orrin_hasher.h"

#include <cstdint>

namespace orrin {

// SHA-1 (FIPS 180-4): 64-byte blocks, 20-byte digest. Uses the processor's
// SHA instructions when it has them (see ShaExtensions).
// init and the destructor wipe every trace of the previous message.
class Sha1Hasher : public Hasher {
public:
    static constexpr uint32_t BLOCK_SIZE = 64;
    static constexpr uint32_t DIGEST_SIZE = 20;

    // Ready for a first message.
    Sha1Hasher();
    ~Sha1Hasher() override;

    // The view form of update and the Bytes form of finish stay visible
    // beside the overrides below.
    using Hasher::finish;
    using Hasher::update;

    void init() override;
    // Raises ErrorCode::ARGUMENT_REQUIRED for null data with a non-zero length.
    void update(const uint8_t* data, uint32_t length) override;
    // Raises ErrorCode::INDEX_OUT_OF_RANGE when `length` is below 20.
    uint32_t finish(uint8_t* buffer, uint32_t length) override;
    uint32_t size() const override;
    uint32_t blockSize() const override;

private:
    uint32_t state[5];
    uint32_t count[2]; // message length in bits, low word first
    uint8_t buffer[BLOCK_SIZE];
    uint8_t digest[DIGEST_SIZE];
    bool finished;
};

} // namespace orrin

#endif
