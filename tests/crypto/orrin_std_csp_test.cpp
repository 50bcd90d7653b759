// The standard provider's digest, HMAC and signature services: which
// identifiers and keys it serves, which it declines with an empty answer,
// and which it refuses with an error.

#include "crypto_test_support.h"
#include "expect_raise.h"
#include "exported_test_key.h"
#include "orrin_alg_id.h"
#include "orrin_error_codes.h"
#include "orrin_pkcs8_private_key.h"
#include "orrin_raw_rsa_private_cipher_key.h"
#include "orrin_std_csp.h"
#include "orrin_verifier.h"
#include "rsa_openssl_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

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

namespace {

class StdCspRsa : public crypto_test::RsaOpensslTest {
protected:
    static ExportedTestKey& privateKey()
    {
        static ExportedTestKey k(CipherKey::RSA_PRIVATE, key.pkcs8);
        return k;
    }
    static ExportedTestKey& publicKey()
    {
        static ExportedTestKey k(CipherKey::RSA_PUBLIC, key.spki);
        return k;
    }

    // openssl's verdict on a signature of the message with the digest.
    static bool opensslVerifies(const char* digest, const Bytes& message, const Bytes& signature)
    {
        write("msg.bin", message);
        write("sig.bin", signature);
        return run(std::string("openssl dgst -") + digest + " -verify pub.pem -signature sig.bin msg.bin") == 0;
    }

    StdCsp csp;
};

// One of the three signature services, with its not-found message.
struct SignatureService {
    const char* name;
    std::function<bool(StdCsp&, const CipherKey&, const AlgId&)> createIsEmpty;
    std::function<void(StdCsp&, const CipherKey&, const AlgId&)> get;
    const char* notFound;
};

const SignatureService SIGNATURE_SERVICES[] = {
    {"signer", [](StdCsp& c, const CipherKey& k, const AlgId& a) { return c.createSigner(k, a).isNull(); },
     [](StdCsp& c, const CipherKey& k, const AlgId& a) { c.getSigner(k, a); }, "Signing service is not found."},
    {"hashed signer",
     [](StdCsp& c, const CipherKey& k, const AlgId& a) { return c.createHashedSigner(k, a).isNull(); },
     [](StdCsp& c, const CipherKey& k, const AlgId& a) { c.getHashedSigner(k, a); },
     "No hashing signing service is not found."},
    {"verifier", [](StdCsp& c, const CipherKey& k, const AlgId& a) { return c.createVerifier(k, a).isNull(); },
     [](StdCsp& c, const CipherKey& k, const AlgId& a) { c.getVerifier(k, a); }, "Verification service is not found."},
};

} // namespace

TEST_F(StdCspRsa, SignerSignsAsOpensslVerifies)
{
    const Bytes message = text("the to-be-signed part of a certificate");
    for (const Bytes& params : {Bytes(), text(std::string("\x05\x00", 2))}) {
        SCOPED_TRACE(hex(params));
        AccumulatorPtr signer = csp.getSigner(privateKey(), AlgId(AlgId::SHA1_WITH_RSA, params));
        EXPECT_TRUE(opensslVerifies("sha1", message, signer->computeToBytes(message)));
    }
    AccumulatorPtr signer = csp.getSigner(privateKey(), AlgId(AlgId::SHA2_512_WITH_RSA));
    EXPECT_TRUE(opensslVerifies("sha512", message, signer->computeToBytes(message)));
    // Each request gets its own object.
    EXPECT_NE(signer.peek(), csp.getSigner(privateKey(), AlgId(AlgId::SHA2_512_WITH_RSA)).peek());
}

TEST_F(StdCspRsa, HashedSignerTakesTheMd5Sha1PairAndDigests)
{
    const Bytes pair = text(std::string(36, '\x5a'));
    AccumulatorPtr signer = csp.getHashedSigner(privateKey(), AlgId(AlgId::MD5_SHA1));
    write("pair.bin", pair);
    write("sig.bin", signer->computeToBytes(pair));
    EXPECT_EQ(0, run("openssl pkeyutl -verify -pubin -inkey pub.pem -in pair.bin -sigfile sig.bin"));

    const Bytes message = text("abc");
    write("msg.bin", message);
    ASSERT_EQ(0, run("openssl dgst -sha256 -binary -out digest.bin msg.bin"));
    signer = csp.getHashedSigner(privateKey(), AlgId(AlgId::SHA2_256_WITH_RSA));
    EXPECT_TRUE(opensslVerifies("sha256", message, signer->computeToBytes(read("digest.bin"))));
}

TEST_F(StdCspRsa, VerifierOfAPublicKeyAcceptsOpensslsSignature)
{
    const Bytes message = text("signed by openssl");
    write("msg.bin", message);
    ASSERT_EQ(0, run("openssl dgst -sha384 -sign key.pem -out osig.bin msg.bin"));
    VerifierPtr verifier = csp.getVerifier(publicKey(), AlgId(AlgId::SHA2_384_WITH_RSA));
    verifier->init();
    verifier->update(message);
    EXPECT_TRUE(verifier->verify(read("osig.bin")));
    verifier->init();
    verifier->update(text("something else"));
    EXPECT_FALSE(verifier->verify(read("osig.bin")));
}

TEST_F(StdCspRsa, TheLibrarysRsaKeySignsThroughTheProcessSelector)
{
    // The certificate and TLS roads: the key asks the process selector,
    // which reaches this provider.
    const RawRsaPrivateCipherKey rsaKey{Pkcs8PrivateKey(cbytes(key.pkcs8))};
    const Bytes message = text("through the selector");
    AccumulatorPtr signer = rsaKey.getSigner(AlgId(AlgId::SHA1_WITH_RSA));
    EXPECT_TRUE(opensslVerifies("sha1", message, signer->computeToBytes(message)));

    const Bytes pair = text(std::string(36, '\x33'));
    write("pair.bin", pair);
    write("sig.bin", rsaKey.getHashedSigner(AlgId(AlgId::MD5_SHA1))->computeToBytes(pair));
    EXPECT_EQ(0, run("openssl pkeyutl -verify -pubin -inkey pub.pem -in pair.bin -sigfile sig.bin"));
}

TEST_F(StdCspRsa, IdentifiersOutsideEachServiceAreDeclined)
{
    struct Row {
        AlgId::ALG alg;
        bool signer, hashed, verifier; // whether the service answers
    };
    const Row rows[] = {
        {AlgId::RSA, false, false, false},
        {AlgId::SHA1, false, false, false},
        {AlgId::HMAC_WITH_SHA1, false, false, false},
        {AlgId::UNKNOWN, false, false, false},
        {AlgId::MD5_SHA1, false, true, false},
        {AlgId::MD2_WITH_RSA, true, true, true},
        {AlgId::OIW_SHA1_WITH_RSA, true, true, true},
    };
    for (const Row& row : rows) {
        const bool answers[] = {row.signer, row.hashed, row.verifier};
        for (size_t i = 0; i < 3; ++i) {
            const SignatureService& service = SIGNATURE_SERVICES[i];
            SCOPED_TRACE(std::string(service.name) + " " + std::to_string(int(row.alg)));
            const CipherKey& k = i == 2 ? static_cast<const CipherKey&>(publicKey()) : privateKey();
            EXPECT_EQ(!answers[i], service.createIsEmpty(csp, k, AlgId(row.alg)));
            if (!answers[i])
                expectRaise(ErrorCode::NOT_FOUND, service.notFound, [&] { service.get(csp, k, AlgId(row.alg)); });
        }
    }
}

TEST_F(StdCspRsa, AKeyOfAnotherKindIsRefusedOnceTheIdentifierPicksTheBuilder)
{
    const CipherKey::TYPE others[] = {CipherKey::SYMMETRIC, CipherKey::DSA_PRIVATE, CipherKey::DH_PRIVATE,
                                      CipherKey::RSA_PUBLIC};
    for (CipherKey::TYPE type : others) {
        SCOPED_TRACE(int(type));
        ExportedTestKey k(type, key.pkcs8);
        expectRaise(ErrorCode::INVALID_ARGUMENT, "Cipher key is not RSA private key.",
                    [&] { csp.createSigner(k, AlgId(AlgId::SHA1_WITH_RSA)); });
        expectRaise(ErrorCode::INVALID_ARGUMENT, "Cipher key is not RSA private key.",
                    [&] { csp.createHashedSigner(k, AlgId(AlgId::MD5_SHA1)); });
        EXPECT_EQ(0, k.exports.load());
    }
    // Every key class of the library is a private or symmetric key: none verifies.
    for (CipherKey::TYPE type : {CipherKey::SYMMETRIC, CipherKey::RSA_PRIVATE, CipherKey::DSA_PRIVATE}) {
        ExportedTestKey k(type, key.spki);
        expectRaise(ErrorCode::INVALID_ARGUMENT, "Cipher key is not RSA public key.",
                    [&] { csp.createVerifier(k, AlgId(AlgId::SHA2_256_WITH_RSA)); });
    }
}

TEST_F(StdCspRsa, AKeyThatCannotBeExportedGetsNothing)
{
    ExportedTestKey sealed(CipherKey::RSA_PRIVATE, key.pkcs8, false);
    ExportedTestKey sealedPublic(CipherKey::RSA_PUBLIC, key.spki, false);
    for (size_t i = 0; i < 3; ++i) {
        const SignatureService& service = SIGNATURE_SERVICES[i];
        SCOPED_TRACE(service.name);
        const CipherKey& k = i == 2 ? static_cast<const CipherKey&>(sealedPublic) : sealed;
        EXPECT_TRUE(service.createIsEmpty(csp, k, AlgId(AlgId::SHA1_WITH_RSA)));
        expectRaise(ErrorCode::NOT_FOUND, service.notFound, [&] { service.get(csp, k, AlgId(AlgId::SHA1_WITH_RSA)); });
    }
    EXPECT_EQ(0, sealed.exports.load());
    EXPECT_EQ(0, sealedPublic.exports.load());
}

TEST_F(StdCspRsa, ParametersOtherThanAbsentOrNullAreRefusedBeforeTheKeyIsExported)
{
    ExportedTestKey k(CipherKey::RSA_PRIVATE, key.pkcs8);
    const Bytes octets = text(std::string("\x04\x01\x00", 3));
    expectRaise(ErrorCode::MALFORMED_DATA, "Invalid SHA1-with-RSA AlgorithmIdParameter",
                [&] { csp.createSigner(k, AlgId(AlgId::SHA1_WITH_RSA, octets)); });
    expectRaise(ErrorCode::MALFORMED_DATA, "Invalid SHA2-256-with-RSA AlgorithmIdParameter",
                [&] { csp.createHashedSigner(k, AlgId(AlgId::SHA2_256_WITH_RSA, octets)); });
    expectRaise(ErrorCode::INVALID_ARGUMENT, "Unknown algorithm identifier: AlgId::ALG = 63.",
                [&] { csp.createHashedSigner(k, AlgId(AlgId::MD5_SHA1, octets)); });
    ExportedTestKey p(CipherKey::RSA_PUBLIC, key.spki);
    expectRaise(ErrorCode::MALFORMED_DATA, "Invalid MD5-with-RSA AlgorithmIdParameter",
                [&] { csp.createVerifier(p, AlgId(AlgId::MD5_WITH_RSA, octets)); });
    EXPECT_EQ(0, k.exports.load());
    EXPECT_EQ(0, p.exports.load());
    // The pair with absent or NULL parameters is served.
    EXPECT_FALSE(csp.createHashedSigner(k, AlgId(AlgId::MD5_SHA1, Bytes())).isNull());
    EXPECT_FALSE(csp.createHashedSigner(k, AlgId(AlgId::MD5_SHA1)).isNull());
}

TEST_F(StdCspRsa, BuildersRefuseIdentifiersOutsideTheirSet)
{
    const char* const UNSUPPORTED = "Unsupported signature algorithm.";
    for (AlgId::ALG alg : {AlgId::RSA, AlgId::DSA_WITH_SHA1, AlgId::DH_POP, AlgId::SHA1, AlgId::MD5_SHA1}) {
        SCOPED_TRACE(int(alg));
        expectRaise(ErrorCode::UNSUPPORTED_METHOD, UNSUPPORTED, [&] { StdCsp::createRsaSigner(privateKey(), AlgId(alg)); });
        expectRaise(ErrorCode::UNSUPPORTED_METHOD, UNSUPPORTED, [&] { StdCsp::createRsaVerifier(publicKey(), AlgId(alg)); });
        if (alg != AlgId::MD5_SHA1)
            expectRaise(ErrorCode::UNSUPPORTED_METHOD, UNSUPPORTED,
                        [&] { StdCsp::createRsaHashedSigner(privateKey(), AlgId(alg)); });
    }
}

TEST_F(StdCspRsa, MalformedKeyMaterialRaisesItsDecodingError)
{
    ExportedTestKey broken(CipherKey::RSA_PRIVATE, text("not a key"));
    expectRaise(ErrorCode::MALFORMED_DATA, "Invalid PKCS#8 private key.",
                [&] { csp.createSigner(broken, AlgId(AlgId::SHA1_WITH_RSA)); });
    ExportedTestKey brokenPublic(CipherKey::RSA_PUBLIC, text("not a key"));
    expectRaise(ErrorCode::MALFORMED_DATA, "Invalid SubjectPublicKeyInfo.",
                [&] { csp.createVerifier(brokenPublic, AlgId(AlgId::SHA1_WITH_RSA)); });
    // A public key where the private key belongs names the foreign structure.
    ExportedTestKey swapped(CipherKey::RSA_PUBLIC, key.pkcs8);
    expectRaise(ErrorCode::MALFORMED_DATA, "Invalid SubjectPublicKeyInfo.",
                [&] { csp.createVerifier(swapped, AlgId(AlgId::SHA1_WITH_RSA)); });
}

TEST_F(StdCspRsa, ThreadsSignAtOnceWithOneKeyObject)
{
    // The TLS conversations of several units sign with the one process key
    // at the same time; every signer must come out as if it ran alone.
    const RawRsaPrivateCipherKey rsaKey{Pkcs8PrivateKey(cbytes(key.pkcs8))};
    const Bytes message = text("handshake transcript");
    const Bytes expected = rsaKey.getSigner(AlgId(AlgId::SHA2_256_WITH_RSA))->computeToBytes(message);
    constexpr int THREADS = 4;
    std::vector<std::vector<Bytes>> signatures(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 3; ++i)
                signatures[t].push_back(rsaKey.getSigner(AlgId(AlgId::SHA2_256_WITH_RSA))->computeToBytes(message));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (const std::vector<Bytes>& each : signatures)
        for (const Bytes& signature : each)
            EXPECT_EQ(hex(expected), hex(signature));
    EXPECT_TRUE(opensslVerifies("sha256", message, expected));
}
