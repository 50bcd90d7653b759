#ifndef ORRIN_BLOCK_CIPHER_RC2_H
#define ORRIN_BLOCK_CIPHER_RC2_H

#include "orrin_block_cipher.h"
#include "orrin_noncopyable.h"

#include <array>
#include <cstdint>

namespace orrin {

// RC2 (RFC 2268) with keys of 1 to 128 bytes and an effective key length of
// eight times the key length; 8-byte block.
class BlockCipherRc2 : public BlockCipher, private noncopyable {
public:
    // PITABLE of RFC 2268: a permutation of the byte values from the digits
    // of pi.
    static const std::array<uint8_t, 256> KEYSCH;

    BlockCipherRc2();
    // Wipes the key and the expanded key.
    ~BlockCipherRc2() override;

    using BlockCipher::setKey;

    // Keys of 1 to 128 bytes; another length raises
    // ErrorCode::INVALID_ARGUMENT "Invalid key length : specified = %d".
    void setSymmetricKey(const uint8_t* key, uint32_t length) override;
    // No key raises ErrorCode::NOT_FOUND "Symmetric key is required.".
    void init() override;
    // Before init, or after the key changed, raise ErrorCode::ILLEGAL_STATE.
    uint32_t encrypt(uint8_t* out, const uint8_t* in) override;
    uint32_t decrypt(uint8_t* out, const uint8_t* in) override;
    uint32_t getBlockSize() override;

private:
    void checkReady() const;

    uint8_t key[128];
    uint8_t keyLength;
    bool ready;
    uint16_t expanded[64];
};

} // namespace orrin

#endif
