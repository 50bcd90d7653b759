#ifndef VEXAL_TESTS_ENGINE_TEST_SUPPORT_H
#define VEXAL_TESTS_ENGINE_TEST_SUPPORT_H

// The library's own key for the OpenSSL-made test credential, with counters
// of the operations that reach it, so a test can prove that a private-key
// operation ran in our code and not in OpenSSL's.

#include "orrin_pkcs8_private_key.h"
#include "orrin_private_x509_cert.h"
#include "orrin_raw_rsa_private_cipher_key.h"
#include "tls_test_support.h"

#include <openssl/x509.h>

#include <atomic>

namespace tlstest {

// An RSA private key that counts its hashed signers (PKCS#1 v1.5
// signatures), its exports and its decryptor requests. Without
// offersDecryptor it answers every decryptor request with none, as a key
// whose providers offer no RSA decryption.
class CountingRsaKey : public orrin::RawRsaPrivateCipherKey {
public:
    explicit CountingRsaKey(const orrin::Pkcs8PrivateKey& pkcs8) : orrin::RawRsaPrivateCipherKey(pkcs8) {}

    orrin::AccumulatorPtr getHashedSigner(const orrin::AlgId& alg) const override
    {
        ++hashedSigners;
        return orrin::RawRsaPrivateCipherKey::getHashedSigner(alg);
    }
    orrin::Bytes exportKey() const override
    {
        ++exports;
        return orrin::RawRsaPrivateCipherKey::exportKey();
    }
    orrin::FilterPtr createDecryptor(const orrin::AlgId& alg) const override
    {
        ++decryptors;
        return offersDecryptor ? orrin::RawRsaPrivateCipherKey::createDecryptor(alg) : orrin::FilterPtr();
    }

    bool offersDecryptor = true;
    mutable std::atomic<int> hashedSigners{0};
    mutable std::atomic<int> exports{0};
    mutable std::atomic<int> decryptors{0};
};

// The PKCS#8 DER of an OpenSSL key.
inline orrin::Bytes pkcs8Of(EVP_PKEY* key)
{
    PKCS8_PRIV_KEY_INFO* info = EVP_PKEY2PKCS8(key);
    unsigned char* der = nullptr;
    const int length = info == nullptr ? -1 : i2d_PKCS8_PRIV_KEY_INFO(info, &der);
    PKCS8_PRIV_KEY_INFO_free(info);
    if (length <= 0)
        return orrin::Bytes();
    orrin::Bytes bytes(der, static_cast<uint32_t>(length));
    OPENSSL_clear_free(der, static_cast<size_t>(length));
    return bytes;
}

// The DER of an OpenSSL certificate.
inline orrin::Bytes derOf(X509* cert)
{
    unsigned char* der = nullptr;
    const int length = i2d_X509(cert, &der);
    if (length <= 0)
        return orrin::Bytes();
    orrin::Bytes bytes(der, static_cast<uint32_t>(length));
    OPENSSL_free(der);
    return bytes;
}

// The shared OpenSSL credential as the library's key.
inline orrin::smart_ptr<CountingRsaKey> countingKey()
{
    return orrin::smart_ptr<CountingRsaKey>::create(orrin::Pkcs8PrivateKey(pkcs8Of(Credential::shared().key)));
}

// The shared OpenSSL credential as the library's certificate with its key.
inline orrin::PrivateX509Cert privateCert(const orrin::CipherKeyPtr& key)
{
    orrin::PrivateX509Cert credential;
    credential.setCert(orrin::X509Cert(derOf(Credential::shared().cert)));
    credential.setPrivateKey(key);
    return credential;
}

} // namespace tlstest

#endif
