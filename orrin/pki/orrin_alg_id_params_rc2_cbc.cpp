/*
 * RC2-CBC parameters: a SEQUENCE of a version INTEGER and an OCTET STRING IV. The stored version
 * is the encoded number. toBits and toVersion translate between it and a key size in bits, using a
 * three-row table below IDENTITY_FROM and passing the number through unchanged from there up.
 * Decoding rejects a version neither rule covers, and the IV passes requireEightOctetIv on set, on
 * get and so on encode.
 */
#include "orrin_alg_id_params_rc2_cbc.h"

#include "orrin_asn1_tags.h"
#include "orrin_block_iv_check.h"
#include "orrin_der_encoder.h"

namespace orrin {

namespace {

// From this number on, versions and effective key bits are the same number.
constexpr uint32_t IDENTITY_FROM = 256;

struct BitsVersion {
    uint32_t bits;
    uint32_t version;
};

// Each pair is searched in both directions. toVersion(64) returns 120 and toBits(120) returns 64;
// a number under 256 that is absent from both columns, such as 100, raises UNSUPPORTED.
constexpr BitsVersion TABLE[] = {{40, 160}, {64, 120}, {128, 58}};

} // namespace

AlgIdParamsRc2Cbc::AlgIdParamsRc2Cbc(const cbytes& der)
{
    fromBer(der);
}

uint32_t AlgIdParamsRc2Cbc::toVersion(uint32_t bits)
{
    if (bits >= IDENTITY_FROM)
        return bits;
    for (const BitsVersion& row : TABLE)
        if (row.bits == bits)
            return row.version;
    ORRIN_RAISEF(ErrorCode::UNSUPPORTED, "Unsupported RC2-CBC bits. specified = %d.", static_cast<int>(bits));
}

uint32_t AlgIdParamsRc2Cbc::toBits(uint32_t version)
{
    if (version >= IDENTITY_FROM)
        return version;
    for (const BitsVersion& row : TABLE)
        if (row.version == version)
            return row.bits;
    ORRIN_RAISEF(ErrorCode::UNSUPPORTED, "Unsupported RC2-CBC parameter version. specified = %d.", static_cast<int>(version));
}

void AlgIdParamsRc2Cbc::setIv(const Bytes& value)
{
    iv = requireEightOctetIv(value);
}

const Bytes& AlgIdParamsRc2Cbc::getIv() const
{
    return requireEightOctetIv(iv);
}

void AlgIdParamsRc2Cbc::fromBer(Asn1Parser& parser)
{
    decodeGuarded("Invalid RC2-CBC Algorithm parameter.", [&] {
        const uint32_t level = parser.enter(TAG_SEQUENCE);
        version = parser.readIntegerToUint(TAG_INTEGER);
        // Called only for its check. The result is dropped, and version keeps the encoded number.
        toBits(version);
        setIv(parser.readOctetString(TAG_OCTET_STRING));
        parser.leave(level);
    });
}

Bytes AlgIdParamsRc2Cbc::toDer() const
{
    DerEncoder encoder;
    encoder.addInteger(version, TAG_INTEGER);
    encoder.addOctetString(getIv(), TAG_OCTET_STRING);
    return encoder.wrapSequence().getBytes();
}

} // namespace orrin
