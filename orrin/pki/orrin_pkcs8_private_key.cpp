/*
 * Holds a PKCS#8 private key: a version, the algorithm identifier, the private key bytes in a
 * secure buffer, and optional attributes whose presence FLAG_ATTRIBUTES records. fromBer reads
 * these in that order and takes anything left after the key bytes as the attribute set under
 * TAG_ATTRIBUTES. toDer writes the same order from a secure encoder, retagging the attributes' SET
 * to TAG_ATTRIBUTES.
 */
#include "orrin_pkcs8_private_key.h"

#include "orrin_asn1_tags.h"
#include "orrin_der_encoder.h"

namespace orrin {

namespace {

// Used in both directions in place of the SET tag of the attributes.
constexpr uint32_t TAG_ATTRIBUTES = 0xA0000000;

} // namespace

Pkcs8PrivateKey::Pkcs8PrivateKey(const AlgId& algorithm, const Bytes& privateKey)
    : privateKeyAlgorithm(algorithm)
{
    setPrivateKey(privateKey);
}

Pkcs8PrivateKey::Pkcs8PrivateKey(const cbytes& der)
{
    fromBer(der);
}

Pkcs8PrivateKey::~Pkcs8PrivateKey() = default;

void Pkcs8PrivateKey::setPrivateKey(const Bytes& value)
{
    privateKey = value;
    // Marked after the copy because the buffer now holds raw key bytes.
    privateKey.setSecure(true);
}

void Pkcs8PrivateKey::setAttributes(const X501Attributes& value)
{
    attributes = value;
    flags |= FLAG_ATTRIBUTES;
}

void Pkcs8PrivateKey::clearAttributes()
{
    attributes.clear();
    flags &= ~FLAG_ATTRIBUTES;
}

void Pkcs8PrivateKey::fromBer(Asn1Parser& parser)
{
    decodeGuarded("Invalid PKCS#8 private key.", [&] {
        // Cleared so that attributes from an earlier decode are not reported as present.
        flags = 0;
        const uint32_t level = parser.enter(TAG_SEQUENCE);
        version = parser.readIntegerToUint(TAG_INTEGER);
        privateKeyAlgorithm.fromBer(parser);
        privateKey = parser.readSecureOctetString(TAG_OCTET_STRING);
        // Nothing after the key bytes means no attributes: the set is emptied and the bit stays
        // clear.
        if (parser.eoc()) {
            attributes.clear();
        } else {
            // [0] IMPLICIT SET OF: read as the SET it stands for.
            parser.peekSpecificTagAndLenXchg(TAG_ATTRIBUTES, TAG_SET);
            attributes.fromBer(parser);
            flags |= FLAG_ATTRIBUTES;
        }
        parser.leave(level);
    });
}

Bytes Pkcs8PrivateKey::toDer() const
{
    DerEncoder encoder;
    encoder.setSecure(true);
    encoder.addInteger(version, TAG_INTEGER);
    encoder.append(privateKeyAlgorithm.toDer());
    encoder.addOctetString(privateKey, TAG_OCTET_STRING);
    if (hasFields(FLAG_ATTRIBUTES))
        encoder.addRetaggedTlv(TAG_ATTRIBUTES, attributes.toDer());
    return encoder.wrapSequence().getBytes();
}

} // namespace orrin
