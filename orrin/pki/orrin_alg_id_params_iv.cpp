/*
 * Parameters that are a bare OCTET STRING holding an initial vector, with no SEQUENCE around it.
 * fromBer passes the octets it reads to setIv, and toDer writes what getIv returns, so any check
 * those accessors make applies in both directions. A recoverable error while reading is rethrown
 * as MALFORMED_DATA naming getName.
 */
#include "orrin_alg_id_params_iv.h"

#include "orrin_asn1_tags.h"
#include "orrin_der_encoder.h"

namespace orrin {

AlgIdParamsIv::AlgIdParamsIv(const cbytes& der)
{
    fromBer(der);
}

AlgIdParamsIv::~AlgIdParamsIv() = default;

void AlgIdParamsIv::fromBer(Asn1Parser& parser)
{
    try {
        setIv(parser.readOctetString(TAG_OCTET_STRING));
    } catch (const recoverable_application_error_exception&) {
        ORRIN_RAISEF(ErrorCode::MALFORMED_DATA, "Invalid %s AlgorithmIdParameter", getName());
    }
}

Bytes AlgIdParamsIv::toDer() const
{
    return DerEncoder().addOctetString(getIv(), TAG_OCTET_STRING).getBytes();
}

const char* AlgIdParamsIv::getName() const
{
    return "InitialVector";
}

void AlgIdParamsIv::setIv(const Bytes& value)
{
    iv = value;
}

const Bytes& AlgIdParamsIv::getIv() const
{
    return iv;
}

} // namespace orrin
