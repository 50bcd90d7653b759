#ifndef ORRIN_CRMF_OPTIONAL_VALIDITY_H
#define ORRIN_CRMF_OPTIONAL_VALIDITY_H

#include "orrin_asn1_archiver.h"
#include "orrin_time.h"

#include <cstdint>

namespace orrin {

// The OptionalValidity of a CRMF certificate template: SEQUENCE {
// notBefore [0] EXPLICIT Time OPTIONAL, notAfter [1] EXPLICIT Time
// OPTIONAL }, of which at least one end must be there. Presence bits say
// which ends are; a time can be read whether or not its bit is set.
class CrmfOptionalValidity : public Asn1Archiver {
public:
    using Asn1Archiver::fromBer;

    static constexpr uint32_t NOT_BEFORE = 0x1;
    static constexpr uint32_t NOT_AFTER = 0x2;

    // No end set, both times at their default.
    CrmfOptionalValidity();
    CrmfOptionalValidity(const CrmfOptionalValidity& other);
    CrmfOptionalValidity& operator=(const CrmfOptionalValidity& other);
    ~CrmfOptionalValidity() override;

    // Every bit of the mask is set.
    bool hasFields(uint32_t mask) const noexcept { return (flags & mask) == mask; }
    // Store the time and set NOT_BEFORE or NOT_AFTER.
    void setNotBefore(const Time& time);
    void setNotAfter(const Time& time);
    const Time& getNotBefore() const noexcept { return notBefore; }
    const Time& getNotAfter() const noexcept { return notAfter; }

    // Clears both bits, then reads the ends that are there. Neither end, or
    // any other format error, raises ErrorCode::MALFORMED_DATA "Invalid CRMF
    // optional validity.".
    void fromBer(Asn1Parser& parser) override;
    // Each end in the form certificates use (X509Util::toDer: UTCTime from
    // 1950 to 2049, else GeneralizedTime). Neither end raises
    // ErrorCode::NOT_FOUND "NotBefore or notAfter is required.".
    Bytes toDer() const override;

private:
    uint32_t flags;
    Time notBefore;
    Time notAfter;
};

} // namespace orrin

#endif
