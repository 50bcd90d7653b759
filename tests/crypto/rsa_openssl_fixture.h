#ifndef VEXAL_TESTS_CRYPTO_RSA_OPENSSL_FIXTURE_H
#define VEXAL_TESTS_CRYPTO_RSA_OPENSSL_FIXTURE_H

// Two 2048-bit RSA key pairs that the openssl command line made, once per
// test program, in a temporary directory that openssl works in again to
// judge what our RSA code produced: key.pem / pub.pem and the second pair
// other.pem / otherpub.pem, each also as PKCS#1, PKCS#8 and
// SubjectPublicKeyInfo DER. Tests write their inputs into that directory
// under names of their own and read openssl's outputs from it.

#include "orrin_bytes.h"
#include "orrin_pkcs1_rsa_private_key.h"
#include "orrin_pkcs1_rsa_public_key.h"
#include "outside_tool.h"
#include "prerequisite.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace crypto_test {

class RsaOpensslTest : public ::testing::Test {
protected:
    // One key pair in its openssl forms.
    struct KeyFiles {
        orrin::Pkcs1RsaPrivateKey privateKey;
        orrin::Pkcs1RsaPublicKey publicKey;
        orrin::Bytes pkcs8; // PrivateKeyInfo DER
        orrin::Bytes spki;  // SubjectPublicKeyInfo DER
    };

    static void SetUpTestSuite()
    {
        if (made || !outside_tool::haveCommand("openssl"))
            return;
        directory.reset(new test_support::TempDir());
        made = makeKey("key", "pub", key) && makeKey("other", "otherpub", other);
    }

    void SetUp() override
    {
        if (!outside_tool::haveCommand("openssl"))
            MISSING_PREREQUISITE() << "openssl is not installed";
        ASSERT_TRUE(made) << "openssl could not make the test keys";
    }

    static std::string file(const std::string& name) { return directory->file(name); }

    // Runs an openssl pipeline in the key directory: its exit status, with
    // what it wrote (both streams) in *output when asked for.
    static int run(const std::string& commands, std::string* output = nullptr)
    {
        const auto result = outside_tool::runCommand("cd " + directory->path + " && " + commands + " 2>&1", "");
        if (output != nullptr)
            *output = result.output;
        return result.status;
    }

    static void write(const std::string& name, const orrin::cbytes& octets)
    {
        ASSERT_TRUE(directory->write(name, std::string(reinterpret_cast<const char*>(octets.data), octets.length)));
    }

    static orrin::Bytes read(const std::string& name)
    {
        std::ifstream in(file(name), std::ios::binary);
        const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return orrin::Bytes(reinterpret_cast<const uint8_t*>(raw.data()), static_cast<uint32_t>(raw.size()));
    }

    static inline KeyFiles key;
    static inline KeyFiles other;

private:
    static bool makeKey(const std::string& name, const std::string& pub, KeyFiles& files)
    {
        const std::string pem = name + ".pem";
        if (run("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out " + pem +
                " && openssl pkey -in " + pem + " -pubout -out " + pub + ".pem" +
                " && openssl rsa -in " + pem + " -traditional -outform DER -out " + name + ".pkcs1.der" +
                " && openssl rsa -in " + pem + " -RSAPublicKey_out -outform DER -out " + name + ".rsapub.der" +
                " && openssl pkcs8 -topk8 -nocrypt -in " + pem + " -outform DER -out " + name + ".pkcs8.der" +
                " && openssl pkey -in " + pem + " -pubout -outform DER -out " + name + ".spki.der") != 0)
            return false;
        files.privateKey.fromBer(orrin::cbytes(read(name + ".pkcs1.der")));
        files.publicKey.fromBer(orrin::cbytes(read(name + ".rsapub.der")));
        files.pkcs8 = read(name + ".pkcs8.der");
        files.spki = read(name + ".spki.der");
        return true;
    }

    static inline std::unique_ptr<test_support::TempDir> directory;
    static inline bool made = false;
};

} // namespace crypto_test

#endif
