#ifndef ORRIN_MD5_HASHER_H
#define ORRIN_MD5_HASHER_H

#include "orrin_hasher.h"

#include <cstdint>

namespace orrin {

// MD5 (RFC 1321): 64-byte blocks, 16-byte digest. Kept for the places that
// need its exact output (derived addresses, legacy formats), not for security.
// init and the destructor wipe every trace of the previous message.
class Md5Hasher : public Hasher {
public:
    static constexpr uint32_t BLOCK_SIZE = 64;
    static constexpr uint32_t DIGEST_SIZE = 16;

    // Ready for a first message.
    Md5Hasher();
    ~Md5Hasher() override;

    // The view form of update and the Bytes form of finish stay visible
    // beside the overrides below.
    using Hasher::finish;
    using Hasher::update;

    void init() override;
    // Raises ErrorCode::ARGUMENT_REQUIRED for null data with a non-zero length.
    void update(const uint8_t* data, uint32_t length) override;
    // Raises ErrorCode::INDEX_OUT_OF_RANGE when `length` is below 16.
    uint32_t finish(uint8_t* buffer, uint32_t length) override;
    uint32_t size() const override;
    uint32_t blockSize() const override;

private:
    uint32_t state[4];
    uint32_t count[2]; // message length in bits, low word first
    uint8_t buffer[BLOCK_SIZE];
    uint8_t digest[DIGEST_SIZE];
    bool finished;
};

} // namespace orrin

#endif
