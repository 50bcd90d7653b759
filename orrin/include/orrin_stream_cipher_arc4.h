#ifndef ORRIN_STREAM_CIPHER_ARC4_H
#define ORRIN_STREAM_CIPHER_ARC4_H

#include "orrin_noncopyable.h"
#include "orrin_stream_cipher.h"

#include <cstdint>

namespace orrin {

// The RC4 stream cipher with keys of 1 to 255 bytes. Encryption and
// decryption are the same transformation.
class StreamCipherArc4 : public StreamCipher, private noncopyable {
public:
    // No key, indices 0, permutation all zero.
    StreamCipherArc4();
    // Wipes the key and the permutation.
    ~StreamCipherArc4() override;

    using StreamCipher::setKey;

    // A null key raises ErrorCode::ARGUMENT_REQUIRED; a length of 0 or above
    // 255 raises ErrorCode::INVALID_ARGUMENT "Invalid key length : specified
    // = %d".
    void setSymmetricKey(const uint8_t* key, uint32_t length) override;
    // Runs the key schedule and restarts the keystream; no key raises
    // ErrorCode::ILLEGAL_STATE "The symmetric key is not setted yet.".
    void init() override;
    // A length of 0 returns 0 (null areas allowed then); otherwise a null
    // area raises ErrorCode::ARGUMENT_REQUIRED. Before init, or after the key
    // changed, raises ErrorCode::ILLEGAL_STATE.
    uint32_t encrypt(uint8_t* out, const uint8_t* in, uint32_t length) override;
    uint32_t decrypt(uint8_t* out, const uint8_t* in, uint32_t length) override;

private:
    uint32_t i;
    uint32_t j;
    uint8_t key[255];
    uint32_t keyLength;
    bool ready;
    uint32_t s[256];
};

} // namespace orrin

#endif
