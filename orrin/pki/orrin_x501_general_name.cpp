/*
 * Holds one GeneralName choice as a type code and a value kept in fields, which are reached
 * through read() and write(). fromBer peeks the tag32, and read dispatches on it. Primitive
 * choices are read as IA5 strings, octet strings or raw contents. Constructed choices go to nested
 * decoders, and the x400Address is kept as an unparsed element. toDer reverses each case, and
 * getters raise NOT_FOUND unless the held type matches.
 */
#include "orrin_x501_general_name.h"

#include "orrin_asn1_tags.h"
#include "orrin_der_encoder.h"

namespace orrin {

namespace {

// Each TYPE code is added to one of these bases to form the tag32 that read switches on and that
// primitive and toDer write.
constexpr uint32_t CONTEXT_PRIMITIVE = 0x80000000;
constexpr uint32_t CONTEXT_CONSTRUCTED = 0xA0000000;

} // namespace

X501GeneralName::X501GeneralName() = default;

X501GeneralName::X501GeneralName(const X501GeneralName& other) = default;

X501GeneralName& X501GeneralName::operator=(const X501GeneralName& other) = default;

X501GeneralName::X501GeneralName(Asn1Parser& parser)
{
    fromBer(parser);
}

X501GeneralName::~X501GeneralName() = default;

X501GeneralName::TYPE X501GeneralName::getType() const
{
    // NOT_SET raises here, so toDer never encodes an empty name.
    const uint32_t type = fields.read().type;
    if (type == NOT_SET)
        ORRIN_RAISE(ErrorCode::NOT_FOUND, "Name type is not set.");
    return static_cast<TYPE>(type);
}

template <class V>
const V& X501GeneralName::get(TYPE type, const char* missing) const
{
    const Fields& held = fields.read();
    // The type check comes first, so asking for a dnsName while an rfc822Name is held raises
    // NOT_FOUND, even though both hold a String.
    if (held.type != type)
        ORRIN_RAISE(ErrorCode::NOT_FOUND, missing);
    return std::get<V>(held.value);
}

template <class V>
void X501GeneralName::set(TYPE type, const V& value)
{
    // Copy first: the value may live in the record that write() replaces.
    V copy(value);
    Fields& held = fields.write();
    held.value = std::move(copy);
    held.type = type;
}

const X501OtherName& X501GeneralName::getOtherName() const
{
    return get<X501OtherName>(OTHER_NAME, "No otherName found.");
}

const String& X501GeneralName::getRfc822Name() const
{
    return get<String>(RFC822_NAME, "No rfc822Name found.");
}

const String& X501GeneralName::getDnsName() const
{
    return get<String>(DNS_NAME, "No dnsName found.");
}

const X501Dn& X501GeneralName::getDirectoryName() const
{
    return get<X501Dn>(DIRECTORY_NAME, "No directoryName found.");
}

const X501EdiPartyName& X501GeneralName::getEdiPartyName() const
{
    return get<X501EdiPartyName>(EDI_PARTY_NAME, "No ediPartyName found.");
}

const String& X501GeneralName::getUrl() const
{
    return get<String>(URI, "No url found.");
}

const Bytes& X501GeneralName::getIpAddress() const
{
    return get<Bytes>(IP_ADDRESS, "No ipAddress found.");
}

const Bytes& X501GeneralName::getRegisteredId() const
{
    return get<Bytes>(REGISTERED_ID, "No registeredId found.");
}

void X501GeneralName::setOtherName(const X501OtherName& value)
{
    set(OTHER_NAME, value);
}

void X501GeneralName::setRfc822Name(const String& value)
{
    set(RFC822_NAME, value);
}

void X501GeneralName::setDnsName(const String& value)
{
    set(DNS_NAME, value);
}

void X501GeneralName::setDirectoryName(const X501Dn& value)
{
    set(DIRECTORY_NAME, value);
}

void X501GeneralName::setEdiPartyName(const X501EdiPartyName& value)
{
    set(EDI_PARTY_NAME, value);
}

void X501GeneralName::setUrl(const String& value)
{
    set(URI, value);
}

void X501GeneralName::setIpAddress(const Bytes& value)
{
    set(IP_ADDRESS, value);
}

void X501GeneralName::setRegisteredId(const Bytes& value)
{
    set(REGISTERED_ID, value);
}

void X501GeneralName::fromBer(Asn1Parser& parser)
{
    decodeGuarded("Invalid X.501 GeneralName.", [&] { read(parser.peekTag32AndLen(), parser); });
}

void X501GeneralName::read(uint32_t tag32, Asn1Parser& parser)
{
    // Each case calls set only after the value is fully read, so a failing read leaves the held
    // name unchanged.
    switch (tag32) {
    case CONTEXT_PRIMITIVE + RFC822_NAME:
        return set(RFC822_NAME, parser.readIa5StringValue());
    case CONTEXT_PRIMITIVE + DNS_NAME:
        return set(DNS_NAME, parser.readIa5StringValue());
    case CONTEXT_PRIMITIVE + URI:
        return set(URI, parser.readIa5StringValue());
    case CONTEXT_PRIMITIVE + IP_ADDRESS:
        return set(IP_ADDRESS, parser.readOctetStringValue());
    case CONTEXT_PRIMITIVE + REGISTERED_ID:
        return set(REGISTERED_ID, parser.readValue());
    case CONTEXT_CONSTRUCTED + OTHER_NAME:
        // The peeked tag is exchanged for SEQUENCE before the nested decoder runs; toDer puts the
        // context tag back with addRetaggedTlv.
        parser.peekTag32AndLenXchg(TAG_SEQUENCE);
        return set(OTHER_NAME, X501OtherName(parser));
    case CONTEXT_CONSTRUCTED + X400_ADDRESS:
        // The x400Address is kept as the whole raw element and is never parsed.
        return set(X400_ADDRESS, parser.readTlv());
    case CONTEXT_CONSTRUCTED + DIRECTORY_NAME: {
        // directoryName is explicitly tagged: the context tag is entered and the DN's own SEQUENCE
        // is read inside it, unlike the retagged choices.
        const uint32_t level = parser.enter(tag32);
        const X501Dn name(parser);
        parser.leave(level);
        return set(DIRECTORY_NAME, name);
    }
    case CONTEXT_CONSTRUCTED + EDI_PARTY_NAME:
        // X501EdiPartyName::fromBer enters a SEQUENCE, so the context tag must be exchanged first.
        parser.peekTag32AndLenXchg(TAG_SEQUENCE);
        return set(EDI_PARTY_NAME, X501EdiPartyName(parser));
    default:
        // Any other tag32 is rejected, and its value is reported in hex.
        ORRIN_RAISEF(ErrorCode::MALFORMED_DATA, "Invalid X.501 GeneralName: tag32 = 0x%08x.", tag32);
    }
}

Bytes X501GeneralName::primitive(TYPE type, const cbytes& contents)
{
    // Puts a primitive context tag for the type code around the contents, such as a dnsName's IA5
    // octets.
    return DerEncoder().addTlv(CONTEXT_PRIMITIVE + type, contents).getBytes();
}

Bytes X501GeneralName::toDer() const
{
    const TYPE type = getType();
    switch (type) {
    case OTHER_NAME:
        return DerEncoder().addRetaggedTlv(CONTEXT_CONSTRUCTED + type, getOtherName().toDer()).getBytes();
    case RFC822_NAME:
    case DNS_NAME:
    case URI:
        // getType has already matched, so the stored value is the String that set put there for
        // this type.
        return primitive(type, std::get<String>(fields.read().value));
    case X400_ADDRESS: {
        const Bytes& element = std::get<Bytes>(fields.read().value);
        // An empty stored element raises NOT_FOUND instead of writing nothing.
        if (element.isEmpty())
            ORRIN_RAISE(ErrorCode::NOT_FOUND, "No x400Address found.");
        return element;
    }
    case DIRECTORY_NAME:
        // Wraps the DN's SEQUENCE in the explicit context tag, mirroring the enter in read.
        return DerEncoder().append(getDirectoryName().toDer()).wrap(CONTEXT_CONSTRUCTED + type).getBytes();
    case EDI_PARTY_NAME:
        return DerEncoder().addRetaggedTlv(CONTEXT_CONSTRUCTED + type, getEdiPartyName().toDer()).getBytes();
    case IP_ADDRESS:
    case REGISTERED_ID:
        return primitive(type, std::get<Bytes>(fields.read().value));
    default:
        ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, "Unknown GeneralName type.");
    }
}

} // namespace orrin
