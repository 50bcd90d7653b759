#ifndef ORRIN_CCS_ANY_TO_ANY_H
#define ORRIN_CCS_ANY_TO_ANY_H

#include "orrin_ccs_converter.h"

namespace orrin {

// Relabels codes from one set as another without changing them; used where
// the code values coincide (US-ASCII and the ASCII part of every other set).
class CcsAnyToAny : public CcsConverter {
public:
    CcsAnyToAny(uint32_t source, uint32_t target) : source(source), target(target) {}

    // Copies count codes (nothing to do when out is in); a null out or in
    // with a non-zero count raises 0xAA022.
    uint32_t replaceEx(uint32_t* out, const uint32_t* in, uint32_t count) const override;

    uint32_t sourceCcs() const override { return source; }
    uint32_t targetCcs() const override { return target; }
    uint32_t auxiliaryCcs() const override { return 1; }

private:
    uint32_t source;
    uint32_t target;
};

} // namespace orrin

#endif
