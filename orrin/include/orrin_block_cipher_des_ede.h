#ifndef ORRIN_BLOCK_CIPHER_DES_EDE_H
#define ORRIN_BLOCK_CIPHER_DES_EDE_H

#include "orrin_block_cipher.h"
#include "orrin_block_cipher_des.h"
#include "orrin_noncopyable.h"

#include <cstdint>

namespace orrin {

// Triple DES with three keys, encrypt-decrypt-encrypt; 24-byte key (the
// three DES keys in order), 8-byte block.
class BlockCipherDesEde : public BlockCipher, private noncopyable {
public:
    BlockCipherDesEde();
    // The members wipe their keys; the intermediate blocks are wiped after
    // each call.
    ~BlockCipherDesEde() override;

    using BlockCipher::setKey;

    // Keys of 24 bytes (the two-key form of 16 bytes is not taken); another
    // length raises ErrorCode::INVALID_ARGUMENT "Invalid key length :
    // specified = %d, required = 24".
    void setSymmetricKey(const uint8_t* key, uint32_t length) override;
    // No key raises ErrorCode::NOT_FOUND "Symmetric key is required.".
    void init() override;
    uint32_t encrypt(uint8_t* out, const uint8_t* in) override;
    uint32_t decrypt(uint8_t* out, const uint8_t* in) override;
    uint32_t getBlockSize() override;

private:
    BlockCipherDes first;
    BlockCipherDes second;
    BlockCipherDes third;
};

} // namespace orrin

#endif
