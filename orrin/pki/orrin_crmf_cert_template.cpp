/*
 * Holds a CRMF certificate template in which every element is optional, with a flags word
 * recording which ones are present, and converts it to and from DER. fromBer walks the ELEMENTS
 * table in tag order, reads each element whose context tag comes next, and sets its bit. toDer
 * writes the present elements in the same order inside a SEQUENCE. The record behind fields is
 * reference counted, and every change goes through write(). The version is stored as 1 to 3 and
 * encoded as one less.
 */
#include "orrin_crmf_cert_template.h"

#include "orrin_asn1_tags.h"
#include "orrin_der_encoder.h"
#include "orrin_error_codes.h"
#include "orrin_system.h"

namespace orrin {

namespace {

// Context-specific class in a tag32. 0xA0000000 adds the constructed bit.
constexpr uint32_t PRIMITIVE_CONTEXT = 0x80000000;
constexpr uint32_t CONSTRUCTED_CONTEXT = 0xA0000000;

// The range of the stored, 1-based version. Encoded INTEGERs 0 to 2 map to 1 to 3.
constexpr uint32_t MIN_VERSION = 1;
constexpr uint32_t MAX_VERSION = 3;

// The presence bit and the tag32 of each template element, in tag order:
// the INTEGERs and BIT STRINGs are primitive, the rest constructed.
struct Element {
    uint32_t bit;
    uint32_t tag32;
};

// Order matters: fromBer tries each tag once in this order, and toDer writes the elements in the
// same order.
constexpr Element ELEMENTS[] = {
    {CrmfCertTemplate::VERSION, PRIMITIVE_CONTEXT | 0},
    {CrmfCertTemplate::SERIAL_NUMBER, PRIMITIVE_CONTEXT | 1},
    {CrmfCertTemplate::SIGNING_ALG, CONSTRUCTED_CONTEXT | 2},
    {CrmfCertTemplate::ISSUER, CONSTRUCTED_CONTEXT | 3},
    {CrmfCertTemplate::VALIDITY, CONSTRUCTED_CONTEXT | 4},
    {CrmfCertTemplate::SUBJECT, CONSTRUCTED_CONTEXT | 5},
    {CrmfCertTemplate::PUBLIC_KEY, CONSTRUCTED_CONTEXT | 6},
    {CrmfCertTemplate::ISSUER_UID, PRIMITIVE_CONTEXT | 7},
    {CrmfCertTemplate::SUBJECT_UID, PRIMITIVE_CONTEXT | 8},
    {CrmfCertTemplate::EXTENSIONS, CONSTRUCTED_CONTEXT | 9},
};

constexpr uint32_t tagOf(uint32_t bit)
{
    // Linear lookup by presence bit. A bit not in the table gives tag32 0.
    for (const Element& element : ELEMENTS)
        if (element.bit == bit)
            return element.tag32;
    return 0;
}

// An IMPLICIT tag over a SEQUENCE type: the structure reads the element as
// the SEQUENCE it stands for.
template <class Structure>
void readImplicitSequence(Asn1Parser& parser, Structure& structure)
{
    // Swaps in TAG_SEQUENCE for the context tag, so the structure's own fromBer can read the
    // element as the SEQUENCE it stands for.
    parser.peekTag32AndLenXchg(TAG_SEQUENCE);
    structure.fromBer(parser);
}

// An EXPLICIT tag around a Name.
void readExplicitName(Asn1Parser& parser, X501Dn& name)
{
    // Steps into the EXPLICIT wrapper, whose header nextTagIs has just peeked, so the Name inside
    // is read with its own tag. leave then returns to the template's level.
    const uint32_t level = parser.enter();
    name.fromBer(parser);
    parser.leave(level);
}

} // namespace

CrmfCertTemplate::CrmfCertTemplate() = default;

CrmfCertTemplate::CrmfCertTemplate(const CrmfCertTemplate& other) = default;

CrmfCertTemplate& CrmfCertTemplate::operator=(const CrmfCertTemplate& other) = default;

CrmfCertTemplate::~CrmfCertTemplate() = default;

void CrmfCertTemplate::setVersion(uint32_t version)
{
    // Rejects 0 and anything above 3, which also catches a decoded version outside 0 to 2.
    if (version < MIN_VERSION || version > MAX_VERSION)
        ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT, "Invalid certificate version: specified = %d",
                     static_cast<int>(version));
    // Every setter takes write() before changing the record, then stores the value and sets its
    // presence bit together.
    Fields& record = fields.write();
    record.version = version;
    record.flags |= VERSION;
}

void CrmfCertTemplate::setSerialNumber(const BigInt& value)
{
    Fields& record = fields.write();
    record.serialNumber = value;
    record.flags |= SERIAL_NUMBER;
}

void CrmfCertTemplate::setSigningAlg(const AlgId& value)
{
    Fields& record = fields.write();
    record.signingAlg = value;
    record.flags |= SIGNING_ALG;
}

void CrmfCertTemplate::setValidity(const CrmfOptionalValidity& value)
{
    Fields& record = fields.write();
    record.validity = value;
    record.flags |= VALIDITY;
}

void CrmfCertTemplate::setIssuer(const X501Dn& value)
{
    Fields& record = fields.write();
    record.issuer = value;
    record.flags |= ISSUER;
}

void CrmfCertTemplate::setSubject(const X501Dn& value)
{
    Fields& record = fields.write();
    record.subject = value;
    record.flags |= SUBJECT;
}

void CrmfCertTemplate::setPublicKey(const SubjectPublicKeyInfo& value)
{
    Fields& record = fields.write();
    record.publicKey = value;
    record.flags |= PUBLIC_KEY;
}

void CrmfCertTemplate::setExtensions(const X509Extensions& value)
{
    Fields& record = fields.write();
    record.extensions = value;
    record.flags |= EXTENSIONS;
}

void CrmfCertTemplate::fromBer(Asn1Parser& parser)
{
    decodeGuarded("Invalid CRMF certificate template.", [&] {
        const uint32_t level = parser.enter(TAG_SEQUENCE);
        // A shared record belongs to other copies too: start afresh rather
        // than copy values that are about to be replaced.
        if (fields.getRefCount() > 1)
            fields.reset();
        Fields& record = fields.write();
        // Only elements found in this encoding are marked present. Values of absent elements are
        // not cleared here.
        record.flags = 0;
        for (const Element& element : ELEMENTS) {
            // An absent element is skipped, e.g. a template holding only [5] and [6] ends with
            // just SUBJECT and PUBLIC_KEY set.
            if (!parser.nextTagIs(element.tag32))
                continue;
            // nextTagIs left the header cached. The value readers and enter calls in readField
            // then treat it as read, so the tag is checked only by the test above.
            readField(element.bit, parser, record);
            record.flags |= element.bit;
        }
        parser.leave(level);
    });
}

void CrmfCertTemplate::readField(uint32_t bit, Asn1Parser& parser, Fields& record)
{
    switch (bit) {
    // The encoded INTEGER is one less than the stored version, e.g. 2 becomes 3. setVersion checks
    // the range and sets VERSION itself.
    case VERSION:
        // 0xFFFFFFFF + 1 wraps to 0, which setVersion refuses as well.
        setVersion(parser.readIntegerValueToUint() + 1);
        break;
    case SERIAL_NUMBER:
        record.serialNumber = parser.readIntegerValue();
        break;
    case SIGNING_ALG:
        readImplicitSequence(parser, record.signingAlg);
        break;
    case ISSUER:
        readExplicitName(parser, record.issuer);
        break;
    case VALIDITY:
        readImplicitSequence(parser, record.validity);
        break;
    case SUBJECT:
        readExplicitName(parser, record.subject);
        break;
    case PUBLIC_KEY:
        readImplicitSequence(parser, record.publicKey);
        break;
    case ISSUER_UID:
        // The UIDs are BIT STRINGs under IMPLICIT primitive tags, read straight from the cached
        // header without a further tag check.
        record.issuerUID = parser.readBitStringValue();
        break;
    case SUBJECT_UID:
        record.subjectUID = parser.readBitStringValue();
        break;
    case EXTENSIONS:
        readImplicitSequence(parser, record.extensions);
        break;
    // Every bit in ELEMENTS has a case, so only other bits reach this.
    default:
        break;
    }
}

Bytes CrmfCertTemplate::toDer() const
{
    const Fields& record = fields.read();
    DerEncoder encoder;
    if (hasFields(VERSION))
        encoder.addInteger(record.version - 1, tagOf(VERSION));
    if (hasFields(SERIAL_NUMBER))
        encoder.addInteger(record.serialNumber, tagOf(SERIAL_NUMBER));
    if (hasFields(SIGNING_ALG))
        encoder.addRetaggedTlv(tagOf(SIGNING_ALG), record.signingAlg.toDer());
    if (hasFields(ISSUER))
        encoder.addTlv(tagOf(ISSUER), record.issuer.toDer());
    if (hasFields(VALIDITY))
        encoder.addRetaggedTlv(tagOf(VALIDITY), record.validity.toDer());
    if (hasFields(SUBJECT))
        encoder.addTlv(tagOf(SUBJECT), record.subject.toDer());
    if (hasFields(PUBLIC_KEY))
        encoder.addRetaggedTlv(tagOf(PUBLIC_KEY), record.publicKey.toDer());
    if (hasFields(ISSUER_UID))
        encoder.addBitString(record.issuerUID, tagOf(ISSUER_UID));
    if (hasFields(SUBJECT_UID))
        encoder.addBitString(record.subjectUID, tagOf(SUBJECT_UID));
    if (hasFields(EXTENSIONS))
        encoder.addRetaggedTlv(tagOf(EXTENSIONS), record.extensions.toDer());
    // The present elements, already in tag order, are wrapped in the outer SEQUENCE.
    return encoder.wrapSequence().getBytes();
}

} // namespace orrin
