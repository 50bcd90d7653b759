#ifndef ORRIN_CRMF_CERT_TEMPLATE_H
#define ORRIN_CRMF_CERT_TEMPLATE_H

#include "orrin_alg_id.h"
#include "orrin_asn1_archiver.h"
#include "orrin_big_int.h"
#include "orrin_bits.h"
#include "orrin_copy_on_writer.h"
#include "orrin_crmf_optional_validity.h"
#include "orrin_subject_public_key_info.h"
#include "orrin_x501_dn.h"
#include "orrin_x509_extensions.h"

#include <cstdint>

namespace orrin {

// The CertTemplate of a CRMF certificate request: the fields of a
// certificate, every one optional, that a requester fills in as far as it
// cares. Presence bits, in the order of the template's tags [0] to [9],
// say which fields the template holds; a field's value can be read whether
// or not its bit is set, and only the bits decide what is written.
//
// Copies share one record; setters and decoding make it their own first,
// so a change never shows in other copies.
class CrmfCertTemplate : public Asn1Archiver {
public:
    using Asn1Archiver::fromBer;

    static constexpr uint32_t VERSION = 0x1;        // [0]
    static constexpr uint32_t SERIAL_NUMBER = 0x2;  // [1]
    static constexpr uint32_t SIGNING_ALG = 0x4;    // [2]
    static constexpr uint32_t ISSUER = 0x8;         // [3]
    static constexpr uint32_t VALIDITY = 0x10;      // [4]
    static constexpr uint32_t SUBJECT = 0x20;       // [5]
    static constexpr uint32_t PUBLIC_KEY = 0x40;    // [6]
    static constexpr uint32_t ISSUER_UID = 0x80;    // [7]
    static constexpr uint32_t SUBJECT_UID = 0x100;  // [8]
    static constexpr uint32_t EXTENSIONS = 0x200;   // [9]

    // The shared record.
    struct Fields {
        uint32_t flags = 0;
        // The certificate version 1 to 3 (the DER value is one less).
        uint32_t version = 1;
        BigInt serialNumber;
        AlgId signingAlg;
        CrmfOptionalValidity validity;
        X501Dn issuer;
        X501Dn subject;
        SubjectPublicKeyInfo publicKey;
        Bits issuerUID;
        Bits subjectUID;
        X509Extensions extensions;
    };

    // No bit set; version 1, serial number 0, the default AlgId, no
    // validity end, empty names, the default public key, empty unique
    // identifiers, no extensions.
    CrmfCertTemplate();
    CrmfCertTemplate(const CrmfCertTemplate& other);
    CrmfCertTemplate& operator=(const CrmfCertTemplate& other);
    ~CrmfCertTemplate() override;

    // Every bit of the mask is set.
    bool hasFields(uint32_t mask) const noexcept { return (fields.read().flags & mask) == mask; }

    // Getters read the shared record without unsharing it.
    uint32_t getVersion() const noexcept { return fields.read().version; }
    const BigInt& getSerialNumber() const noexcept { return fields.read().serialNumber; }
    const AlgId& getSigningAlg() const noexcept { return fields.read().signingAlg; }
    const CrmfOptionalValidity& getValidity() const noexcept { return fields.read().validity; }
    const X501Dn& getIssuer() const noexcept { return fields.read().issuer; }
    const X501Dn& getSubject() const noexcept { return fields.read().subject; }
    const SubjectPublicKeyInfo& getPublicKey() const noexcept { return fields.read().publicKey; }
    const Bits& getIssuerUID() const noexcept { return fields.read().issuerUID; }
    const Bits& getSubjectUID() const noexcept { return fields.read().subjectUID; }
    const X509Extensions& getExtensions() const noexcept { return fields.read().extensions; }

    // Each stores its value and sets its bit. setVersion takes 1 to 3; any
    // other value raises ErrorCode::INVALID_ARGUMENT "Invalid certificate
    // version: specified = %d" and keeps the version and the bits. The
    // unique identifiers come only from decoding.
    void setVersion(uint32_t version);
    void setSerialNumber(const BigInt& value);
    void setSigningAlg(const AlgId& value);
    void setValidity(const CrmfOptionalValidity& value);
    void setIssuer(const X501Dn& value);
    void setSubject(const X501Dn& value);
    void setPublicKey(const SubjectPublicKeyInfo& value);
    void setExtensions(const X509Extensions& value);

    // Clears every bit and reads the fields present in tag order; a shared
    // record is dropped for a fresh one, an own record keeps the values of
    // the fields the input lacks. An element out of order, repeated or
    // unknown, a DER version outside 0 to 2 or a malformed field raises
    // ErrorCode::MALFORMED_DATA "Invalid CRMF certificate template."; the
    // fields read before the failure stay replaced with their bits set.
    void fromBer(Asn1Parser& parser) override;
    // SEQUENCE of the fields whose bits are set, in tag order. A validity
    // bit over a validity without ends raises the validity's
    // ErrorCode::NOT_FOUND "NotBefore or notAfter is required.".
    Bytes toDer() const override;

private:
    // The field of one presence bit, read from the element whose header is
    // cached.
    void readField(uint32_t bit, Asn1Parser& parser, Fields& record);

    copy_on_writer<Fields> fields;
};

} // namespace orrin

#endif
