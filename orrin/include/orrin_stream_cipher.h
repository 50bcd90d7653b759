#ifndef ORRIN_STREAM_CIPHER_H
#define ORRIN_STREAM_CIPHER_H

#include "orrin_cbytes.h"
#include "orrin_smart_ptr.h"

#include <cstdint>

namespace orrin {

// A keyed keystream generator: setKey, init, then encrypt/decrypt calls that
// continue the keystream, so a message may pass in pieces of any size.
class StreamCipher {
public:
    // Stores a copy of the key after checking its length; it takes effect
    // at the next init.
    virtual void setSymmetricKey(const uint8_t* key, uint32_t length) = 0;

    virtual ~StreamCipher();

    // Null key with a non-zero length raises ErrorCode::ARGUMENT_REQUIRED;
    // otherwise as setSymmetricKey.
    virtual void setKey(const uint8_t* key, uint32_t length);
    // The view's pointer and length, as setSymmetricKey.
    virtual void setKey(const cbytes& key);

    // (Re)starts the keystream from the stored key.
    virtual void init() = 0;

    // Transform `length` bytes from `in` to `out` (which may be the same
    // area), continuing the keystream; return the count.
    virtual uint32_t encrypt(uint8_t* out, const uint8_t* in, uint32_t length) = 0;
    virtual uint32_t decrypt(uint8_t* out, const uint8_t* in, uint32_t length) = 0;
};

typedef smart_ptr<StreamCipher> StreamCipherPtr;

} // namespace orrin

#endif
