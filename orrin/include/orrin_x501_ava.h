#ifndef ORRIN_X501_AVA_H
#define ORRIN_X501_AVA_H

#include "orrin_asn1_archiver.h"
#include "orrin_bytes.h"

namespace orrin {

// One AttributeTypeAndValue of a distinguished name:
// SEQUENCE { type OBJECT IDENTIFIER, value ANY }. The value is kept as the
// identifier octets it was read with plus its contents, not as a decoded
// string, so any ASN.1 type is carried and the string type an encoder chose
// survives a decode and re-encode. AVAs come only from decoding.
class X501Ava : public Asn1Archiver {
public:
    using Asn1Archiver::fromBer;

    X501Ava(const X501Ava& other);
    X501Ava& operator=(const X501Ava& other);
    // Decodes the AVA at the parser's position (see fromBer).
    explicit X501Ava(Asn1Parser& parser);
    ~X501Ava() override;

    // The content octets of the type OID.
    const Bytes& getType() const noexcept { return type; }
    // The contents of the value element (for a constructed value, the
    // encodings of its components; an indefinite one without its 00 00).
    const Bytes& getValue() const noexcept { return value; }
    // The identifier octets of the value element exactly as read.
    const Bytes& getValueTag() const noexcept { return valueTag; }

    // The matching order, -1, 0 or 1: the type, then the value tags, then
    // the value octets, each compared unsigned byte-wise with a proper
    // prefix first. The common string types (UTF8String, NumericString,
    // PrintableString, TeletexString, IA5String) count as one tag, that of
    // UTF8String, so their values match across types and the order stays
    // transitive for sorting. No case, white-space or character-set folding.
    int compare(const X501Ava& other) const;
    bool equals(const X501Ava& other) const { return compare(other) == 0; }
    // Type, value tag and value compared byte-wise, with no exception for
    // string types.
    int compareExactly(const X501Ava& other) const noexcept;
    bool equalsExactly(const X501Ava& other) const noexcept { return compareExactly(other) == 0; }

    // Any format error raises ErrorCode::MALFORMED_DATA "Invalid X.501
    // Attribute Value Assertion."; the fields then hold what was read before
    // the failure.
    void fromBer(Asn1Parser& parser) override;
    // SEQUENCE { OID, the value under the identifier octets it was read
    // with and a definite DER length }.
    Bytes toDer() const override;

private:
    // One of the five string types that match each other.
    static bool isMatchingStringTag(const Bytes& tag) noexcept;
    // The tag that the matching order compares in place of this one.
    static Bytes matchingTag(const Bytes& tag);

    Bytes type;
    Bytes value;
    Bytes valueTag;
};

} // namespace orrin

#endif
