/*
 * Holds the fields of a to-be-signed certificate in a record reached through fields.read() and
 * fields.write(). Flag bits mark the version and the optional unique IDs and extensions. fromBer
 * fills the record in SEQUENCE order: optional version, serial number, signature algorithm,
 * issuer, validity, subject, subject public key info, then the optional unique IDs and extensions.
 * toDer writes the same order, leaving out version 1 and any optional element whose flag is clear.
 * getRequiredVersion reports the lowest version that the present optional elements need.
 */
#include "orrin_x509_cert_fields.h"

#include "orrin_asn1_tags.h"
#include "orrin_der_encoder.h"
#include "orrin_error_codes.h"
#include "orrin_system.h"

namespace orrin {

namespace {

constexpr uint32_t TAG_VERSION = 0xA0000000;
constexpr uint32_t TAG_ISSUER_UNIQUE_ID = 0x80000001;
constexpr uint32_t TAG_SUBJECT_UNIQUE_ID = 0x80000002;
constexpr uint32_t TAG_EXTENSIONS = 0xA0000003;

// These are version numbers as callers see them; the encoding stores one less, so version 1 is the
// integer 0.
constexpr uint32_t MIN_VERSION = 1;
constexpr uint32_t MAX_VERSION = 3;

// The tag32 of the next element inside the innermost one; 0 (a tag no
// optional element has) at its end.
uint32_t peekOptionalTag(Asn1Parser& parser)
{
    uint32_t tag32 = 0;
    return parser.peekTagAndLenCalmly(&tag32) ? tag32 : 0;
}

} // namespace

X509CertFields::X509CertFields() = default;

X509CertFields::X509CertFields(const X509CertFields& other) = default;

X509CertFields& X509CertFields::operator=(const X509CertFields& other) = default;

X509CertFields::~X509CertFields() = default;

// The result depends only on which optional elements are flagged, not on the stored version. A
// subject unique ID alone gives 2, and extensions give 3 whatever else is present.
uint32_t X509CertFields::getRequiredVersion() const noexcept
{
    if (hasFields(FLAG_EXTENSIONS))
        return 3;
    if ((getFlags() & (FLAG_ISSUER_UNIQUE_ID | FLAG_SUBJECT_UNIQUE_ID)) != 0)
        return 2;
    return 1;
}

void X509CertFields::setVersion(uint32_t version)
{
    // An out-of-range value raises before the record is touched, so a failed call leaves both the
    // version and its flag unchanged.
    if (version < MIN_VERSION || version > MAX_VERSION)
        ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT, "Invalid certificate version: specified = %d",
                     static_cast<int>(version));
    Fields& record = fields.write();
    record.version = version;
    record.flags |= FLAG_VERSION;
}

// The mandatory fields carry no flag; toDer writes them unconditionally.
void X509CertFields::setSerialNumber(const BigInt& value)
{
    fields.write().serialNumber = value;
}

void X509CertFields::setSignature(const AlgId& value)
{
    fields.write().signature = value;
}

void X509CertFields::setIssuer(const X501Dn& value)
{
    fields.write().issuer = value;
}

void X509CertFields::setValidity(const ValidityPeriod& value)
{
    fields.write().validity = value;
}

void X509CertFields::setSubject(const X501Dn& value)
{
    fields.write().subject = value;
}

void X509CertFields::setSubjectPublicKeyInfo(const SubjectPublicKeyInfo& value)
{
    fields.write().subjectPublicKeyInfo = value;
}

void X509CertFields::setIssuerUniqueId(const Bits& value)
{
    Fields& record = fields.write();
    record.issuerUniqueId = value;
    record.flags |= FLAG_ISSUER_UNIQUE_ID;
}

void X509CertFields::setSubjectUniqueId(const Bits& value)
{
    Fields& record = fields.write();
    record.subjectUniqueId = value;
    record.flags |= FLAG_SUBJECT_UNIQUE_ID;
}

void X509CertFields::setExtensions(const X509Extensions& value)
{
    Fields& record = fields.write();
    record.extensions = value;
    record.flags |= FLAG_EXTENSIONS;
}

void X509CertFields::fromBer(Asn1Parser& parser)
{
    decodeGuarded("Invalid tbs certificate.", [&] {
        Fields& record = fields.write();
        const uint32_t level = parser.enter(TAG_SEQUENCE);
        if (parser.peekTag32AndLen() == TAG_VERSION) {
            // The DER value is one less than the version; 0xFFFFFFFF + 1
            // wraps to 0, which setVersion refuses as well.
            setVersion(parser.readExplicitIntegerToUint(TAG_INTEGER) + 1);
        } else {
            // An absent version means the DEFAULT, version 1. Clearing the flag keeps toDer from
            // writing a version element for it.
            record.flags &= ~FLAG_VERSION;
            record.version = MIN_VERSION;
        }
        // The mandatory elements are read in the order the SEQUENCE holds them, and each reader
        // consumes its own element. Swapping two of these lines would misread the certificate.
        record.serialNumber = parser.readInteger(TAG_INTEGER);
        record.signature.fromBer(parser);
        record.issuer.fromBer(parser);
        record.validity.fromBer(parser);
        record.subject.fromBer(parser);
        record.subjectPublicKeyInfo.fromBer(parser);
        // Unique IDs precede extensions in the SEQUENCE, so these two calls must stay in this
        // order.
        readUniqueIds(parser, record);
        readExtensions(parser, record);
        parser.leave(level);
    });
}

void X509CertFields::readUniqueIds(Asn1Parser& parser, Fields& record)
{
    // The IDs are reset first, so a reused object keeps none from an earlier decode. The issuer ID
    // is tested before the subject ID because its element comes first; a subject ID alone still
    // matches the second test.
    record.flags &= ~(FLAG_ISSUER_UNIQUE_ID | FLAG_SUBJECT_UNIQUE_ID);
    record.issuerUniqueId = Bits();
    record.subjectUniqueId = Bits();
    if (peekOptionalTag(parser) == TAG_ISSUER_UNIQUE_ID) {
        record.issuerUniqueId = parser.readBitString(TAG_ISSUER_UNIQUE_ID);
        record.flags |= FLAG_ISSUER_UNIQUE_ID;
    }
    if (peekOptionalTag(parser) == TAG_SUBJECT_UNIQUE_ID) {
        record.subjectUniqueId = parser.readBitString(TAG_SUBJECT_UNIQUE_ID);
        record.flags |= FLAG_SUBJECT_UNIQUE_ID;
    }
}

void X509CertFields::readExtensions(Asn1Parser& parser, Fields& record)
{
    record.flags &= ~FLAG_EXTENSIONS;
    record.extensions = X509Extensions();
    // peekOptionalTag returns 0 at the end of the sequence, so a certificate without extensions
    // returns here without raising.
    if (peekOptionalTag(parser) != TAG_EXTENSIONS)
        return;
    // Extensions sit in a TAG_EXTENSIONS wrapper around a plain SEQUENCE. Entering and leaving the
    // wrapper here lets X509Extensions::fromBer read that SEQUENCE.
    const uint32_t level = parser.enter(TAG_EXTENSIONS);
    record.extensions.fromBer(parser);
    parser.leave(level);
    // The flag is set only after the extensions have been read and the wrapper left.
    record.flags |= FLAG_EXTENSIONS;
}

Bytes X509CertFields::toDer() const
{
    // For example, version 3 is written as the integer 2 inside TAG_VERSION. Version 1, or a
    // record without the version flag, writes no version element.
    const Fields& record = fields.read();
    DerEncoder encoder;
    // Version 1 is the DEFAULT, which DER leaves out; strict readers refuse
    // a certificate that writes it.
    if (hasFields(FLAG_VERSION) && record.version > MIN_VERSION)
        encoder.addExplicitInteger(TAG_VERSION, record.version - 1, TAG_INTEGER);
    encoder.addInteger(record.serialNumber, TAG_INTEGER);
    encoder.append(record.signature.toDer());
    encoder.append(record.issuer.toDer());
    encoder.append(record.validity.toDer());
    encoder.append(record.subject.toDer());
    encoder.append(record.subjectPublicKeyInfo.toDer());
    // Every optional element present is written, whatever the version: a
    // certificate read with elements its version does not allow was signed
    // with them and must re-encode to the same bytes.
    if (hasFields(FLAG_ISSUER_UNIQUE_ID))
        encoder.addBitString(record.issuerUniqueId, TAG_ISSUER_UNIQUE_ID);
    if (hasFields(FLAG_SUBJECT_UNIQUE_ID))
        encoder.addBitString(record.subjectUniqueId, TAG_SUBJECT_UNIQUE_ID);
    // addTlv wraps the extensions SEQUENCE in TAG_EXTENSIONS, the reverse of readExtensions.
    if (hasFields(FLAG_EXTENSIONS))
        encoder.addTlv(TAG_EXTENSIONS, record.extensions.toDer());
    return encoder.wrapSequence().getBytes();
}

} // namespace orrin
