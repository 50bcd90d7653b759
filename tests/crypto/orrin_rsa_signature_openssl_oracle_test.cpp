// RSA PKCS#1 v1.5 signatures judged by the openssl command line: ours pass
// `openssl dgst -verify` for every RSA signature identifier openssl knows,
// openssl's pass our verifier, and the MD5 and SHA-1 pair is signed bare,
// without a DigestInfo, as `openssl pkeyutl` checks a raw block.

#include "orrin_alg_id.h"
#include "orrin_md2_hasher.h"
#include "orrin_rsa_hashed_signer.h"
#include "orrin_rsa_signer.h"
#include "orrin_rsa_verifier.h"

#include "crypto_test_support.h"
#include "rsa_openssl_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace orrin;
using crypto_test::hex;
using crypto_test::randomData;

namespace {

struct SignatureRow {
    AlgId::ALG alg;
    const char* digest; // openssl's name of the digest it applies
};

// MD2 is left out: openssl no longer offers it (it has its own test below).
const SignatureRow SIGNATURES[] = {
    {AlgId::MD5_WITH_RSA, "md5"},          {AlgId::SHA1_WITH_RSA, "sha1"},
    {AlgId::SHA2_224_WITH_RSA, "sha224"},  {AlgId::SHA2_256_WITH_RSA, "sha256"},
    {AlgId::SHA2_384_WITH_RSA, "sha384"},  {AlgId::SHA2_512_WITH_RSA, "sha512"},
    {AlgId::OIW_SHA1_WITH_RSA, "sha1"},
};

// Copies test data into our byte type. The size is narrowed to uint32_t, which is ample for the
// messages of at most a few kilobytes made here.
Bytes toBytes(const crypto_test::Data& d)
{
    return Bytes(d.data(), static_cast<uint32_t>(d.size()));
}

// Builds on RsaOpensslTest, which supplies the key and other key pairs and the write, read and run
// helpers. The helpers are static, so the parallel test can call sign from plain threads.
class RsaSignatureOracle : public crypto_test::RsaOpensslTest {
protected:
    // Our signature of the message, fed in three pieces.
    static Bytes sign(AlgId::ALG alg, const Bytes& message)
    {
        RsaSigner signer;
        signer.setAlgorithm(alg);
        signer.setKey(key.privateKey);
        signer.init();
        // Splitting the message exercises repeated update calls and both update overloads (pointer
        // with length, and cbytes). For a 1000-byte message third is 333, so the pieces are 333,
        // 333 and 334 bytes. The last piece takes the remainder, so no byte is lost when the
        // length is not a multiple of three.
        const uint32_t third = message.length() / 3;
        signer.update(message.data(), third);
        signer.update(message.data() + third, third);
        signer.update(cbytes(message.data() + 2 * third, message.length() - 2 * third));
        return signer.finish();
    }

    // Sets the algorithm and key and returns the same verifier, so a caller can chain init.
    // VerifierTakesADigestComputedElsewhere instead skips init and verifies a digest directly.
    static RsaVerifier& verifierFor(RsaVerifier& verifier, AlgId::ALG alg, const Pkcs1RsaPublicKey& publicKey)
    {
        verifier.setAlgorithm(alg);
        verifier.setKey(publicKey);
        return verifier;
    }

    // A fresh verifier is used for each call and fed the whole message in one update. No state
    // carries between the expectations that call this.
    static bool verifies(AlgId::ALG alg, const Pkcs1RsaPublicKey& publicKey, const Bytes& message,
                         const Bytes& signature)
    {
        RsaVerifier verifier;
        verifierFor(verifier, alg, publicKey).init();
        verifier.update(message);
        return verifier.verify(signature);
    }
};

} // namespace

TEST_F(RsaSignatureOracle, OpensslAcceptsOurSignatures)
{
    // Each row signs a random message of 1000 to 1999 bytes, which openssl dgst must verify.
    // msg.bin is then overwritten, and openssl must reject the same signature.
    for (const SignatureRow& row : SIGNATURES) {
        SCOPED_TRACE(AlgId::getAlgName(row.alg));
        const Bytes message = toBytes(randomData(1000 + crypto_test::randomBelow(1000)));
        const Bytes signature = sign(row.alg, message);
        // A PKCS#1 v1.5 signature is always exactly the modulus length, so this also shows the
        // fixture's modulus is 256 bytes.
        EXPECT_EQ(256u, signature.length());
        write("msg.bin", message);
        write("sig.bin", signature);
        std::string output;
        // run returns the command's exit status, and zero means openssl verified the signature.
        // The captured output is printed only when the expectation fails.
        EXPECT_EQ(0, run(std::string("openssl dgst -") + row.digest + " -verify pub.pem -signature sig.bin msg.bin",
                         &output))
            << output;
        // A signature of another message must not pass, or the check above proves nothing.
        write("msg.bin", toBytes(randomData(10)));
        EXPECT_NE(0, run(std::string("openssl dgst -") + row.digest + " -verify pub.pem -signature sig.bin msg.bin"));
    }
}

TEST_F(RsaSignatureOracle, Md2SignatureHoldsTheMd2DigestInfo)
{
    const Bytes message = toBytes(randomData(300));
    // MD2 has no openssl dgst name. Instead, pkeyutl -verifyrecover strips the type-1 padding and
    // leaves the signed block.
    write("sig.bin", sign(AlgId::MD2_WITH_RSA, message));
    std::string output;
    ASSERT_EQ(0, run("openssl pkeyutl -verifyrecover -pubin -inkey pub.pem -in sig.bin -out recovered.bin", &output))
        << output;
    Md2Hasher md2;
    // The recovered bytes must equal the fixed DER prefix given here followed by our own MD2
    // digest of the message. Comparing hex strings shows both sides readably on failure.
    EXPECT_EQ("3020300c06082a864886f70d020205000410" + hex(md2.computeToBytes(message)), hex(read("recovered.bin")));
}

// openssl signs with key.pem, and our verifier must accept the result. It must reject the message
// with bit 0 of byte 7 flipped, the signature with one bit of byte 100 flipped, and the other
// key's public key.
TEST_F(RsaSignatureOracle, OurVerifierAcceptsOpensslsSignaturesOnly)
{
    for (const SignatureRow& row : SIGNATURES) {
        SCOPED_TRACE(AlgId::getAlgName(row.alg));
        const Bytes message = toBytes(randomData(500));
        write("msg.bin", message);
        ASSERT_EQ(0, run(std::string("openssl dgst -") + row.digest + " -sign key.pem -out osig.bin msg.bin"));
        const Bytes signature = read("osig.bin");
        EXPECT_TRUE(verifies(row.alg, key.publicKey, message, signature));

        Bytes otherMessage = message;
        // wdata gives writable access to the copy, leaving message unchanged for the later checks.
        otherMessage.wdata()[7] ^= 1;
        EXPECT_FALSE(verifies(row.alg, key.publicKey, otherMessage, signature));
        Bytes corrupted = signature;
        corrupted.wdata()[100] ^= 0x10;
        EXPECT_FALSE(verifies(row.alg, key.publicKey, message, corrupted));
        EXPECT_FALSE(verifies(row.alg, other.publicKey, message, signature));
    }
}

// verify(digest, signature) needs neither init nor update. The digest from openssl dgst -binary
// takes the place of hashing the message.
TEST_F(RsaSignatureOracle, VerifierTakesADigestComputedElsewhere)
{
    const Bytes message = toBytes(randomData(64));
    write("msg.bin", message);
    ASSERT_EQ(0, run("openssl dgst -sha256 -sign key.pem -out osig.bin msg.bin"
                     " && openssl dgst -sha256 -binary -out digest.bin msg.bin"));
    const Bytes signature = read("osig.bin");
    const Bytes digest = read("digest.bin");
    RsaVerifier verifier;
    verifierFor(verifier, AlgId::SHA2_256_WITH_RSA, key.publicKey);
    EXPECT_TRUE(verifier.verify(digest, signature));
    // A digest of another length is a plain mismatch, not an error.
    EXPECT_FALSE(verifier.verify(cbytes(digest.data(), 31), signature));
    // 31 bytes is one short of SHA-256's 32, and 20 is SHA-1's length. Both must return false
    // rather than raise.
    EXPECT_FALSE(verifier.verify(cbytes(digest.data(), 20), signature));
}

// The hashed signer, fed the digest openssl computed, must give byte for byte the signature
// RsaSigner makes from the message itself.
TEST_F(RsaSignatureOracle, HashedSignerSignsTheDigestAsTheSignerSignsTheMessage)
{
    for (const SignatureRow& row : SIGNATURES) {
        SCOPED_TRACE(AlgId::getAlgName(row.alg));
        const Bytes message = toBytes(randomData(200));
        write("msg.bin", message);
        ASSERT_EQ(0, run(std::string("openssl dgst -") + row.digest + " -binary -out digest.bin msg.bin"));
        RsaHashedSigner signer;
        signer.setAlgorithm(row.alg);
        signer.setKey(key.privateKey);
        signer.init();
        signer.update(read("digest.bin"));
        // PKCS#1 v1.5 signing is deterministic: both roads give one signature.
        EXPECT_EQ(hex(sign(row.alg, message)), hex(signer.finish()));
    }
}

// For MD5_SHA1 the hashed signer takes 36 bytes, fed as 16 and then 20, and pads them with no
// DigestInfo. pkeyutl -verify with no digest option checks exactly that raw block.
TEST_F(RsaSignatureOracle, Md5Sha1PairIsSignedWithoutDigestInfo)
{
    const Bytes pair = toBytes(randomData(36));
    RsaHashedSigner signer;
    signer.setAlgorithm(AlgId::MD5_SHA1);
    signer.setKey(key.privateKey);
    signer.init();
    signer.update(cbytes(pair.data(), 16));
    signer.update(cbytes(pair.data() + 16, 20));
    write("pair.bin", pair);
    write("sig.bin", signer.finish());
    std::string output;
    EXPECT_EQ(0, run("openssl pkeyutl -verify -pubin -inkey pub.pem -in pair.bin -sigfile sig.bin", &output))
        << output;
    ASSERT_EQ(0, run("openssl pkeyutl -verifyrecover -pubin -inkey pub.pem -in sig.bin -out recovered.bin"));
    // -verifyrecover returns exactly the 36 input bytes, which shows nothing was wrapped around
    // them.
    EXPECT_EQ(hex(pair), hex(read("recovered.bin")));
    // The raw block is 00 01 FF..FF 00 followed by the 36 bytes.
    ASSERT_EQ(0, run("openssl pkeyutl -verifyrecover -pkeyopt rsa_padding_mode:none -pubin -inkey pub.pem"
                     " -in sig.bin -out block.bin"));
    // In a 256-byte block, 00 01, the 00 separator and 36 data bytes leave 256 - 3 - 36 = 217 FF
    // bytes, which is 434 hex 'f' characters.
    EXPECT_EQ("0001" + std::string(2 * (256 - 3 - 36), 'f') + "00" + hex(pair), hex(read("block.bin")));
}

TEST_F(RsaSignatureOracle, SignersSharingOneKeyRecordSignInParallel)
{
    // setKey shares the key's record; each thread's own signer must still
    // give the one deterministic signature.
    const Bytes message = toBytes(randomData(100));
    // The expected signature is made first in the main thread. Each of the four threads then
    // builds its own RsaSigner over the shared key and writes only its own slot. No lock is
    // needed, and every join finishes before the results are read.
    const Bytes expected = sign(AlgId::SHA1_WITH_RSA, message);
    constexpr int THREADS = 4;
    std::vector<Bytes> signatures(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([&, t] { signatures[t] = sign(AlgId::SHA1_WITH_RSA, message); });
    for (std::thread& thread : threads)
        thread.join();
    for (const Bytes& signature : signatures)
        EXPECT_EQ(hex(expected), hex(signature));
}
