/*
 * Checks RsaUtil's raw exponentiations, PKCS#1 v1.5 and OAEP encryption, signing, key building and
 * key generation against the openssl command line, and, for signatures near the size limit,
 * against python3-cryptography. Most tests begin with REQUIRE_OPENSSL_KEY, which takes one shared
 * openssl-made key; privateKeyOf copies it into our structure so both sides use the same numbers.
 * DigestInfoDer is an Asn1Archiver whose toDer returns fixed bytes, which is all sign and verify
 * read. Results are compared as hex strings. Malformed inputs of different kinds must all raise
 * the same error code and message.
 */
#include "expect_raise.h"
#include "orrin_error_codes.h"
#include "orrin_pkcs1_util.h"
#include "orrin_rsa_util.h"
#include "orrin_secure_randomizer.h"
#include "orrin_sha2_hasher.h"
#include "prerequisite.h"

#include "../pki/python_oracle.h"
#include "rsa_key_check.h"

#include "crypto_test_support.h"
#include "rsa_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace crypto_test;
using orrin::BigInt;
using orrin::RsaUtil;
using rsa_test::OpensslRsaKey;
using rsa_test::view;
namespace ErrorCode = orrin::ErrorCode;

namespace {

// The library's message format. unsupported(4) puts 4 in place of %d, and
// unsupported(int(0xFFFFFFFFu)) gives -1.
const char* const UNSUPPORTED = "Unsuuported padding method. required = %d.";
const char* const BAD_PADDING = "Decrypt operation failed: invalid PKCS#1 padding.";
const char* const SIGN_FAILED = "Sign operation failed.";

std::string unsupported(int padding)
{
    // 64 bytes hold the format with any int value in it.
    char text[64];
    snprintf(text, sizeof text, UNSUPPORTED, padding);
    return text;
}

// The key openssl made, as our structure.
orrin::Pkcs1RsaPrivateKey privateKeyOf(const OpensslRsaKey& key)
{
    // Copies all eight fields, including the CRT values. FaultyPrivateKeyGivesNoResult changes one
    // field at a time in copies of this result.
    orrin::Pkcs1RsaPrivateKey out;
    out.setModulus(key.n);
    out.setPublicExponent(key.e);
    out.setPrivateExponent(key.d);
    out.setPrime1(key.p);
    out.setPrime2(key.q);
    out.setExponent1(key.dP);
    out.setExponent2(key.dQ);
    out.setCoefficient(key.qInv);
    return out;
}

// A DigestInfo as its DER, which is all the signature functions read.
class DigestInfoDer : public orrin::Asn1Archiver {
public:
    // The DER is copied once, and toDer returns it unchanged on every call.
    explicit DigestInfoDer(const Data& der) : der(der.data(), uint32_t(der.size())) {}
    // The signature functions are only expected to encode, so any decode marks the test failed.
    void fromBer(orrin::Asn1Parser&) override { ADD_FAILURE() << "never decoded here"; }
    orrin::Bytes toDer() const override { return der; }

private:
    orrin::Bytes der;
};

Data sha256(const Data& message)
{
    // SHA-256 over the whole message in one update, giving 32 bytes.
    orrin::Sha2Hasher hasher(256);
    hasher.update(message.data(), uint32_t(message.size()));
    return toData(hasher.finish());
}

// DigestInfo { sha256, NULL } with the digest.
DigestInfoDer sha256Info(const Data& digest)
{
    // The prefix is 19 bytes; with the 32-byte digest the DER is 51 bytes.
    Data der = unhex("3031300d060960864801650304020105000420");
    der.insert(der.end(), digest.begin(), digest.end());
    return DigestInfoDer(der);
}

// DigestInfo { sha512, NULL } with the digest: 83 bytes.
DigestInfoDer sha512Info(const Data& digest)
{
    // The 19-byte prefix plus the 64-byte digest make the 83 bytes that SignaturesKeepEightFfBytes
    // subtracts from k.
    Data der = unhex("3051300d060960864801650304020305000440");
    der.insert(der.end(), digest.begin(), digest.end());
    return DigestInfoDer(der);
}

// python3-cryptography signing a SHA-512 digest with PKCS#1 v1.5 ("sign
// <private pem> <digest>"), or verifying a signature of it ("verify <private
// pem> <digest> <signature>"): prints the signature, "verified", or
// "refused" when it will not.
const char* const PYTHON_SHA512_SIGNATURES = R"(
import sys
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import padding, utils
for line in sys.stdin.read().splitlines():
    fields = line.split()
    key = serialization.load_pem_private_key(open(fields[1], 'rb').read(), None)
    digest = bytes.fromhex(fields[2])
    prehashed = utils.Prehashed(hashes.SHA512())
    try:
        if fields[0] == 'sign':
            print(key.sign(digest, padding.PKCS1v15(), prehashed).hex())
        else:
            key.public_key().verify(bytes.fromhex(fields[3]), digest, padding.PKCS1v15(), prehashed)
            print('verified')
    except Exception:
        print('refused')
)";

std::string pythonSha512(const std::string& line)
{
    // Sends one request line and strips trailing newlines, so the result compares equal to a hex
    // string, "verified" or "refused".
    std::string out = python_oracle::run(PYTHON_SHA512_SIGNATURES, line + "\n").output;
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

Data raw(const orrin::Bytes& b)
{
    return toData(b);
}

// The same number, one byte longer.
Data zeroInFront(const Data& value)
{
    // The numeric value is unchanged, but a k-byte input becomes k + 1 bytes, a length the private
    // operations and verify must refuse.
    Data out(value.size() + 1, 0x00);
    std::copy(value.begin(), value.end(), out.begin() + 1);
    return out;
}

// This is a macro rather than a function so that ASSERT_TRUE returns from the test body itself,
// and key is declared in the test's own scope.
#define REQUIRE_OPENSSL_KEY()                                                                                          \
    if (!Openssl::available())                                                                                         \
        MISSING_PREREQUISITE() << "no openssl command";                                                                \
    const OpensslRsaKey& key = rsa_test::sharedKey();                                                                  \
    ASSERT_TRUE(key.ok())

} // namespace

// The raw exponentiations against openssl's raw RSA (no padding), for
// inputs below n and shorter than k. The public operation reduces an input
// of n or more; the private one refuses it, and any input longer than k
// bytes, with its one failure.
TEST(RsaUtil, RawOperationsMatchOpenssl)
{
    REQUIRE_OPENSSL_KEY();
    const orrin::Pkcs1RsaPrivateKey ours = privateKeyOf(key);
    // n written in exactly k bytes, used as a bound for x and as a refused input.
    const Data n = rsa_test::toData(key.n, key.k);
    for (int round = 0; round < 4; ++round) {
        Data x = randomData(key.k);
        // Making x's first byte smaller than n's first byte keeps x below n whatever follows. For
        // example, if n[0] is 0xC5 and x[0] is 0xF0, then 240 % 197 = 43 = 0x2B.
        x[0] = uint8_t(x[0] % n[0]);
        // Round 1 zeroes two leading bytes, so x can also be passed as k - 2 bytes (shortX). This
        // checks that a shorter input is read as the same number.
        if (round == 1) {
            x[0] = 0;
            x[1] = 0;
        }
        int status = -1;
        // openssl's unpadded decrypt and encrypt give the reference values x^d mod n and x^e mod
        // n.
        const Data byPrivateKey = key.pkeyutl("-decrypt -pkeyopt rsa_padding_mode:none", x, &status);
        ASSERT_EQ(0, status);
        const Data byPublicKey = key.pkeyutl("-encrypt -pkeyopt rsa_padding_mode:none", x, &status, true);
        ASSERT_EQ(0, status);

        const Data shortX = round == 1 ? Data(x.begin() + 2, x.end()) : x;
        EXPECT_EQ(hex(byPrivateKey), hex(raw(RsaUtil::applyPrivateKeyCrt(view(shortX), ours))));
        EXPECT_EQ(hex(byPublicKey), hex(raw(RsaUtil::applyPublicKey(view(shortX), key.e, key.n))));

        // x + n, one byte longer than k when it overflows.
        orrin::BigIntCore sum = rsa_test::toBigInt(x).getCore();
        sum.add(key.n.getCore());
        const Data xPlusN = rsa_test::toData(BigInt(sum), sum.getByteLength(false));
        EXPECT_EQ(hex(byPublicKey), hex(raw(RsaUtil::applyPublicKey(view(xPlusN), key.e, key.n))));
        // Three inputs must be refused. x + n is not below n, and is k + 1 bytes when the sum
        // overflows. x with a zero in front is below n but k + 1 bytes long. n itself is refused.
        for (const Data& refused : {xPlusN, zeroInFront(x), n})
            test_support::expectRaise(ErrorCode::MALFORMED_DATA, BAD_PADDING,
                                      [&] { RsaUtil::applyPrivateKeyCrt(view(refused), ours); });
    }
    // An empty input counts as zero. 0^e is 0, returned as k zero bytes (2k hex zeros), and the
    // private operation gives the same.
    const orrin::Bytes zero = RsaUtil::applyPublicKey(orrin::cbytes(), key.e, key.n);
    EXPECT_EQ(std::string(2 * key.k, '0'), hex(zero));
    EXPECT_EQ(hex(zero), hex(RsaUtil::applyPrivateKeyCrt(orrin::cbytes(), ours)));
    // The private operation's output must report isSecure, even for a 3-byte input.
    EXPECT_TRUE(RsaUtil::applyPrivateKeyCrt(view(Data(3, 1)), ours).isSecure());
}

TEST(RsaUtil, EncryptionAcrossOpenssl)
{
    REQUIRE_OPENSSL_KEY();
    const orrin::Pkcs1RsaPrivateKey ours = privateKeyOf(key);
    // Longest message per padding: k - 11 for PKCS#1 v1.5, and k - 42 for OAEP, which is 2 × 20 +
    // 2 bytes of overhead for a 20-byte hash.
    const struct {
        RsaUtil::PADDING padding;
        const char* mode;
        uint32_t maxLength;
    } paddings[] = {
        {RsaUtil::PKCS1_V15, "pkcs1", key.k - 11},
        {RsaUtil::OAEP, "oaep", key.k - 42},
    };
    for (const auto& p : paddings) {
        // Lengths 0, 1, 32 and the maximum. With k = 256 the maximum is 245 for PKCS#1 v1.5 and
        // 214 for OAEP.
        for (uint32_t length : {0u, 1u, 32u, p.maxLength}) {
            const Data data = randomData(length);
            int status = -1;
            const std::string mode = std::string(" -pkeyopt rsa_padding_mode:") + p.mode;
            const Data ourCiphertext = raw(RsaUtil::encryptByPublicKey(view(data), key.e, key.n, p.padding));
            // Our ciphertext is always k bytes, even for an empty message.
            EXPECT_EQ(key.k, ourCiphertext.size());
            EXPECT_EQ(hex(data), hex(key.pkeyutl("-decrypt" + mode, ourCiphertext, &status))) << p.mode;
            EXPECT_EQ(0, status) << p.mode << " " << length;

            const Data theirs = key.pkeyutl("-encrypt" + mode, data, &status, true);
            ASSERT_EQ(0, status);
            const orrin::Bytes plain = RsaUtil::decryptByPrivateKey(view(theirs), ours, p.padding);
            EXPECT_EQ(hex(data), hex(plain)) << p.mode << " " << length;
            EXPECT_TRUE(plain.isSecure());
        }
    }
    // Private-key encryption is a type-1 block that openssl recovers.
    const Data data = randomData(20);
    int status = -1;
    const Data sealed = raw(RsaUtil::encryptByPrivateKey(view(data), ours, RsaUtil::PKCS1_V15));
    EXPECT_EQ(hex(data), hex(key.pkeyutl("-verifyrecover -pkeyopt rsa_padding_mode:pkcs1", sealed, &status, true)));
    // No padding: the raw operations, both ways.
    Data x = randomData(key.k);
    // A zero first byte keeps the random k-byte x below n, so the unpadded round trip returns x
    // exactly.
    x[0] = 0;
    const Data rawSealed = raw(RsaUtil::encryptByPublicKey(view(x), key.e, key.n, RsaUtil::NONE));
    EXPECT_EQ(hex(x), hex(RsaUtil::decryptByPrivateKey(view(rawSealed), ours, RsaUtil::NONE)));
    // With NONE, encryptByPrivateKey is the raw private operation and must equal openssl's
    // unpadded decrypt.
    EXPECT_EQ(hex(key.pkeyutl("-decrypt -pkeyopt rsa_padding_mode:none", x, &status)),
              hex(RsaUtil::encryptByPrivateKey(view(x), ours, RsaUtil::NONE)));
}

TEST(RsaUtil, DecryptionFailsWithOneMessage)
{
    REQUIRE_OPENSSL_KEY();
    const orrin::Pkcs1RsaPrivateKey ours = privateKeyOf(key);
    const Data data = unhex("0123456789");
    // A type-2 block of k bytes: 00 02, `run` non-zero bytes, 00, the rest
    // of the block filled with data.
    const auto type2 = [&](uint32_t run) {
        Data b = {0x00, 0x02};
        b.insert(b.end(), run, 0x5A);
        b.push_back(0x00);
        const Data filler = randomData(key.k - uint32_t(b.size()));
        b.insert(b.end(), filler.begin(), filler.end());
        return b;
    };
    const Data shortest = type2(8);
    // Dropping the leading 00 and appending 77 keeps k bytes, but the block now starts with 02.
    Data withoutLeadingZero(shortest.begin() + 1, shortest.end());
    withoutLeadingZero.push_back(0x77);
    Data noSeparator(key.k, 0x11);
    noSeparator[0] = 0x00;
    noSeparator[1] = 0x02;
    // A type-1 block with FF padding and its separator at offset 40. Decryption must not accept it
    // as type 2.
    Data type1(key.k, 0xFF);
    type1[0] = 0x00;
    type1[1] = 0x01;
    type1[40] = 0x00;
    // A well-formed type-2 block holding data, padded to k bytes with AB. Under OAEP it must fail.
    Data leadingType2 = {0x00, 0x02};
    leadingType2.insert(leadingType2.end(), 8, 0x33);
    leadingType2.push_back(0x00);
    leadingType2.insert(leadingType2.end(), data.begin(), data.end());
    leadingType2.resize(key.k, 0xAB);
    // A sound OAEP block but for its first byte, which the RSA value still
    // fits below n.
    Data oaepY = toData(orrin::Pkcs1Util::createPaddingTypeOaep(key.k, view(data), orrin::cbytes()));
    oaepY[0] = 0x01;

    // Raw public exponentiation of a chosen block, so the private side sees exactly that block
    // after its own exponentiation.
    const auto sealed = [&](const Data& block) { return raw(RsaUtil::applyPublicKey(view(block), key.e, key.n)); };
    const Data soundCiphertext = sealed(shortest);
    const Data n = rsa_test::toData(key.n, key.k);

    const struct {
        const char* what;
        Data ciphertext;
        RsaUtil::PADDING padding;
        bool sound;
        Data data;
    } cases[] = {
        {"00 02, eight bytes of padding, 00, data", soundCiphertext, RsaUtil::PKCS1_V15, true,
         Data(shortest.begin() + 11, shortest.end())},
        {"00 02 00 then data", sealed(type2(0)), RsaUtil::PKCS1_V15, false, {}},
        {"seven bytes of padding", sealed(type2(7)), RsaUtil::PKCS1_V15, false, {}},
        {"02 without the leading 00", sealed(withoutLeadingZero), RsaUtil::PKCS1_V15, false, {}},
        {"00 02 without a zero byte", sealed(noSeparator), RsaUtil::PKCS1_V15, false, {}},
        {"type 1 block", sealed(type1), RsaUtil::PKCS1_V15, false, {}},
        {"random bytes as OAEP",
         [&] {
             Data b = randomData(key.k);
             b[0] = 0;
             return sealed(b);
         }(),
         RsaUtil::OAEP,
         false,
         {}},
        {"type 2 block as OAEP", sealed(leadingType2), RsaUtil::OAEP, false, {}},
        {"OAEP block whose Y is 01", sealed(oaepY), RsaUtil::OAEP, false, {}},
        {"ciphertext n", n, RsaUtil::PKCS1_V15, false, {}},
        {"ciphertext n without padding", n, RsaUtil::NONE, false, {}},
        {"sound ciphertext of k + 1 bytes", zeroInFront(soundCiphertext), RsaUtil::PKCS1_V15, false, {}},
        {"k + 1 bytes as OAEP", zeroInFront(soundCiphertext), RsaUtil::OAEP, false, {}},
    };
    // Sound cases must return their data. Every other case must raise the same code and message,
    // whatever its flaw.
    for (const auto& c : cases) {
        if (c.sound) {
            EXPECT_EQ(hex(c.data), hex(RsaUtil::decryptByPrivateKey(view(c.ciphertext), ours, c.padding))) << c.what;
        } else {
            SCOPED_TRACE(c.what);
            test_support::expectRaise(ErrorCode::MALFORMED_DATA, BAD_PADDING,
                                      [&] { RsaUtil::decryptByPrivateKey(view(c.ciphertext), ours, c.padding); });
        }
    }
}

TEST(RsaUtil, UnsupportedPaddingsRaise)
{
    REQUIRE_OPENSSL_KEY();
    const orrin::Pkcs1RsaPrivateKey ours = privateKeyOf(key);
    const Data data(16, 0x42);
    const Data ciphertext = raw(RsaUtil::encryptByPublicKey(view(data), key.e, key.n, RsaUtil::PKCS1_V15));
    // Values 2, 4 and 0xFFFFFFFF are not accepted as paddings. All three operations raise
    // UNSUPPORTED with the number in the message.
    for (uint32_t padding : {2u, 4u, 0xFFFFFFFFu}) {
        const auto value = RsaUtil::PADDING(padding);
        const std::string message = unsupported(int(padding));
        test_support::expectRaise(ErrorCode::UNSUPPORTED, message.c_str(),
                                  [&] { RsaUtil::encryptByPublicKey(view(data), key.e, key.n, value); });
        test_support::expectRaise(ErrorCode::UNSUPPORTED, message.c_str(),
                                  [&] { RsaUtil::encryptByPrivateKey(view(data), ours, value); });
        test_support::expectRaise(ErrorCode::UNSUPPORTED, message.c_str(),
                                  [&] { RsaUtil::decryptByPrivateKey(view(ciphertext), ours, value); });
    }
    // Private-key encryption refuses OAEP, reporting that padding's numeric value.
    test_support::expectRaise(ErrorCode::UNSUPPORTED, unsupported(1).c_str(),
                              [&] { RsaUtil::encryptByPrivateKey(view(data), ours, RsaUtil::OAEP); });
    test_support::expectRaise(ErrorCode::INVALID_ARGUMENT, "Input data too long.", [&] {
        // k - 41 bytes is one over OAEP's k - 42 limit. It is refused as INVALID_ARGUMENT, unlike
        // PKCS#1 v1.5's ABOVE_LIMIT below.
        RsaUtil::encryptByPublicKey(view(Data(key.k - 41)), key.e, key.n, RsaUtil::OAEP);
    });
}

// A PKCS#1 v1.5 message leaves at least eight random bytes of padding: k - 11
// bytes encrypt (differently each time, and openssl decrypts them), one byte
// more is refused, as openssl refuses it.
TEST(RsaUtil, V15EncryptionKeepsEightRandomBytes)
{
    REQUIRE_OPENSSL_KEY();
    const Data longest = randomData(key.k - 11);
    const Data first = raw(RsaUtil::encryptByPublicKey(view(longest), key.e, key.n, RsaUtil::PKCS1_V15));
    const Data second = raw(RsaUtil::encryptByPublicKey(view(longest), key.e, key.n, RsaUtil::PKCS1_V15));
    // The random padding makes two encryptions of the same message differ.
    EXPECT_NE(hex(first), hex(second));
    for (const Data& ciphertext : {first, second}) {
        int status = -1;
        EXPECT_EQ(hex(longest), hex(key.pkeyutl("-decrypt -pkeyopt rsa_padding_mode:pkcs1", ciphertext, &status)));
        EXPECT_EQ(0, status);
    }
    // k - 10 is one byte too long. k - 3 would leave no padding bytes, and k - 2 and k cannot hold
    // the 00 02 ... 00 frame at all.
    for (uint32_t length : {key.k - 10, key.k - 3, key.k - 2, key.k}) {
        SCOPED_TRACE(length);
        const Data message = randomData(length);
        int status = -1;
        key.pkeyutl("-encrypt -pkeyopt rsa_padding_mode:pkcs1", message, &status, true);
        EXPECT_NE(0, status) << "openssl encrypted it";
        test_support::expectRaise(ErrorCode::ABOVE_LIMIT, "Message too long.", [&] {
            RsaUtil::encryptByPublicKey(view(message), key.e, key.n, RsaUtil::PKCS1_V15);
        });
    }
}

TEST(RsaUtil, SignaturesAcrossOpenssl)
{
    REQUIRE_OPENSSL_KEY();
    const orrin::Pkcs1RsaPrivateKey ours = privateKeyOf(key);
    const Data digest = sha256(randomData(100));
    const DigestInfoDer info = sha256Info(digest);
    const Data signature = raw(RsaUtil::sign(info, ours));
    EXPECT_EQ(key.k, signature.size());
    // verifiesSha256 has openssl check our signature over the digest.
    EXPECT_TRUE(key.verifiesSha256(digest, signature));
    EXPECT_TRUE(RsaUtil::verify(info, view(signature), key.e, key.n));

    int status = -1;
    // Given the raw digest and digest:sha256, openssl wraps the digest in its own DigestInfo.
    // Equal signatures therefore show the two encodings are identical.
    const Data theirs = key.pkeyutl("-sign -pkeyopt digest:sha256", digest, &status);
    ASSERT_EQ(0, status);
    EXPECT_EQ(hex(theirs), hex(signature)) << "PKCS#1 v1.5 signatures are deterministic";

    Data corrupted = theirs;
    corrupted[key.k / 2] ^= 0x04;
    // The same value plus n: another representative that must not pass.
    orrin::BigIntCore plusN = rsa_test::toBigInt(theirs).getCore();
    plusN.add(key.n.getCore());
    const Data otherDigest = sha256(randomData(100));
    // A SHA-1 DigestInfo prefix followed by the first 20 bytes of the SHA-256 digest: well formed,
    // but for another algorithm, and it must not pass.
    Data sha1Info = unhex("3021300906052b0e03021a05000414");
    sha1Info.insert(sha1Info.end(), digest.begin(), digest.begin() + 20);
    const OpensslRsaKey& other = rsa_test::secondKey();
    ASSERT_TRUE(other.ok());
    const Data otherKeySignature = other.pkeyutl("-sign -pkeyopt digest:sha256", digest, &status);
    ASSERT_EQ(0, status);
    // One signature in 256 begins with a zero byte: the same value without
    // it is a signature of k - 1 bytes.
    Data shortDigest;
    Data shortSignatureInK;
    do {
        shortDigest = sha256(randomData(16));
        shortSignatureInK = raw(RsaUtil::sign(sha256Info(shortDigest), ours));
    } while (shortSignatureInK[0] != 0);
    const DigestInfoDer shortInfo = sha256Info(shortDigest);
    // Together with the empty and zero-in-front cases, this shows verify refusing signatures of k
    // - 1, k + 1 and 0 bytes.
    const Data shortSignature(shortSignatureInK.begin() + 1, shortSignatureInK.end());

    const struct {
        const char* what;
        DigestInfoDer info;
        Data signature;
        bool valid;
    } cases[] = {
        {"openssl's signature", info, theirs, true},
        {"corrupted", info, corrupted, false},
        {"signature plus n", info, rsa_test::toData(orrin::BigInt(plusN), plusN.getByteLength(false)), false},
        {"another digest", sha256Info(otherDigest), theirs, false},
        {"a SHA-1 DigestInfo", DigestInfoDer(sha1Info), theirs, false},
        {"another key's signature", info, otherKeySignature, false},
        {"empty signature", info, {}, false},
        {"a zero byte in front", info, zeroInFront(theirs), false},
        {"without its leading zero byte", shortInfo, shortSignature, false},
        {"the same value in k bytes", shortInfo, shortSignatureInK, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.valid, RsaUtil::verify(c.info, view(c.signature), key.e, key.n)) << c.what;

    // Eight FF bytes at least: a DigestInfo of k - 10 bytes or more is
    // refused both ways.
    for (uint32_t length : {key.k - 10, key.k - 2}) {
        const DigestInfoDer tooLong(Data(length, 0x30));
        test_support::expectRaise(ErrorCode::ABOVE_LIMIT, "No enough buffer.",
                                  [&] { RsaUtil::verify(tooLong, view(theirs), key.e, key.n); });
        test_support::expectRaise(ErrorCode::ABOVE_LIMIT, "No enough buffer.",
                                  [&] { RsaUtil::sign(tooLong, ours); });
    }
    // k - 11 leaves exactly eight FF bytes, the shortest run that signs.
    const DigestInfoDer longest(Data(key.k - 11, 0x30));
    EXPECT_EQ(key.k, RsaUtil::sign(longest, ours).length());
}

// A signature keeps at least eight FF bytes: with SHA-512 (an 83-byte
// DigestInfo) 752 bits is the smallest key that signs, and python signs with
// it as we do. With 744 and 736 bits python refuses to sign, and refuses a
// signature whose FF run is shorter (made by openssl's raw RSA); so do we.
TEST(RsaUtil, SignaturesKeepEightFfBytes)
{
    // This checks only for the openssl command, not for the shared key, because each round makes
    // its own key.
    REQUIRE_OPENSSL();
    if (!python_oracle::has("cryptography"))
        MISSING_PREREQUISITE() << "python3-cryptography is not installed";
    for (uint32_t bits : {752u, 744u, 736u}) {
        SCOPED_TRACE(bits);
        const OpensslRsaKey key(bits);
        ASSERT_TRUE(key.ok());
        const orrin::Pkcs1RsaPrivateKey ours = privateKeyOf(key);
        const Data digest = randomData(64);
        const DigestInfoDer info = sha512Info(digest);
        const std::string request = key.privatePem() + " " + hex(digest);
        // The FF run is k - 3 - 83. At 752 bits k = 94, giving 8, which signs. At 744 bits k = 93,
        // giving 7, and at 736 bits k = 92, giving 6; both are refused.
        const uint32_t ffBytes = key.k - 3 - 83;
        if (ffBytes >= 8) {
            const Data signature = raw(RsaUtil::sign(info, ours));
            EXPECT_EQ(hex(signature), pythonSha512("sign " + request));
            EXPECT_EQ("verified", pythonSha512("verify " + request + " " + hex(signature)));
            EXPECT_TRUE(RsaUtil::verify(info, view(signature), key.e, key.n));
            continue;
        }
        EXPECT_EQ("refused", pythonSha512("sign " + request));
        test_support::expectRaise(ErrorCode::ABOVE_LIMIT, "No enough buffer.", [&] { RsaUtil::sign(info, ours); });
        // The block is 00 01, the short FF run, 00 and the DigestInfo, exactly k bytes. openssl's
        // unpadded private operation turns it into a signature that python and our verify must
        // both refuse.
        Data block = {0x00, 0x01};
        block.insert(block.end(), ffBytes, 0xFF);
        block.push_back(0x00);
        const orrin::Bytes der = info.toDer();
        block.insert(block.end(), der.data(), der.data() + der.length());
        int status = -1;
        const Data forged = key.pkeyutl("-decrypt -pkeyopt rsa_padding_mode:none", block, &status);
        ASSERT_EQ(0, status);
        EXPECT_EQ("refused", pythonSha512("verify " + request + " " + hex(forged)));
        test_support::expectRaise(ErrorCode::ABOVE_LIMIT, "No enough buffer.",
                                  [&] { RsaUtil::verify(info, view(forged), key.e, key.n); });
    }
}

// From openssl's primes we build the same n, dP, dQ and qInv (d itself may
// differ: ours is taken modulo (p - 1)(q - 1)), and openssl accepts the key.
TEST(RsaUtil, BuildPrivateKeyFromPrimes)
{
    REQUIRE_OPENSSL_KEY();
    const orrin::Pkcs1RsaPrivateKey built = RsaUtil::buildPrivateKey(key.p, key.q, key.e);
    // Compares every field except d.
    EXPECT_EQ(0, built.getModulus().compare(key.n));
    EXPECT_EQ(0, built.getExponent1().compare(key.dP));
    EXPECT_EQ(0, built.getExponent2().compare(key.dQ));
    EXPECT_EQ(0, built.getCoefficient().compare(key.qInv));
    EXPECT_EQ(0, built.getPrime1().compare(key.p));
    EXPECT_EQ(0, built.getPrime2().compare(key.q));
    EXPECT_TRUE(built.getPrivateExponent().getCore().isSecure());
    EXPECT_TRUE(built.getExponent1().getCore().isSecure());
    EXPECT_TRUE(built.getCoefficient().getCore().isSecure());
    // openssl's own key check must accept the built key and report "Key is valid".
    const rsa_key_check::Verdict verdict = rsa_key_check::opensslCheck(built);
    EXPECT_EQ(0, verdict.status) << verdict.report;
    EXPECT_NE(std::string::npos, verdict.report.find("Key is valid")) << verdict.report;
}

// A fault in one half of the CRT gives a value whose difference from the
// right signature shares a prime with n: whatever part of the key is wrong,
// nothing may come out but the one failure.
TEST(RsaUtil, FaultyPrivateKeyGivesNoResult)
{
    REQUIRE_OPENSSL_KEY();
    const orrin::Pkcs1RsaPrivateKey sound = privateKeyOf(key);
    // Adds 2 to a copy, so the sound key's values stay untouched.
    const auto plusTwo = [](const BigInt& value) {
        BigInt changed(value);
        changed.getCore().add(2u);
        return changed;
    };
    const struct {
        const char* what;
        // A pointer to the setter that receives the faulty value, so one loop covers all seven
        // faults.
        void (orrin::Pkcs1RsaPrivateKey::*set)(const BigInt&);
        BigInt value;
    } faults[] = {
        {"dP", &orrin::Pkcs1RsaPrivateKey::setExponent1, plusTwo(key.dP)},
        {"dQ", &orrin::Pkcs1RsaPrivateKey::setExponent2, plusTwo(key.dQ)},
        {"qInv", &orrin::Pkcs1RsaPrivateKey::setCoefficient, plusTwo(key.qInv)},
        {"p", &orrin::Pkcs1RsaPrivateKey::setPrime1, plusTwo(key.p)},
        {"q", &orrin::Pkcs1RsaPrivateKey::setPrime2, plusTwo(key.q)},
        {"e", &orrin::Pkcs1RsaPrivateKey::setPublicExponent, BigInt(3)},
        {"n", &orrin::Pkcs1RsaPrivateKey::setModulus, plusTwo(key.n)},
    };
    const Data digest = sha256(randomData(10));
    const DigestInfoDer info = sha256Info(digest);
    // k/2 bytes of C3 is always below n, so only the faulty key can cause a failure.
    const Data x(key.k / 2, 0xC3);
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.what);
        // Each fault is applied to a fresh copy of the sound key, so faults never accumulate.
        orrin::Pkcs1RsaPrivateKey faulty = sound;
        (faulty.*fault.set)(fault.value);
        test_support::expectRaise(ErrorCode::MALFORMED_DATA, BAD_PADDING,
                                  [&] { RsaUtil::applyPrivateKeyCrt(view(x), faulty); });
        test_support::expectRaise(ErrorCode::MALFORMED_DATA, BAD_PADDING, [&] {
            RsaUtil::decryptByPrivateKey(view(x), faulty, RsaUtil::PKCS1_V15);
        });
        // A signature decrypts nothing: its failure says that signing failed.
        test_support::expectRaise(ErrorCode::MALFORMED_DATA, SIGN_FAILED, [&] { RsaUtil::sign(info, faulty); });
        for (RsaUtil::PADDING padding : {RsaUtil::PKCS1_V15, RsaUtil::NONE}) {
            test_support::expectRaise(ErrorCode::MALFORMED_DATA, SIGN_FAILED,
                                      [&] { RsaUtil::encryptByPrivateKey(view(x), faulty, padding); });
        }
    }
    // After every fault, the sound key still makes a signature openssl accepts.
    EXPECT_TRUE(key.verifiesSha256(digest, raw(RsaUtil::sign(info, sound))));
}

// Many keys, so that a rare unsound one (a composite taken for a prime, a
// modulus one bit short) shows: 24 sizes from 512 to 1024 bits, odd ones
// among them (whose primes have (bits - 1) / 2 bits), and two of 2048.
TEST(RsaUtil, GeneratedKeyPairs)
{
    REQUIRE_OPENSSL();
    std::vector<uint32_t> sizes;
    // Multiplying before dividing reaches exactly 1024 at i = 23. i = 1 gives 512 + 22 = 534, and
    // i = 4 gives 512 + 2048 / 23 = 601, an odd size.
    for (uint32_t i = 0; i < 24; ++i)
        sizes.push_back(512 + i * 512 / 23);
    sizes.insert(sizes.end(), {2048, 2048});
    std::vector<orrin::Pkcs1RsaPrivateKey> keys;
    // Default exponent and randomizer. All 26 keys are checked together once generated.
    for (uint32_t bits : sizes)
        keys.push_back(RsaUtil::generateKeyPair(bits).getPrivateKey());
    rsa_key_check::expectAllSound(keys, sizes);
}

// With e = 3 about half the primes have p - 1 divisible by e: none of those
// may be kept.
TEST(RsaUtil, GeneratedPrimesSuitTheExponent)
{
    orrin::SecureRandomizer random;
    for (int round = 0; round < 8; ++round) {
        const orrin::Pkcs1RsaPrivateKey key = RsaUtil::generateKeyPair(256, 3, random).getPrivateKey();
        EXPECT_EQ(0, key.getPublicExponent().compare(3));
        // A remainder of 1 would make p - 1 divisible by 3, leaving e with no inverse.
        EXPECT_NE(1u, key.getPrime1().getCore().modWord(3));
        EXPECT_NE(1u, key.getPrime2().getCore().modWord(3));
        EXPECT_EQ(256u, key.getModulus().getCore().bitLength());
        // In every generated key, prime1 is the larger of the two primes.
        EXPECT_GT(key.getPrime1().compare(key.getPrime2()), 0);
    }
    // The refused exponents are all even or below 3.
    for (uint32_t e : {0u, 1u, 2u, 4u, 65536u})
        test_support::expectRaise(ErrorCode::INVALID_ARGUMENT, "Invalid RSA public exponent.",
                                  [&] { RsaUtil::generateKeyPair(256, e, random); });
    // 3 bits gives primes of (3 - 1) / 2 = 1 bit, hence "BitLength < 2".
    test_support::expectRaise(ErrorCode::ARGUMENT_REQUIRED, "BitLength < 2", [] { RsaUtil::generateKeyPair(3); });
}
