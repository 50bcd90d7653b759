/*
 * Decodes and encodes a DigestInfo: a SEQUENCE of the digest's algorithm identifier and the digest
 * as an OCTET STRING. The identifier is parsed by its own fromBer from the same parser, and its
 * own toDer output is appended unchanged.
 */
#include "orrin_pkcs7_digest_info.h"

#include "orrin_asn1_tags.h"
#include "orrin_der_encoder.h"

namespace orrin {

Pkcs7DigestInfo::~Pkcs7DigestInfo() = default;

void Pkcs7DigestInfo::fromBer(Asn1Parser& parser)
{
    decodeGuarded("Invalid Pkcs7DigestInfo.", [&] {
        const uint32_t level = parser.enter(TAG_SEQUENCE);
        digestAlgorithm.fromBer(parser);
        digest = parser.readOctetString(TAG_OCTET_STRING);
        parser.leave(level);
    });
}

Bytes Pkcs7DigestInfo::toDer() const
{
    DerEncoder encoder;
    encoder.append(digestAlgorithm.toDer());
    encoder.addOctetString(digest, TAG_OCTET_STRING);
    return encoder.wrapSequence().getBytes();
}

} // namespace orrin
