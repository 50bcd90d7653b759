// One-block RSA encryption judged by the openssl command line: what we
// encrypt with the public key openssl decrypts with the private key and the
// reverse, with PKCS#1 v1.5 and OAEP padding; the input bound of the
// modulus length; one error text for every broken block.

#include "expect_raise.h"
#include "orrin_error_codes.h"
#include "orrin_rsa_private_decryptor.h"
#include "orrin_rsa_public_encryptor.h"

#include "crypto_test_support.h"
#include "rsa_openssl_fixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace orrin;
using crypto_test::hex;
using crypto_test::randomData;
using test_support::expectRaise;

namespace {

// The exact messages the raise checks below expect.
const char* const TOO_LARGE = "Input data length is too large.";
const char* const BAD_PADDING = "Decrypt operation failed: invalid PKCS#1 padding.";

struct PaddingRow {
    RsaUtil::PADDING padding;
    const char* opensslMode;
    // With a 256-byte modulus, PKCS#1 v1.5 costs 11 bytes, giving 245, and OAEP with SHA-1 costs
    // 2*20+2 = 42, giving 214.
    uint32_t maxMessage; // for a 256-byte modulus
};

const PaddingRow PADDINGS[] = {
    {RsaUtil::PKCS1_V15, "pkcs1", 256 - 11},
    {RsaUtil::OAEP, "oaep", 256 - 42},
};

Bytes toBytes(const crypto_test::Data& d)
{
    return Bytes(d.data(), static_cast<uint32_t>(d.size()));
}

// The fixture supplies key, run, read and write, and the PEM files key.pem, pub.pem and
// otherpub.pem that openssl uses.
class RsaEncryptionOracle : public crypto_test::RsaOpensslTest {
protected:
    // The message goes in through two updates, first half then the rest, so finish must join
    // buffered input. A 1-byte message sends an empty first update, and a 0-byte message sends two
    // empty ones.
    static Bytes encrypt(RsaUtil::PADDING padding, const Bytes& message)
    {
        RsaPublicEncryptor encryptor;
        encryptor.setKey(key.publicKey);
        encryptor.setPadding(padding);
        encryptor.init();
        encryptor.update(cbytes(message.data(), message.length() / 2));
        encryptor.update(cbytes(message.data() + message.length() / 2, message.length() - message.length() / 2));
        return encryptor.finish();
    }

    static Bytes decrypt(RsaUtil::PADDING padding, const Bytes& block)
    {
        RsaPrivateDecryptor decryptor;
        decryptor.setKey(key.privateKey);
        decryptor.setPadding(padding);
        decryptor.init();
        decryptor.update(block);
        return decryptor.finish();
    }
};

} // namespace

TEST_F(RsaEncryptionOracle, OpensslDecryptsWhatWeEncrypt)
{
    for (const PaddingRow& row : PADDINGS) {
        // Empty, one byte, a mid length, and the largest message each padding allows.
        for (uint32_t length : {0u, 1u, 48u, row.maxMessage}) {
            SCOPED_TRACE(std::string(row.opensslMode) + " " + std::to_string(length));
            const Bytes message = toBytes(randomData(length));
            const Bytes block = encrypt(row.padding, message);
            // The block is always the modulus length, whatever the message length.
            EXPECT_EQ(256u, block.length());
            write("block.bin", block);
            std::string output;
            // run returns openssl's exit status, and its captured output is printed if that status
            // is not 0.
            ASSERT_EQ(0, run(std::string("openssl pkeyutl -decrypt -inkey key.pem -pkeyopt rsa_padding_mode:") +
                                 row.opensslMode + " -in block.bin -out plain.bin",
                             &output))
                << output;
            EXPECT_EQ(hex(message), hex(read("plain.bin")));
        }
    }
}

TEST_F(RsaEncryptionOracle, WeDecryptWhatOpensslEncrypts)
{
    for (const PaddingRow& row : PADDINGS) {
        for (uint32_t length : {0u, 1u, 48u, row.maxMessage}) {
            SCOPED_TRACE(std::string(row.opensslMode) + " " + std::to_string(length));
            const Bytes message = toBytes(randomData(length));
            write("plain.bin", message);
            ASSERT_EQ(0, run(std::string("openssl pkeyutl -encrypt -pubin -inkey pub.pem -pkeyopt rsa_padding_mode:") +
                             row.opensslMode + " -in plain.bin -out block.bin"));
            const Bytes decrypted = decrypt(row.padding, read("block.bin"));
            EXPECT_EQ(hex(message), hex(decrypted));
            // The recovered plaintext must be held in secure memory.
            EXPECT_TRUE(decrypted.isSecure());
        }
    }
}

// A flipped bit, a block for another key, and an empty block all give the same code and text, so a
// caller cannot tell the failures apart.
TEST_F(RsaEncryptionOracle, BrokenBlocksAllGiveTheOneDecryptionError)
{
    const Bytes message = toBytes(randomData(32));
    for (const PaddingRow& row : PADDINGS) {
        SCOPED_TRACE(row.opensslMode);
        const Bytes block = encrypt(row.padding, message);
        Bytes flipped = block;
        // One bit flipped in the middle of a valid block breaks it.
        flipped.wdata()[128] ^= 0x01;
        write("plain.bin", message);
        ASSERT_EQ(0, run(std::string("openssl pkeyutl -encrypt -pubin -inkey otherpub.pem -pkeyopt rsa_padding_mode:") +
                         row.opensslMode + " -in plain.bin -out block.bin"));
        for (const Bytes& broken : {flipped, read("block.bin"), Bytes()}) {
            expectRaise(ErrorCode::MALFORMED_DATA, BAD_PADDING, [&] { decrypt(row.padding, broken); });
        }
    }
}

// Input is limited to the 256-byte modulus across all updates.
TEST_F(RsaEncryptionOracle, DecryptorTakesAtMostTheModulusLength)
{
    RsaPrivateDecryptor decryptor;
    decryptor.setKey(key.privateKey);
    EXPECT_EQ(256u, decryptor.getMaxInputLength());
    decryptor.init();
    const Bytes block = toBytes(randomData(256));
    decryptor.update(cbytes(block.data(), 200));
    // 200 + 57 = 257 is over 256, so the update is refused. The next update of 56 still fits, so
    // the refused bytes were not kept.
    expectRaise(ErrorCode::TOO_MANY, TOO_LARGE, [&] { decryptor.update(cbytes(block.data(), 57)); });
    decryptor.update(cbytes(block.data() + 200, 56));
    // The buffer now holds exactly 256 bytes, and any further byte is over the limit.
    expectRaise(ErrorCode::TOO_MANY, TOO_LARGE, [&] { decryptor.update(cbytes(block.data(), 1)); });
    // Random bytes are no valid block, but the object is finished all the same.
    expectRaise(ErrorCode::MALFORMED_DATA, BAD_PADDING, [&] { decryptor.finish(); });
    // Finish ends the operation even when it raises, so a second finish is an illegal state.
    expectRaise(ErrorCode::ILLEGAL_STATE, nullptr, [&] { decryptor.finish(); });
}

TEST_F(RsaEncryptionOracle, EncryptorTakesItsBoundFromTheKey)
{
    RsaPublicEncryptor encryptor;
    // Without a key the bound is the largest uint32_t, so 1000 bytes are taken after init.
    EXPECT_EQ(0xFFFFFFFFu, encryptor.getMaxInputLength());
    encryptor.init();
    encryptor.update(toBytes(randomData(1000)));
    // Setting the key afterwards lowers the bound to 256, and finish refuses the 1000 bytes
    // already buffered.
    encryptor.setKey(key.publicKey);
    EXPECT_EQ(256u, encryptor.getMaxInputLength());
    expectRaise(ErrorCode::TOO_MANY, TOO_LARGE, [&] { encryptor.finish(); });
    encryptor.init();
    // 257 bytes are over the 256 bound in a single update.
    expectRaise(ErrorCode::TOO_MANY, TOO_LARGE, [&] { encryptor.update(toBytes(randomData(257))); });
    // Within the bound the padding still needs its three fixed bytes and
    // eight random ones.
    encryptor.update(toBytes(randomData(246)));
    // 246 bytes pass the update bound, but with the 11 bytes of padding they need 257 bytes, one
    // more than the modulus.
    expectRaise(ErrorCode::ABOVE_LIMIT, "Message too long.", [&] { encryptor.finish(); });
}
