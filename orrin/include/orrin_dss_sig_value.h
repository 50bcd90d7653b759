#ifndef ORRIN_DSS_SIG_VALUE_H
#define ORRIN_DSS_SIG_VALUE_H

#include "orrin_asn1_archiver.h"
#include "orrin_big_int.h"

namespace orrin {

// A DSA signature (also the Diffie-Hellman proof of possession) as RFC 3279
// writes it: Dss-Sig-Value ::= SEQUENCE { r INTEGER, s INTEGER }. A
// default value holds r = s = 0.
class DssSigValue : public Asn1Archiver {
public:
    using Asn1Archiver::fromBer;

    DssSigValue() = default;
    // Decodes one whole Dss-Sig-Value (errors as the block form of fromBer).
    explicit DssSigValue(const cbytes& der);
    DssSigValue(const DssSigValue& other) = default;
    DssSigValue& operator=(const DssSigValue& other) = default;
    ~DssSigValue() override;

    const BigInt& getR() const noexcept { return r; }
    const BigInt& getS() const noexcept { return s; }
    void setR(const BigInt& value) { r = value; }
    void setS(const BigInt& value) { s = value; }

    // A foreign tag, a malformed INTEGER, a missing or an extra element
    // raises ErrorCode::MALFORMED_DATA "Invalid Dss-Sig-Value.".
    void fromBer(Asn1Parser& parser) override;
    Bytes toDer() const override;

private:
    BigInt r;
    BigInt s;
};

} // namespace orrin

#endif
