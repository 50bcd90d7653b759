// The DSA signature objects: DsaSigner, DsaHashedSigner and DsaVerifier,
// with DsaUtil's DER forms underneath, judged by openssl.

#include "orrin_dsa_hashed_signer.h"
#include "orrin_dsa_signer.h"
#include "orrin_dsa_util.h"
#include "orrin_dsa_verifier.h"

#include "dsa_dh_test_support.h"
#include "expect_raise.h"
#include "orrin_dss_sig_value.h"
#include "orrin_error_codes.h"
#include "orrin_pkcs8_private_key.h"
#include "orrin_secure_randomizer.h"
#include "orrin_sha1_hasher.h"
#include "prerequisite.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using crypto_test::Data;
using dsa_dh_test::sum;
using orrin::BigInt;
using orrin::Bytes;
using orrin::cbytes;
using orrin::DsaUtil;
using test_support::expectRaise;

const orrin::Pkcs8DsaPrivateKey& ourKey()
{
    // Generated once, at first use, so every test here that signs with our key shares this one
    // 1024-bit pair.
    static const orrin::Pkcs8DsaPrivateKey key = DsaUtil::generateKeyPair(1024);
    return key;
}

orrin::DsaSubjectPublicKeyInfo publicHalf(const orrin::Pkcs8DsaPrivateKey& key)
{
    // Rebuilds the public key from the private key's SPKI form, which is the form a verifier
    // takes.
    return orrin::DsaSubjectPublicKeyInfo(key.toSpki());
}

// The signer is used in the order setKey, init, update, finish. finish returns the DER signature,
// which the tests also verify against the message's SHA-1 digest.
Bytes sign(const orrin::Pkcs8DsaPrivateKey& key, const Data& message)
{
    orrin::DsaSigner signer;
    signer.setKey(key);
    signer.init();
    signer.update(message.data(), uint32_t(message.size()));
    return signer.finish();
}

// Mirrors sign, using the public half. verify answers with a bool rather than raising for a bad
// signature.
bool verify(const orrin::Pkcs8DsaPrivateKey& key, const Data& message, const Bytes& signature)
{
    orrin::DsaVerifier verifier;
    verifier.setKey(publicHalf(key));
    verifier.init();
    verifier.update(message.data(), uint32_t(message.size()));
    return verifier.verify(signature);
}

Bytes sha1(const Data& message)
{
    orrin::Sha1Hasher hasher;
    return hasher.computeToBytes(message.data(), uint32_t(message.size()));
}

// Encodes any r and s into DER, so tests can build signatures whose values lie outside (0, q).
Bytes sigValue(const BigInt& r, const BigInt& s)
{
    orrin::DssSigValue value;
    value.setR(r);
    value.setS(s);
    return value.toDer();
}

TEST(DsaSigner, KeyPairHasItsShape)
{
    const orrin::Pkcs8DsaPrivateKey& key = ourKey();
    EXPECT_EQ(1024u, key.getParams().getP().getCore().bitLength());
    EXPECT_EQ(160u, key.getParams().getQ().getCore().bitLength());
    const BigInt& x = key.getPrivateKey().getX();
    // The private x must be held as a secure number and lie between 1 and q - 1.
    EXPECT_TRUE(x.getCore().isSecure());
    EXPECT_GE(x.compare(1), 0);
    EXPECT_LT(x.compare(key.getParams().getQ()), 0);
    EXPECT_EQ(orrin::AlgId::DSA, key.toPkcs8().getPrivateKeyAlgorithm().getAlg());
}

TEST(DsaSigner, SignaturesVerifyOverTheMessageAndItsDigest)
{
    const orrin::Pkcs8DsaPrivateKey& key = ourKey();
    const orrin::AlgIdParamsDss& params = key.getParams();
    const BigInt y = publicHalf(key).getPublicKey().getY();
    // 55 and 64 bracket the 64-byte SHA-1 block: 55 is the longest message whose padding still
    // fits in one block.
    for (size_t length : {0u, 1u, 55u, 64u, 1000u}) {
        Data message = crypto_test::randomData(length);
        const Bytes signature = sign(key, message);
        EXPECT_TRUE(verify(key, message, signature)) << length;
        // The same signature is also checked against the bare SHA-1 digest through DsaUtil, tying
        // the message path to the digest path.
        EXPECT_TRUE(DsaUtil::verifySignature(sha1(message), signature, params.getP(), params.getQ(), params.getG(), y));
        orrin::DsaHashedSigner hashed;
        hashed.setKey(key);
        hashed.init();
        // DsaHashedSigner takes a precomputed digest instead of the message, and its signature
        // must still verify over the message.
        hashed.update(sha1(message));
        EXPECT_TRUE(verify(key, message, hashed.finish())) << length;
        if (length > 0) {
            // Flipping one bit in the middle of the message must make the old signature fail.
            message[length / 2] ^= 0x01;
            EXPECT_FALSE(verify(key, message, signature)) << length;
        }
    }
}

TEST(DsaSigner, EverySignatureDrawsAFreshK)
{
    const Data message = crypto_test::randomData(10);
    const orrin::DssSigValue first(sign(ourKey(), message));
    const orrin::DssSigValue second(sign(ourKey(), message));
    // r = (g^k mod p) mod q depends only on k, so two signatures of the same message with
    // different r show that k was drawn afresh.
    EXPECT_NE(0, first.getR().compare(second.getR()));
}

TEST(DsaSigner, DigestLengthsAreChecked)
{
    const orrin::Pkcs8DsaPrivateKey& key = ourKey();
    const orrin::AlgIdParamsDss& params = key.getParams();
    const BigInt y = publicHalf(key).getPublicKey().getY();
    // 32 bytes of 0x42 serve both as a message to sign and as a buffer for the 0-, 19- and 21-byte
    // digest views.
    const Data digest(32, 0x42);
    const Bytes signature = sign(key, digest);
    const struct {
        uint32_t length;
        const char* message;
    } wrong[] = {{0, "Digest length too short."}, {19, "Digest length too short."}, {21, "Digest length too long."}};
    for (const auto& c : wrong) {
        const cbytes view(digest.data(), c.length);
        expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, c.message, [&] {
            DsaUtil::createSignature(view, params.getP(), params.getQ(), params.getG(), key.getPrivateKey().getX(),
                                     *DsaUtil::secureRandomizer());
        });
        expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, c.message,
                    [&] { DsaUtil::verifySignature(view, signature, params.getP(), params.getQ(), params.getG(), y); });
    }
    orrin::DsaVerifier verifier;
    verifier.setKey(publicHalf(key));
    // DsaVerifier::verify given a digest answers false for a wrong length, where DsaUtil raises.
    for (uint32_t length : {0u, 16u, 21u})
        EXPECT_FALSE(verifier.verify(cbytes(digest.data(), length), signature)) << length;
    orrin::DsaHashedSigner hashed;
    hashed.setKey(key);
    // Every length here differs from the 20 bytes that worked above. Each is accepted by update
    // but refused at finish, with the length in the message.
    for (uint32_t length : {0u, 16u, 19u, 21u, 32u}) {
        hashed.init();
        hashed.update(digest.data(), length);
        const std::string expected = "Bad digest length: " + std::to_string(length) + ".";
        expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, expected.c_str(), [&] { hashed.finish(); });
    }
}

TEST(DsaSigner, NullDataIsRefused)
{
    orrin::DsaSigner signer;
    orrin::DsaHashedSigner hashed;
    orrin::DsaVerifier verifier;
    // Each update checks its data pointer even though no key has been set.
    expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, nullptr, [&] { signer.update(nullptr, 1); });
    expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, nullptr, [&] { hashed.update(nullptr, 1); });
    expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, nullptr, [&] { verifier.update(nullptr, 1); });
}

// Out-of-range r or s is a forged signature: verify answers false, also
// for an s that has no inverse modulo q.
TEST(DsaSigner, OutOfRangeSignatureValuesDoNotVerify)
{
    const orrin::Pkcs8DsaPrivateKey& key = ourKey();
    const BigInt& q = key.getParams().getQ();
    const Data message = crypto_test::randomData(40);
    const orrin::DssSigValue good(sign(key, message));
    // s = q and s = 2q are 0 modulo q, like s = 0, so none has an inverse. r = q and r + q lie at
    // or above q, although r + q is congruent to the good r.
    const struct {
        const char* what;
        BigInt r;
        BigInt s;
    } cases[] = {
        {"r = q", q, good.getS()},         {"r + q", sum(good.getR(), q), good.getS()},
        {"s = q", good.getR(), q},         {"s = 2q", good.getR(), sum(q, q)},
        {"s = 0", good.getR(), BigInt(0)}, {"r = 0", BigInt(0), good.getS()},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(verify(key, message, sigValue(c.r, c.s))) << c.what;
}

// Only the DER form of a signature verifies: every other way of writing
// its r and s, and bytes that are no signature at all, give false rather
// than an error.
TEST(DsaSigner, OnlyTheDerFormVerifies)
{
    const orrin::Pkcs8DsaPrivateKey& key = ourKey();
    const Data message = crypto_test::randomData(40);
    orrin::DsaVerifier verifier;
    verifier.setKey(publicHalf(key));
    // signatureForms yields the good signature written in several ways, each flagged der when it
    // is the DER form. The message path and the digest path must both agree with that flag.
    for (const dsa_dh_test::SignatureForm& form : dsa_dh_test::signatureForms(sign(key, message))) {
        EXPECT_EQ(form.der, verify(key, message, form.bytes)) << form.what;
        EXPECT_EQ(form.der, verifier.verify(sha1(message), form.bytes)) << form.what;
    }
    const uint8_t notASequence[] = {0x04, 0x02, 0x01, 0x01};
    EXPECT_FALSE(verify(key, message, Bytes(notASequence, sizeof(notASequence))));
}

// openssl draws the line between accepted and refused forms where we do.
// pkeyutl reads the whole signature file (dgst stops at the longest DER a
// key's signature can have, so it would not see an octet after that).
TEST(DsaSigner, OpensslAcceptsTheSameSignatureForms)
{
    if (!crypto_test::Openssl::available())
        MISSING_PREREQUISITE() << "no openssl command";
    test_support::TempDir dir;
    // openssl is given the public key as PEM, so the DER SPKI is converted first, and the test
    // stops if that conversion fails.
    dsa_dh_test::writeFile(dir.file("pub.der"), ourKey().toSpki().toDer());
    ASSERT_EQ(0,
              outside_tool::runCommand(
                  "openssl pkey -pubin -inform DER -in " + dir.file("pub.der") + " -out " + dir.file("pub.pem"), "")
                  .status);
    const Data message = crypto_test::randomData(100);
    // pkeyutl verifies over the raw SHA-1 digest written to this file, not over the message.
    dsa_dh_test::writeFile(dir.file("digest"), sha1(message));
    for (const dsa_dh_test::SignatureForm& form : dsa_dh_test::signatureForms(sign(ourKey(), message))) {
        dsa_dh_test::writeFile(dir.file("sig"), form.bytes);
        const outside_tool::Run checked =
            outside_tool::runCommand("openssl pkeyutl -verify -pubin -inkey " + dir.file("pub.pem") + " -in " +
                                         dir.file("digest") + " -sigfile " + dir.file("sig"),
                                     "");
        // Exit status 0 means openssl accepted the signature. It must accept exactly the forms
        // flagged der, and so must we.
        EXPECT_EQ(form.der, checked.status == 0) << form.what << ": " << checked.output << checked.error;
        EXPECT_EQ(form.der, verify(ourKey(), message, form.bytes)) << form.what;
    }
}

// openssl checks our signatures with our public key, and we check
// signatures that openssl made with its own key.
TEST(DsaSigner, SignaturesCrossWithOpenssl)
{
    if (!crypto_test::Openssl::available())
        MISSING_PREREQUISITE() << "no openssl command";
    test_support::TempDir dir;
    const std::string keyFile = dir.file("key.der");
    // openssl makes 1024-bit parameters with a 160-bit q, then a key from them. It writes the key
    // as unencrypted PKCS#8 DER, which our key class then reads.
    const outside_tool::Run made = outside_tool::runCommand(
        "openssl genpkey -genparam -algorithm DSA -pkeyopt dsa_paramgen_bits:1024 -pkeyopt dsa_paramgen_q_bits:160"
        " -out " +
            dir.file("params.pem") + " && openssl genpkey -paramfile " + dir.file("params.pem") +
            " | openssl pkcs8 -topk8 -nocrypt -outform DER -out " + keyFile,
        "");
    ASSERT_EQ(0, made.status) << made.error;
    const orrin::Pkcs8DsaPrivateKey theirs{orrin::Pkcs8PrivateKey(dsa_dh_test::readFile(keyFile))};

    // For both keys, the signature from our signer must pass openssl dgst -sha1 -verify against
    // that key's public PEM.
    for (const orrin::Pkcs8DsaPrivateKey* key : {&ourKey(), &theirs}) {
        dsa_dh_test::writeFile(dir.file("pub.der"), key->toSpki().toDer());
        ASSERT_EQ(0,
                  outside_tool::runCommand(
                      "openssl pkey -pubin -inform DER -in " + dir.file("pub.der") + " -out " + dir.file("pub.pem"), "")
                      .status);
        const Data message = crypto_test::randomData(300);
        dsa_dh_test::writeFile(dir.file("msg"), message);
        dsa_dh_test::writeFile(dir.file("sig"), sign(*key, message));
        const outside_tool::Run checked =
            outside_tool::runCommand("openssl dgst -sha1 -verify " + dir.file("pub.pem") + " -signature " +
                                         dir.file("sig") + " " + dir.file("msg"),
                                     "");
        EXPECT_EQ(0, checked.status) << checked.output << checked.error;
    }

    const Data message = crypto_test::randomData(123);
    dsa_dh_test::writeFile(dir.file("msg"), message);
    // openssl signs with its own key, and we must verify that signature both over the message and
    // over its SHA-1 digest.
    ASSERT_EQ(0,
              outside_tool::runCommand("openssl dgst -sha1 -keyform DER -sign " + keyFile + " -out " + dir.file("sig") +
                                           " " + dir.file("msg"),
                                       "")
                  .status);
    const Bytes theirSignature = dsa_dh_test::readFile(dir.file("sig"));
    EXPECT_TRUE(verify(theirs, message, theirSignature));
    orrin::DsaVerifier verifier;
    verifier.setKey(publicHalf(theirs));
    EXPECT_TRUE(verifier.verify(sha1(message), theirSignature));
    Data changed = message;
    // Flipping the top bit of the first byte must make their signature fail for us.
    changed[0] ^= 0x80;
    EXPECT_FALSE(verify(theirs, changed, theirSignature));
}

} // namespace
