/*
 * Keys a block cipher and runs a single block through it in each direction, with hex text in and
 * out. keyAndInit sets the key before calling init. The two helpers size their output to the input
 * and treat any other returned count as a test failure.
 */
#ifndef VEXAL_TESTS_CRYPTO_BLOCK_CIPHER_TEST_SUPPORT_H
#define VEXAL_TESTS_CRYPTO_BLOCK_CIPHER_TEST_SUPPORT_H

// One-block encryption and decryption with any keyed block cipher.

#include "orrin_block_cipher.h"

#include "crypto_test_support.h"

namespace crypto_test {

inline void keyAndInit(orrin::BlockCipher& cipher, const Data& key)
{
    cipher.setKey(key.data(), static_cast<uint32_t>(key.size()));
    cipher.init();
}

inline std::string encryptHex(orrin::BlockCipher& cipher, const std::string& plainHex)
{
    const Data in = unhex(plainHex);
    Data out(in.size());
    // The output buffer has as many bytes as the input, and the expectation requires the cipher to
    // report writing exactly that many.
    EXPECT_EQ(cipher.encrypt(out.data(), in.data()), in.size());
    return hex(out);
}

inline std::string decryptHex(orrin::BlockCipher& cipher, const std::string& cipherHex)
{
    const Data in = unhex(cipherHex);
    Data out(in.size());
    EXPECT_EQ(cipher.decrypt(out.data(), in.data()), in.size());
    return hex(out);
}

} // namespace crypto_test

#endif
