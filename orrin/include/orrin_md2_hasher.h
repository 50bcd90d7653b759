#ifndef ORRIN_MD2_HASHER_H
#define ORRIN_MD2_HASHER_H

#include "orrin_hasher.h"

#include <cstdint>

namespace orrin {

// MD2 (RFC 1319): 16-byte blocks, 16-byte digest. Only for reading old
// certificates and signatures that still name it.
// init and the destructor wipe every trace of the previous message.
class Md2Hasher : public Hasher {
public:
    static constexpr uint32_t BLOCK_SIZE = 16;
    static constexpr uint32_t DIGEST_SIZE = 16;

    // Ready for a first message.
    Md2Hasher();
    ~Md2Hasher() override;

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
    // Zeros the chaining values, the buffered block, the counters and the
    // digest: what they held (HMAC key pads, passwords, seeds) must not
    // outlive the message. Run by init and by the destructor.
    void wipe();

    uint32_t count; // bytes waiting in `buffer`
    uint8_t buffer[BLOCK_SIZE];
    uint32_t state[16];
    uint32_t checksum[16];
    uint8_t digest[DIGEST_SIZE];
    bool finished;
};

} // namespace orrin

#endif
