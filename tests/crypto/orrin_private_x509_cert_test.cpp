// The certificate with its private key: both must be there before either
// is handed out, and the key pair shares the very key object it was given.

#include "orrin_error_codes.h"
#include "orrin_pkcs8_private_key.h"
#include "orrin_private_x509_cert.h"
#include "orrin_raw_rsa_private_cipher_key.h"
#include "orrin_x509_cert.h"

#include "../pki/asn1_test_support.h"
#include "expect_raise.h"
#include "rsa_openssl_fixture.h"

#include <gtest/gtest.h>

namespace {

using asn1_test::hexOf;
using orrin::CipherKeyPtr;
using orrin::ErrorCode::ARGUMENT_REQUIRED;
using orrin::ErrorCode::NOT_FOUND;
using orrin::PrivateX509Cert;
using test_support::expectRaise;

// Uses the fixture's RSA key, in both its PKCS#8 and SPKI encodings, together with its run and
// read helpers.
class PrivateX509CertTest : public crypto_test::RsaOpensslTest {
protected:
    // A self-signed certificate that openssl made for the fixture's key.
    orrin::X509Cert opensslCertificate()
    {
        std::string output;
        // Each call rewrites holder.der, so a later read of that name sees the most recent
        // certificate.
        EXPECT_EQ(run("openssl req -x509 -new -key key.pem -subj /CN=holder -days 2 -outform DER -out holder.der",
                      &output),
                  0)
            << output;
        return orrin::X509Cert(read("holder.der"));
    }

    CipherKeyPtr cipherKey()
    {
        // Each call builds a new key object from the fixture's PKCS#8 bytes, which lets tests
        // compare object identity.
        return CipherKeyPtr(new orrin::RawRsaPrivateCipherKey(orrin::Pkcs8PrivateKey(orrin::cbytes(key.pkcs8))));
    }
};

TEST_F(PrivateX509CertTest, NothingIsHandedOutBeforeItWasSet)
{
    PrivateX509Cert holder;
    expectRaise(NOT_FOUND, "Certificate is not found.", [&] { holder.getCert(); });
    expectRaise(NOT_FOUND, "No private key found.", [&] { holder.getPrivateKey(); });
    expectRaise(NOT_FOUND, "Certificate is not found.", [&] { holder.toPkiKeyPair(); });
    // An empty key pointer is refused outright.
    expectRaise(ARGUMENT_REQUIRED, nullptr, [&] { holder.setPrivateKey(CipherKeyPtr()); });

    holder.setCert(opensslCertificate());
    expectRaise(NOT_FOUND, "No private key found.", [&] { holder.toPkiKeyPair(); });
    // Setting an empty X509Cert counts as having no certificate, so once only the key is set the
    // pair is refused again.
    holder.setCert(orrin::X509Cert());
    holder.setPrivateKey(cipherKey());
    expectRaise(NOT_FOUND, "Certificate is not found.", [&] { holder.toPkiKeyPair(); });
}

TEST_F(PrivateX509CertTest, KeyPairIsTheCertificatesKeyWithTheSameKeyObject)
{
    PrivateX509Cert holder;
    const orrin::X509Cert cert = opensslCertificate();
    const CipherKeyPtr keyObject = cipherKey();
    holder.setCert(cert);
    holder.setPrivateKey(keyObject);
    // An empty pointer leaves the key that was set.
    expectRaise(ARGUMENT_REQUIRED, nullptr, [&] { holder.setPrivateKey(CipherKeyPtr()); });

    // The held certificate encodes to the same DER that openssl wrote.
    EXPECT_EQ(hexOf(holder.getCert().getDer()), hexOf(read("holder.der")));
    // peek compares the raw object pointers: the holder hands out the very key object it was
    // given.
    EXPECT_EQ(holder.getPrivateKey().peek(), keyObject.peek());
    const orrin::PkiKeyPair pair = holder.toPkiKeyPair();
    // The pair's public key matches the fixture key's SPKI.
    EXPECT_EQ(hexOf(pair.getPublicKey().toDer()), hexOf(key.spki));
    EXPECT_EQ(pair.getPrivateKey().peek(), keyObject.peek());
}

} // namespace
