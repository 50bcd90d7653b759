#include "orrin_block_cipher_rc5.h"
#include "orrin_error_codes.h"

#include "block_cipher_test_support.h"
#include "rc5_rfc2040_vectors.h"

#include <gtest/gtest.h>

#include <string>

using namespace crypto_test;
namespace ErrorCode = orrin::ErrorCode;

// No RC5 in the OpenSSL here, so the published vectors are the judge: the
// RC5-32/12/16 chain of the algorithm's description, and RC5-32/20 and
// RC5-64/24 vectors with 16- and 24-byte keys.
TEST(BlockCipherRc5, PublishedVectors)
{
    const struct {
        uint32_t block;
        uint32_t rounds;
        const char* key;
        const char* plain;
        const char* cipher;
    } vectors[] = {
        {8, 12, "00000000000000000000000000000000", "0000000000000000", "21a5dbee154b8f6d"},
        {8, 12, "915f4619be41b2516355a50110a9ce91", "21a5dbee154b8f6d", "f7c013ac5b2b8952"},
        {8, 12, "783348e75aeb0f2fd7b169bb8dc16787", "f7c013ac5b2b8952", "2f42b3b70369fc92"},
        {8, 12, "dc49db1375a5584f6485b413b5f12baf", "2f42b3b70369fc92", "65c178b284d197cc"},
        {8, 12, "5269f149d41ba0152497574d7f153125", "65c178b284d197cc", "eb44e415da319824"},
        {8, 20, "000102030405060708090a0b0c0d0e0f", "0001020304050607", "2a0edc0e9431ff73"},
        {16, 24, "000102030405060708090a0b0c0d0e0f1011121314151617", "000102030405060708090a0b0c0d0e0f",
         "a46772820edbce0235abea32ae7178da"},
    };
    for (const auto& v : vectors) {
        orrin::BlockCipherRc5 rc5;
        rc5.setBlockSize(v.block);
        rc5.setRounds(v.rounds);
        keyAndInit(rc5, unhex(v.key));
        EXPECT_EQ(encryptHex(rc5, v.plain), v.cipher) << v.key;
        EXPECT_EQ(decryptHex(rc5, v.cipher), v.plain) << v.key;
    }
}

// One CBC block is the cipher over plaintext XOR IV.
TEST(BlockCipherRc5, Rfc2040CbcVectors)
{
    for (const Rfc2040Vector& v : RFC2040_CBC_VECTORS) {
        SCOPED_TRACE(std::string(v.key) + " rounds " + std::to_string(v.rounds) + " iv " + v.iv);
        Data input = unhex(v.plain);
        const Data iv = unhex(v.iv);
        for (size_t i = 0; i < input.size(); ++i)
            input[i] ^= iv[i];
        orrin::BlockCipherRc5 rc5;
        rc5.setRounds(v.rounds);
        keyAndInit(rc5, unhex(v.key));
        EXPECT_EQ(encryptHex(rc5, hex(input)), v.cipher);
        EXPECT_EQ(decryptHex(rc5, v.cipher), hex(input));
    }
}

// With no rounds a block is only whitened by the first two table words,
// which for a fixed key are the same for every block: the difference of
// ciphertext and plaintext halves is constant.
TEST(BlockCipherRc5, ZeroRoundsOnlyWhiten)
{
    orrin::BlockCipherRc5 rc5;
    rc5.setRounds(0);
    keyAndInit(rc5, randomData(16));
    auto halves = [](const Data& d) {
        uint32_t a = 0, b = 0;
        for (int i = 3; i >= 0; --i) {
            a = (a << 8) | d[i];
            b = (b << 8) | d[4 + i];
        }
        return std::make_pair(a, b);
    };
    std::pair<uint32_t, uint32_t> whitening{};
    for (int i = 0; i < 3; ++i) {
        const Data plain = randomData(8);
        const auto p = halves(plain);
        const auto c = halves(unhex(encryptHex(rc5, hex(plain))));
        const std::pair<uint32_t, uint32_t> added{c.first - p.first, c.second - p.second};
        if (i > 0) {
            EXPECT_EQ(added, whitening);
        }
        whitening = added;
    }
}

TEST(BlockCipherRc5, ShapeAndKeyLimits)
{
    orrin::BlockCipherRc5 rc5;
    EXPECT_EQ(rc5.getBlockSize(), 8u);
    expectRaise([&] { rc5.init(); }, ErrorCode::NOT_FOUND, "Symmetric key is required.");
    const Data key = randomData(256);
    expectRaise([&] { rc5.setKey(key.data(), 256); }, ErrorCode::INVALID_ARGUMENT,
                "Invalid key length : specified = 256");
    expectRaise([&] { rc5.setRounds(256); }, ErrorCode::INVALID_ARGUMENT, "Invalid RC5 round. specified = 256");
    expectRaise([&] { rc5.setBlockSize(12); }, ErrorCode::INVALID_ARGUMENT, "Invalid RC5 block size. specified = 12");
    rc5.setBlockSize(16);
    EXPECT_EQ(rc5.getBlockSize(), 16u);
    // The longest key, the most rounds, both word sizes; a key that does not
    // fill its last 64-bit word.
    for (uint32_t block : {8u, 16u}) {
        for (uint32_t length : {255u, 13u}) {
            rc5.setBlockSize(block);
            rc5.setRounds(255);
            keyAndInit(rc5, Data(key.begin(), key.begin() + length));
            const std::string plain = hex(randomData(block));
            EXPECT_EQ(decryptHex(rc5, encryptHex(rc5, plain)), plain);
        }
    }
    rc5.setRounds(12);
    uint8_t area[16] = {};
    expectRaise([&] { rc5.encrypt(area, area); }, ErrorCode::ILLEGAL_STATE, "The cipher is not initialised.");
}
