#ifndef ORRIN_X509_SUBJECT_KEY_ID_VALUE_H
#define ORRIN_X509_SUBJECT_KEY_ID_VALUE_H

#include "orrin_asn1_archiver.h"
#include "orrin_bytes.h"
#include "orrin_cbytes.h"

namespace orrin {

// The value of the subject key identifier extension (2.5.29.14):
// KeyIdentifier ::= OCTET STRING.
class X509SubjectKeyIdValue : public Asn1Archiver {
public:
    using Asn1Archiver::fromBer;

    // An empty key identifier.
    X509SubjectKeyIdValue();
    // Decodes the whole block, typically an extension's value; bytes after
    // the value raise "Incomplete ASN.1".
    explicit X509SubjectKeyIdValue(const cbytes& der);
    ~X509SubjectKeyIdValue() override;

    const Bytes& getKeyIdentifier() const noexcept { return keyIdentifier; }
    void setKeyIdentifier(const Bytes& value) { keyIdentifier = value; }

    // Any format error raises ErrorCode::MALFORMED_DATA "Invalid X.509
    // subject key identifier extension.".
    void fromBer(Asn1Parser& parser) override;
    Bytes toDer() const override;

private:
    Bytes keyIdentifier;
};

} // namespace orrin

#endif
