#ifndef ORRIN_ALG_ID_PARAMS_MD2_WITH_RSA_H
#define ORRIN_ALG_ID_PARAMS_MD2_WITH_RSA_H

#include "orrin_alg_id_params_null.h"

namespace orrin {

// The NULL-or-absent parameters of MD2-with-RSA.
class AlgIdParamsMd2WithRsa : public AlgIdParamsNull {
public:
    AlgIdParamsMd2WithRsa() = default;
    // Decodes the parameter DER as AlgIdParamsNull does; empty is accepted.
    explicit AlgIdParamsMd2WithRsa(const cbytes& der) { decodePresent(der); }
    ~AlgIdParamsMd2WithRsa() override = default;

    const char* getName() const override { return "MD2-with-RSA"; }
};

} // namespace orrin

#endif
