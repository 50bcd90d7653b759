/*
 * Checks single DES against known answers and shows that the parity bits of the key play no part.
 * It also checks that triple DES with three equal keys gives the same result as single DES. Both
 * classes are tested for their key length, null key and uninitialised errors. The helpers take
 * keys and blocks as raw bytes or hex strings and set up the key and init before any block is
 * processed.
 */
#include "orrin_block_cipher_des.h"
#include "orrin_block_cipher_des_ede.h"
#include "orrin_error_codes.h"

#include "block_cipher_test_support.h"

#include <gtest/gtest.h>

using namespace crypto_test;
namespace ErrorCode = orrin::ErrorCode;

TEST(BlockCipherDes, PublishedKnownAnswers)
{
    const struct {
        const char* key;
        const char* plain;
        const char* cipher;
    } vectors[] = {
        {"133457799bbcdff1", "0123456789abcdef", "85e813540f0ab405"},
        {"0e329232ea6d0d73", "8787878787878787", "0000000000000000"},
        {"0101010101010101", "95f8a5e5dd31d900", "8000000000000000"},
        {"0101010101010101", "0000000000000000", "8ca64de9c1b123a7"},
    };
    for (const auto& v : vectors) {
        orrin::BlockCipherDes des;
        keyAndInit(des, unhex(v.key));
        // The key is appended to any failure, so the failing vector can be told apart.
        EXPECT_EQ(encryptHex(des, v.plain), v.cipher) << v.key;
        EXPECT_EQ(decryptHex(des, v.cipher), v.plain) << v.key;
    }
}

// The low bit of each key byte is parity and plays no part; weak keys work.
TEST(BlockCipherDes, ParityBitsIgnored)
{
    // Flipping the low bit of every byte changes only the parity bits, so the ciphertext below
    // must match the known answer for the unflipped key.
    Data key = unhex("133457799bbcdff1");
    for (uint8_t& b : key)
        b ^= 1;
    orrin::BlockCipherDes des;
    keyAndInit(des, key);
    EXPECT_EQ(encryptHex(des, "0123456789abcdef"), "85e813540f0ab405");
    // With this weak key, encrypting twice gives back the plaintext, and the cipher must accept it
    // rather than reject it.
    keyAndInit(des, unhex("0101010101010101"));
    EXPECT_EQ(encryptHex(des, encryptHex(des, "0123456789abcdef")), "0123456789abcdef");
}

TEST(BlockCipherDes, KeyChecks)
{
    orrin::BlockCipherDes des;
    // The block size is 8 even before a key is set.
    EXPECT_EQ(des.getBlockSize(), 8u);
    expectRaise([&] { des.init(); }, ErrorCode::NOT_FOUND, "Symmetric key is required.");
    const Data key = randomData(9);
    expectRaise([&] { des.setKey(key.data(), 9); }, ErrorCode::INVALID_ARGUMENT,
                "Invalid key length: specified = 9, required = 8.");
    expectRaise([&] { des.setKey(nullptr, 0); }, ErrorCode::ARGUMENT_REQUIRED, "");
    uint8_t block[8] = {};
    // The null key above was rejected, so the cipher was never initialised.
    expectRaise([&] { des.encrypt(block, block); }, ErrorCode::ILLEGAL_STATE, "The cipher is not initialised.");
}

TEST(BlockCipherDesEde, EqualKeysAreSingleDes)
{
    const Data key = randomData(8);
    Data triple = key;
    // The key is repeated three times to make 24 bytes. In encrypt, decrypt, encrypt with one key,
    // the first two steps cancel, leaving single DES.
    triple.insert(triple.end(), key.begin(), key.end());
    triple.insert(triple.end(), key.begin(), key.end());
    orrin::BlockCipherDes des;
    keyAndInit(des, key);
    orrin::BlockCipherDesEde ede;
    keyAndInit(ede, triple);
    EXPECT_EQ(ede.getBlockSize(), 8u);
    const std::string plain = hex(randomData(8));
    const std::string cipher = encryptHex(des, plain);
    EXPECT_EQ(encryptHex(ede, plain), cipher) << "key " << hex(key);
    EXPECT_EQ(decryptHex(ede, cipher), plain);
}

TEST(BlockCipherDesEde, KeyChecks)
{
    orrin::BlockCipherDesEde ede;
    expectRaise([&] { ede.init(); }, ErrorCode::NOT_FOUND, "Symmetric key is required.");
    const Data key = randomData(24);
    // Only 24-byte keys are accepted; 16 bytes is rejected even though it is a whole number of DES
    // keys.
    expectRaise([&] { ede.setKey(key.data(), 16); }, ErrorCode::INVALID_ARGUMENT,
                "Invalid key length : specified = 16, required = 24");
    expectRaise([&] { ede.setKey(nullptr, 24); }, ErrorCode::ARGUMENT_REQUIRED, "");
}
