// Distinguished names, their RDNs and AVAs: values kept as encoded, the
// DER SET OF order inside an RDN, the two comparisons and the messages of
// malformed input.

#include "orrin_asn1_parser.h"
#include "orrin_error_codes.h"
#include "orrin_x501_ava.h"
#include "orrin_x501_dn.h"
#include "orrin_x501_rdn.h"

#include "asn1_test_support.h"
#include "expect_raise.h"
#include "x501_name_builder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using asn1_test::bytesOf;
using asn1_test::hexOf;
using orrin::ErrorCode::MALFORMED_DATA;
using orrin::X501Ava;
using orrin::X501Dn;
using orrin::X501Rdn;
using test_support::expectRaise;
using x501_test::ava;
using x501_test::avaOf;
using x501_test::cn;
using x501_test::decoded;
using x501_test::name;
using x501_test::rdn;
using x501_test::spaced;
using x501_test::text;

// Reduces a comparison to -1, 0 or 1, since only the sign of compare and compareExactly is
// checked.
int sign(int value)
{
    return (value > 0) - (value < 0);
}

TEST(X501Dn, EmptyNameRoundTrips)
{
    const X501Dn empty;
    // An empty name is an empty SEQUENCE, and an empty RDN is an empty SET.
    EXPECT_EQ(hexOf(empty.toDer()), "30 00");
    const X501Dn read = decoded<X501Dn>("30 00");
    EXPECT_TRUE(read.empty());
    EXPECT_TRUE(read.equalsExactly(empty));
    EXPECT_EQ(hexOf(read.toDer()), "30 00");
    EXPECT_EQ(hexOf(X501Rdn().toDer()), "31 00");
}

TEST(X501Dn, RdnKeepsReadOrderButWritesDerOrder)
{
    const std::string b = cn("b");
    const std::string a = cn("a");
    // The AVAs are stored in read order (b then a), so front is the first one read.
    const X501Rdn read = decoded<X501Rdn>(rdn({b, a}));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(hexOf(read.front().getValue()), text("b"));
    EXPECT_EQ(hexOf(read.toBer()), rdn({b, a}));
    EXPECT_EQ(hexOf(read.toDer()), rdn({a, b}));

    // Identical AVAs: written once in DER, both in BER.
    const X501Rdn twice = decoded<X501Rdn>(rdn({a, a}));
    // size counts both identical AVAs, while DER writes the AVA once.
    EXPECT_EQ(twice.size(), 2u);
    EXPECT_EQ(hexOf(twice.toDer()), rdn({a}));
    EXPECT_EQ(hexOf(twice.toBer()), rdn({a, a}));

    // Inside a name every RDN is sorted, the RDNs keep their order.
    const X501Dn dn = decoded<X501Dn>(name({rdn({cn("z")}), rdn({b, a})}));
    // Sorting happens within each RDN only; the RDN sequence is never reordered.
    EXPECT_EQ(hexOf(dn.toDer()), name({rdn({cn("z")}), rdn({a, b})}));
}

TEST(X501Dn, ValuesKeepTheirTagAndContents)
{
    struct Case {
        const char* what;
        std::string input;   // the AVA as read
        std::string tag;     // getValueTag
        std::string value;   // getValue
        std::string der;     // toDer
    };
    const std::string cnType = "06 03 55 04 03";
    const Case cases[] = {
        {"PrintableString", ava(x501_test::CN, "13", text("ab")), "13", text("ab"), ava(x501_test::CN, "13", text("ab"))},
        {"BMPString", ava(x501_test::CN, "1E", "00 41"), "1E", "00 41", ava(x501_test::CN, "1E", "00 41")},
        {"INTEGER", ava("2A 03 04", "02", "05"), "02", "05", ava("2A 03 04", "02", "05")},
        {"constructed value, components kept", ava("2A 03", "30", "02 01 05 05 00"), "30", "02 01 05 05 00",
         ava("2A 03", "30", "02 01 05 05 00")},
        {"indefinite length loses its end-of-contents", "30 80 " + cnType + " 2C 80 0C 01 61 00 00 00 00", "2C",
         "0C 01 61", "30 0A " + cnType + " 2C 03 0C 01 61"},
        {"long length form becomes short", "30 09 " + cnType + " 0C 81 01 61", "0C", "61", cn("a")},
        {"two-octet identifier kept", ava("2A 03", "9F 1F", "01"), "9F 1F", "01", ava("2A 03", "9F 1F", "01")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Checks first that decoding does not throw, so a failing case reports its code instead of
        // aborting the loop. A code of 0 means nothing was thrown.
        const asn1_test::Failure failure = asn1_test::failureOf([&] { avaOf(c.input); });
        ASSERT_EQ(failure.code, 0u) << asn1_test::describe(failure);
        const X501Ava a = avaOf(c.input);
        EXPECT_EQ(hexOf(a.getValueTag()), spaced(c.tag)) << c.what;
        EXPECT_EQ(hexOf(a.getValue()), spaced(c.value)) << c.what;
        EXPECT_EQ(hexOf(a.toDer()), spaced(c.der)) << c.what;
    }
}

TEST(X501Dn, MatchingAndExactComparison)
{
    const std::string printableAbc = ava(x501_test::CN, "13", text("abc"));
    const std::string utf8Abc = ava(x501_test::CN, "0C", text("abc"));
    const std::string ia5Abc = ava(x501_test::CN, "16", text("abc"));
    const std::string utf8Upper = ava(x501_test::CN, "0C", text("ABC"));
    const std::string bmpAbc = ava(x501_test::CN, "1E", "00 61 00 62 00 63");
    const std::string octetAbc = ava(x501_test::CN, "04", text("abc"));
    const std::string org = ava(x501_test::O, "0C", text("abc"));
    struct Case {
        const char* what;
        std::string a;
        std::string b;
        bool equals;
        bool equalsExactly;
        int compare;          // sign of a.compare(b)
        int compareExactly;   // sign of a.compareExactly(b)
    };
    // equals and compare let PrintableString, UTF8String and IA5String with the same octets match;
    // BMPString and OCTET STRING do not join that group. The exact forms also compare tags. RDN
    // count, then AVA count, is decided before any contents. Each AVA pairs with a distinct AVA on
    // the other side, so {abc, abc} does not equal {abc, org}.
    const Case cases[] = {
        {"same name", name({rdn({utf8Abc})}), name({rdn({utf8Abc})}), true, true, 0, 0},
        {"PrintableString matches UTF8String", name({rdn({printableAbc})}), name({rdn({utf8Abc})}), true, false, 0, 1},
        {"IA5String matches PrintableString", name({rdn({ia5Abc})}), name({rdn({printableAbc})}), true, false, 0, 1},
        {"no case folding", name({rdn({utf8Abc})}), name({rdn({utf8Upper})}), false, false, 1, 1},
        {"BMPString matches no common string", name({rdn({bmpAbc})}), name({rdn({utf8Abc})}), false, false, 1, 1},
        {"OCTET STRING is not a string type", name({rdn({octetAbc})}), name({rdn({utf8Abc})}), false, false, -1, -1},
        {"type decides first", name({rdn({org})}), name({rdn({utf8Upper})}), false, false, 1, 1},
        {"AVA order inside an RDN does not matter", name({rdn({utf8Abc, org})}), name({rdn({org, printableAbc})}),
         true, false, 0, -1},
        {"RDN order matters", name({rdn({utf8Abc}), rdn({org})}), name({rdn({org}), rdn({utf8Abc})}), false, false, -1,
         -1},
        {"fewer RDNs is less whatever the contents", name({rdn({org})}), name({rdn({cn("0")}), rdn({cn("0")})}), false,
         false, -1, -1},
        {"fewer AVAs in an RDN is less", name({rdn({org})}), name({rdn({cn("0"), cn("1")})}), false, false, -1, -1},
        {"a repeated AVA pairs only once", name({rdn({utf8Abc, utf8Abc})}), name({rdn({utf8Abc, org})}), false, false,
         -1, -1},
    };
    for (const Case& c : cases) {
        const X501Dn a = decoded<X501Dn>(c.a);
        const X501Dn b = decoded<X501Dn>(c.b);
        // Every relation is checked both ways: equals must be symmetric, and each comparison must
        // change sign when its operands swap.
        EXPECT_EQ(a.equals(b), c.equals) << c.what;
        EXPECT_EQ(b.equals(a), c.equals) << c.what;
        EXPECT_EQ(a.equalsExactly(b), c.equalsExactly) << c.what;
        EXPECT_EQ(sign(a.compare(b)), c.compare) << c.what;
        EXPECT_EQ(sign(b.compare(a)), -c.compare) << c.what;
        EXPECT_EQ(sign(a.compareExactly(b)), c.compareExactly) << c.what;
        EXPECT_EQ(sign(b.compareExactly(a)), -c.compareExactly) << c.what;
    }
}

TEST(X501Dn, MatchingOrderIsTransitiveSoAvaOrderNeverMatters)
{
    // Three values whose tags alone would order them in a cycle if the
    // string types were skipped only pairwise: UTF8String "z", a
    // RELATIVE-OID between the string tags, PrintableString "a".
    const std::string utf8 = ava(x501_test::CN, "0C", text("z"));
    const std::string other = ava(x501_test::CN, "0D", text("m"));
    const std::string printable = ava(x501_test::CN, "13", text("a"));
    const X501Ava u = avaOf(utf8);
    const X501Ava o = avaOf(other);
    const X501Ava p = avaOf(printable);
    // By tags alone the order would be u < o < p, which contradicts u > p by content. Comparing
    // the string types by content gives p < u < o, which is transitive.
    EXPECT_GT(u.compare(p), 0);
    EXPECT_LT(u.compare(o), 0);
    EXPECT_LT(p.compare(o), 0);

    const std::string orders[][3] = {
        {utf8, other, printable}, {utf8, printable, other}, {other, utf8, printable},
        {other, printable, utf8}, {printable, utf8, other}, {printable, other, utf8},
    };
    // All six permutations must compare equal to the first, so RDN matching cannot depend on the
    // order in which the AVAs were encoded.
    const X501Rdn first = decoded<X501Rdn>(rdn({orders[0][0], orders[0][1], orders[0][2]}));
    for (const auto& order : orders) {
        const X501Rdn permuted = decoded<X501Rdn>(rdn({order[0], order[1], order[2]}));
        EXPECT_EQ(first.compare(permuted), 0) << hexOf(permuted.toBer());
        EXPECT_TRUE(first.equals(permuted)) << hexOf(permuted.toBer());
    }
}

TEST(X501Dn, CopiesShareUntilChanged)
{
    const X501Dn original = decoded<X501Dn>(name({rdn({cn("a")})}));
    X501Dn copy = original;
    // After the copy both names share one store, counted twice. add on the copy detaches it,
    // leaving the original with a single RDN.
    EXPECT_EQ(original.getRefCount(), 2);
    copy.add(decoded<X501Rdn>(rdn({cn("b")})));
    EXPECT_EQ(original.size(), 1u);
    EXPECT_EQ(copy.size(), 2u);
}

TEST(X501Dn, MalformedInputNamesTheOutermostStructure)
{
    struct Case {
        const char* what;
        std::string der;
    };
    // Every fault, at whatever depth, reports the Distinguished Name message when decoding starts
    // from the name.
    const Case names[] = {
        {"AVA without a value", name({rdn({"30 05 06 03 55 04 03"})})},
        {"AVA with a third component", name({rdn({"30 0B 06 03 55 04 03 0C 01 61 05 00"})})},
        {"AVA type not an OID", name({rdn({"30 06 04 01 55 0C 01 61"})})},
        {"RDN as a SEQUENCE", name({"30 00"})},
        {"value runs past its RDN", "30 0C 31 0A 30 08 06 03 55 04 03 0C 05 61"},
        {"not a SEQUENCE", "31 00"},
        {"truncated", "30 05 31 03 30 01"},
    };
    for (const Case& c : names) {
        SCOPED_TRACE(c.what);
        X501Dn dn;
        expectRaise(MALFORMED_DATA, "Invalid X.501 Distinguished Name.", [&] { dn.fromBer(bytesOf(c.der)); });
    }
    // Starting from an RDN or an AVA gives that structure's own message instead.
    expectRaise(MALFORMED_DATA, "Invalid X.501 Relative Distinguished Name.",
                [] { decoded<X501Rdn>(rdn({cn("a"), "30 05 06 03 55 04 03"})); });
    expectRaise(MALFORMED_DATA, "Invalid X.501 Attribute Value Assertion.",
                [] { avaOf("30 0B 06 03 55 04 03 0C 01 61 05 00"); });
    // Bytes after a complete name are the archiver's "Incomplete ASN.1".
    X501Dn dn;
    // Only the exception type is checked here, not its code or message.
    EXPECT_THROW(dn.fromBer(bytesOf("30 00 00")), orrin::exception);

    // A failed decode keeps what was read before the failure.
    X501Dn partial;
    // The second RDN is an empty SEQUENCE where a SET belongs. The first RDN, already added, stays
    // and keeps its DER form.
    EXPECT_THROW(partial.fromBer(bytesOf(name({rdn({cn("a")}), rdn({"30 00"})}))), orrin::exception);
    ASSERT_EQ(partial.size(), 1u);
    EXPECT_EQ(hexOf(partial.front().toDer()), rdn({cn("a")}));
}

} // namespace
