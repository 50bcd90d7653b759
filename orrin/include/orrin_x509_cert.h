#ifndef ORRIN_X509_CERT_H
#define ORRIN_X509_CERT_H

#include "orrin_alg_id.h"
#include "orrin_bytes.h"
#include "orrin_x509_cert_fields.h"
#include "orrin_x509_signed_cert_fields.h"

namespace orrin {

// A certificate as the library passes it around: the decoded structure
// together with the exact bytes it was decoded from, which are what goes
// out (to OpenSSL, to a file) whatever the structure would re-encode to.
// A plain value; copies share the bytes and the fields.
class X509Cert {
public:
    // No bytes, default fields: "no certificate".
    X509Cert();
    // Decodes the certificate and keeps a copy of the bytes. Decoding errors
    // pass through (ErrorCode::MALFORMED_DATA "Invalid certificate."), and
    // bytes after the certificate raise ErrorCode::ASN1_MALFORMED
    // "Incomplete ASN.1"; no object results.
    explicit X509Cert(const Bytes& der);
    X509Cert(const X509Cert& other);
    X509Cert& operator=(const X509Cert& other);
    ~X509Cert();

    // The bytes the certificate was made from; empty for a default object.
    const Bytes& getDer() const noexcept { return der; }
    const X509SignedCertFields& getSignedCertFields() const noexcept { return signedCertFields; }
    const X509CertFields& getCertFields() const noexcept { return signedCertFields.getCertFields(); }
    const AlgId& getSignatureAlgorithm() const noexcept { return signedCertFields.getSignatureAlgorithm(); }

private:
    X509SignedCertFields signedCertFields;
    Bytes der;
};

} // namespace orrin

#endif
