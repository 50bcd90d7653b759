/*
 * Builds CBC encryptors and decryptors from a block cipher, a key and an IV, then pushes a whole
 * input through them in one filter call. makeOperation sets the key on the given cipher, then
 * hands it and the IV to a fresh CBC operation. Both directions default to padding flags of 0.
 */
#ifndef VEXAL_TESTS_CRYPTO_CBC_TEST_SUPPORT_H
#define VEXAL_TESTS_CRYPTO_CBC_TEST_SUPPORT_H

// Keyed CBC filters over any block cipher, for the CBC tests.

#include "orrin_block_cipher.h"
#include "orrin_cbc_block_decryptor.h"
#include "orrin_cbc_block_encryptor.h"
#include "orrin_cbc_block_operation.h"

#include "crypto_test_support.h"

namespace crypto_test {

inline orrin::CbcBlockOperationPtr makeOperation(orrin::BlockCipherPtr cipher, const Data& key, const Data& iv)
{
    // The key is set on the cipher object passed in, so any other holder of that cipher sees the
    // new key too.
    cipher->setKey(key.data(), static_cast<uint32_t>(key.size()));
    orrin::CbcBlockOperationPtr operation = orrin::CbcBlockOperationPtr::create();
    operation->setAlgorithm(cipher);
    operation->setIv(iv.data(), static_cast<uint32_t>(iv.size()));
    return operation;
}

inline Data cbcEncrypt(orrin::BlockCipherPtr cipher, const Data& key, const Data& iv, const Data& data,
                       uint32_t paddingFlags = 0)
{
    // Padding flags are applied before filterAll passes all the data to computeToBytes in one
    // call.
    orrin::CbcBlockEncryptor encryptor(makeOperation(cipher, key, iv));
    encryptor.setPaddingFlags(paddingFlags);
    return filterAll(encryptor, data);
}

inline Data cbcDecrypt(orrin::BlockCipherPtr cipher, const Data& key, const Data& iv, const Data& data,
                       uint32_t paddingFlags = 0)
{
    orrin::CbcBlockDecryptor decryptor(makeOperation(cipher, key, iv));
    decryptor.setPaddingFlags(paddingFlags);
    return filterAll(decryptor, data);
}

} // namespace crypto_test

#endif
