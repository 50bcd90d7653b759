/*
 * RC5-CBC parameters: a SEQUENCE of version, rounds, block size in bits and an optional OCTET
 * STRING IV. Each numeric field is decoded through its setter, so callers and decoding share the
 * same limits: version must be 16, rounds 8 to 127, and block size 64 or 128. The IV must be
 * blockOctets() long. When it is absent, decoding fills it with that many zero octets, and
 * encoding always writes it.
 */
#include "orrin_alg_id_params_rc5_cbc.h"

#include "orrin_asn1_tags.h"
#include "orrin_der_encoder.h"

namespace orrin {

namespace {

constexpr uint32_t VERSION_1_0 = 16;
constexpr uint32_t MIN_ROUNDS = 8;
constexpr uint32_t MAX_ROUNDS = 127;

} // namespace

AlgIdParamsRc5Cbc::AlgIdParamsRc5Cbc(const cbytes& der)
{
    fromBer(der);
}

void AlgIdParamsRc5Cbc::setVersion(uint32_t value)
{
    if (value != VERSION_1_0)
        ORRIN_RAISEF(ErrorCode::UNSUPPORTED, "Unsupported version number. specified = %d.", static_cast<int>(value));
    version = value;
}

void AlgIdParamsRc5Cbc::setRounds(uint32_t value)
{
    if (value < MIN_ROUNDS || value > MAX_ROUNDS)
        ORRIN_RAISEF(ErrorCode::UNSUPPORTED, "Unsupported rounds. specified = %d.", static_cast<int>(value));
    rounds = value;
}

void AlgIdParamsRc5Cbc::setBits(uint32_t value)
{
    if (value != 64 && value != 128)
        ORRIN_RAISEF(ErrorCode::UNSUPPORTED, "Unsupported block size in bits. specified = %d.", static_cast<int>(value));
    blockSizeInBits = value;
}

// Tests only the two lengths a block may have, not whether the length matches blockSizeInBits;
// toDer makes that stricter test.
const Bytes& AlgIdParamsRc5Cbc::getIv() const
{
    if (iv.length() != 8 && iv.length() != 16)
        ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, "Initial vector is not 8 or 16 bytes.");
    return iv;
}

void AlgIdParamsRc5Cbc::fromBer(Asn1Parser& parser)
{
    decodeGuarded("Invalid RC5-CBC Algorithm parameter.", [&] {
        const uint32_t level = parser.enter(TAG_SEQUENCE);
        setVersion(parser.readIntegerToUint(TAG_INTEGER));
        setRounds(parser.readIntegerToUint(TAG_INTEGER));
        setBits(parser.readIntegerToUint(TAG_INTEGER));
        // The IV is optional, so a SEQUENCE that is already used up after the block size means
        // none was given.
        if (parser.eoc()) {
            iv.clear();
            iv.resize(blockOctets(), 0);
        } else {
            iv = parser.readOctetString(TAG_OCTET_STRING);
            if (iv.length() != blockOctets())
                ORRIN_RAISE(ErrorCode::MALFORMED_DATA, "Invalid initial vector size.");
        }
        parser.leave(level);
    });
}

Bytes AlgIdParamsRc5Cbc::toDer() const
{
    // setBits does not touch iv, so a later setBits can leave the two out of step. With a 64-bit
    // block and a 16-octet IV, getIv would pass but encoding stops here.
    if (iv.length() != blockOctets())
        ORRIN_RAISE(ErrorCode::MALFORMED_DATA, "Invalid initial vector size.");
    DerEncoder encoder;
    encoder.addInteger(version, TAG_INTEGER);
    encoder.addInteger(rounds, TAG_INTEGER);
    encoder.addInteger(blockSizeInBits, TAG_INTEGER);
    encoder.addOctetString(iv, TAG_OCTET_STRING);
    return encoder.wrapSequence().getBytes();
}

} // namespace orrin
