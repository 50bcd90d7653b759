#ifndef VEXAL_TESTS_CRYPTO_RSA_KEY_CHECK_H
#define VEXAL_TESTS_CRYPTO_RSA_KEY_CHECK_H

// Whether keys our generators made are sound RSA keys: openssl checks each
// one exported as PKCS#8 DER (`openssl pkey -check`: primality of p and q,
// n = pq, d, dP, dQ and qInv consistent with them) and reports its size;
// the shape our generators promise (e = 65537, p > q, primes of bits / 2
// bits, a modulus of exactly twice that) is checked here.

#include "orrin_pkcs1_rsa_private_key.h"
#include "orrin_pkcs8_rsa_private_key.h"

#include "outside_tool.h"
#include "prerequisite.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The start of a test that asks openssl.
#define REQUIRE_OPENSSL()                                                                                              \
    do {                                                                                                               \
        if (!outside_tool::haveCommand("openssl"))                                                                     \
            MISSING_PREREQUISITE() << "openssl is not installed";                                                      \
    } while (0)

namespace rsa_key_check {

// openssl's verdict on one key: the exit status (-1 when it could not be
// run) and what it wrote.
struct Verdict {
    int status = -1;
    std::string report;
};

// `openssl pkey -check -text` over the PKCS#8 DER of each key, all in one
// shell run through the files of a fresh directory.
inline std::vector<Verdict> opensslCheck(const std::vector<orrin::Pkcs1RsaPrivateKey>& keys)
{
    std::vector<Verdict> verdicts(keys.size());
    test_support::TempDir dir;
    for (size_t i = 0; i < keys.size(); ++i) {
        orrin::Pkcs8RsaPrivateKey pair;
        pair.setPrivateKey(keys[i]);
        const orrin::Bytes der = pair.toPkcs8().toDer();
        if (!dir.write(std::to_string(i) + ".der", std::string(reinterpret_cast<const char*>(der.data()), der.length())))
            return verdicts;
    }
    const outside_tool::Run run = outside_tool::runCommand(
        "cd " + dir.path + " && for i in $(seq 0 " + std::to_string(keys.size() - 1) +
            "); do openssl pkey -inform DER -in $i.der -check -text -noout >$i.txt 2>&1; echo $? >$i.status; done",
        "");
    if (run.status != 0)
        return verdicts;
    for (size_t i = 0; i < keys.size(); ++i) {
        std::ifstream status(dir.file(std::to_string(i) + ".status"));
        status >> verdicts[i].status;
        std::ifstream report(dir.file(std::to_string(i) + ".txt"));
        verdicts[i].report.assign(std::istreambuf_iterator<char>(report), std::istreambuf_iterator<char>());
    }
    return verdicts;
}

// The same for one key.
inline Verdict opensslCheck(const orrin::Pkcs1RsaPrivateKey& key)
{
    return opensslCheck(std::vector<orrin::Pkcs1RsaPrivateKey>{key}).front();
}

// Callers begin with REQUIRE_OPENSSL(). bits[i] is the size asked of
// keys[i].
inline void expectAllSound(const std::vector<orrin::Pkcs1RsaPrivateKey>& keys, const std::vector<uint32_t>& bits)
{
    ASSERT_EQ(keys.size(), bits.size());
    const std::vector<Verdict> verdicts = opensslCheck(keys);
    for (size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE("key " + std::to_string(i) + " of " + std::to_string(bits[i]) + " bits");
        const orrin::Pkcs1RsaPrivateKey& key = keys[i];
        const uint32_t half = bits[i] / 2;
        EXPECT_EQ(0, key.getPublicExponent().compare(65537));
        EXPECT_GT(key.getPrime1().compare(key.getPrime2()), 0) << "p > q";
        EXPECT_EQ(half, key.getPrime1().getCore().bitLength());
        EXPECT_EQ(half, key.getPrime2().getCore().bitLength());
        EXPECT_EQ(2 * half, key.getModulus().getCore().bitLength());
        EXPECT_EQ(0, verdicts[i].status) << verdicts[i].report;
        EXPECT_NE(std::string::npos, verdicts[i].report.find("Key is valid")) << verdicts[i].report;
        EXPECT_NE(std::string::npos, verdicts[i].report.find("Private-Key: (" + std::to_string(2 * half) + " bit"))
            << verdicts[i].report;
    }
}

inline void expectSound(const orrin::Pkcs1RsaPrivateKey& key, uint32_t bits)
{
    expectAllSound({key}, {bits});
}

} // namespace rsa_key_check

#endif
