// The standard provider's digest, HMAC and signature services: which
// identifiers and keys it serves, which it declines with an empty answer,
// and which it refuses with an error.

#include "crypto_test_support.h"
#include "expect_raise.h"
#include "exported_test_key.h"
#include "orrin_alg_id.h"
#include "orrin_error_codes.h"
#include "orrin_std_csp.h"

#include <gtest/gtest.h>

#include <string>

using namespace orrin;
using crypto_test::ExportedTestKey;
using crypto_test::hex;
using test_support::expectRaise;

namespace {

Bytes text(const std::string& s)
{
    return Bytes(reinterpret_cast<const uint8_t*>(s.data()), static_cast<uint32_t>(s.size()));
}

} // namespace

TEST(StdCspHasher, EachDigestIdentifierGetsItsOwnDigest)
{
    // Digests of "abc" from RFC 1319 (MD2) and python's hashlib (the others).
    struct Row {
        AlgId::ALG alg;
        uint32_t size;
        const char* abc;
    };
    const Row rows[] = {
        {AlgId::MD2, 16, "da853b0d3f88d99b30283a69e6ded6bb"},
        {AlgId::MD5, 16, "900150983cd24fb0d6963f7d28e17f72"},
        {AlgId::SHA1, 20, "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {AlgId::SHA2_224, 28, "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
        {AlgId::SHA2_256, 32, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {AlgId::SHA2_384, 48,
         "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
        {AlgId::SHA2_512, 64,
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423"
         "643ce80e2a9ac94fa54ca49f"},
    };
    StdCsp csp;
    for (const Row& row : rows) {
        SCOPED_TRACE(AlgId::getAlgName(row.alg));
        HasherPtr hasher = csp.createHasher(AlgId(row.alg));
        ASSERT_FALSE(hasher.isNull());
        EXPECT_EQ(row.size, hasher->size());
        EXPECT_EQ(row.abc, hex(hasher->computeToBytes(text("abc"))));
        // Every request gets its own object.
        EXPECT_NE(hasher.peek(), csp.createHasher(AlgId(row.alg)).peek());
    }
}

TEST(StdCspHasher, OtherIdentifiersAreDeclinedAndTheGetFormRaises)
{
    StdCsp csp;
    for (AlgId::ALG alg : {AlgId::MD4, AlgId::HMAC_WITH_SHA1, AlgId::SHA1_WITH_RSA, AlgId::RSA, AlgId::MD5_SHA1,
                           AlgId::UNKNOWN}) {
        SCOPED_TRACE(int(alg));
        EXPECT_TRUE(csp.createHasher(AlgId(alg)).isNull());
        expectRaise(ErrorCode::NOT_FOUND, "Hash service is not found.", [&] { csp.getHasher(AlgId(alg)); });
    }
}

TEST(StdCspKeyedHasher, BothHmacSha1IdentifiersGiveTheSameMac)
{
    // RFC 2202 test case 1.
    ExportedTestKey key(CipherKey::SYMMETRIC, text(std::string(20, '\x0b')));
    StdCsp csp;
    for (AlgId::ALG alg : {AlgId::HMAC_WITH_SHA1, AlgId::HMAC_WITH_SHA1_2}) {
        SCOPED_TRACE(int(alg));
        HasherPtr mac = csp.createKeyedHasher(key, AlgId(alg));
        ASSERT_FALSE(mac.isNull());
        EXPECT_EQ("b617318655057264e28bc0b6fb378c8ef146be00", hex(mac->computeToBytes(text("Hi There"))));
    }
    // Parameters of the identifier are not looked at.
    HasherPtr mac = csp.createKeyedHasher(key, AlgId(AlgId::HMAC_WITH_SHA1, text("\x04\x01\x00")));
    ASSERT_FALSE(mac.isNull());
    EXPECT_EQ("b617318655057264e28bc0b6fb378c8ef146be00", hex(mac->computeToBytes(text("Hi There"))));
}

TEST(StdCspKeyedHasher, OtherKeysAndIdentifiersAreDeclinedWithoutExporting)
{
    StdCsp csp;
    struct Row {
        CipherKey::TYPE type;
        bool exportable;
        AlgId::ALG alg;
    };
    const Row rows[] = {
        {CipherKey::RSA_PRIVATE, true, AlgId::HMAC_WITH_SHA1},
        {CipherKey::DSA_PRIVATE, true, AlgId::HMAC_WITH_SHA1_2},
        {CipherKey::SYMMETRIC, false, AlgId::HMAC_WITH_SHA1},
        {CipherKey::SYMMETRIC, true, AlgId::SHA1},
        {CipherKey::SYMMETRIC, true, AlgId::DES_EDE3_CBC},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.type) + "/" + std::to_string(row.exportable) + "/" +
                     std::to_string(int(row.alg)));
        ExportedTestKey key(row.type, text("secret"), row.exportable);
        EXPECT_TRUE(csp.createKeyedHasher(key, AlgId(row.alg)).isNull());
        expectRaise(ErrorCode::NOT_FOUND, "KeyedHash service is not found.",
                    [&] { csp.getKeyedHasher(key, AlgId(row.alg)); });
        EXPECT_EQ(0, key.exports.load());
    }
}
