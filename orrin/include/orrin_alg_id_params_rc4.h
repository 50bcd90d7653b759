#ifndef ORRIN_ALG_ID_PARAMS_RC4_H
#define ORRIN_ALG_ID_PARAMS_RC4_H

#include "orrin_alg_id_params_null.h"

namespace orrin {

// The NULL-or-absent parameters of RC4.
class AlgIdParamsRc4 : public AlgIdParamsNull {
public:
    AlgIdParamsRc4() = default;
    // Decodes the parameter DER as AlgIdParamsNull does; empty is accepted.
    explicit AlgIdParamsRc4(const cbytes& der) { decodePresent(der); }
    ~AlgIdParamsRc4() override = default;

    const char* getName() const override { return "RC4"; }
};

} // namespace orrin

#endif
