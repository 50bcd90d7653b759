/*
 * Checks RC2 against RFC 2268 vectors and spot-checks the two ends of the exported KEYSCH table.
 * It also round-trips a random block with keys of 1 and 128 bytes and rejects lengths of 0 and
 * 129. One cipher object is re-keyed across the lengths, which shows that a new key and init
 * replace the old schedule.
 */
#include "orrin_block_cipher_rc2.h"
#include "orrin_error_codes.h"

#include "block_cipher_test_support.h"

#include <gtest/gtest.h>

using namespace crypto_test;
namespace ErrorCode = orrin::ErrorCode;

// The RFC 2268 vectors whose effective key length is eight times the key
// length, the only kind this cipher makes.
TEST(BlockCipherRc2, Rfc2268Vectors)
{
    const struct {
        const char* key;
        const char* plain;
        const char* cipher;
    } vectors[] = {
        {"ffffffffffffffff", "ffffffffffffffff", "278b27e42e2f0d49"},
        {"3000000000000000", "1000000000000001", "30649edf9be7d2c2"},
        {"88bca90e90875a7f0f79c384627bafb2", "0000000000000000", "2269552ab0f85ca6"},
    };
    for (const auto& v : vectors) {
        orrin::BlockCipherRc2 rc2;
        keyAndInit(rc2, unhex(v.key));
        EXPECT_EQ(encryptHex(rc2, v.plain), v.cipher) << v.key;
        // Decryption must also reverse each vector exactly.
        EXPECT_EQ(decryptHex(rc2, v.cipher), v.plain) << v.key;
    }
    EXPECT_EQ(orrin::BlockCipherRc2::KEYSCH[0], 0xD9);
    EXPECT_EQ(orrin::BlockCipherRc2::KEYSCH[255], 0xAD);
}

TEST(BlockCipherRc2, KeyLengthsOneTo128)
{
    orrin::BlockCipherRc2 rc2;
    EXPECT_EQ(rc2.getBlockSize(), 8u);
    expectRaise([&] { rc2.init(); }, ErrorCode::NOT_FOUND, "Symmetric key is required.");
    // These are the shortest and longest accepted key lengths, applied in turn to the same object.
    for (uint32_t length : {1u, 128u}) {
        keyAndInit(rc2, randomData(length));
        const std::string plain = hex(randomData(8));
        EXPECT_EQ(decryptHex(rc2, encryptHex(rc2, plain)), plain);
    }
    const Data key = randomData(129);
    expectRaise([&] { rc2.setKey(key.data(), 129); }, ErrorCode::INVALID_ARGUMENT,
                "Invalid key length : specified = 129");
    // A zero length with a non-null pointer is a length error, INVALID_ARGUMENT, not
    // ARGUMENT_REQUIRED.
    expectRaise([&] { rc2.setKey(key.data(), 0); }, ErrorCode::INVALID_ARGUMENT, "Invalid key length : specified = 0");
}
