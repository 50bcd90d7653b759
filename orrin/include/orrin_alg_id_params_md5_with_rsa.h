#ifndef ORRIN_ALG_ID_PARAMS_MD5_WITH_RSA_H
#define ORRIN_ALG_ID_PARAMS_MD5_WITH_RSA_H

#include "orrin_alg_id_params_null.h"

namespace orrin {

// The NULL-or-absent parameters of MD5-with-RSA.
class AlgIdParamsMd5WithRsa : public AlgIdParamsNull {
public:
    AlgIdParamsMd5WithRsa() = default;
    // Decodes the parameter DER as AlgIdParamsNull does; empty is accepted.
    explicit AlgIdParamsMd5WithRsa(const cbytes& der) { decodePresent(der); }
    ~AlgIdParamsMd5WithRsa() override = default;

    const char* getName() const override { return "MD5-with-RSA"; }
};

} // namespace orrin

#endif
