// A typed attribute view over the archiver template: the pseudonym
// attribute (2.5.4.65), whose single value is a DirectoryString.

#include "orrin_error_codes.h"
#include "orrin_x501_attribute_archiver_impl_helper1.h"
#include "orrin_x501_directory_string.h"

#include "asn1_test_support.h"

#include <gtest/gtest.h>

namespace {

using asn1_test::bytesOf;
using asn1_test::describe;
using asn1_test::failureOf;
using asn1_test::hexOf;
using orrin::X501Attribute;

// Only the content octets of the OID, without the 06 identifier and length. getType returns
// exactly these, so a type with one octet more, as in the second refused case, does not match.
const uint8_t PSEUDONYM_OID[] = {0x55, 0x04, 0x41};

// Supplies only a name and a type. The tests reach parseAttribute, getTag, toDer and toAttribute
// through the helper template, which holds one DirectoryString value.
class Pseudonym final : public orrin::X501AttributeArchiverImplHelper1<orrin::X501DirectoryString> {
public:
    Pseudonym() = default;
    // Parses while constructing, so an attribute that is refused throws out of the constructor.
    // The refusal test default-constructs instead and calls parseAttribute itself, so the view
    // still exists afterwards and can be inspected.
    explicit Pseudonym(const X501Attribute& attribute) { parseAttribute(attribute); }

    const char* getName() const override { return "pseudonym"; }
    orrin::cbytes getType() const override { return orrin::cbytes(PSEUDONYM_OID, sizeof PSEUDONYM_OID); }
};

// Builds an attribute from hex text: the type as OID content octets and each value as a whole
// encoding, added in the order given.
X501Attribute attribute(const char* type, std::initializer_list<const char*> values)
{
    X501Attribute a;
    a.setType(bytesOf(type));
    for (const char* value : values)
        a.add(bytesOf(value));
    return a;
}

TEST(X501AttributeArchiver, ValueComesFromTheSingleValue)
{
    const Pseudonym view(attribute("55 04 41", {"13 03 41 6C 66"}));
    EXPECT_EQ(view.getTag(), orrin::X501DirectoryString::PRINTABLE_STRING);
    // The view's toDer is the encoding of the value alone, not of the whole attribute.
    EXPECT_EQ(hexOf(view.toDer()), "13 03 41 6C 66");

    const X501Attribute back = view.toAttribute();
    EXPECT_EQ(hexOf(back.getType()), "55 04 41");
    // 30 0C is a SEQUENCE of 12 octets: the OID TLV (2 + 3 = 5) plus the SET TLV (2 + 5 = 7). The
    // 5 octets inside the SET are the one value.
    EXPECT_EQ(hexOf(back.toDer()), "30 0C 06 03 55 04 41 31 05 13 03 41 6C 66");

    // getName is called through the base class, so this checks that the override is the one used.
    const orrin::X501AttributeArchiver& archiver = view;
    EXPECT_STREQ(archiver.getName(), "pseudonym");
}

TEST(X501AttributeArchiver, RefusesForeignOrAmbiguousAttributes)
{
    const struct {
        X501Attribute input;
        uint32_t code;
        const char* message;
    } cases[] = {
        {attribute("55 04 03", {"13 01 41"}), orrin::ErrorCode::INVALID_ARGUMENT,
         "This X.501 attribute type is not 'pseudonym'."},
        {attribute("55 04 41 00", {"13 01 41"}), orrin::ErrorCode::INVALID_ARGUMENT,
         "This X.501 attribute type is not 'pseudonym'."},
        {attribute("55 04 41", {}), orrin::ErrorCode::NOT_FOUND, "No attribute value found."},
        // Two values fail before either is decoded, even an undecodable one.
        {attribute("55 04 41", {"13 01 41", "05 00"}), orrin::ErrorCode::INVALID_ARGUMENT,
         "Attribute value is not single value."},
        {attribute("55 04 41", {"16 01 41"}), orrin::ErrorCode::MALFORMED_DATA, "Invalid X.501 DirectoryString."},
        {attribute("55 04 41", {"13 01 41 05 00"}), orrin::ErrorCode::ASN1_MALFORMED, "Incomplete ASN.1"},
    };
    for (const auto& c : cases) {
        Pseudonym view;
        const auto failure = failureOf([&] { view.parseAttribute(c.input); });
        EXPECT_EQ(failure.code, c.code) << c.message << ": " << describe(failure);
        EXPECT_EQ(failure.message, c.message);
        // After every refusal the view is still its default, an empty UTF8String. A failed
        // parseAttribute leaves no partial value behind.
        EXPECT_EQ(hexOf(view.toDer()), "0C 00") << c.message;
    }
}

} // namespace
