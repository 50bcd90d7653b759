#ifndef ORRIN_ALG_ID_PARAMS_SHA512_WITH_RSA_H
#define ORRIN_ALG_ID_PARAMS_SHA512_WITH_RSA_H

#include "orrin_alg_id_params_null.h"

namespace orrin {

// The NULL-or-absent parameters of SHA2-512-with-RSA.
class AlgIdParamsSha512WithRsa : public AlgIdParamsNull {
public:
    AlgIdParamsSha512WithRsa() = default;
    // Decodes the parameter DER as AlgIdParamsNull does; empty is accepted.
    explicit AlgIdParamsSha512WithRsa(const cbytes& der) { decodePresent(der); }
    ~AlgIdParamsSha512WithRsa() override = default;

    const char* getName() const override { return "SHA2-512-with-RSA"; }
};

} // namespace orrin

#endif
