#ifndef ORRIN_X509_EXTENSION_H
#define ORRIN_X509_EXTENSION_H

#include "orrin_asn1_archiver.h"
#include "orrin_bytes.h"

#include <cstdint>

namespace orrin {

// One certificate Extension: SEQUENCE { extnID OBJECT IDENTIFIER,
// critical BOOLEAN DEFAULT FALSE, extnValue OCTET STRING }. The critical
// element is written exactly when it was read, so an explicit FALSE in the
// input survives a decode and re-encode; the value is kept as the contents
// of its OCTET STRING (the DER of the extension's own value).
class X509Extension : public Asn1Archiver {
public:
    // Presence bit of the flags word: the critical element was read.
    static constexpr uint32_t CRITICAL = 1;

    using Asn1Archiver::fromBer;

    X509Extension(const X509Extension& other);
    X509Extension& operator=(const X509Extension& other);
    // Decodes the extension at the parser's position (see fromBer).
    explicit X509Extension(Asn1Parser& parser);
    ~X509Extension() override;

    bool hasFields(uint32_t mask) const noexcept { return (flags & mask) == mask; }
    // The content octets of the type OID.
    const Bytes& getExtnId() const noexcept { return extnId; }
    // The critical value; false when the element was absent.
    bool isCritical() const noexcept { return critical != 0; }
    const Bytes& getExtnValue() const noexcept { return extnValue; }
    // Replaces the value octets only: type, critical value and its presence
    // stay.
    void setExtnValue(const Bytes& value) { extnValue = value; }

    // Any format error raises ErrorCode::MALFORMED_DATA "Invalid X.509
    // extension.".
    void fromBer(Asn1Parser& parser) override;
    // The critical BOOLEAN (FF or 00) only when it was read.
    Bytes toDer() const override;

private:
    uint32_t flags;
    Bytes extnId;
    uint32_t critical;
    Bytes extnValue;
};

} // namespace orrin

#endif
