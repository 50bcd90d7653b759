/*
 * Holds the three optional fields of an authority key identifier value, with one flag bit per
 * field. Each setter stores its field and sets its bit. fromBer resets the flags and all fields,
 * then reads each field only when the next tag matches, in the order key identifier, issuer,
 * serial number. toDer writes exactly the flagged fields in that same order inside a SEQUENCE.
 */
#include "orrin_x509_authority_key_id_value.h"

#include "orrin_asn1_tags.h"
#include "orrin_der_encoder.h"

namespace orrin {

namespace {

constexpr uint32_t TAG_KEY_IDENTIFIER = 0x80000000;
constexpr uint32_t TAG_ISSUER = 0xA0000001;
constexpr uint32_t TAG_SERIAL_NUMBER = 0x80000002;

} // namespace

X509AuthorityKeyIdValue::X509AuthorityKeyIdValue() : flags(0) {}

X509AuthorityKeyIdValue::X509AuthorityKeyIdValue(const cbytes& der) : flags(0)
{
    fromBer(der);
}

X509AuthorityKeyIdValue::~X509AuthorityKeyIdValue() = default;

void X509AuthorityKeyIdValue::setKeyIdentifier(const Bytes& value)
{
    keyIdentifier = value;
    flags |= KEY_IDENTIFIER;
}

void X509AuthorityKeyIdValue::setAuthorityCertIssuer(const X501GeneralNames& value)
{
    authorityCertIssuer = value;
    flags |= AUTHORITY_CERT_ISSUER;
}

void X509AuthorityKeyIdValue::setAuthorityCertSerialNumber(const BigInt& value)
{
    authorityCertSerialNumber = value;
    flags |= AUTHORITY_CERT_SERIAL_NUMBER;
}

void X509AuthorityKeyIdValue::fromBer(Asn1Parser& parser)
{
    decodeGuarded("Invalid X.509 authority key identifier extension.", [&] {
        // The flags are reset before anything is read, so a reused object reports only the fields
        // present in this input.
        flags = 0;
        const uint32_t level = parser.enter(TAG_SEQUENCE);
        keyIdentifier.clear();
        if (parser.nextTagIs(TAG_KEY_IDENTIFIER)) {
            keyIdentifier = parser.readOctetStringValue();
            flags |= KEY_IDENTIFIER;
        }
        authorityCertIssuer.clear();
        if (parser.nextTagIs(TAG_ISSUER)) {
            // The issuer element carries TAG_ISSUER, but X501GeneralNames::fromBer enters a
            // TAG_SEQUENCE. This call is made so that the element is read under TAG_SEQUENCE.
            parser.peekTag32AndLenXchg(TAG_SEQUENCE);
            authorityCertIssuer.fromBer(parser);
            flags |= AUTHORITY_CERT_ISSUER;
        }
        // An absent serial leaves BigInt(0), so presence must be tested with the flag, not the
        // value.
        authorityCertSerialNumber = BigInt(0);
        if (parser.nextTagIs(TAG_SERIAL_NUMBER)) {
            authorityCertSerialNumber = parser.readIntegerValue();
            flags |= AUTHORITY_CERT_SERIAL_NUMBER;
        }
        parser.leave(level);
    });
}

Bytes X509AuthorityKeyIdValue::toDer() const
{
    DerEncoder encoder;
    if (hasFields(KEY_IDENTIFIER))
        encoder.addOctetString(keyIdentifier, TAG_KEY_IDENTIFIER);
    if (hasFields(AUTHORITY_CERT_ISSUER))
        encoder.addRetaggedTlv(TAG_ISSUER, authorityCertIssuer.toDer());
    if (hasFields(AUTHORITY_CERT_SERIAL_NUMBER))
        encoder.addInteger(authorityCertSerialNumber, TAG_SERIAL_NUMBER);
    return encoder.wrapSequence().getBytes();
}

} // namespace orrin
