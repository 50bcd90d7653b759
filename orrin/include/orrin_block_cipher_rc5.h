#ifndef ORRIN_BLOCK_CIPHER_RC5_H
#define ORRIN_BLOCK_CIPHER_RC5_H

#include "orrin_block_cipher.h"
#include "orrin_noncopyable.h"

#include <cstdint>

namespace orrin {

// RC5 (RFC 2040) with 32-bit words (8-byte block, the default) or 64-bit
// words (16-byte block), keys of 1 to 255 bytes and 0 to 255 rounds
// (16 by default).
class BlockCipherRc5 : public BlockCipher, private noncopyable {
public:
    // No key, 16 rounds, an 8-byte block.
    BlockCipherRc5();
    // Wipes the key and the expanded key table.
    ~BlockCipherRc5() override;

    using BlockCipher::setKey;

    // Keys of 1 to 255 bytes; another length raises
    // ErrorCode::INVALID_ARGUMENT "Invalid key length : specified = %d".
    void setSymmetricKey(const uint8_t* key, uint32_t length) override;
    // No key raises ErrorCode::NOT_FOUND "Symmetric key is required.".
    void init() override;
    // Before init, or after the key, block size or rounds changed, raise
    // ErrorCode::ILLEGAL_STATE.
    uint32_t encrypt(uint8_t* out, const uint8_t* in) override;
    uint32_t decrypt(uint8_t* out, const uint8_t* in) override;
    uint32_t getBlockSize() override;

    // 8 or 16; another size raises ErrorCode::INVALID_ARGUMENT "Invalid RC5
    // block size. specified = %d".
    virtual void setBlockSize(uint32_t size);
    // 0 to 255; more raises ErrorCode::INVALID_ARGUMENT "Invalid RC5 round.
    // specified = %d".
    virtual void setRounds(uint32_t rounds);

private:
    template <class Word>
    void expandKey(Word* table);
    void checkReady() const;

    uint8_t key[255];
    uint32_t keyLength;
    uint32_t rounds;
    uint32_t blockLength;
    bool ready;
    // 2 * (rounds + 1) words of 32 bits (8-byte block) or 64 bits.
    union {
        uint32_t words32[512];
        uint64_t words64[512];
    } table;
};

} // namespace orrin

#endif
