#ifndef ORRIN_ALG_ID_PARAMS_SHA384_WITH_RSA_H
#define ORRIN_ALG_ID_PARAMS_SHA384_WITH_RSA_H

#include "orrin_alg_id_params_null.h"

namespace orrin {

// The NULL-or-absent parameters of SHA2-384-with-RSA.
class AlgIdParamsSha384WithRsa : public AlgIdParamsNull {
public:
    AlgIdParamsSha384WithRsa() = default;
    // Decodes the parameter DER as AlgIdParamsNull does; empty is accepted.
    explicit AlgIdParamsSha384WithRsa(const cbytes& der) { decodePresent(der); }
    ~AlgIdParamsSha384WithRsa() override = default;

    const char* getName() const override { return "SHA2-384-with-RSA"; }
};

} // namespace orrin

#endif
