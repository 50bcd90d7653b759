#ifndef ORRIN_BLOCK_CIPHER_DES_H
#define ORRIN_BLOCK_CIPHER_DES_H

#include "orrin_block_cipher.h"
#include "orrin_noncopyable.h"

#include <array>
#include <cstdint>

namespace orrin {

// DES (FIPS 46-3): 8-byte key (parity bits ignored, weak keys accepted),
// 8-byte block. Table-driven: the permutations go byte by byte through
// lookup tables and each round's f-function is eight lookups in SBOX.
class BlockCipherDes : public BlockCipher, private noncopyable {
public:
    typedef std::array<std::array<uint32_t, 64>, 8> Tables;

    // Permuted choice 2 by slices: table s maps the six key-schedule bits of
    // slice s (slices 0 to 3 from the half C, 4 to 7 from D, the bits PC2
    // keeps in ascending order) to their places in the round key, whose
    // first word holds the 6-bit groups 1 to 4 and the second groups 5 to 8,
    // one per byte from the least significant up.
    static const Tables KEYSCH;
    // The eight S-boxes indexed by their 6-bit input (the first input bit
    // the most significant), each 4-bit output already moved through P
    // into its place in the 32-bit half (bit 1 the most significant).
    static const Tables SBOX;

    BlockCipherDes();
    // Wipes the key and the round keys.
    ~BlockCipherDes() override;

    using BlockCipher::setKey;

    // Keys of 8 bytes; another length raises ErrorCode::INVALID_ARGUMENT
    // "Invalid key length: specified = %d, required = 8.".
    void setSymmetricKey(const uint8_t* key, uint32_t length) override;
    // No key raises ErrorCode::NOT_FOUND "Symmetric key is required.".
    void init() override;
    // Before init, or after the key changed, raise ErrorCode::ILLEGAL_STATE.
    uint32_t encrypt(uint8_t* out, const uint8_t* in) override;
    uint32_t decrypt(uint8_t* out, const uint8_t* in) override;
    uint32_t getBlockSize() override;

private:
    void crypt(uint8_t* out, const uint8_t* in, bool forward);

    uint8_t key[8];
    uint32_t keyLength;
    bool ready;
    uint32_t roundKeys[16][2];
};

} // namespace orrin

#endif
