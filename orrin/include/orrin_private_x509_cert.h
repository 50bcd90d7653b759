#ifndef ORRIN_PRIVATE_X509_CERT_H
#define ORRIN_PRIVATE_X509_CERT_H

#include "orrin_cipher_key.h"
#include "orrin_pki_key_pair.h"
#include "orrin_x509_cert.h"

namespace orrin {

// A certificate together with the private key of its subject: what the
// self-issuing entity fills and the TLS server context installs. Filled once
// by one thread, then only read; the key is shared by pointer and the
// certificate by copy-on-write values. Whether the key belongs to the
// certificate's public key is not checked.
class PrivateX509Cert {
public:
    // No key, no certificate.
    PrivateX509Cert();
    virtual ~PrivateX509Cert();

    // Stores the key; an empty pointer raises ErrorCode::ARGUMENT_REQUIRED
    // (no message) and keeps the key held before.
    void setPrivateKey(CipherKeyPtr key);
    // A new reference to the key; none stored raises ErrorCode::NOT_FOUND
    // "No private key found.".
    CipherKeyPtr getPrivateKey() const;
    // Stores a copy of the certificate.
    void setCert(const X509Cert& cert);
    // The certificate; one without DER bytes raises ErrorCode::NOT_FOUND
    // "Certificate is not found.".
    const X509Cert& getCert() const;
    // The certificate's SubjectPublicKeyInfo with the key itself (not a
    // copy); raises as getCert and getPrivateKey.
    PkiKeyPair toPkiKeyPair() const;

private:
    CipherKeyPtr privateKey;
    X509Cert cert;
};

} // namespace orrin

#endif
