#ifndef VEXAL_TESTS_CRYPTO_PBE_TEST_SUPPORT_H
#define VEXAL_TESTS_CRYPTO_PBE_TEST_SUPPORT_H

// The PKCS#12 password-based schemes as openssl names them, their
// identifiers with fresh parameters, and openssl's own PKCS#12 key
// derivation as the judge of ours.

#include "orrin_alg_id.h"
#include "orrin_alg_id_params_pkcs12_pbe.h"

#include "crypto_test_support.h"

#include <cctype>
#include <string>

namespace crypto_test {

struct Pkcs12Scheme {
    orrin::AlgId::ALG alg;
    const char* opensslName;  // the -v1 name of openssl pkcs8
    uint32_t derivedKeyBytes; // what the derivation yields before any widening
    uint32_t ivBytes;
};

// Two-key triple DES derives 16 bytes, the first two DES keys.
const Pkcs12Scheme PKCS12_SCHEMES[] = {
    {orrin::AlgId::PBE_WITH_SHA1_AND_128BIT_RC4, "PBE-SHA1-RC4-128", 16, 0},
    {orrin::AlgId::PBE_WITH_SHA1_AND_40BIT_RC4, "PBE-SHA1-RC4-40", 5, 0},
    {orrin::AlgId::PBE_WITH_SHA1_AND_3KEY_TRIPLE_DES_CBC, "PBE-SHA1-3DES", 24, 8},
    {orrin::AlgId::PBE_WITH_SHA1_AND_2KEY_TRIPLE_DES_CBC, "PBE-SHA1-2DES", 16, 8},
    {orrin::AlgId::PBE_WITH_SHA1_AND_128BIT_RC2_CBC, "PBE-SHA1-RC2-128", 16, 8},
    {orrin::AlgId::PBE_WITH_SHA1_AND_40BIT_RC2_CBC, "PBE-SHA1-RC2-40", 5, 8},
};

inline orrin::AlgId pbeIdentifier(orrin::AlgId::ALG alg, const Data& salt, uint32_t iterations)
{
    orrin::AlgIdParamsPkcs12Pbe params;
    params.setSalt(orrin::Bytes(salt.data(), static_cast<uint32_t>(salt.size())));
    params.setIterations(iterations);
    return orrin::AlgId(alg, params.toDer());
}

// `openssl kdf ... PKCS12KDF` with SHA-1 over the raw password bytes, as
// lower-case hex; empty when openssl fails.
inline std::string opensslPkcs12Kdf(const Data& password, const Data& salt, uint32_t iterations, uint32_t length,
                                    int id)
{
    const std::string text = Openssl::run("kdf -keylen " + std::to_string(length) +
                                          " -kdfopt digest:SHA1 -kdfopt hexpass:" + hex(password) +
                                          " -kdfopt hexsalt:" + hex(salt) + " -kdfopt iter:" +
                                          std::to_string(iterations) + " -kdfopt id:" + std::to_string(id) +
                                          " PKCS12KDF");
    std::string out;
    for (char c : text) {
        if (c != ':')
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

} // namespace crypto_test

#endif
