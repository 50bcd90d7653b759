#ifndef ORRIN_X509_CERT_FIELDS_H
#define ORRIN_X509_CERT_FIELDS_H

#include "orrin_alg_id.h"
#include "orrin_asn1_archiver.h"
#include "orrin_big_int.h"
#include "orrin_bits.h"
#include "orrin_copy_on_writer.h"
#include "orrin_subject_public_key_info.h"
#include "orrin_validity_period.h"
#include "orrin_x501_dn.h"
#include "orrin_x509_extensions.h"

#include <cstdint>

namespace orrin {

// The TBSCertificate of an X.509 certificate: version, serial number,
// signature algorithm, issuer, validity, subject, public key information,
// the two optional unique identifiers and the extensions. What a signed
// certificate signs is exactly toDer of these fields.
//
// Presence bits in the flags word say which optional elements there are;
// setters and fromBer set them, only fromBer clears them. The encoding
// writes every element present, whatever the version, so that a decoded
// certificate re-encodes to the bytes that were signed; no setter raises
// the version: a caller that adds unique identifiers or extensions sets the
// version (typically to getRequiredVersion) itself.
//
// Copies share one record until one of them changes it, so copies may live
// on different threads as long as no two threads change the same object.
class X509CertFields : public Asn1Archiver {
public:
    using Asn1Archiver::fromBer;

    // The version element [0] is present.
    static constexpr uint32_t FLAG_VERSION = 0x1;
    static constexpr uint32_t FLAG_ISSUER_UNIQUE_ID = 0x2;
    static constexpr uint32_t FLAG_SUBJECT_UNIQUE_ID = 0x4;
    static constexpr uint32_t FLAG_EXTENSIONS = 0x8;

    // The shared record.
    struct Fields {
        uint32_t flags = 0;
        // The certificate version 1 to 3 (the DER value is one less).
        uint32_t version = 1;
        BigInt serialNumber;
        AlgId signature;
        ValidityPeriod validity;
        X501Dn issuer;
        X501Dn subject;
        SubjectPublicKeyInfo subjectPublicKeyInfo;
        Bits issuerUniqueId;
        Bits subjectUniqueId;
        X509Extensions extensions;
    };

    // Version 1, no flag, serial number 0, the default AlgId and validity,
    // empty names, the default public key information, empty unique
    // identifiers and no extensions.
    X509CertFields();
    X509CertFields(const X509CertFields& other);
    X509CertFields& operator=(const X509CertFields& other);
    ~X509CertFields() override;

    // Getters read the shared record without unsharing it.
    uint32_t getFlags() const noexcept { return fields.read().flags; }
    // Every bit of the mask is set.
    bool hasFields(uint32_t mask) const noexcept { return (getFlags() & mask) == mask; }
    uint32_t getVersion() const noexcept { return fields.read().version; }
    // From the flags alone: 3 with extensions, else 2 with a unique
    // identifier, else 1.
    uint32_t getRequiredVersion() const noexcept;
    const BigInt& getSerialNumber() const noexcept { return fields.read().serialNumber; }
    const AlgId& getSignature() const noexcept { return fields.read().signature; }
    const X501Dn& getIssuer() const noexcept { return fields.read().issuer; }
    const ValidityPeriod& getValidity() const noexcept { return fields.read().validity; }
    const X501Dn& getSubject() const noexcept { return fields.read().subject; }
    const SubjectPublicKeyInfo& getSubjectPublicKeyInfo() const noexcept { return fields.read().subjectPublicKeyInfo; }
    const Bits& getIssuerUniqueId() const noexcept { return fields.read().issuerUniqueId; }
    const Bits& getSubjectUniqueId() const noexcept { return fields.read().subjectUniqueId; }
    const X509Extensions& getExtensions() const noexcept { return fields.read().extensions; }

    // Stores 1, 2 or 3 and sets FLAG_VERSION; any other value raises
    // ErrorCode::INVALID_ARGUMENT "Invalid certificate version: specified =
    // %d" and changes nothing.
    void setVersion(uint32_t version);
    // Store the value and change no flag.
    void setSerialNumber(const BigInt& value);
    void setSignature(const AlgId& value);
    void setIssuer(const X501Dn& value);
    void setValidity(const ValidityPeriod& value);
    void setSubject(const X501Dn& value);
    void setSubjectPublicKeyInfo(const SubjectPublicKeyInfo& value);
    // Store the value and set FLAG_ISSUER_UNIQUE_ID, FLAG_SUBJECT_UNIQUE_ID
    // or FLAG_EXTENSIONS (the extension list is shared copy-on-write).
    void setIssuerUniqueId(const Bits& value);
    void setSubjectUniqueId(const Bits& value);
    void setExtensions(const X509Extensions& value);

    // Replaces every field and flag. Without a version element the version
    // is 1; a DER version other than 0 to 2, a malformed element, optional
    // elements out of order or anything left over raise
    // ErrorCode::MALFORMED_DATA "Invalid tbs certificate."; the record then
    // holds what was read before the failure. Extensions are read whatever
    // the version says.
    void fromBer(Asn1Parser& parser) override;
    // DER: the version element only with FLAG_VERSION and a version above 1
    // (version 1 is the DEFAULT, which DER omits), the unique identifiers
    // and the extensions whenever their flags are set. Errors of the nested
    // encoders pass through (a validity instant that cannot be written, an
    // AlgId without OID).
    Bytes toDer() const override;

private:
    // Decoding steps of the optional elements after the public key.
    void readUniqueIds(Asn1Parser& parser, Fields& record);
    void readExtensions(Asn1Parser& parser, Fields& record);

    copy_on_writer<Fields> fields;
};

} // namespace orrin

#endif
