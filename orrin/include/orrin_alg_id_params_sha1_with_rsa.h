#ifndef ORRIN_ALG_ID_PARAMS_SHA1_WITH_RSA_H
#define ORRIN_ALG_ID_PARAMS_SHA1_WITH_RSA_H

#include "orrin_alg_id_params_null.h"

namespace orrin {

// The NULL-or-absent parameters of SHA1-with-RSA.
class AlgIdParamsSha1WithRsa : public AlgIdParamsNull {
public:
    AlgIdParamsSha1WithRsa() = default;
    // Decodes the parameter DER as AlgIdParamsNull does; empty is accepted.
    explicit AlgIdParamsSha1WithRsa(const cbytes& der) { decodePresent(der); }
    ~AlgIdParamsSha1WithRsa() override = default;

    const char* getName() const override { return "SHA1-with-RSA"; }
};

} // namespace orrin

#endif
