#ifndef ORRIN_X509_SIGNED_CERT_FIELDS_H
#define ORRIN_X509_SIGNED_CERT_FIELDS_H

#include "orrin_alg_id.h"
#include "orrin_asn1_archiver.h"
#include "orrin_bits.h"
#include "orrin_bytes.h"
#include "orrin_cipher_key.h"
#include "orrin_x509_cert_fields.h"

namespace orrin {

// The X.509 Certificate SEQUENCE { tbsCertificate, signatureAlgorithm,
// signatureValue }. The TBSCertificate is kept as the exact bytes that were
// read (or encoded when signing) beside their decoded fields: those bytes
// are what was signed and what is written back, so a certificate read in
// BER keeps its signed bytes, and a change made to the fields afterwards
// reaches the encoding only through sign. No signature is verified here.
class X509SignedCertFields : public Asn1Archiver {
public:
    using Asn1Archiver::fromBer;

    // Empty TBSCertificate bytes, default fields and algorithm, an empty
    // signature.
    X509SignedCertFields();
    X509SignedCertFields(const X509SignedCertFields& other);
    X509SignedCertFields& operator=(const X509SignedCertFields& other);
    ~X509SignedCertFields() override;

    const X509CertFields& getCertFields() const noexcept { return certFields; }
    // The outer signatureAlgorithm.
    const AlgId& getSignatureAlgorithm() const noexcept { return signatureAlgorithm; }
    // The signature as read (any number of unused bits) or as made.
    const Bits& getSignatureValue() const noexcept { return signatureValue; }
    // The complete TBSCertificate element that was signed.
    const Bytes& getTbsDer() const noexcept { return tbsDer; }

    // Signs the TBSCertificate with the key through the process crypto
    // service selector, with the algorithm of tbs.getSignature(), which
    // also becomes the outer signatureAlgorithm; the signature covers the
    // whole TBSCertificate element and is stored with 0 unused bits.
    // Raises the TBSCertificate encoder's errors, ErrorCode::NOT_FOUND
    // "Signing service is not found." when nothing signs with that key and
    // algorithm, the signer's errors, and ErrorCode::ILLEGAL_STATE "Null
    // pointer exception." for a missing selector or signer. Fields assigned
    // before a failure keep their new values.
    void sign(const X509CertFields& tbs, const CipherKey& key);

    // A malformed certificate, its TBSCertificate's "Invalid tbs
    // certificate." included, raises ErrorCode::MALFORMED_DATA "Invalid
    // certificate.".
    void fromBer(Asn1Parser& parser) override;
    // SEQUENCE { the TBSCertificate bytes unchanged, the algorithm, the
    // signature BIT STRING }.
    Bytes toDer() const override;

private:
    Bytes tbsDer;
    X509CertFields certFields;
    AlgId signatureAlgorithm;
    Bits signatureValue;
};

} // namespace orrin

#endif
