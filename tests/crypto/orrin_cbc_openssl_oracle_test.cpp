// CBC encryption and decryption with every block cipher that OpenSSL also
// has, judged by `openssl enc` on fresh random keys, IVs and data, with and
// without padding and in both directions; ciphertexts that hold no padded
// last block are refused as `openssl enc -d` refuses them.

#include "orrin_error_codes.h"
#include "prerequisite.h"
#include "orrin_aes_instructions.h"
#include "orrin_block_cipher_aes.h"
#include "orrin_block_cipher_des.h"
#include "orrin_block_cipher_des_ede.h"
#include "orrin_block_cipher_rc2.h"

#include "cbc_test_support.h"

#include <gtest/gtest.h>

#include <functional>

using namespace crypto_test;

namespace {

struct CipherCase {
    const char* name;     // OpenSSL's cipher name
    uint32_t keyLength;
    bool legacy;          // only in OpenSSL's legacy provider
    std::function<orrin::BlockCipherPtr()> make;
};

template <class T>
orrin::BlockCipherPtr make()
{
    return orrin::smart_ptr<T>::create();
}

const CipherCase CASES[] = {
    {"aes-128-cbc", 16, false, make<orrin::BlockCipherAes>},
    {"aes-192-cbc", 24, false, make<orrin::BlockCipherAes>},
    {"aes-256-cbc", 32, false, make<orrin::BlockCipherAes>},
    {"des-ede3-cbc", 24, false, make<orrin::BlockCipherDesEde>},
    {"des-cbc", 8, true, make<orrin::BlockCipherDes>},
    {"rc2-cbc", 16, true, make<orrin::BlockCipherRc2>},
    {"rc2-64-cbc", 8, true, make<orrin::BlockCipherRc2>},
    {"rc2-40-cbc", 5, true, make<orrin::BlockCipherRc2>},
};

std::string encArguments(const CipherCase& c, const char* direction, const Data& key, const Data& iv, bool pad)
{
    std::string args = std::string("enc ") + direction + " -" + c.name + " -K " + hex(key) + " -iv " + hex(iv);
    if (!pad)
        args += " -nopad";
    if (c.legacy)
        args += " -provider legacy -provider default";
    return args;
}

// One cipher over lengths around the block boundary and a random one (each
// length costs several openssl runs, so the set stays small).
void checkCipher(const CipherCase& c, const Openssl& openssl)
{
    SCOPED_TRACE(c.name);
    const uint32_t block = c.make()->getBlockSize();
    const uint32_t lengths[] = {0, block - 1, 2 * block, 1 + randomBelow(300)};
    for (uint32_t length : lengths) {
        const Data key = randomData(c.keyLength);
        const Data iv = randomData(block);
        const Data plain = randomData(length);
        SCOPED_TRACE("key " + hex(key) + " iv " + hex(iv) + " data " + hex(plain));
        int status = -1;

        const Data ours = cbcEncrypt(c.make(), key, iv, plain);
        EXPECT_EQ(ours.size(), (length / block + 1) * block);
        EXPECT_EQ(hex(ours), hex(openssl.runOnFile(encArguments(c, "-e", key, iv, true), plain, &status)));
        EXPECT_EQ(status, 0);
        EXPECT_EQ(hex(openssl.runOnFile(encArguments(c, "-d", key, iv, true), ours, &status)), hex(plain));
        EXPECT_EQ(hex(cbcDecrypt(c.make(), key, iv, ours)), hex(plain));

        if (length % block != 0)
            continue;
        const Data raw = cbcEncrypt(c.make(), key, iv, plain, orrin::CbcBlockFilter::ZERO_PADDING);
        EXPECT_EQ(hex(raw), hex(openssl.runOnFile(encArguments(c, "-e", key, iv, false), plain, &status)));
        EXPECT_EQ(hex(cbcDecrypt(c.make(), key, iv, raw, orrin::CbcBlockFilter::ZERO_PADDING)), hex(plain));
        EXPECT_EQ(hex(openssl.runOnFile(encArguments(c, "-d", key, iv, false), raw, &status)), hex(plain));
    }
}

} // namespace

TEST(CbcOpensslOracle, EveryCipherBothDirectionsWithAndWithoutPadding)
{
    if (!Openssl::available())
        MISSING_PREREQUISITE() << "no openssl command";
    Openssl openssl;
    const bool legacy = openssl.legacyAvailable();
    for (const CipherCase& c : CASES) {
        if (c.legacy && !legacy) {
            ADD_FAILURE() << c.name << ": OpenSSL's legacy provider is not available";
            continue;
        }
        checkCipher(c, openssl);
    }
}

// The portable Rijndael tables give what OpenSSL gives too, also on a
// processor with AES instructions.
TEST(CbcOpensslOracle, AesWithoutProcessorInstructions)
{
    if (!Openssl::available())
        MISSING_PREREQUISITE() << "no openssl command";
    Openssl openssl;
    const bool was = orrin::AesInstructions::enabled();
    orrin::AesInstructions::setEnabled(false);
    for (const CipherCase& c : CASES) {
        if (std::string(c.name).compare(0, 4, "aes-") == 0)
            checkCipher(c, openssl);
    }
    orrin::AesInstructions::setEnabled(was);
}

// Every padded ciphertext holds at least one whole block: an empty one and
// an incomplete one are refused by openssl and by us (with the one error of
// a bad last block); without padding an empty ciphertext is the empty
// message for both.
TEST(CbcOpensslOracle, NoPaddedBlockIsRefused)
{
    if (!Openssl::available())
        MISSING_PREREQUISITE() << "no openssl command";
    Openssl openssl;
    for (const CipherCase& c : CASES) {
        if (c.legacy)
            continue;
        SCOPED_TRACE(c.name);
        const uint32_t block = c.make()->getBlockSize();
        const Data key = randomData(c.keyLength);
        const Data iv = randomData(block);
        for (const Data& cipher : {Data(), randomData(block - 1), randomData(block + 1)}) {
            SCOPED_TRACE(std::to_string(cipher.size()) + " bytes");
            int status = -1;
            openssl.runOnFile(encArguments(c, "-d", key, iv, true), cipher, &status);
            EXPECT_NE(status, 0) << "openssl decrypted it";
            expectRaise([&] { cbcDecrypt(c.make(), key, iv, cipher); }, orrin::ErrorCode::MALFORMED_DATA,
                        "Invalid block padding.");
        }
        int status = -1;
        EXPECT_TRUE(openssl.runOnFile(encArguments(c, "-d", key, iv, false), Data(), &status).empty());
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(cbcDecrypt(c.make(), key, iv, Data(), orrin::CbcBlockFilter::ZERO_PADDING).empty());
    }
}
