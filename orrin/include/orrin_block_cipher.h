#ifndef ORRIN_BLOCK_CIPHER_H
#define ORRIN_BLOCK_CIPHER_H

#include "orrin_cbytes.h"
#include "orrin_smart_ptr.h"

#include <cstdint>

namespace orrin {

// A block cipher keyed once and then applied to single blocks. Calling
// order: setKey (and the cipher's own shape setters), init, then any number
// of encrypt/decrypt calls; after a change of key or shape init must run
// again. Concrete ciphers wipe their key and schedules when released and
// raise ErrorCode::ILLEGAL_STATE from encrypt/decrypt when no schedule
// matches the current settings.
class BlockCipher {
public:
    // Stores a copy of the key, checked against the cipher's key lengths;
    // it takes effect at the next init. A null key raises
    // ErrorCode::ARGUMENT_REQUIRED; a length the cipher does not take raises
    // ErrorCode::INVALID_ARGUMENT; either leaves the previous key in place.
    virtual void setSymmetricKey(const uint8_t* key, uint32_t length) = 0;

    virtual ~BlockCipher();

    // Null key with a non-zero length raises ErrorCode::ARGUMENT_REQUIRED;
    // otherwise as setSymmetricKey.
    virtual void setKey(const uint8_t* key, uint32_t length);
    // The view's pointer and length, as setSymmetricKey.
    virtual void setKey(const cbytes& key);

    // Builds the key schedule from the stored key and shape.
    virtual void init() = 0;

    // Transforms exactly one block from `in` to `out` (which may be the
    // same area) and returns the block length.
    virtual uint32_t encrypt(uint8_t* out, const uint8_t* in) = 0;
    virtual uint32_t decrypt(uint8_t* out, const uint8_t* in) = 0;

    // The block length in bytes.
    virtual uint32_t getBlockSize() = 0;

    // Decrypts `count` consecutive blocks from `in` to `out` (areas that do
    // not overlap). The base calls decrypt block by block; a cipher that can
    // work on several blocks at once overrides it, which is what makes CBC
    // decryption fast.
    virtual void decryptBlocks(uint8_t* out, const uint8_t* in, uint32_t count);
};

typedef smart_ptr<BlockCipher> BlockCipherPtr;

} // namespace orrin

#endif
