#ifndef ORRIN_SHA2_HASHER_H
#define ORRIN_SHA2_HASHER_H

#include "orrin_hasher.h"

#include <cstdint>

namespace orrin {

// The SHA-2 family (FIPS 180-4) chosen by digest length in bits: SHA-224 and
// SHA-256 on 64-byte blocks, SHA-384 and SHA-512 on 128-byte blocks. SHA-224
// and SHA-256 use the processor's SHA instructions when it has them (see
// ShaExtensions). The context functions are public so that code which keeps
// many digests in flight can hold bare contexts instead of objects.
// init and the destructor wipe every trace of the previous message.
class Sha2Hasher : public Hasher {
public:
    struct MdContext {
        union {
            uint64_t h64[8]; // SHA-384/512
            uint32_t h32[8]; // SHA-224/256
        } state;
        uint8_t buffer[128];  // the block being filled (64 bytes used by SHA-224/256)
        uint32_t length[2];   // message length in bytes, low word first
        uint32_t waiting;     // bytes waiting in `buffer`
        uint32_t digestSize;  // bytes written by the finish function
    };

    // `bits` is 224, 256, 384 or 512; anything else raises ErrorCode::ARGUMENT_REQUIRED.
    explicit Sha2Hasher(uint32_t bits);
    ~Sha2Hasher() override;

    // The view form of update and the Bytes form of finish stay visible
    // beside the overrides below.
    using Hasher::finish;
    using Hasher::update;

    void init() override;
    // Raises ErrorCode::ARGUMENT_REQUIRED for null data with a non-zero length.
    void update(const uint8_t* data, uint32_t length) override;
    // Raises ErrorCode::INDEX_OUT_OF_RANGE when `length` is below size().
    uint32_t finish(uint8_t* buffer, uint32_t length) override;
    uint32_t size() const override;
    uint32_t blockSize() const override;

    // Start a context for the named function.
    static void init224(MdContext& ctx);
    static void init256(MdContext& ctx);
    static void init384(MdContext& ctx);
    static void init512(MdContext& ctx);
    // Feed bytes to a context started by init224/256 or init384/512. Null
    // data with a non-zero length raises ErrorCode::ARGUMENT_REQUIRED.
    static void update256(MdContext& ctx, const uint8_t* data, uint32_t length);
    static void update512(MdContext& ctx, const uint8_t* data, uint32_t length);
    // Pad the message and write ctx.digestSize bytes of digest to `out`; the
    // context must be started again before its next message.
    static void finish256(MdContext& ctx, uint8_t* out);
    static void finish512(MdContext& ctx, uint8_t* out);

private:
    // Zeros the chaining values, the buffered block, the counters and the
    // digest: what they held (HMAC key pads, passwords, seeds) must not
    // outlive the message. Run by init and by the destructor.
    void wipe();

    using InitFunction = void (*)(MdContext&);
    using UpdateFunction = void (*)(MdContext&, const uint8_t*, uint32_t);
    using FinishFunction = void (*)(MdContext&, uint8_t*);

    InitFunction initFunction;
    UpdateFunction updateFunction;
    FinishFunction finishFunction;
    MdContext context;
    uint8_t digest[64];
    uint32_t digestSize;
    bool finished;
};

} // namespace orrin

#endif
