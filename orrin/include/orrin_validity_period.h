#ifndef ORRIN_VALIDITY_PERIOD_H
#define ORRIN_VALIDITY_PERIOD_H

#include "orrin_asn1_archiver.h"
#include "orrin_time.h"

namespace orrin {

// The Validity of a certificate: SEQUENCE { notBefore Time, notAfter Time }.
// An instant that was read is written back in the form it was read in, so
// that a signed period re-encodes to its own bytes; one that was set is
// written in the form its year asks for (X509Util::toDer), so a period from
// 2049 to 2050 holds a UTCTime and then a GeneralizedTime. No relation
// between the two instants is enforced. A new period holds two default
// instants (julian second 0), which cannot be encoded.
class ValidityPeriod : public Asn1Archiver {
public:
    using Asn1Archiver::fromBer;

    ValidityPeriod();
    ValidityPeriod(const ValidityPeriod& other);
    ValidityPeriod& operator=(const ValidityPeriod& other);
    ~ValidityPeriod() override;

    // The setters drop the form an instant was read in.
    void setNotBefore(const Time& time)
    {
        notBefore = time;
        notBeforeForm = 0;
    }
    const Time& getNotBefore() const noexcept { return notBefore; }
    void setNotAfter(const Time& time)
    {
        notAfter = time;
        notAfterForm = 0;
    }
    const Time& getNotAfter() const noexcept { return notAfter; }

    // Both instants; any format error, a bad time included, raises
    // ErrorCode::MALFORMED_DATA "Invalid validity period.".
    void fromBer(Asn1Parser& parser) override;
    // A year outside 1 to 9999 raises X509Util::toDer's error.
    Bytes toDer() const override;

private:
    Time notAfter;
    Time notBefore;
    // The tag32 each instant was read with (X509Util::parseTimeBer), 0 for
    // one that was set.
    uint32_t notAfterForm = 0;
    uint32_t notBeforeForm = 0;
};

} // namespace orrin

#endif
