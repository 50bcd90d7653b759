#include "orrin_dss_sig_value.h"

#include "orrin_der_encoder.h"

namespace orrin {

namespace {

constexpr uint32_t TAG_SEQUENCE = 0x20000010;
constexpr uint32_t TAG_INTEGER = 2;

} // namespace

DssSigValue::DssSigValue(const cbytes& der)
{
    fromBer(der);
}

DssSigValue::~DssSigValue() = default;

void DssSigValue::fromBer(Asn1Parser& parser)
{
    decodeGuarded("Invalid Dss-Sig-Value.", [&] {
        const uint32_t level = parser.enter(TAG_SEQUENCE);
        r = parser.readInteger(TAG_INTEGER);
        s = parser.readInteger(TAG_INTEGER);
        parser.leave(level);
    });
}

Bytes DssSigValue::toDer() const
{
    DerEncoder encoder;
    encoder.addInteger(r, TAG_INTEGER);
    encoder.addInteger(s, TAG_INTEGER);
    return encoder.wrapSequence().getBytes();
}

} // namespace orrin
