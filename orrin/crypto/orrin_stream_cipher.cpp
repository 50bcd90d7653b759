/*
 * Checks a raw key argument, then passes either form of the key to the subclass's setSymmetricKey.
 */
#include "orrin_stream_cipher.h"

#include "orrin_system.h"

namespace orrin {

StreamCipher::~StreamCipher() = default;

void StreamCipher::setKey(const uint8_t* key, uint32_t length)
{
    // A null key is accepted only with length 0.
    if (key == nullptr && length != 0) {
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    }
    setSymmetricKey(key, length);
}

void StreamCipher::setKey(const cbytes& key)
{
    setSymmetricKey(key.data, key.length);
}

} // namespace orrin
