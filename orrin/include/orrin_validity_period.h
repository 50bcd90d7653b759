#ifndef ORRIN_VALIDITY_PERIOD_H
#define ORRIN_VALIDITY_PERIOD_H

#include "orrin_asn1_archiver.h"
#include "orrin_time.h"

namespace orrin {

// The Validity of a certificate: SEQUENCE { notBefore Time, notAfter Time }.
// Each instant is written in its own form (X509Util::toDer), so a period
// from 2049 to 2050 holds a UTCTime and then a GeneralizedTime. No relation
// between the two instants is enforced. A new period holds two default
// instants (julian second 0), which cannot be encoded.
class ValidityPeriod : public Asn1Archiver {
public:
    using Asn1Archiver::fromBer;

    ValidityPeriod();
    ValidityPeriod(const ValidityPeriod& other);
    ValidityPeriod& operator=(const ValidityPeriod& other);
    ~ValidityPeriod() override;

    void setNotBefore(const Time& time) { notBefore = time; }
    const Time& getNotBefore() const noexcept { return notBefore; }
    void setNotAfter(const Time& time) { notAfter = time; }
    const Time& getNotAfter() const noexcept { return notAfter; }

    // Both instants; any format error, a bad time included, raises
    // ErrorCode::MALFORMED_DATA "Invalid validity period.".
    void fromBer(Asn1Parser& parser) override;
    // A year outside 1 to 9999 raises X509Util::toDer's error.
    Bytes toDer() const override;

private:
    Time notAfter;
    Time notBefore;
};

} // namespace orrin

#endif
