/*
 * Holds the optional fields of the authority key identifier form registered as
 * OLD_AUTHORITY_KEY_ID, with one flag bit per field set by the setters and by fromBer. Unlike
 * X509AuthorityKeyIdValue, the issuer is a single X501Dn inside a TAG_ISSUER wrapper. fromBer
 * enters that wrapper and reads the DN, and toDer wraps the DN's encoding in TAG_ISSUER. Fields
 * are read and written in the order key identifier, issuer, serial number.
 */
#include "orrin_x509_old_authority_key_id_value.h"

#include "orrin_asn1_tags.h"
#include "orrin_der_encoder.h"

namespace orrin {

namespace {

constexpr uint32_t TAG_KEY_IDENTIFIER = 0x80000000;
constexpr uint32_t TAG_ISSUER = 0xA0000001;
constexpr uint32_t TAG_SERIAL_NUMBER = 0x80000002;

} // namespace

X509OldAuthorityKeyIdValue::X509OldAuthorityKeyIdValue() : flags(0) {}

X509OldAuthorityKeyIdValue::X509OldAuthorityKeyIdValue(const cbytes& der) : flags(0)
{
    fromBer(der);
}

X509OldAuthorityKeyIdValue::~X509OldAuthorityKeyIdValue() = default;

void X509OldAuthorityKeyIdValue::setKeyIdentifier(const Bytes& value)
{
    keyIdentifier = value;
    flags |= KEY_IDENTIFIER;
}

void X509OldAuthorityKeyIdValue::setAuthorityCertIssuer(const X501Dn& value)
{
    certIssuer = value;
    flags |= CERT_ISSUER;
}

void X509OldAuthorityKeyIdValue::setAuthorityCertSerialNumber(const BigInt& value)
{
    certSerialNumber = value;
    flags |= CERT_SERIAL_NUMBER;
}

void X509OldAuthorityKeyIdValue::fromBer(Asn1Parser& parser)
{
    decodeGuarded("Invalid X.509 authority key identifier extension.", [&] {
        // The flags are reset before reading, so fields from an earlier decode are not reported as
        // present.
        flags = 0;
        const uint32_t level = parser.enter(TAG_SEQUENCE);
        keyIdentifier.clear();
        if (parser.nextTagIs(TAG_KEY_IDENTIFIER)) {
            keyIdentifier = parser.readOctetStringValue();
            flags |= KEY_IDENTIFIER;
        }
        certIssuer.clear();
        if (parser.nextTagIs(TAG_ISSUER)) {
            const uint32_t issuerLevel = parser.enter(TAG_ISSUER);
            certIssuer.fromBer(parser);
            parser.leave(issuerLevel);
            flags |= CERT_ISSUER;
        }
        // With no serial element, the number is reset to 0; only the flag distinguishes absence
        // from a stored 0.
        certSerialNumber = BigInt(0);
        if (parser.nextTagIs(TAG_SERIAL_NUMBER)) {
            certSerialNumber = parser.readIntegerValue();
            flags |= CERT_SERIAL_NUMBER;
        }
        parser.leave(level);
    });
}

Bytes X509OldAuthorityKeyIdValue::toDer() const
{
    DerEncoder encoder;
    if (hasFields(KEY_IDENTIFIER))
        encoder.addOctetString(keyIdentifier, TAG_KEY_IDENTIFIER);
    if (hasFields(CERT_ISSUER))
        encoder.append(DerEncoder().append(certIssuer.toDer()).wrap(TAG_ISSUER).getBytes());
    if (hasFields(CERT_SERIAL_NUMBER))
        encoder.addInteger(certSerialNumber, TAG_SERIAL_NUMBER);
    return encoder.wrapSequence().getBytes();
}

} // namespace orrin
