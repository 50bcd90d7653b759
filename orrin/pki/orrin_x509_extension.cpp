/*
 * Reads and writes one extension: a SEQUENCE of the extension OID, an optional critical BOOLEAN
 * and the OCTET STRING value. The CRITICAL flag records whether the BOOLEAN was present,
 * separately from its value. An explicit FALSE read from input is therefore written back, and an
 * absent BOOLEAN stays absent.
 */
#include "orrin_x509_extension.h"

#include "orrin_asn1_tags.h"
#include "orrin_der_encoder.h"

namespace orrin {

X509Extension::X509Extension(const X509Extension& other) = default;

X509Extension& X509Extension::operator=(const X509Extension& other) = default;

X509Extension::X509Extension(Asn1Parser& parser) : flags(0), critical(0)
{
    fromBer(parser);
}

X509Extension::~X509Extension() = default;

void X509Extension::fromBer(Asn1Parser& parser)
{
    decodeGuarded("Invalid X.509 extension.", [&] {
        flags = 0;
        const uint32_t level = parser.enter(TAG_SEQUENCE);
        extnId = parser.readObjectIdentifier(TAG_OID);
        critical = 0;
        if (parser.peekTag32AndLen() == TAG_BOOLEAN) {
            critical = parser.readBoolean(TAG_BOOLEAN) ? 1 : 0;
            flags |= CRITICAL;
        }
        extnValue = parser.readOctetString(TAG_OCTET_STRING);
        parser.leave(level);
    });
}

Bytes X509Extension::toDer() const
{
    DerEncoder encoder;
    encoder.addObjectIdentifier(extnId, TAG_OID);
    if (hasFields(CRITICAL))
        encoder.addBoolean(critical != 0, TAG_BOOLEAN);
    encoder.addOctetString(extnValue, TAG_OCTET_STRING);
    return encoder.wrapSequence().getBytes();
}

} // namespace orrin
