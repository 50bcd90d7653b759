#ifndef ORRIN_ALG_ID_PARAMS_SHA224_WITH_RSA_H
#define ORRIN_ALG_ID_PARAMS_SHA224_WITH_RSA_H

#include "orrin_alg_id_params_null.h"

namespace orrin {

// The NULL-or-absent parameters of SHA2-224-with-RSA.
class AlgIdParamsSha224WithRsa : public AlgIdParamsNull {
public:
    AlgIdParamsSha224WithRsa() = default;
    // Decodes the parameter DER as AlgIdParamsNull does; empty is accepted.
    explicit AlgIdParamsSha224WithRsa(const cbytes& der) { decodePresent(der); }
    ~AlgIdParamsSha224WithRsa() override = default;

    const char* getName() const override { return "SHA2-224-with-RSA"; }
};

} // namespace orrin

#endif
