// The RSA private key object, judged against keys and encodings that the
// openssl command line makes: its export, public half, key identifier and
// printing; and the key factory that makes it from a PrivateKeyInfo.

#include "../pki/openssl_oracle.h"
#include "crypto_test_support.h"
#include "expect_raise.h"
#include "orrin_alg_id.h"
#include "orrin_cipher_key_util.h"
#include "orrin_error_codes.h"
#include "orrin_pkcs1_rsa_private_key.h"
#include "orrin_pkcs8_private_key.h"
#include "orrin_pkcs8_rsa_private_key.h"
#include "orrin_raw_rsa_private_cipher_key.h"
#include "orrin_subject_public_key_info.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <thread>
#include <vector>

using namespace orrin;
using asn1_test::readFile;
using asn1_test::view;
using test_support::expectRaise;

namespace {

// Copies the bytes one for one into a std::string, so embedded zero bytes survive; exported DER
// and printed values are then compared as strings.
std::string text(const Bytes& b)
{
    return std::string(reinterpret_cast<const char*>(b.data()), b.length());
}

// Each test writes openssl's files into the oracle's directory. Shell commands name the files
// bare, while readFile needs the full path from dir.file.
class RawRsaPrivateCipherKeyTest : public asn1_test::OpensslOracle {
protected:
    // A fresh openssl RSA key: its PrivateKeyInfo DER in <name>.der, its
    // RSAPrivateKey in <name>.pkcs1, its SubjectPublicKeyInfo in <name>.pub,
    // its RSAPublicKey in <name>.rsapub.
    std::string generate(const std::string& name, int bits = 2048)
    {
        // Each command reads the file written by the one before it, so the order matters: .der is
        // made from .pkcs1, and both .pub and .rsapub are made from .der. The stderr of this step
        // and of the last is discarded.
        openssl("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:" + std::to_string(bits) + " -outform DER -out " +
                name + ".pkcs1 2>/dev/null");
        openssl("openssl pkcs8 -topk8 -nocrypt -inform DER -in " + name + ".pkcs1 -outform DER -out " + name + ".der");
        openssl("openssl pkey -inform DER -in " + name + ".der -pubout -outform DER -out " + name + ".pub");
        openssl("openssl rsa -inform DER -in " + name + ".der -RSAPublicKey_out -outform DER -out " + name +
                ".rsapub 2>/dev/null");
        // Returns openssl's own PrivateKeyInfo bytes, the input every test loads and later
        // compares exports against.
        return readFile(dir.file(name + ".der"));
    }

    // sha1sum prints the lowercase hex digest followed by a space and the file name, so the text
    // before the first space is the digest alone.
    std::string sha1Of(const std::string& file)
    {
        const std::string out = openssl("sha1sum " + file);
        return out.substr(0, out.find(' '));
    }

    std::string file(const std::string& name) { return dir.file(name); }
};

} // namespace

// A key loaded from openssl's PrivateKeyInfo reports its type and flags, exports secure bytes
// equal to that input, and derives the same public identifier that sha1sum gives for openssl's
// RSAPublicKey.
TEST_F(RawRsaPrivateCipherKeyTest, HoldsAnOpensslKeyAndExportsItUnchanged)
{
    const std::string der = generate("a");
    RawRsaPrivateCipherKey key(Pkcs8PrivateKey(view(der)));
    EXPECT_EQ(CipherKey::RSA_PRIVATE, key.getKeyType());
    EXPECT_TRUE(key.isExportable());
    EXPECT_TRUE(key.hasFlagA());
    EXPECT_TRUE(key.hasFlagB());

    const Bytes exported = key.exportKey();
    EXPECT_TRUE(exported.isSecure());
    // Byte equality with openssl's DER means export reproduces the input encoding exactly.
    // Comparing hex text makes a failure show the differing bytes.
    EXPECT_EQ(asn1_test::hexText(der), asn1_test::hexText(text(exported)));
    writeFile("exported.der", exported);
    // -noout makes openssl only parse, which checks the written export independently of the
    // equality above.
    openssl("openssl pkey -inform DER -in exported.der -noout");

    // The identifier is SHA-1 of the RSAPublicKey DER, the public half the
    // SubjectPublicKeyInfo that openssl derives.
    const Bytes id = key.getPublicKeyId();
    // 20 is the length of a SHA-1 digest.
    EXPECT_EQ(20u, id.length());
    EXPECT_EQ(sha1Of("a.rsapub"), crypto_test::hex(id));
    EXPECT_TRUE(key.matchesPublicKey(SubjectPublicKeyInfo(view(readFile(file("a.pub"))))));

    // clone and duplicate must each return a separate object, checked by address, that keeps the
    // same export and identifier. The cast puts both sides of EXPECT_NE in the CipherKey* type.
    for (CipherKeyPtr copy : {key.clone(), key.duplicate()}) {
        EXPECT_NE(static_cast<CipherKey*>(&key), copy.peek());
        EXPECT_EQ(exported, copy->exportKey());
        EXPECT_EQ(id, copy->getPublicKeyId());
    }
}

// A match needs both the same key bits and the RSA algorithm identifier: another key fails, and so
// does this key's own SPKI relabelled.
TEST_F(RawRsaPrivateCipherKeyTest, MatchesOnlyItsOwnPublicHalf)
{
    RawRsaPrivateCipherKey key(Pkcs8PrivateKey(view(generate("a", 1024))));
    // Only b.pub is used; the returned DER of b is ignored.
    generate("b", 1024);
    const SubjectPublicKeyInfo own(view(readFile(file("a.pub"))));
    EXPECT_TRUE(key.matchesPublicKey(own));
    EXPECT_FALSE(key.matchesPublicKey(SubjectPublicKeyInfo(view(readFile(file("b.pub"))))));
    // The same key bits under another algorithm identifier.
    SubjectPublicKeyInfo relabelled = own;
    relabelled.setAlgorithm(AlgId(AlgId::SHA1_WITH_RSA));
    EXPECT_FALSE(key.matchesPublicKey(relabelled));
}

TEST_F(RawRsaPrivateCipherKeyTest, PrintsDescriptionAndPublicNumbersOnly)
{
    RawRsaPrivateCipherKey key(Pkcs8PrivateKey(view(generate("a"))));
    PrintingTreeNodePtr tree = key.makePrinting();
    EXPECT_EQ(String("PrivateKey"), tree->getName());
    // 2048 is the default bits of generate.
    EXPECT_EQ("RSA 2048 bits", text(tree->getValue()));

    // openssl prints the modulus in hex; the node holds its two's-complement
    // bytes, so a leading zero octet for the top bit.
    std::string modulus = openssl("openssl rsa -inform DER -in a.der -noout -modulus 2>/dev/null");
    // openssl prints "Modulus=" followed by the hex. 2048 bits are 256 bytes, which is 512 hex
    // digits, so the substring keeps exactly the digits and drops the newline.
    modulus = modulus.substr(modulus.find('=') + 1, 512);
    // Lowercased so it compares with crypto_test::hex output.
    for (char& c : modulus)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

    // The children must appear in this order. ASSERT_NE stops the test at the first missing child,
    // before it is dereferenced.
    const char* names[] = {"Modulus",  "PublicExponent", "PrivateExponent", "Prime1",
                           "Prime2",   "Exponent1",      "Exponent2",       "Coefficient"};
    PrintingTreeNode* child = tree->getFirstChild();
    for (const char* name : names) {
        ASSERT_NE(nullptr, child) << name;
        EXPECT_EQ(String(name), child->getName());
        const std::string shown = crypto_test::hex(child->getValue());
        if (std::string(name) == "Modulus") {
            // A 2048-bit modulus has its top bit set, so its two's-complement form is 257 bytes:
            // "00" followed by openssl's 512 digits.
            EXPECT_EQ("00" + modulus, shown);
        } else if (std::string(name) == "PublicExponent") {
            // 010001 is 65537, the public exponent openssl uses by default.
            EXPECT_EQ("010001", shown);
        } else {
            // Each of the six private fields prints the HIDDEN_VALUE text in place of its number.
            EXPECT_EQ(CipherKey::HIDDEN_VALUE, text(child->getValue())) << name;
        }
        child = child->getNextSibling();
    }
    // Exactly eight children, with nothing after Coefficient.
    EXPECT_EQ(nullptr, child);
}

// Each private-key setter, from an RSAPrivateKey or a PKCS#8 RSA key, replaces the identifier, the
// export and the public match together.
TEST_F(RawRsaPrivateCipherKeyTest, EverySetterReplacesAllThreeForms)
{
    RawRsaPrivateCipherKey key(Pkcs8PrivateKey(view(generate("a", 1024))));
    const std::string other = generate("b", 1024);

    Pkcs1RsaPrivateKey pkcs1;
    pkcs1.fromBer(view(readFile(file("b.pkcs1"))));
    key.setPrivateKey(pkcs1);
    EXPECT_EQ(sha1Of("b.rsapub"), crypto_test::hex(key.getPublicKeyId()));
    // After the key is set from b's RSAPrivateKey, its export equals openssl's PrivateKeyInfo for
    // b, so the key builds the PKCS#8 wrapper itself.
    EXPECT_EQ(asn1_test::hexText(other), asn1_test::hexText(text(key.exportKey())));
    EXPECT_TRUE(key.matchesPublicKey(SubjectPublicKeyInfo(view(readFile(file("b.pub"))))));

    // Switching back to a through the other setter type checks that no state from b remains.
    key.setPrivateKey(Pkcs8RsaPrivateKey(Pkcs8PrivateKey(view(readFile(file("a.der"))))));
    EXPECT_EQ(sha1Of("a.rsapub"), crypto_test::hex(key.getPublicKeyId()));
    EXPECT_TRUE(key.matchesPublicKey(SubjectPublicKeyInfo(view(readFile(file("a.pub"))))));
}

TEST_F(RawRsaPrivateCipherKeyTest, ForeignAlgorithmsAreRefused)
{
    // Only the algorithm is set and no key octets are given. The algorithm alone is enough for the
    // setter and the constructor to refuse it.
    Pkcs8PrivateKey dsa;
    dsa.setPrivateKeyAlgorithm(AlgId(AlgId::DSA));
    RawRsaPrivateCipherKey key;
    expectRaise(ErrorCode::INVALID_ARGUMENT, "Key algorithm is not 'RSA'.", [&] { key.setPrivateKey(dsa); });
    expectRaise(ErrorCode::INVALID_ARGUMENT, "Key algorithm is not 'RSA'.", [&] { RawRsaPrivateCipherKey refused(dsa); });

    // Each value is cast to AlgId::ALG, and the factory message shows it in decimal. MD2_WITH_RSA
    // shows that an RSA-family signature identifier is still no RSA key algorithm.
    for (int alg : {48, static_cast<int>(AlgId::MD2_WITH_RSA), static_cast<int>(AlgId::UNKNOWN)}) {
        Pkcs8PrivateKey foreign;
        foreign.setPrivateKeyAlgorithm(AlgId(static_cast<AlgId::ALG>(alg)));
        expectRaise(ErrorCode::UNSUPPORTED, ("Unsupported private key algorithm: algId = " + std::to_string(alg) + ".").c_str(),
                    [&] { CipherKeyUtil::createCipherKeyByPkcs8(foreign); });
    }
}

// Given an RSA PrivateKeyInfo, the factory returns a RawRsaPrivateCipherKey, which the
// dynamic_cast checks, and it exports the input unchanged.
TEST_F(RawRsaPrivateCipherKeyTest, FactoryMakesTheRsaKeyOfAPrivateKeyInfo)
{
    const std::string der = generate("a", 1024);
    CipherKeyPtr key = CipherKeyUtil::createCipherKeyByPkcs8(Pkcs8PrivateKey(view(der)));
    EXPECT_EQ(CipherKey::RSA_PRIVATE, key->getKeyType());
    EXPECT_NE(nullptr, dynamic_cast<RawRsaPrivateCipherKey*>(key.peek()));
    EXPECT_EQ(asn1_test::hexText(der), asn1_test::hexText(text(key->exportKey())));
    // Malformed key octets fail in their decoder, not as a foreign algorithm.
    Pkcs8PrivateKey broken;
    broken.setPrivateKeyAlgorithm(AlgId(AlgId::RSA));
    // An RSA identifier with five key octets passes the algorithm dispatch. The error then comes
    // from decoding the octets, and only its code is checked, since the message is nullptr.
    broken.setPrivateKey(Bytes(reinterpret_cast<const uint8_t*>("\x30\x03\x02\x01\x00"), 5));
    expectRaise(ErrorCode::MALFORMED_DATA, nullptr, [&] { CipherKeyUtil::createCipherKeyByPkcs8(broken); });
}

// Four threads run 200 rounds each against one shared key. The reference values are computed first
// on the main thread.
TEST_F(RawRsaPrivateCipherKeyTest, OneKeyServesManyThreadsAtOnce)
{
    const CipherKeyPtr key = CipherKeyUtil::createCipherKeyByPkcs8(Pkcs8PrivateKey(view(generate("a", 1024))));
    const Bytes exported = key->exportKey();
    const Bytes id = key->getPublicKeyId();
    const SubjectPublicKeyInfo own(view(readFile(file("a.pub"))));
    std::vector<std::thread> threads;
    // One counter per thread, each written only by its own thread, so the counts need no locking.
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // A round counts once however many of its five checks fail.
                if (key->exportKey() != exported || key->getPublicKeyId() != id || !key->matchesPublicKey(own) ||
                    key->makePrinting().isNull() || key->clone()->exportKey() != exported)
                    ++mismatches[t];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int count : mismatches)
        EXPECT_EQ(0, count);
}
