// The standard provider's digest, HMAC and signature services: which
// identifiers and keys it serves, which it declines with an empty answer,
// and which it refuses with an error.

#include "crypto_test_support.h"
#include "expect_raise.h"
#include "exported_test_key.h"
#include "orrin_alg_id.h"
#include "orrin_error_codes.h"
#include "orrin_dh_util.h"
#include "orrin_pkcs8_dh2_private_key.h"
#include "orrin_pkcs8_private_key.h"
#include "orrin_raw_dh_private_cipher_key.h"
#include "orrin_raw_dsa_private_cipher_key.h"
#include "orrin_sha1_hasher.h"
#include "orrin_raw_rsa_private_cipher_key.h"
#include "orrin_std_csp.h"
#include "orrin_verifier.h"
#include "prerequisite.h"
#include "rsa_openssl_fixture.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace orrin;
using crypto_test::ExportedTestKey;
using crypto_test::hex;
using test_support::expectRaise;

namespace {

// Takes the length from the string's size rather than from a terminator, so a string built with an
// explicit length keeps any zero bytes it holds.
Bytes text(const std::string& s)
{
    return Bytes(reinterpret_cast<const uint8_t*>(s.data()), static_cast<uint32_t>(s.size()));
}

} // namespace

// Each digest identifier must yield a hasher of the listed length whose digest of "abc" matches
// the listed hex, and a fresh object on every request.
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
        // The hex helper's output is compared with the lowercase strings of the table, so the
        // table must stay lowercase.
        EXPECT_EQ(row.abc, hex(hasher->computeToBytes(text("abc"))));
        // Every request gets its own object.
        EXPECT_NE(hasher.peek(), csp.createHasher(AlgId(row.alg)).peek());
    }
}

// For an identifier the provider does not serve, the create form answers with an empty pointer
// while the get form raises NOT_FOUND with this exact message.
TEST(StdCspHasher, OtherIdentifiersAreDeclinedAndTheGetFormRaises)
{
    StdCsp csp;
    for (AlgId::ALG alg : {AlgId::MD4, AlgId::HMAC_WITH_SHA1, AlgId::SHA1_WITH_RSA, AlgId::RSA, AlgId::MD5_SHA1,
                           AlgId::UNKNOWN}) {
        SCOPED_TRACE(int(alg));
        EXPECT_TRUE(csp.createHasher(AlgId(alg)).isNull());
        // The lambda captures alg by reference and is called by expectRaise within this iteration,
        // so it always sees the current row.
        expectRaise(ErrorCode::NOT_FOUND, "Hash service is not found.", [&] { csp.getHasher(AlgId(alg)); });
    }
}

// The same key and message go through both HMAC-SHA1 identifiers, and both must give the one
// published MAC.
TEST(StdCspKeyedHasher, BothHmacSha1IdentifiersGiveTheSameMac)
{
    // RFC 2202 test case 1.
    ExportedTestKey key(CipherKey::SYMMETRIC, text(std::string(20, '\x0b')));
    StdCsp csp;
    // Both enumerators are served by one HMAC-SHA1 implementation, as the identical expected MAC
    // shows.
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

// Each row breaks exactly one condition: key type, export flag, or an identifier that is a digest
// or a cipher rather than HMAC-SHA1.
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
        // The trace joins type, flag and identifier as numbers so a failing row is identifiable.
        SCOPED_TRACE(std::to_string(row.type) + "/" + std::to_string(row.exportable) + "/" +
                     std::to_string(int(row.alg)));
        ExportedTestKey key(row.type, text("secret"), row.exportable);
        EXPECT_TRUE(csp.createKeyedHasher(key, AlgId(row.alg)).isNull());
        expectRaise(ErrorCode::NOT_FOUND, "KeyedHash service is not found.",
                    [&] { csp.getKeyedHasher(key, AlgId(row.alg)); });
        // A count of zero exports shows every refusal is decided from the type, the flag and the
        // identifier before the key material is read.
        EXPECT_EQ(0, key.exports.load());
    }
}

namespace {

// The keys are function-local statics, built once from the base fixture's PKCS#8 and SPKI material
// and shared by every test of the suite, so their export counters add up across tests and are
// never checked here.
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

    // A fresh provider for each test.
    StdCsp csp;
};

// One of the three signature services, with its not-found message.
struct SignatureService {
    const char* name;
    std::function<bool(StdCsp&, const CipherKey&, const AlgId&)> createIsEmpty;
    std::function<void(StdCsp&, const CipherKey&, const AlgId&)> get;
    const char* notFound;
};

// The order is relied on elsewhere: index 0 signs, 1 signs a ready digest, and 2 verifies, so
// index 2 is always given a public key.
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

// Each RSA signature identifier must sign so that openssl accepts the result with the matching
// digest; the OIW identifier shares SHA-1 with SHA1_WITH_RSA.
TEST_F(StdCspRsa, SignerSignsAsOpensslVerifies)
{
    struct Row {
        AlgId::ALG alg;
        const char* digest; // openssl's name of the digest
    };
    const Row rows[] = {
        {AlgId::MD5_WITH_RSA, "md5"},           {AlgId::SHA1_WITH_RSA, "sha1"},
        {AlgId::SHA2_224_WITH_RSA, "sha224"},   {AlgId::SHA2_256_WITH_RSA, "sha256"},
        {AlgId::SHA2_384_WITH_RSA, "sha384"},   {AlgId::SHA2_512_WITH_RSA, "sha512"},
        {AlgId::OIW_SHA1_WITH_RSA, "sha1"},
    };
    const Bytes message = text("the to-be-signed part of a certificate");
    for (const Row& row : rows) {
        SCOPED_TRACE(AlgId::getAlgName(row.alg));
        AccumulatorPtr signer = csp.getSigner(privateKey(), AlgId(row.alg));
        // The signer is fed the whole message, so it must compute the digest itself before
        // signing.
        EXPECT_TRUE(opensslVerifies(row.digest, message, signer->computeToBytes(message)));
        // Each request gets its own object.
        EXPECT_NE(signer.peek(), csp.getSigner(privateKey(), AlgId(row.alg)).peek());
    }
    // Absent and NULL parameters sign alike.
    AccumulatorPtr signer = csp.getSigner(privateKey(), AlgId(AlgId::SHA1_WITH_RSA, text(std::string("\x05\x00", 2))));
    EXPECT_TRUE(opensslVerifies("sha1", message, signer->computeToBytes(message)));
}

// The hashed signer takes bytes that are already digested: 36 bytes is 16 + 20, the MD5 and SHA-1
// digest lengths from the hasher table.
TEST_F(StdCspRsa, HashedSignerTakesTheMd5Sha1PairAndDigests)
{
    const Bytes pair = text(std::string(36, '\x5a'));
    AccumulatorPtr signer = csp.getHashedSigner(privateKey(), AlgId(AlgId::MD5_SHA1));
    write("pair.bin", pair);
    write("sig.bin", signer->computeToBytes(pair));
    // pkeyutl checks the signature directly over the 36 input bytes, so a pass means the signer
    // added no digest of its own.
    EXPECT_EQ(0, run("openssl pkeyutl -verify -pubin -inkey pub.pem -in pair.bin -sigfile sig.bin"));

    const Bytes message = text("abc");
    write("msg.bin", message);
    // openssl provides the SHA-256 digest of "abc"; signing that digest must give a signature
    // openssl accepts as an ordinary sha256 signature of the message.
    ASSERT_EQ(0, run("openssl dgst -sha256 -binary -out digest.bin msg.bin"));
    signer = csp.getHashedSigner(privateKey(), AlgId(AlgId::SHA2_256_WITH_RSA));
    EXPECT_TRUE(opensslVerifies("sha256", message, signer->computeToBytes(read("digest.bin"))));
}

// The public-key verifier must accept an openssl SHA-384 signature of the message and reject the
// same signature over other data.
TEST_F(StdCspRsa, VerifierOfAPublicKeyAcceptsOpensslsSignature)
{
    const Bytes message = text("signed by openssl");
    write("msg.bin", message);
    ASSERT_EQ(0, run("openssl dgst -sha384 -sign key.pem -out osig.bin msg.bin"));
    VerifierPtr verifier = csp.getVerifier(publicKey(), AlgId(AlgId::SHA2_384_WITH_RSA));
    verifier->init();
    verifier->update(message);
    EXPECT_TRUE(verifier->verify(read("osig.bin")));
    // init starts a new accumulation, so the second verdict concerns only "something else".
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

    // The hashed-signer road through the key object must also yield a signature openssl accepts
    // over the raw 36 bytes.
    const Bytes pair = text(std::string(36, '\x33'));
    write("pair.bin", pair);
    write("sig.bin", rsaKey.getHashedSigner(AlgId(AlgId::MD5_SHA1))->computeToBytes(pair));
    EXPECT_EQ(0, run("openssl pkeyutl -verify -pubin -inkey pub.pem -in pair.bin -sigfile sig.bin"));
}

// Each row lists which of the three services answer the identifier; MD5_SHA1 is served only by the
// hashed signer.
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
            // The cast gives the conditional a common type; the verifier at index 2 gets the
            // public key and the two signers get the private key.
            const CipherKey& k = i == 2 ? static_cast<const CipherKey&>(publicKey()) : privateKey();
            // createIsEmpty must be true exactly when the row says the service does not answer.
            EXPECT_EQ(!answers[i], service.createIsEmpty(csp, k, AlgId(row.alg)));
            if (!answers[i])
                expectRaise(ErrorCode::NOT_FOUND, service.notFound, [&] { service.get(csp, k, AlgId(row.alg)); });
        }
    }
}

// Once the identifier selects the RSA builder, a key of the wrong type raises INVALID_ARGUMENT
// instead of being declined, even though it carries valid PKCS#8 material.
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
        // No export took place, so the type is checked before the key material is read.
        EXPECT_EQ(0, k.exports.load());
    }
    // Every key class of the library is a private or symmetric key: none verifies.
    for (CipherKey::TYPE type : {CipherKey::SYMMETRIC, CipherKey::RSA_PRIVATE, CipherKey::DSA_PRIVATE}) {
        ExportedTestKey k(type, key.spki);
        expectRaise(ErrorCode::INVALID_ARGUMENT, "Cipher key is not RSA public key.",
                    [&] { csp.createVerifier(k, AlgId(AlgId::SHA2_256_WITH_RSA)); });
    }
}

// A key that cannot be exported gets an empty answer from every service and NOT_FOUND from every
// get form, and neither key is ever exported.
TEST_F(StdCspRsa, AKeyThatCannotBeExportedGetsNothing)
{
    ExportedTestKey sealed(CipherKey::RSA_PRIVATE, key.pkcs8, false);
    ExportedTestKey sealedPublic(CipherKey::RSA_PUBLIC, key.spki, false);
    for (size_t i = 0; i < 3; ++i) {
        const SignatureService& service = SIGNATURE_SERVICES[i];
        SCOPED_TRACE(service.name);
        // Same key selection as in the identifier table: the non-exportable public key goes to the
        // verifier and the non-exportable private key to the two signers.
        const CipherKey& k = i == 2 ? static_cast<const CipherKey&>(sealedPublic) : sealed;
        EXPECT_TRUE(service.createIsEmpty(csp, k, AlgId(AlgId::SHA1_WITH_RSA)));
        expectRaise(ErrorCode::NOT_FOUND, service.notFound, [&] { service.get(csp, k, AlgId(AlgId::SHA1_WITH_RSA)); });
    }
    EXPECT_EQ(0, sealed.exports.load());
    EXPECT_EQ(0, sealedPublic.exports.load());
}

// Parameters that are neither absent nor NULL raise MALFORMED_DATA naming the algorithm; MD5_SHA1
// with parameters raises INVALID_ARGUMENT instead. In every case this happens with nothing
// exported.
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

// The static builders are called directly, without the provider's dispatch, and each raises
// UNSUPPORTED_METHOD for identifiers outside its own set.
TEST_F(StdCspRsa, BuildersRefuseIdentifiersOutsideTheirSet)
{
    const char* const UNSUPPORTED = "Unsupported signature algorithm.";
    for (AlgId::ALG alg : {AlgId::RSA, AlgId::DSA_WITH_SHA1, AlgId::DH_POP, AlgId::SHA1, AlgId::MD5_SHA1}) {
        SCOPED_TRACE(int(alg));
        expectRaise(ErrorCode::UNSUPPORTED_METHOD, UNSUPPORTED, [&] { StdCsp::createRsaSigner(privateKey(), AlgId(alg)); });
        expectRaise(ErrorCode::UNSUPPORTED_METHOD, UNSUPPORTED, [&] { StdCsp::createRsaVerifier(publicKey(), AlgId(alg)); });
        // MD5_SHA1 is left out for the hashed-signer builder because that builder serves it, as
        // the hashed-signer test shows.
        if (alg != AlgId::MD5_SHA1)
            expectRaise(ErrorCode::UNSUPPORTED_METHOD, UNSUPPORTED,
                        [&] { StdCsp::createRsaHashedSigner(privateKey(), AlgId(alg)); });
    }
}

// Once type, flag and identifier pass, undecodable material raises the decoder's MALFORMED_DATA
// rather than being declined.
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
    // The reference signature comes from a single-threaded run; comparing every thread's result
    // with it relies on repeated signatures of one message being identical byte for byte.
    const Bytes expected = rsaKey.getSigner(AlgId(AlgId::SHA2_256_WITH_RSA))->computeToBytes(message);
    constexpr int THREADS = 4;
    std::vector<std::vector<Bytes>> signatures(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        // t is captured by value and each thread pushes only into its own vector, so the threads
        // share only the key object.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 3; ++i)
                signatures[t].push_back(rsaKey.getSigner(AlgId(AlgId::SHA2_256_WITH_RSA))->computeToBytes(message));
        });
    }
    // All threads are joined before their results are read.
    for (std::thread& thread : threads)
        thread.join();
    for (const std::vector<Bytes>& each : signatures)
        for (const Bytes& signature : each)
            EXPECT_EQ(hex(expected), hex(signature));
    // openssl also checks the reference, so the threads cannot agree on a signature that is wrong.
    EXPECT_TRUE(opensslVerifies("sha256", message, expected));
}

namespace {

// A DSA key pair that openssl made (its public half as a public key of the
// provider's own kind) and an X9.42 Diffie-Hellman key pair of our own
// generator, made once for the program.
class StdCspDsaDh : public ::testing::Test {
protected:
    // Runs once per suite and returns early when the key was already made or openssl is missing,
    // leaving dsaMade false in the second case. Otherwise it creates the temporary directory and
    // has openssl make 1024-bit DSA parameters with a 160-bit q, a key, a PEM public key, and DER
    // PKCS#8 and SPKI files.
    static void SetUpTestSuite()
    {
        if (dsaMade || !outside_tool::haveCommand("openssl"))
            return;
        dir.reset(new test_support::TempDir());
        dsaMade = opensslRun("openssl genpkey -genparam -algorithm DSA -pkeyopt dsa_paramgen_bits:1024"
                             " -pkeyopt dsa_paramgen_q_bits:160 -out params.pem"
                             " && openssl genpkey -paramfile params.pem -out dsa.pem"
                             " && openssl pkey -in dsa.pem -pubout -out dsapub.pem"
                             " && openssl pkcs8 -topk8 -nocrypt -in dsa.pem -outform DER -out dsa.pkcs8.der"
                             " && openssl pkey -in dsa.pem -pubout -outform DER -out dsa.spki.der") == 0;
    }

    // The openssl check comes first, so a missing tool is reported as a missing prerequisite
    // rather than as a failure on dsaMade.
    void SetUp() override
    {
        if (!outside_tool::haveCommand("openssl"))
            MISSING_PREREQUISITE() << "openssl is not installed";
        ASSERT_TRUE(dsaMade) << "openssl could not make the DSA key";
    }

    // Every command runs after a cd into the temporary directory, so bare file names resolve
    // there; only the exit status is returned.
    static int opensslRun(const std::string& commands)
    {
        return outside_tool::runCommand("cd " + dir->path + " && " + commands, "").status;
    }

    // Reads the whole file in binary mode and wraps the raw bytes unchanged.
    static Bytes readFile(const std::string& name)
    {
        std::ifstream in(dir->file(name), std::ios::binary);
        const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return text(raw);
    }

    static void writeFile(const std::string& name, const Bytes& octets)
    {
        ASSERT_TRUE(dir->write(name, std::string(reinterpret_cast<const char*>(octets.data()), octets.length())));
    }

    // The function-local statics read their files on first use, so they can only be reached after
    // SetUpTestSuite made the files, which SetUp's assertion ensures.
    static const RawDsaPrivateCipherKey& dsaKey()
    {
        static const RawDsaPrivateCipherKey k{Pkcs8PrivateKey(cbytes(readFile("dsa.pkcs8.der")))};
        return k;
    }
    static ExportedTestKey& dsaPublicKey()
    {
        static ExportedTestKey k(CipherKey::DSA_PUBLIC, readFile("dsa.spki.der"));
        return k;
    }
    // The key pair is generated once with argument 512; dhKey and dhPublicKey are both derived
    // from it, so a signature made with one checks against the other.
    static const Pkcs8Dh2PrivateKey& dhPair()
    {
        static const Pkcs8Dh2PrivateKey pair = DhUtil::generateKeyPair(512);
        return pair;
    }
    static const RawDhPrivateCipherKey& dhKey()
    {
        static const RawDhPrivateCipherKey k{dhPair()};
        return k;
    }
    static ExportedTestKey& dhPublicKey()
    {
        static ExportedTestKey k(CipherKey::DH_PUBLIC, dhPair().toSpki().toDer());
        return k;
    }

    // Gives the SHA-1 digest fed to the hashed signers and to the two-argument verify.
    static Bytes sha1(const Bytes& message) { return Sha1Hasher().computeToBytes(message); }

    StdCsp csp;

    // Static inline members are shared by every test of the suite; dir keeps the temporary
    // directory alive for the rest of the program.
    static inline std::unique_ptr<test_support::TempDir> dir;
    static inline bool dsaMade = false;
};

} // namespace

TEST_F(StdCspDsaDh, DsaSignaturesOfTheProviderPassOpenssl)
{
    const Bytes message = text("signed with DSA through the selector");
    writeFile("msg.bin", message);
    // The key road: the library's DSA key asks the process selector.
    writeFile("sig.bin", dsaKey().getSigner(AlgId(AlgId::DSA_WITH_SHA1))->computeToBytes(message));
    EXPECT_EQ(0, opensslRun("openssl dgst -sha1 -verify dsapub.pem -signature sig.bin msg.bin"));
    // The hashed signer receives the SHA-1 digest and openssl verifies against the message, so the
    // hashed form must sign exactly as the full form does.
    writeFile("sig.bin", csp.getHashedSigner(dsaKey(), AlgId(AlgId::DSA_WITH_SHA1))->computeToBytes(sha1(message)));
    EXPECT_EQ(0, opensslRun("openssl dgst -sha1 -verify dsapub.pem -signature sig.bin msg.bin"));
    // Another message must fail, or the checks above prove nothing.
    writeFile("msg.bin", text("another message"));
    // The last sig.bin checked against a different message must fail, which confirms openssl is
    // really judging the signature.
    EXPECT_NE(0, opensslRun("openssl dgst -sha1 -verify dsapub.pem -signature sig.bin msg.bin"));
}

TEST_F(StdCspDsaDh, DsaVerifierOfTheProviderAcceptsOpensslsSignature)
{
    const Bytes message = text("signed by openssl with DSA");
    writeFile("msg.bin", message);
    ASSERT_EQ(0, opensslRun("openssl dgst -sha1 -sign dsa.pem -out osig.bin msg.bin"));
    VerifierPtr verifier = csp.getVerifier(dsaPublicKey(), AlgId(AlgId::DSA_WITH_SHA1));
    verifier->init();
    verifier->update(message);
    EXPECT_TRUE(verifier->verify(readFile("osig.bin")));
    // The two-argument verify takes a ready SHA-1 digest and does not depend on the data
    // accumulated through update.
    EXPECT_TRUE(verifier->verify(sha1(message), readFile("osig.bin")));
    EXPECT_FALSE(verifier->verify(sha1(text("another message")), readFile("osig.bin")));
}

TEST_F(StdCspDsaDh, ProofOfPossessionSignsAndVerifiesThroughTheProvider)
{
    const Bytes message = text("certificate request");
    // The signature is made through the library's key object and checked through the provider with
    // the public half of the same pair.
    const Bytes signature = dhKey().getSigner(AlgId(AlgId::DH_POP))->computeToBytes(message);
    VerifierPtr verifier = csp.getVerifier(dhPublicKey(), AlgId(AlgId::DH_POP));
    verifier->init();
    verifier->update(message);
    EXPECT_TRUE(verifier->verify(signature));
    const Bytes hashed = csp.getHashedSigner(dhKey(), AlgId(AlgId::DH_POP))->computeToBytes(sha1(message));
    // The hashed signer's output over the digest must pass the digest form of verify, and must
    // fail for another request's digest.
    EXPECT_TRUE(verifier->verify(sha1(message), hashed));
    EXPECT_FALSE(verifier->verify(sha1(text("another request")), hashed));
}

// Each row pairs a service with a key type foreign to the identifier's family and the message that
// builder raises for it.
TEST_F(StdCspDsaDh, EachBuilderWantsTheKeyOfItsFamily)
{
    struct Row {
        AlgId::ALG alg;
        const SignatureService& service;
        CipherKey::TYPE wrong;
        const char* message;
    };
    const Row rows[] = {
        {AlgId::DSA_WITH_SHA1, SIGNATURE_SERVICES[0], CipherKey::RSA_PRIVATE, "Cipher key is not DSA private key."},
        {AlgId::DSA_WITH_SHA1, SIGNATURE_SERVICES[1], CipherKey::DH_PRIVATE, "Cipher key is not DSA private key."},
        {AlgId::DSA_WITH_SHA1, SIGNATURE_SERVICES[2], CipherKey::DSA_PRIVATE, "Cipher key is not DSA public key."},
        {AlgId::DH_POP, SIGNATURE_SERVICES[0], CipherKey::DSA_PRIVATE, "Cipher key is not Diffie-Hellman private key."},
        {AlgId::DH_POP, SIGNATURE_SERVICES[1], CipherKey::SYMMETRIC, "Cipher key is not Diffie-Hellman private key."},
        {AlgId::DH_POP, SIGNATURE_SERVICES[2], CipherKey::DH_PRIVATE, "Cipher key is not Diffie-Hellman public key."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.service.name) + " " + std::to_string(int(row.alg)));
        // Empty material is enough, because the type is refused before anything is exported.
        ExportedTestKey k(row.wrong, Bytes());
        expectRaise(ErrorCode::INVALID_ARGUMENT, row.message, [&] { row.service.createIsEmpty(csp, k, AlgId(row.alg)); });
        EXPECT_EQ(0, k.exports.load());
        ExportedTestKey sealed(row.wrong, Bytes(), false);
        // The same wrong type that cannot be exported is declined with an empty answer rather than
        // refused, so the export flag is checked before the type.
        EXPECT_TRUE(row.service.createIsEmpty(csp, sealed, AlgId(row.alg)));
    }
    // None of the library's key classes is a public key: every signature
    // identifier refuses them all for verification.
    for (int alg = AlgId::MD2_WITH_RSA; alg <= AlgId::DH_POP; ++alg) {
        const char* message = alg == AlgId::DSA_WITH_SHA1 ? "Cipher key is not DSA public key."
                              : alg == AlgId::DH_POP      ? "Cipher key is not Diffie-Hellman public key."
                                                          : "Cipher key is not RSA public key.";
        // The library's DSA and DH private key objects stand where a public key is required, and
        // every identifier must refuse them.
        for (const CipherKey* k : {static_cast<const CipherKey*>(&dsaKey()), static_cast<const CipherKey*>(&dhKey())}) {
            SCOPED_TRACE(std::to_string(alg) + " " + std::to_string(int(k->getKeyType())));
            expectRaise(ErrorCode::INVALID_ARGUMENT, message,
                        [&] { csp.createVerifier(*k, AlgId(static_cast<AlgId::ALG>(alg))); });
        }
    }
}

// Each DSA or DH builder accepts only its one identifier; unlike RSA, parameter bytes on that
// identifier do not stop the provider from answering.
TEST_F(StdCspDsaDh, BuildersTakeOnlyTheirOneIdentifierAndIgnoreItsParameters)
{
    const char* const UNSUPPORTED = "Unsupported signature algorithm.";
    expectRaise(ErrorCode::UNSUPPORTED_METHOD, UNSUPPORTED, [&] { StdCsp::createDsaSigner(dsaKey(), AlgId(AlgId::DH_POP)); });
    expectRaise(ErrorCode::UNSUPPORTED_METHOD, UNSUPPORTED,
                [&] { StdCsp::createDsaVerifier(dsaPublicKey(), AlgId(AlgId::SHA1_WITH_RSA)); });
    expectRaise(ErrorCode::UNSUPPORTED_METHOD, UNSUPPORTED,
                [&] { StdCsp::createDhPopHashedSigner(dhKey(), AlgId(AlgId::DSA_WITH_SHA1)); });
    const Bytes odd = text(std::string("\x04\x01\x00", 3));
    EXPECT_FALSE(csp.createSigner(dsaKey(), AlgId(AlgId::DSA_WITH_SHA1, odd)).isNull());
    EXPECT_FALSE(csp.createVerifier(dhPublicKey(), AlgId(AlgId::DH_POP, odd)).isNull());
}
