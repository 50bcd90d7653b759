#ifndef ORRIN_BLOCK_CIPHER_AES_H
#define ORRIN_BLOCK_CIPHER_AES_H

#include "orrin_block_cipher.h"
#include "orrin_noncopyable.h"

#include <array>
#include <cstdint>

namespace orrin {

// Rijndael with 16-, 24- or 32-byte keys and blocks (AES is the 16-byte
// block). Table-driven; with a 16-byte block it runs on the processor's AES
// instructions when it has them (see AesInstructions), which also take the
// key-dependent table lookups out of the timing.
class BlockCipherAes : public BlockCipher, private noncopyable {
public:
    // AES S-box and its inverse.
    static const std::array<uint8_t, 256> SBOX_REG;
    static const std::array<uint8_t, 256> SBOX_INV;
    // Antilogarithms and logarithms of GF(2^8) (polynomial 0x11B) to base 03;
    // F28_LOG of 0 and of 1 are both 0, F28_EXP of 255 is 1.
    static const std::array<uint8_t, 256> F28_EXP;
    static const std::array<uint8_t, 256> F28_LOG;
    // Round constants 01, 02, 04, ...: powers of x in GF(2^8).
    static const std::array<uint8_t, 30> RC;
    // Forward round tables: TR0[x] holds 2S[x], S[x], S[x], 3S[x] from its
    // least significant byte up; TR1 to TR3 are TR0 rotated left by 8, 16, 24.
    static const std::array<uint32_t, 256> TR0, TR1, TR2, TR3;
    // Inverse round tables: TI0[x] holds 0E Si[x], 09 Si[x], 0D Si[x],
    // 0B Si[x]; TI1 to TI3 are TI0 rotated left by 8, 16, 24.
    static const std::array<uint32_t, 256> TI0, TI1, TI2, TI3;

    // No key, a 16-byte block.
    BlockCipherAes();
    // Wipes the key and both schedules.
    ~BlockCipherAes() override;

    using BlockCipher::setKey;

    // Keys of 16, 24 or 32 bytes; another length raises
    // ErrorCode::INVALID_ARGUMENT "Invalid key length: specified = %u,
    // required = 16 or 24 or 32.".
    void setSymmetricKey(const uint8_t* key, uint32_t length) override;
    // No key raises ErrorCode::NOT_FOUND "Symmetric key is required.".
    void init() override;
    // Before init, or after the key or block size changed, raise
    // ErrorCode::ILLEGAL_STATE.
    uint32_t encrypt(uint8_t* out, const uint8_t* in) override;
    uint32_t decrypt(uint8_t* out, const uint8_t* in) override;
    uint32_t getBlockSize() override;
    // Several blocks at once on the processor's AES instructions.
    void decryptBlocks(uint8_t* out, const uint8_t* in, uint32_t count) override;

    // 16, 24 or 32; another size raises ErrorCode::INVALID_ARGUMENT
    // "Invalid AES block size. specified = %d".
    virtual void setBlockSize(uint32_t size);

private:
    static constexpr uint32_t MAX_ROUND_WORDS = 8 * 15;

    void expandKey();
    void makeDecryptionKeys();
    void checkReady() const;

    uint8_t key[32];
    uint32_t keyLength;
    uint32_t blockLength;
    uint32_t rounds;       // 0 while no schedule matches the settings
    bool useInstructions;  // set by init
    uint32_t encKeys[MAX_ROUND_WORDS];
    uint32_t decKeys[MAX_ROUND_WORDS];
};

} // namespace orrin

#endif
