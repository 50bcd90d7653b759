// The engine over the library's keys: every private-key operation of an
// engine-backed key runs in our code and gives exactly what OpenSSL's own
// key gives; TLS handshakes verified by OpenSSL's client run on it.

#include "orrin_openssl_engine.h"

#include "engine_test_support.h"
#include "expect_raise.h"
#include "orrin_openssl_local_session.h"
#include "orrin_openssl_system.h"
#include "orrin_raw_dh_private_cipher_key.h"
#include "orrin_raw_dsa_private_cipher_key.h"

#include <gtest/gtest.h>

#include <openssl/engine.h>
#include <openssl/evp.h>
#include <openssl/core_names.h>
#include <openssl/rand.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using orrin::OpensslEngine;
using tlstest::CountingRsaKey;
using Buffer = std::vector<unsigned char>;

// An engine-backed EVP_PKEY for the shared credential's key, freed with the
// object.
struct EngineKey {
    // Each EngineKey makes its own counting key, so its counters start at zero and count only what
    // one test does.
    orrin::smart_ptr<CountingRsaKey> key = tlstest::countingKey();
    EVP_PKEY* pkey = nullptr;

    EngineKey()
    {
        const orrin::PkiKeyPair pair = tlstest::privateCert(key).toPkiKeyPair();
        // makeEvpPkey may return null; tests that depend on the key assert on it.
        pkey = OpensslEngine::makeEvpPkey(pair);
    }
    ~EngineKey() { EVP_PKEY_free(pkey); }
    EngineKey(const EngineKey&) = delete;
    // The type cannot be copied, so pkey is freed exactly once by the destructor.
    EngineKey& operator=(const EngineKey&) = delete;
};

// EVP_PKEY_sign with the padding and digest given (none: the raw private
// operation); an empty result when OpenSSL reports failure.
Buffer evpSign(EVP_PKEY* pkey, const Buffer& input, int padding, const EVP_MD* md)
{
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(pkey, nullptr);
    // The buffer starts at the key size, and EVP_PKEY_sign shrinks length to what it wrote. With a
    // null md no digest is set, so the input is signed as given under the chosen padding.
    size_t length = static_cast<size_t>(EVP_PKEY_get_size(pkey));
    Buffer output(length);
    const bool signedOk = context != nullptr && EVP_PKEY_sign_init(context) == 1 &&
                          EVP_PKEY_CTX_set_rsa_padding(context, padding) == 1 &&
                          (md == nullptr || EVP_PKEY_CTX_set_signature_md(context, md) == 1) &&
                          EVP_PKEY_sign(context, output.data(), &length, input.data(), input.size()) == 1;
    EVP_PKEY_CTX_free(context);
    // The error queue is cleared whatever happens, so an expected failure leaves no error behind
    // for a later check.
    ERR_clear_error();
    if (!signedOk)
        return Buffer();
    output.resize(length);
    return output;
}

// This follows the same steps as evpSign for encryption or decryption, returning an empty buffer
// on any failure.
Buffer evpCrypt(EVP_PKEY* pkey, const Buffer& input, int padding, bool encrypt)
{
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(pkey, nullptr);
    size_t length = static_cast<size_t>(EVP_PKEY_get_size(pkey));
    Buffer output(length);
    bool done = context != nullptr && (encrypt ? EVP_PKEY_encrypt_init(context) : EVP_PKEY_decrypt_init(context)) == 1 &&
                EVP_PKEY_CTX_set_rsa_padding(context, padding) == 1;
    if (done)
        done = (encrypt ? EVP_PKEY_encrypt(context, output.data(), &length, input.data(), input.size())
                        : EVP_PKEY_decrypt(context, output.data(), &length, input.data(), input.size())) == 1;
    EVP_PKEY_CTX_free(context);
    ERR_clear_error();
    if (!done)
        return Buffer();
    output.resize(length);
    return output;
}

Buffer randomBytes(size_t length)
{
    Buffer bytes(length);
    RAND_bytes(bytes.data(), static_cast<int>(length));
    return bytes;
}

// The RSA object inside an engine-backed EVP_PKEY: only a test reaches past
// the EVP layer, to look at a key binding or drop it as OpenSSL's finish
// would.
RSA* rsaOf(EVP_PKEY* pkey)
{
    // EVP_PKEY_get0_RSA returns a const pointer. The ex-data and finish calls below need a mutable
    // one.
    return const_cast<RSA*>(EVP_PKEY_get0_RSA(pkey));
}

const OpensslEngine::RsaKeyBinding* bindingOf(EVP_PKEY* pkey)
{
    // The binding sits in the RSA object's ex-data slot g_rsaKeyIndex, and it reads as null once
    // finishRsaKey has run.
    return static_cast<const OpensslEngine::RsaKeyBinding*>(
        RSA_get_ex_data(rsaOf(pkey), orrin::OpensslSystem::g_rsaKeyIndex));
}

// Verification always uses a digest, so md is required here, unlike evpSign.
bool evpVerify(EVP_PKEY* pkey, const Buffer& signature, const Buffer& digest, int padding, const EVP_MD* md)
{
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(pkey, nullptr);
    const bool verified = context != nullptr && EVP_PKEY_verify_init(context) == 1 &&
        EVP_PKEY_CTX_set_rsa_padding(context, padding) == 1 && EVP_PKEY_CTX_set_signature_md(context, md) == 1 &&
        EVP_PKEY_verify(context, signature.data(), signature.size(), digest.data(), digest.size()) == 1;
    EVP_PKEY_CTX_free(context);
    ERR_clear_error();
    return verified;
}

TEST(OpensslEngine, IsRegisteredByInitializeAndFoundById)
{
    // initialize is expected to assign every index below and register the engine by id.
    orrin::OpensslSystem::initialize();
    for (int32_t index : {orrin::OpensslSystem::g_contextIndex, orrin::OpensslSystem::g_sessionIndex,
                          orrin::OpensslSystem::g_engineIndex, orrin::OpensslSystem::g_rsaKeyIndex,
                          orrin::OpensslSystem::g_dsaKeyIndex})
        EXPECT_GE(index, 0);
    // ENGINE_by_id takes a reference that is released at the end by ENGINE_free.
    ENGINE* engine = ENGINE_by_id("orrin::OpensslEngine");
    ASSERT_NE(nullptr, engine);
    EXPECT_STREQ("orrin::OpensslEngine", ENGINE_get_name(engine));
    ASSERT_NE(nullptr, ENGINE_get_RSA(engine));
    EXPECT_STREQ("OpensslEngine: RSA method", RSA_meth_get0_name(ENGINE_get_RSA(engine)));
    ASSERT_NE(nullptr, ENGINE_get_DSA(engine));
    EXPECT_STREQ("OpensslEngine: DSA method", DSA_meth_get0_name(ENGINE_get_DSA(engine)));
    // Only keys made through the engine use it: OpenSSL's own keys of every
    // type keep OpenSSL's code.
    EXPECT_NE(ENGINE_get_RSA(engine), RSA_get_default_method());
    // Each default engine that comes back non-null holds a functional reference, which
    // ENGINE_finish releases.
    for (ENGINE* chosen :
         {ENGINE_get_default_RSA(), ENGINE_get_default_DSA(), ENGINE_get_default_EC(), ENGINE_get_default_DH()}) {
        EXPECT_NE(engine, chosen);
        if (chosen != nullptr)
            ENGINE_finish(chosen);
    }
    ENGINE_free(engine);
}

// PKCS#1 v1.5 signatures are deterministic, so the engine's signature must equal the reference
// key's octet for octet. The 256-octet length is that of the shared credential's modulus.
TEST(OpensslEngine, SignaturesOfEveryDigestEqualOpensslsOwnAndRunInOurCode)
{
    EngineKey engineKey;
    ASSERT_NE(nullptr, engineKey.pkey);
    EVP_PKEY* reference = tlstest::Credential::shared().key;
    struct Row {
        const char* name;
        const EVP_MD* md;
    };
    const Row rows[] = {{"MD5", EVP_md5()},       {"SHA-1", EVP_sha1()},     {"SHA-224", EVP_sha224()},
                        {"SHA-256", EVP_sha256()}, {"SHA-384", EVP_sha384()}, {"SHA-512", EVP_sha512()},
                        {"MD5-SHA1", EVP_md5_sha1()}};
    int expectedSigners = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Buffer digest = randomBytes(static_cast<size_t>(EVP_MD_get_size(row.md)));
        const Buffer ours = evpSign(engineKey.pkey, digest, RSA_PKCS1_PADDING, row.md);
        // Each digest must cause exactly one hashed-signer request, so the count rises by one per
        // row.
        ++expectedSigners;
        EXPECT_EQ(expectedSigners, engineKey.key->hashedSigners.load());
        ASSERT_EQ(256u, ours.size());
        EXPECT_EQ(evpSign(reference, digest, RSA_PKCS1_PADDING, row.md), ours);
    }
}

TEST(OpensslEngine, AnUnknownDigestIsRefusedWithoutSigning)
{
    EngineKey engineKey;
    const Buffer digest = randomBytes(16);
    const unsigned int nidMd2 = 3;
    unsigned char signature[512];
    unsigned int length = 0;
    // The engine must refuse this digest with -1 before asking the key for a signer, which the
    // zero count confirms.
    EXPECT_EQ(-1, OpensslEngine::signWithRsaPrivateKey(nidMd2, digest.data(), 16, signature, &length,
                                                       rsaOf(engineKey.pkey)));
    EXPECT_EQ(0, engineKey.key->hashedSigners.load());
}

TEST(OpensslEngine, RawAndPaddedPrivateEncryptionEqualOpensslsOwn)
{
    EngineKey engineKey;
    EVP_PKEY* reference = tlstest::Credential::shared().key;
    Buffer block = randomBytes(256);
    // A zero top octet keeps the block numerically below a modulus whose top octet is non-zero, so
    // the raw operation accepts it.
    block[0] = 0x00; // below the modulus
    const Buffer raw = evpSign(engineKey.pkey, block, RSA_NO_PADDING, nullptr);
    ASSERT_EQ(256u, raw.size());
    EXPECT_EQ(evpSign(reference, block, RSA_NO_PADDING, nullptr), raw);
    // 36 octets is the size of an MD5 plus SHA-1 digest, signed with PKCS#1 v1.5 padding and no
    // digest info.
    const Buffer message = randomBytes(36);
    const Buffer padded = evpSign(engineKey.pkey, message, RSA_PKCS1_PADDING, nullptr);
    ASSERT_EQ(256u, padded.size());
    EXPECT_EQ(evpSign(reference, message, RSA_PKCS1_PADDING, nullptr), padded);
    // The raw and padded operations share one decoding of the key, so one export covers both.
    EXPECT_EQ(1, engineKey.key->exports.load()) << "both operations use the key decoded once";
}

TEST(OpensslEngine, RawOperationsDecodeTheKeyOnceAndKeepItInWipedStorageUntilTheFinish)
{
    EngineKey engineKey;
    EVP_PKEY* reference = tlstest::Credential::shared().key;
    const OpensslEngine::RsaKeyBinding* binding = bindingOf(engineKey.pkey);
    ASSERT_NE(nullptr, binding);
    // The key is decoded lazily, at the first raw operation.
    EXPECT_FALSE(binding->decoded) << "nothing is decoded before a raw operation needs it";
    // OpenSSL makes a PSS encoding itself and hands it to the raw private
    // operation, as for the server signature of TLS 1.3.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        const Buffer digest = randomBytes(32);
        // PSS signatures are randomized, so each is checked with the reference key instead of
        // being compared.
        const Buffer signature = evpSign(engineKey.pkey, digest, RSA_PKCS1_PSS_PADDING, EVP_sha256());
        ASSERT_EQ(256u, signature.size());
        EXPECT_TRUE(evpVerify(reference, signature, digest, RSA_PKCS1_PSS_PADDING, EVP_sha256()));
    }
    EXPECT_EQ(1, engineKey.key->exports.load());
    // PSS goes through the raw private operation, never through a hashed signer, so five rounds
    // cost one export and no signer.
    EXPECT_EQ(0, engineKey.key->hashedSigners.load());

    ASSERT_TRUE(binding->decoded);
    const orrin::Pkcs1RsaPrivateKey& kept = binding->privateKey;
    // Every secret part of the kept key must sit in secure storage.
    for (const orrin::BigInt* secret : {&kept.getPrivateExponent(), &kept.getPrime1(), &kept.getPrime2(),
                                        &kept.getExponent1(), &kept.getExponent2(), &kept.getCoefficient()})
        EXPECT_TRUE(secret->getCore().isSecure());
    // finishRsaKey is what OpenSSL calls when it finishes the key, and it must remove the binding.
    OpensslEngine::finishRsaKey(rsaOf(engineKey.pkey));
    EXPECT_EQ(nullptr, bindingOf(engineKey.pkey));
}

TEST(OpensslEngine, ConcurrentFirstRawOperationsExportTheKeyOnce)
{
    EngineKey engineKey;
    EVP_PKEY* reference = tlstest::Credential::shared().key;
    const int threads = 4;
    std::atomic<int> verified{0};
    std::vector<std::thread> signers;
    // Four threads make their first raw operation on the same key at once. One export in total
    // shows that decoding happens only once under contention.
    for (int index = 0; index < threads; ++index)
        signers.emplace_back([&] {
            const Buffer digest = randomBytes(32);
            const Buffer signature = evpSign(engineKey.pkey, digest, RSA_PKCS1_PSS_PADDING, EVP_sha256());
            if (evpVerify(reference, signature, digest, RSA_PKCS1_PSS_PADDING, EVP_sha256()))
                ++verified;
        });
    for (std::thread& signer : signers)
        signer.join();
    EXPECT_EQ(threads, verified.load());
    EXPECT_EQ(1, engineKey.key->exports.load());
}

TEST(OpensslEngine, WithoutADecryptorDecryptionUsesTheKeyDecodedForRawOperations)
{
    EngineKey engineKey;
    // With no decryptor offered, decryption has to fall back to the key decoded for raw
    // operations.
    engineKey.key->offersDecryptor = false;
    EVP_PKEY* reference = tlstest::Credential::shared().key;
    Buffer block = randomBytes(256);
    block[0] = 0x00; // below the modulus
    // The raw signature runs first, so the key is already decoded before any decryption.
    EXPECT_EQ(evpSign(reference, block, RSA_NO_PADDING, nullptr),
              evpSign(engineKey.pkey, block, RSA_NO_PADDING, nullptr));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const Buffer secret = randomBytes(48);
        const Buffer sealed = evpCrypt(reference, secret, RSA_PKCS1_PADDING, true);
        ASSERT_EQ(256u, sealed.size());
        EXPECT_EQ(secret, evpCrypt(engineKey.pkey, sealed, RSA_PKCS1_PADDING, false));
    }
    // Each of the three decryptions asks for a decryptor, but the export count stays at the one
    // from the raw signature.
    EXPECT_EQ(3, engineKey.key->decryptors.load());
    EXPECT_EQ(1, engineKey.key->exports.load());
}

TEST(OpensslEngine, PrivateEncryptionRefusesEveryOtherPaddingBeforeTouchingTheKey)
{
    EngineKey engineKey;
    Buffer block = randomBytes(256);
    block[0] = 0x00; // below the modulus, so that only the padding can be wrong
    struct Row {
        const char* name;
        int padding;
    };
    // The rows cover every padding except none and PKCS#1 v1.5, which the earlier test accepts.
    const Row rows[] = {{"0", 0},
                        {"2, the SSLv23 padding OpenSSL 3.0 no longer knows", 2},
                        {"OAEP", RSA_PKCS1_OAEP_PADDING},
                        {"X9.31", RSA_X931_PADDING},
                        {"PSS", RSA_PKCS1_PSS_PADDING},
                        {"negative", -1}};
    unsigned char out[512];
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // RSA_private_encrypt is called directly because EVP would refuse some of these paddings
        // before reaching the engine.
        EXPECT_EQ(-1, RSA_private_encrypt(256, block.data(), out, rsaOf(engineKey.pkey), row.padding));
        ERR_clear_error();
    }
    // No export shows that each padding was refused before the key was decoded.
    EXPECT_EQ(0, engineKey.key->exports.load());
}

TEST(OpensslEngine, PrivateDecryptionTakesPkcs1AndRefusesOaepWithoutTouchingTheKey)
{
    EngineKey engineKey;
    EVP_PKEY* reference = tlstest::Credential::shared().key;
    const Buffer secret = randomBytes(48);
    const Buffer sealed = evpCrypt(reference, secret, RSA_PKCS1_PADDING, true);
    ASSERT_EQ(256u, sealed.size());
    // PKCS#1 v1.5 decryption works and decodes the key once.
    EXPECT_EQ(secret, evpCrypt(engineKey.pkey, sealed, RSA_PKCS1_PADDING, false));
    EXPECT_EQ(1, engineKey.key->exports.load());

    const Buffer oaep = evpCrypt(reference, secret, RSA_PKCS1_OAEP_PADDING, true);
    ASSERT_EQ(256u, oaep.size());
    // OAEP is refused through EVP and also by a direct engine call, and the export count stays at
    // one.
    EXPECT_TRUE(evpCrypt(engineKey.pkey, oaep, RSA_PKCS1_OAEP_PADDING, false).empty());
    unsigned char out[512];
    EXPECT_EQ(-1, OpensslEngine::decryptWithRsaPrivateKey(256, oaep.data(), out, rsaOf(engineKey.pkey),
                                                          RSA_PKCS1_OAEP_PADDING));
    EXPECT_EQ(1, engineKey.key->exports.load());
}

TEST(OpensslEngine, KeyBindingHoldsOneReferenceUntilOpensslFinishesTheKey)
{
    orrin::smart_ptr<CountingRsaKey> key = tlstest::countingKey();
    // The pair and the credential built for it hold their own references, which is why withPair
    // exceeds before.
    const int32_t before = key.getRefCount();
    const orrin::PkiKeyPair pair = tlstest::privateCert(key).toPkiKeyPair();
    const int32_t withPair = key.getRefCount();
    EVP_PKEY* pkey = OpensslEngine::makeEvpPkey(pair);
    // The key binding adds exactly one reference, and freeing the EVP_PKEY releases it.
    EXPECT_EQ(withPair + 1, key.getRefCount());
    EVP_PKEY_free(pkey);
    EXPECT_EQ(withPair, key.getRefCount());
    EXPECT_LT(before, withPair);
}

TEST(OpensslEngine, AKeyWithoutItsBindingRefusesEveryPrivateOperation)
{
    EngineKey engineKey;
    // Once the binding is gone, the hashed and the padded raw signature both fail without asking
    // the key for anything.
    OpensslEngine::finishRsaKey(rsaOf(engineKey.pkey));
    const Buffer digest = randomBytes(32);
    EXPECT_TRUE(evpSign(engineKey.pkey, digest, RSA_PKCS1_PADDING, EVP_sha256()).empty());
    EXPECT_TRUE(evpSign(engineKey.pkey, randomBytes(36), RSA_PKCS1_PADDING, nullptr).empty());
    EXPECT_EQ(0, engineKey.key->hashedSigners.load());
    EXPECT_EQ(0, engineKey.key->exports.load());
}

// An OpenSSL-made key of the type with the parameters given, and the library's
// key pair for it.
struct ForeignPair {
    EVP_PKEY* key = nullptr;

    // Parameters are generated first, then a key from them. If any step fails, key stays null,
    // which callers assert on.
    ForeignPair(const char* type, const char* parameterName, unsigned int bits)
    {
        EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_from_name(nullptr, type, nullptr);
        EVP_PKEY* params = nullptr;
        // settings points at bits, so the value is read while the parameters are generated.
        OSSL_PARAM settings[] = {OSSL_PARAM_construct_uint(parameterName, &bits), OSSL_PARAM_construct_end()};
        if (context != nullptr && EVP_PKEY_paramgen_init(context) == 1 && EVP_PKEY_CTX_set_params(context, settings) == 1)
            EVP_PKEY_paramgen(context, &params);
        EVP_PKEY_CTX_free(context);
        context = params == nullptr ? nullptr : EVP_PKEY_CTX_new_from_pkey(nullptr, params, nullptr);
        if (context != nullptr && EVP_PKEY_keygen_init(context) == 1)
            EVP_PKEY_keygen(context, &key);
        EVP_PKEY_CTX_free(context);
        EVP_PKEY_free(params);
    }
    ~ForeignPair() { EVP_PKEY_free(key); }
    ForeignPair(const ForeignPair&) = delete;
    ForeignPair& operator=(const ForeignPair&) = delete;

    template <class Key>
    orrin::PkiKeyPair toPair() const
    {
        unsigned char* der = nullptr;
        const int length = i2d_PUBKEY(key, &der);
        // The public half goes in as SubjectPublicKeyInfo DER and the private half as PKCS#8, in
        // the library's Key class.
        const orrin::SubjectPublicKeyInfo spki{orrin::cbytes(der, static_cast<uint32_t>(length))};
        OPENSSL_free(der);
        return orrin::PkiKeyPair(spki, orrin::smart_ptr<Key>::create(orrin::Pkcs8PrivateKey(tlstest::pkcs8Of(key))));
    }
};

TEST(OpensslEngine, DsaSignaturesOfAnEngineBackedKeyVerifyWithOpensslsOwnKey)
{
    orrin::OpensslSystem::initialize();
    const ForeignPair dsa("DSA", "pbits", 1024);
    ASSERT_NE(nullptr, dsa.key);
    // pkey is used and freed before verification, so the check depends only on OpenSSL's own key.
    EVP_PKEY* pkey = OpensslEngine::makeEvpPkey(dsa.toPair<orrin::RawDsaPrivateCipherKey>());
    // DSA signatures are randomized, so they are verified with the OpenSSL key rather than
    // compared.
    const Buffer digest = randomBytes(20);
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(pkey, nullptr);
    size_t length = static_cast<size_t>(EVP_PKEY_get_size(pkey));
    Buffer signature(length);
    ASSERT_EQ(1, EVP_PKEY_sign_init(context));
    ASSERT_EQ(1, EVP_PKEY_sign(context, signature.data(), &length, digest.data(), digest.size()));
    EVP_PKEY_CTX_free(context);
    EVP_PKEY_free(pkey);
    signature.resize(length);

    context = EVP_PKEY_CTX_new(dsa.key, nullptr);
    ASSERT_EQ(1, EVP_PKEY_verify_init(context));
    EXPECT_EQ(1, EVP_PKEY_verify(context, signature.data(), signature.size(), digest.data(), digest.size()));
    EVP_PKEY_CTX_free(context);
}

TEST(OpensslEngine, OnlyRsaAndDsaKeyPairsBecomeEngineKeys)
{
    orrin::OpensslSystem::initialize();
    const ForeignPair dh("DH", "pbits", 1024);
    ASSERT_NE(nullptr, dh.key);
    const orrin::PkiKeyPair pair = dh.toPair<orrin::RawDhPrivateCipherKey>();
    // Freeing inside the lambda means that if a key were returned, it would not leak.
    test_support::expectRaise(orrin::ErrorCode::UNSUPPORTED, "Unsupported key algorithm: 5.",
                              [&] { EVP_PKEY_free(OpensslEngine::makeEvpPkey(pair)); });
}

// TLS handshakes of an OpenSSL client with a server whose key is
// engine-backed: the client verifies the server's signature, made by our
// key. (OpenSSL 3.0 refuses its TLS padding of the RSA key exchange on any
// engine key before the engine is asked, so that exchange is not offered
// here; the decryption itself is judged above.)
class EngineHandshakeTest : public ::testing::Test {
protected:
    // Expected exports work out as follows. The PKCS#1 v1.5 row has one signer and so one export;
    // the PSS rows use the raw operation, which decodes the key once.
    struct Case {
        const char* name;
        int version;         // the server's highest protocol version
        const char* ciphers; // TLS 1.2 cipher list
        const char* sigalgs; // signature algorithms the server may use
        int hashedSigners;   // PKCS#1 v1.5 signatures expected
        int exports;         // key exports expected: one per hashed signer, one for all raw private operations
    };

    void runCase(const Case& row)
    {
        SCOPED_TRACE(row.name);
        // Each case uses a fresh key, so its counters show only that handshake.
        orrin::smart_ptr<CountingRsaKey> key = tlstest::countingKey();
        orrin::smart_ptr<tlstest::TestServerContext> context =
            orrin::smart_ptr<tlstest::TestServerContext>::create(orrin::OpensslDefs::SERVER_TLS);
        context->setServerCredential(tlstest::privateCert(key));
        SSL_CTX* ctx = context->getContext();
        // The maximum version, the TLS 1.2 cipher list and the signature algorithms decide which
        // server signature is made. The TLS 1.3 suites are not set by the cipher list.
        ASSERT_EQ(1, SSL_CTX_set_max_proto_version(ctx, row.version));
        ASSERT_EQ(1, SSL_CTX_set_cipher_list(ctx, row.ciphers));
        ASSERT_EQ(1, SSL_CTX_set1_sigalgs_list(ctx, row.sigalgs));
        orrin::OpensslLocalSession session(context);
        try {
            session.handshake();
        } catch (const orrin::exception& e) {
            ADD_FAILURE() << e.what();
            return;
        }
        EXPECT_EQ(orrin::OpensslLocalSession::STATE_ESTABLISHED, session.getState());
        const uint8_t hello[] = "hello over our key";
        // sizeof includes the string's terminating zero, so 19 octets must be written.
        EXPECT_EQ(sizeof hello, session.writeFromClient(hello, sizeof hello));
        EXPECT_EQ(row.hashedSigners, key->hashedSigners.load());
        EXPECT_EQ(row.exports, key->exports.load());
    }
};

TEST_F(EngineHandshakeTest, EveryServerKeyOperationOfTheHandshakeRunsInOurCode)
{
    // The only server private-key operation in each row is the ServerKeyExchange or
    // CertificateVerify signature.
    const Case rows[] = {
        {"TLS 1.2 ECDHE, PKCS#1 v1.5 signature", TLS1_2_VERSION, "ECDHE-RSA-AES128-GCM-SHA256", "RSA+SHA256", 1, 1},
        {"TLS 1.2 ECDHE, PSS signature", TLS1_2_VERSION, "ECDHE-RSA-AES128-GCM-SHA256", "RSA-PSS+SHA256", 0, 1},
        {"TLS 1.3, PSS signature", TLS1_3_VERSION, "ECDHE-RSA-AES128-GCM-SHA256", "RSA-PSS+SHA256", 0, 1},
    };
    for (const Case& row : rows)
        runCase(row);
}

} // namespace
