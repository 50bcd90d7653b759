/*
 * setKey checks the pointer and forwards to setSymmetricKey. decryptBlocks falls back to one
 * decrypt call per block, stepping getBlockSize bytes each time.
 */
#include "orrin_block_cipher.h"

#include "orrin_system.h"

namespace orrin {

BlockCipher::~BlockCipher() = default;

void BlockCipher::setKey(const uint8_t* key, uint32_t length)
{
    if (key == nullptr && length != 0) {
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    }
    setSymmetricKey(key, length);
}

void BlockCipher::setKey(const cbytes& key)
{
    setSymmetricKey(key.data, key.length);
}

void BlockCipher::decryptBlocks(uint8_t* out, const uint8_t* in, uint32_t count)
{
    const uint32_t length = getBlockSize();
    for (uint32_t i = 0; i < count; ++i)
        decrypt(out + i * length, in + i * length);
}

} // namespace orrin
