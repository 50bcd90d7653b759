/*
 * A StreamCipherFilter whose transform decrypts, so every update of the filter runs the cipher's
 * decrypt on the bytes passing through.
 */
#include "orrin_stream_decryptor.h"

namespace orrin {

StreamDecryptor::StreamDecryptor(StreamCipherPtr cipher) : StreamCipherFilter(cipher)
{
}

StreamDecryptor::~StreamDecryptor() = default;

uint32_t StreamDecryptor::transform(StreamCipher& cipher, uint8_t* out, const uint8_t* in, uint32_t length)
{
    return cipher.decrypt(out, in, length);
}

} // namespace orrin
