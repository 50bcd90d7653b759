#ifndef ORRIN_STREAM_DECRYPTOR_H
#define ORRIN_STREAM_DECRYPTOR_H

#include "orrin_stream_cipher_filter.h"

#include <cstdint>

namespace orrin {

// A stream cipher's decryption as a stream filter (see StreamCipherFilter).
class StreamDecryptor : public StreamCipherFilter {
public:
    // An empty cipher raises ErrorCode::ARGUMENT_REQUIRED.
    explicit StreamDecryptor(StreamCipherPtr cipher);
    ~StreamDecryptor() override;

protected:
    uint32_t transform(StreamCipher& cipher, uint8_t* out, const uint8_t* in, uint32_t length) override;
};

} // namespace orrin

#endif
