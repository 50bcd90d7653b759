#ifndef ORRIN_CCS_ANY_TO_ANY_H
#define ORRIN_CCS_ANY_TO_ANY_H

#include "orrin_ccs_converter.h"

namespace orrin {

// Relabels codes from one set as another without changing them; used where
// the code values coincide (US-ASCII and the ASCII part of every other set).
class CcsAnyToAny : public CcsConverter {
public:
    CcsAnyToAny(CharCoding::CCS source, CharCoding::CCS target) : source(source), target(target) {}

    // Copies count codes (nothing to do when out is in); a null out or in
    // with a non-zero count raises ErrorCode::ARGUMENT_REQUIRED.
    uint32_t replaceEx(xchar_t* out, const xchar_t* in, uint32_t count) const override;

    CharCoding::CCS sourceCcs() const override { return source; }
    CharCoding::CCS targetCcs() const override { return target; }
    CharCoding::CCS auxiliaryCcs() const override { return CharCoding::CCS::US_ASCII; }

private:
    CharCoding::CCS source;
    CharCoding::CCS target;
};

} // namespace orrin

#endif
