// X.501 attributes and their SET OF: values kept as encoded, DER order on
// output, list order for BER, lookups by type and malformed input.

#include "orrin_asn1_parser.h"
#include "orrin_error_codes.h"
#include "orrin_x501_attribute.h"
#include "orrin_x501_attributes.h"

#include "asn1_test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using asn1_test::bytesOf;
using asn1_test::describe;
using asn1_test::failureOf;
using asn1_test::hexOf;
using orrin::X501Attribute;
using orrin::X501Attributes;

// commonName (2.5.4.3) and a type whose OID extends it (2.5.4.3.1).
const char* const CN = "55 04 03";
// Extends CN by one arc. Lookups must therefore compare whole type octets, not prefixes.
const char* const CN_1 = "55 04 03 01";

X501Attribute attribute(const char* type, std::initializer_list<const char*> values)
{
    X501Attribute a;
    a.setType(bytesOf(type));
    for (const char* value : values)
        a.add(bytesOf(value));
    return a;
}

TEST(X501Attribute, ValuesKeepTheirOrderForBerAndSortForDer)
{
    X501Attribute a;
    // The two values are read in the order 0C 01 42, then 0C 01 41.
    a.fromBer(bytesOf("30 0D 06 03 55 04 03 31 06 0C 01 42 0C 01 41"));
    EXPECT_EQ(hexOf(a.getType()), "55 04 03");
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(hexOf(a.front()), "0C 01 42");
    EXPECT_EQ(hexOf(a.back()), "0C 01 41");
    EXPECT_EQ(hexOf(a.toBer()), "30 0D 06 03 55 04 03 31 06 0C 01 42 0C 01 41");
    // DER compares the value encodings octet by octet. 0C 01 41 sorts before 0C 01 42 because they
    // first differ at the third octet.
    EXPECT_EQ(hexOf(a.toDer()), "30 0D 06 03 55 04 03 31 06 0C 01 41 0C 01 42");

    // A shorter encoding is not smaller when its first octets are larger;
    // identical values appear once in DER, both times in BER.
    const X501Attribute b = attribute(CN, {"0C 02 41 41", "04 01 00", "0C 01 41", "04 01 00"});
    // The DER SET holds 3 + 3 + 4 = 10 (0x0A) octets: 04 01 00 first (0x04 < 0x0C), then 0C 01 41
    // before 0C 02 41 41 (01 < 02 at the second octet). The repeated 04 01 00 counts once.
    EXPECT_EQ(hexOf(b.toDer()), "30 11 06 03 55 04 03 31 0A 04 01 00 0C 01 41 0C 02 41 41");
    // BER keeps all four values in insertion order: 4 + 3 + 3 + 3 = 13 (0x0D) in the SET, and 5 +
    // 2 + 13 = 20 (0x14) in the SEQUENCE.
    EXPECT_EQ(hexOf(b.toBer()), "30 14 06 03 55 04 03 31 0D 0C 02 41 41 04 01 00 0C 01 41 04 01 00");
}

TEST(X501Attribute, SingleValueAccess)
{
    X501Attribute a;
    // An empty SET of values is accepted. The attribute gets its type and no values.
    a.fromBer(bytesOf("30 07 06 03 55 04 03 31 00"));
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(hexOf(a.toDer()), "30 07 06 03 55 04 03 31 00");
    // getSingleValue returns only when there is exactly one value. Zero values gives NOT_FOUND,
    // and two values gives INVALID_ARGUMENT.
    auto failure = failureOf([&] { a.getSingleValue(); });
    EXPECT_EQ(failure.code, orrin::ErrorCode::NOT_FOUND) << describe(failure);
    EXPECT_EQ(failure.message, "No attribute value found.");

    a.add(bytesOf("05 00"));
    EXPECT_EQ(hexOf(a.getSingleValue()), "05 00");

    a.add(bytesOf("01 01 FF"));
    failure = failureOf([&] { a.getSingleValue(); });
    EXPECT_EQ(failure.code, orrin::ErrorCode::INVALID_ARGUMENT) << describe(failure);
    EXPECT_EQ(failure.message, "Attribute value is not single value.");
}

TEST(X501Attribute, BerValuesAreKeptWhole)
{
    // An indefinite SEQUENCE and a segmented OCTET STRING as values, inside
    // an indefinite SET of an indefinite SEQUENCE.
    X501Attribute a;
    // Each value is kept as its own complete TLV, including its indefinite length and
    // end-of-contents octets. Only the end-of-contents octets of the enclosing SET and SEQUENCE
    // are consumed.
    a.fromBer(bytesOf("30 80 06 03 55 04 03 31 80 30 80 02 01 05 00 00 24 06 04 01 61 04 01 62 00 00 00 00"));
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(hexOf(a.front()), "30 80 02 01 05 00 00");
    EXPECT_EQ(hexOf(a.back()), "24 06 04 01 61 04 01 62");
    // A copy shares the values until one side changes them.
    X501Attribute copy(a);
    // clear empties the copy's values only: the copy keeps its type, and the original keeps both
    // values.
    copy.clear();
    EXPECT_EQ(a.size(), 2u);
    EXPECT_EQ(hexOf(copy.getType()), "55 04 03");
}

TEST(X501Attributes, SortsAttributesAndWritesDuplicatesOnce)
{
    X501Attributes set;
    // An empty set encodes as an empty SET in both forms.
    EXPECT_EQ(hexOf(set.toDer()), "31 00");
    EXPECT_EQ(hexOf(set.toBer()), "31 00");

    set.add(attribute(CN, {"0C 01 42"}));
    set.add(attribute("2A 03", {"05 00"}));
    set.add(attribute(CN, {"0C 01 42"}));
    // In DER the 2A 03 attribute (30 08) sorts before the CN one (30 0A), since 08 < 0A at the
    // second octet. The duplicate CN attribute is written once: 10 + 12 = 22 (0x16).
    EXPECT_EQ(hexOf(set.toDer()), "31 16 30 08 06 02 2A 03 31 02 05 00 30 0A 06 03 55 04 03 31 03 0C 01 42");
    // BER keeps insertion order and the duplicate: 12 + 10 + 12 = 34 (0x22).
    EXPECT_EQ(hexOf(set.toBer()),
              "31 22 30 0A 06 03 55 04 03 31 03 0C 01 42 30 08 06 02 2A 03 31 02 05 00 30 0A 06 03 55 04 03 31 03 0C 01 42");

    X501Attributes decoded;
    // Decoding keeps all three attributes, duplicate included, so writing the BER again reproduces
    // it exactly.
    decoded.fromBer(set.toBer());
    EXPECT_EQ(decoded.size(), 3u);
    EXPECT_EQ(hexOf(decoded.toBer()), hexOf(set.toBer()));
}

TEST(X501Attributes, ContainsAndSelectMatchWholeTypes)
{
    X501Attributes set;
    set.add(attribute(CN, {"0C 01 41"}));
    set.add(attribute(CN_1, {"0C 01 5A"}));
    set.add(attribute(CN, {"0C 01 42"}));

    // contains matches exact type octets. 55 04 is a prefix of both types, and 55 04 03 01 01
    // extends CN_1, yet neither matches.
    EXPECT_TRUE(set.contains(bytesOf(CN)));
    EXPECT_TRUE(set.contains(bytesOf(CN_1)));
    EXPECT_FALSE(set.contains(bytesOf("55 04")));
    EXPECT_FALSE(set.contains(bytesOf("55 04 03 01 01")));

    // select keeps the matching attributes in insertion order and skips the CN_1 attribute that
    // sits between them.
    const X501Attributes cn = set.select(bytesOf(CN));
    ASSERT_EQ(cn.size(), 2u);
    EXPECT_EQ(hexOf(cn.front().getSingleValue()), "0C 01 41");
    EXPECT_EQ(hexOf(cn.back().getSingleValue()), "0C 01 42");
    EXPECT_EQ(set.select(bytesOf(CN_1)).size(), 1u);
    EXPECT_TRUE(set.select(bytesOf("55 04")).empty());
}

TEST(X501Attributes, MalformedInputRaisesTheOutermostMessage)
{
    // Each helper returns a deferred call, so every case throws only inside failureOf in the loop
    // below.
    const auto one = [](const char* ber) { return [ber] { X501Attribute().fromBer(bytesOf(ber)); }; };
    const auto set = [](const char* ber) { return [ber] { X501Attributes().fromBer(bytesOf(ber)); }; };
    const char* const attributeMessage = "Invalid X.501 attribute value.";
    const char* const setMessage = "Invalid X.501 attributes.";
    const struct {
        std::function<void()> call;
        const char* message;
        const char* what;
    } cases[] = {
        {one("30 05 06 03 55 04 03"), attributeMessage, "no SET"},
        {one("30 07 06 03 55 04 03 30 00"), attributeMessage, "SEQUENCE for SET"},
        {one("30 04 06 00 31 00"), attributeMessage, "empty OID"},
        {one("30 07 04 03 55 04 03 31 00"), attributeMessage, "OCTET STRING type"},
        {one("30 0A 06 03 55 04 03 31 03 0C 05 41"), attributeMessage, "value runs past the SET"},
        {one("30 09 06 03 55 04 03 31 00 05 00"), attributeMessage, "element after the SET"},
        {set("31 05 06 03 55 04 03"), setMessage, "OID where an attribute belongs"},
        {set("31 0A 30 08 06 03 55 04 03 31 01 0C"), setMessage, "truncated value inside"},
        {set("30 00"), setMessage, "SEQUENCE for SET"},
    };
    for (const auto& c : cases) {
        const auto failure = failureOf(c.call);
        // The code is always MALFORMED_DATA, and the message belongs to the structure decoding
        // started from. A truncated value inside a set therefore reports the set message, not the
        // attribute one.
        EXPECT_EQ(failure.code, orrin::ErrorCode::MALFORMED_DATA) << c.what << ": " << describe(failure);
        EXPECT_EQ(failure.message, c.message) << c.what;
    }
}

} // namespace
