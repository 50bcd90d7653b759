#ifndef ORRIN_X509_OLD_AUTHORITY_KEY_ID_VALUE_H
#define ORRIN_X509_OLD_AUTHORITY_KEY_ID_VALUE_H

#include "orrin_asn1_archiver.h"
#include "orrin_big_int.h"
#include "orrin_bytes.h"
#include "orrin_cbytes.h"
#include "orrin_x501_dn.h"

#include <cstdint>

namespace orrin {

// The value of the older authority key identifier extension (2.5.29.1):
// SEQUENCE { keyIdentifier [0] IMPLICIT OCTET STRING OPTIONAL,
// certIssuer [1] EXPLICIT Name OPTIONAL,
// certSerialNumber [2] IMPLICIT INTEGER OPTIONAL }, in that order.
// Presence flags are set only by the setters and by fromBer.
class X509OldAuthorityKeyIdValue : public Asn1Archiver {
public:
    // Presence bits of the flags word.
    static constexpr uint32_t KEY_IDENTIFIER = 1;
    static constexpr uint32_t CERT_ISSUER = 2;
    static constexpr uint32_t CERT_SERIAL_NUMBER = 4;

    using Asn1Archiver::fromBer;

    // Nothing present.
    X509OldAuthorityKeyIdValue();
    // Decodes the whole block, typically an extension's value; bytes after
    // the value raise "Incomplete ASN.1".
    explicit X509OldAuthorityKeyIdValue(const cbytes& der);
    ~X509OldAuthorityKeyIdValue() override;

    // Every bit of the mask is set in the flags.
    bool hasFields(uint32_t mask) const noexcept { return (flags & mask) == mask; }
    const Bytes& getKeyIdentifier() const noexcept { return keyIdentifier; }
    const X501Dn& getCertIssuer() const noexcept { return certIssuer; }
    const BigInt& getCertSerialNumber() const noexcept { return certSerialNumber; }
    // Store the value and set its presence bit; the name's list is shared.
    void setKeyIdentifier(const Bytes& value);
    void setAuthorityCertIssuer(const X501Dn& value);
    void setAuthorityCertSerialNumber(const BigInt& value);

    // Clears the flags first; an absent field reads empty (serial number
    // 0). Any format error, elements out of order included, raises
    // ErrorCode::MALFORMED_DATA "Invalid X.509 authority key identifier
    // extension.".
    void fromBer(Asn1Parser& parser) override;
    // The present fields only.
    Bytes toDer() const override;

private:
    uint32_t flags;
    Bytes keyIdentifier;
    X501Dn certIssuer;
    BigInt certSerialNumber;
};

} // namespace orrin

#endif
