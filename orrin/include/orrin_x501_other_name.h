#ifndef ORRIN_X501_OTHER_NAME_H
#define ORRIN_X501_OTHER_NAME_H

#include "orrin_asn1_archiver.h"
#include "orrin_bytes.h"

namespace orrin {

// The otherName alternative of a general name:
// SEQUENCE { type-id OBJECT IDENTIFIER, value [0] EXPLICIT ANY }. The value
// is kept undecoded, as the complete element inside the [0].
class X501OtherName : public Asn1Archiver {
public:
    using Asn1Archiver::fromBer;

    X501OtherName(const X501OtherName& other);
    X501OtherName& operator=(const X501OtherName& other);
    // Decodes the OtherName SEQUENCE at the parser's position.
    explicit X501OtherName(Asn1Parser& parser);
    ~X501OtherName() override;

    // The content octets of the type OID.
    const Bytes& getTypeId() const noexcept { return typeId; }
    // The complete element (identifier, length, contents) inside the [0].
    const Bytes& getValue() const noexcept { return value; }

    // Any format error, more than one element inside the [0] included,
    // raises ErrorCode::MALFORMED_DATA "Invalid X.501 Other Name.".
    void fromBer(Asn1Parser& parser) override;
    // SEQUENCE { OID, [0] constructed around the value }.
    Bytes toDer() const override;

private:
    Bytes typeId;
    Bytes value;
};

} // namespace orrin

#endif
