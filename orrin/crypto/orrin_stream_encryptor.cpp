/*
 * A StreamCipherFilter whose transform encrypts, so every update of the filter runs the cipher's
 * encrypt on the bytes passing through.
 */
#include "orrin_stream_encryptor.h"

namespace orrin {

StreamEncryptor::StreamEncryptor(StreamCipherPtr cipher) : StreamCipherFilter(cipher)
{
}

StreamEncryptor::~StreamEncryptor() = default;

uint32_t StreamEncryptor::transform(StreamCipher& cipher, uint8_t* out, const uint8_t* in, uint32_t length)
{
    return cipher.encrypt(out, in, length);
}

} // namespace orrin
