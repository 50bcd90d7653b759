#ifndef VEXAL_TESTS_CRYPTO_RSA_KEY_CHECK_H
#define VEXAL_TESTS_CRYPTO_RSA_KEY_CHECK_H

// Whether a key our generators made is a sound RSA key: openssl checks its
// DER (`openssl rsa -check`: primality of p and q, n = pq, d, dP, dQ and
// qInv consistent with them) and reports its size; the shape our
// generators promise (e = 65537, p > q, primes of bits / 2 bits, a modulus
// of exactly twice that) is checked here.

#include "orrin_pkcs1_rsa_private_key.h"

#include "outside_tool.h"
#include "prerequisite.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <string>

// The start of a test that asks openssl.
#define REQUIRE_OPENSSL()                                                                                              \
    do {                                                                                                               \
        if (!outside_tool::haveCommand("openssl"))                                                                     \
            MISSING_PREREQUISITE() << "openssl is not installed";                                                      \
    } while (0)

namespace rsa_key_check {

// The output of `openssl rsa -check` over the key's DER; empty when openssl
// could not be run. The DER passes through a file of a fresh directory.
inline std::string opensslCheck(const orrin::Pkcs1RsaPrivateKey& key, int* status)
{
    test_support::TempDir dir;
    const orrin::Bytes der = key.toDer();
    if (!dir.write("key.der", std::string(reinterpret_cast<const char*>(der.data()), der.length())))
        return std::string();
    const outside_tool::Run run =
        outside_tool::runCommand("openssl rsa -inform DER -in " + dir.file("key.der") + " -check -text -noout", "");
    *status = run.status;
    return run.output + run.error;
}

// Callers begin with REQUIRE_OPENSSL().
inline void expectSound(const orrin::Pkcs1RsaPrivateKey& key, uint32_t bits)
{
    const uint32_t half = bits / 2;
    EXPECT_EQ(0, key.getPublicExponent().compare(65537));
    EXPECT_GT(key.getPrime1().compare(key.getPrime2()), 0) << "p > q";
    EXPECT_EQ(half, key.getPrime1().getCore().bitLength());
    EXPECT_EQ(half, key.getPrime2().getCore().bitLength());
    EXPECT_EQ(2 * half, key.getModulus().getCore().bitLength());
    int status = -1;
    const std::string report = opensslCheck(key, &status);
    EXPECT_EQ(0, status) << report;
    EXPECT_NE(std::string::npos, report.find("RSA key ok")) << report;
    EXPECT_NE(std::string::npos, report.find("Private-Key: (" + std::to_string(2 * half) + " bit")) << report;
}

} // namespace rsa_key_check

#endif
