/*
 * NULL algorithm parameters, which may be left out entirely. Empty DER decodes as no parameters,
 * and so does input where readTagAndLenCalmly finds no header; otherwise the element must be
 * tagged NULL. Encoding always writes a NULL, and decoding failures surface as MALFORMED_DATA
 * naming the parameter.
 */
#include "orrin_alg_id_params_null.h"

#include "orrin_asn1_tags.h"
#include "orrin_der_encoder.h"

namespace orrin {

AlgIdParamsNull::AlgIdParamsNull(const cbytes& der)
{
    decodePresent(der);
}

AlgIdParamsNull::~AlgIdParamsNull() = default;

void AlgIdParamsNull::decodePresent(const cbytes& der)
{
    if (der.length != 0)
        fromBer(der);
}

void AlgIdParamsNull::fromBer(Asn1Parser& parser)
{
    try {
        uint32_t tag32 = 0;
        if (!parser.readTagAndLenCalmly(&tag32))
            return;
        if (tag32 != TAG_NULL)
            ORRIN_RAISEF(ErrorCode::MALFORMED_DATA, "Invalid %s AlgorithmIdParameter", getName());
        parser.readNullValue();
    } catch (const recoverable_application_error_exception&) {
        ORRIN_RAISEF(ErrorCode::MALFORMED_DATA, "Invalid %s AlgorithmIdParameter", getName());
    }
}

Bytes AlgIdParamsNull::toDer() const
{
    return DerEncoder().addNull(TAG_NULL).getBytes();
}

const char* AlgIdParamsNull::getName() const
{
    return "NULL";
}

} // namespace orrin
