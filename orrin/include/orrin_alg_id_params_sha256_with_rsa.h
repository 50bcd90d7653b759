#ifndef ORRIN_ALG_ID_PARAMS_SHA256_WITH_RSA_H
#define ORRIN_ALG_ID_PARAMS_SHA256_WITH_RSA_H

#include "orrin_alg_id_params_null.h"

namespace orrin {

// The NULL-or-absent parameters of SHA2-256-with-RSA.
class AlgIdParamsSha256WithRsa : public AlgIdParamsNull {
public:
    AlgIdParamsSha256WithRsa() = default;
    // Decodes the parameter DER as AlgIdParamsNull does; empty is accepted.
    explicit AlgIdParamsSha256WithRsa(const cbytes& der) { decodePresent(der); }
    ~AlgIdParamsSha256WithRsa() override = default;

    const char* getName() const override { return "SHA2-256-with-RSA"; }
};

} // namespace orrin

#endif
