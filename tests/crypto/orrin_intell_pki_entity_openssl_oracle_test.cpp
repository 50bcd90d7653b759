// The self-signed certificates the entity issues, judged by the openssl
// command line and python's cryptography module: they must parse, verify
// under their own key and certify the key the entity holds.

#include "orrin_intell_pki_entity.h"

#include "orrin_bytes.h"
#include "orrin_time.h"

#include "outside_tool.h"
#include "prerequisite.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

namespace {

using orrin::IntellPkiEntity;

std::string text(const orrin::cbytes& octets)
{
    return std::string(reinterpret_cast<const char*>(octets.data), octets.length);
}

// The traffic engine's entity: an RSA-2048 pair and a one-year certificate,
// made once for the program.
struct TrafficEntity {
    int64_t before = 0;
    int64_t after = 0;
    IntellPkiEntity keys;
    IntellPkiEntity issued;
};

const TrafficEntity& trafficEntity()
{
    static const TrafficEntity made = [] {
        TrafficEntity entity;
        entity.keys.generateKeyPair("RSA", 2048);
        entity.before = orrin::Time::now().getPosixTime();
        entity.issued = entity.keys.createSelfSignedEntity(",1y");
        entity.after = orrin::Time::now().getPosixTime();
        return entity;
    }();
    return made;
}

class IntellPkiEntityOracleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!outside_tool::haveCommand("openssl"))
            MISSING_PREREQUISITE() << "openssl is not installed";
        ASSERT_FALSE(directory.path.empty());
    }

    // Writes the entity's certificate (DER and PEM) and PKCS#8 key (DER)
    // as <name>.der, <name>.pem and <name>.key.der.
    void writeEntity(const std::string& name, const IntellPkiEntity& entity)
    {
        ASSERT_TRUE(directory.write(name + ".der", text(entity.getCert().getDer())));
        ASSERT_EQ(0, run("openssl x509 -inform DER -in " + name + ".der -out " + name + ".pem"));
    }

    void writeKey(const std::string& name, const orrin::Pkcs8PrivateKey& key)
    {
        ASSERT_TRUE(directory.write(name + ".key.der", text(key.toDer())));
    }

    // Runs commands in the directory: the exit status, both output streams
    // in *output when asked for.
    int run(const std::string& commands, std::string* output = nullptr) const
    {
        const auto result = outside_tool::runCommand("cd " + directory.path + " && " + commands + " 2>&1", "");
        if (output != nullptr)
            *output = result.output;
        return result.status;
    }

    test_support::TempDir directory;
};

TEST_F(IntellPkiEntityOracleTest, OpensslReadsAndVerifiesTheTrafficCertificate)
{
    const TrafficEntity& entity = trafficEntity();
    writeEntity("c", entity.issued);
    std::string dump;
    ASSERT_EQ(0, run("openssl x509 -inform DER -in c.der -noout -text", &dump)) << dump;
    for (const char* expected : {"Version: 1 (0x0)", "Signature Algorithm: sha1WithRSAEncryption",
                                 "Public-Key: (2048 bit)", "Issuer: \n", "Subject: \n"}) {
        EXPECT_NE(std::string::npos, dump.find(expected)) << expected << " missing from\n" << dump;
    }
    EXPECT_EQ(std::string::npos, dump.find("X509v3 extensions")) << dump;

    // The serial's DER INTEGER as openssl parses it: the first INTEGER
    // directly inside the TBSCertificate (a version 1 certificate has no
    // version element) holds 1 to 20 octets.
    std::string parsed;
    ASSERT_EQ(0, run("openssl asn1parse -inform DER -in c.der", &parsed)) << parsed;
    long serialLength = -1;
    std::istringstream lines(parsed);
    for (std::string line; serialLength < 0 && std::getline(lines, line);) {
        const size_t at = line.find(" l=");
        if (at != std::string::npos && line.find("d=2 ") != std::string::npos &&
            line.find("prim: INTEGER") != std::string::npos)
            serialLength = std::stol(line.substr(at + 3));
    }
    EXPECT_GE(serialLength, 1) << parsed;
    EXPECT_LE(serialLength, 20) << parsed;

    // A self-signed version 1 certificate is its own trust anchor; sha1 is
    // below the default security level, which rates only the digest.
    std::string verdict;
    EXPECT_EQ(0, run("openssl verify -auth_level 0 -no-CApath -CAfile c.pem c.pem", &verdict)) << verdict;
    EXPECT_NE(std::string::npos, verdict.find("c.pem: OK")) << verdict;
}

TEST_F(IntellPkiEntityOracleTest, CertificateCertifiesTheEntitysOwnKey)
{
    const TrafficEntity& entity = trafficEntity();
    writeEntity("c", entity.issued);
    ASSERT_TRUE(directory.write("key.der", text(entity.issued.getPrivateCert().getPrivateKey()->exportKey())));
    std::string certModulus;
    std::string keyModulus;
    ASSERT_EQ(0, run("openssl x509 -inform DER -in c.der -noout -modulus", &certModulus)) << certModulus;
    ASSERT_EQ(0, run("openssl rsa -inform DER -in key.der -noout -modulus", &keyModulus)) << keyModulus;
    EXPECT_EQ(keyModulus, certModulus);
    EXPECT_NE(std::string::npos, certModulus.find("Modulus=")) << certModulus;
    // The whole public key too: the certificate's SPKI as openssl reads it
    // equals the one openssl derives from the private key.
    std::string certKey;
    std::string derivedKey;
    ASSERT_EQ(0, run("openssl x509 -inform DER -in c.der -noout -pubkey", &certKey)) << certKey;
    ASSERT_EQ(0, run("openssl pkey -inform DER -in key.der -pubout", &derivedKey)) << derivedKey;
    EXPECT_EQ(derivedKey, certKey);
    EXPECT_NE(std::string::npos, certKey.find("BEGIN PUBLIC KEY")) << certKey;
}

// python reads the fields and checks the signature on its own; several
// certificates of one key show that every serial is drawn afresh.
TEST_F(IntellPkiEntityOracleTest, PythonCryptographyAcceptsTheCertificate)
{
    REQUIRE_PYTHON();
    const TrafficEntity& entity = trafficEntity();
    writeEntity("c0", entity.issued);
    writeEntity("c1", entity.keys.createSelfSignedEntity(",1y"));
    writeEntity("c2", entity.keys.createSelfSignedEntity(",1y"));
    const std::string program = R"(import sys
from cryptography import x509
from cryptography.x509.oid import SignatureAlgorithmOID
from cryptography.hazmat.primitives.asymmetric import padding
def verify_self_signed(cert):
    # verify_directly_issued_by for versions of the module that lack it
    assert cert.issuer == cert.subject
    cert.public_key().verify(cert.signature, cert.tbs_certificate_bytes, padding.PKCS1v15(),
                             cert.signature_hash_algorithm)
serials = set()
for name in ('c0.der', 'c1.der', 'c2.der'):
    cert = x509.load_der_x509_certificate(open(name, 'rb').read())
    verify_self_signed(cert)
    assert cert.version == x509.Version.v1, cert.version
    assert cert.signature_algorithm_oid == SignatureAlgorithmOID.RSA_WITH_SHA1
    assert cert.issuer.rfc4514_string() == '' and cert.subject.rfc4514_string() == ''
    assert len(cert.extensions) == 0
    assert 0 < cert.serial_number < 2 ** 159, cert.serial_number
    assert cert.public_key().key_size == 2048
    serials.add(cert.serial_number)
    start, end = cert.not_valid_before, cert.not_valid_after
    print(int(start.timestamp()), start.replace(year=start.year + 1) == end)
print(len(serials))
)";
    ASSERT_TRUE(directory.write("check.py", program));
    std::string output;
    ASSERT_EQ(0, run(std::string(outside_tool::PYTHON) + " check.py", &output)) << output;
    const auto lines = outside_tool::splitLines(output);
    ASSERT_EQ(4u, lines.size()) << output;
    const int64_t start = std::stoll(lines[0]);
    EXPECT_LE(entity.before, start);
    EXPECT_GE(entity.after, start);
    EXPECT_NE(std::string::npos, lines[0].find(" True")) << output;
    EXPECT_EQ("3", lines[3]);
}

// The other key types sign with their own algorithms: openssl verifies the
// DSA certificate and reads the Diffie-Hellman one, whose proof-of-possession
// signature it has no verifier for.
TEST_F(IntellPkiEntityOracleTest, DsaAndDiffieHellmanEntitiesIssueTheirOwnCertificates)
{
    IntellPkiEntity dsa;
    dsa.generateKeyPair("DSA", 1024);
    writeEntity("dsa", dsa.createSelfSignedEntity(",1y"));
    std::string dump;
    ASSERT_EQ(0, run("openssl x509 -inform DER -in dsa.der -noout -text", &dump)) << dump;
    EXPECT_NE(std::string::npos, dump.find("Signature Algorithm: dsaWithSHA1")) << dump;
    EXPECT_NE(std::string::npos, dump.find("Public Key Algorithm: dsaEncryption")) << dump;
    EXPECT_EQ(0, run("openssl verify -auth_level 0 -no-CApath -CAfile dsa.pem dsa.pem", &dump)) << dump;

    IntellPkiEntity dh;
    dh.generateKeyPair("DH", 512);
    const IntellPkiEntity issued = dh.createSelfSignedEntity(",1y");
    EXPECT_EQ(orrin::AlgId::DH_POP, issued.getCert().getSignatureAlgorithm().getAlg());
    writeEntity("dh", issued);
    ASSERT_EQ(0, run("openssl x509 -inform DER -in dh.der -noout -text", &dump)) << dump;
    EXPECT_NE(std::string::npos, dump.find("Signature Algorithm: id-alg-dh-pop")) << dump;
    EXPECT_NE(std::string::npos, dump.find("X9.42 DH")) << dump;
}

} // namespace
