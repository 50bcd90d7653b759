#ifndef ORRIN_ALG_ID_PARAMS_RSA_H
#define ORRIN_ALG_ID_PARAMS_RSA_H

#include "orrin_alg_id_params_null.h"

namespace orrin {

// The NULL-or-absent parameters of RSA.
class AlgIdParamsRsa : public AlgIdParamsNull {
public:
    AlgIdParamsRsa() = default;
    // Decodes the parameter DER as AlgIdParamsNull does; empty is accepted.
    explicit AlgIdParamsRsa(const cbytes& der) { decodePresent(der); }
    ~AlgIdParamsRsa() override = default;

    const char* getName() const override { return "RSA"; }
};

} // namespace orrin

#endif
