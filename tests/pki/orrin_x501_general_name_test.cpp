// General names: every alternative with its implicit or explicit tag, the
// structured otherName and ediPartyName, copies that keep their own value,
// and the messages of malformed input and of the wrong alternative.

#include "orrin_asn1_parser.h"
#include "orrin_error_codes.h"
#include "orrin_x501_edi_party_name.h"
#include "orrin_x501_general_name.h"
#include "orrin_x501_general_names.h"
#include "orrin_x501_other_name.h"

#include "asn1_test_support.h"
#include "expect_raise.h"
#include "x501_name_builder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using asn1_test::bytesOf;
using asn1_test::hexOf;
using orrin::X501GeneralName;
using orrin::X501GeneralNames;
using test_support::expectRaise;
using x501_test::cn;
using x501_test::decoded;
using x501_test::name;
using x501_test::rdn;
using x501_test::spaced;
using x501_test::text;
using x501_test::tlv;

X501GeneralName generalNameOf(const std::string& hex)
{
    const orrin::Bytes der = bytesOf(hex);
    orrin::Asn1Parser parser(der);
    X501GeneralName general(parser);
    parser.terminate();
    return general;
}

// Builds the result from the pointer and an explicit length rather than stopping at a terminator,
// so it holds exactly length() characters.
std::string str(const orrin::String& s)
{
    return std::string(s.c_str(), s.length());
}

TEST(X501GeneralName, EveryAlternativeReadsAndWritesItsTag)
{
    // A Name with one RDN holding a single CN "host"; the directoryName case expects exactly these
    // octets back from getDirectoryName().toDer().
    const std::string dirName = name({rdn({cn("host")})});
    const std::string otherValue = tlv("0C", text("hello"));
    // otherName: [0] around the type-id OID (content octets 2A 03 04), then an explicit [0] around
    // a UTF8String, so getValue is expected to return the inner UTF8String element with its tag.
    const std::string other = tlv("A0", "06 03 2A 03 04 " + tlv("A0", otherValue));
    // ediPartyName: [5] holding nameAssigner [0] around a PrintableString and partyName [1] around
    // a UTF8String; the case expects both values and the assigner's presence bit.
    const std::string edi = tlv("A5", tlv("A0", tlv("13", text("as"))) + " " + tlv("A1", tlv("0C", text("party"))));
    struct Case {
        const char* what;
        std::string der;
        X501GeneralName::TYPE type;
        // The value as the test sees it.
        std::function<std::string(const X501GeneralName&)> value;
        std::string expected;
    };
    // The primitive alternatives carry implicit tags 0x81, 0x82, 0x86, 0x87 and 0x88, and the
    // constructed ones carry 0xA0, 0xA3, 0xA4 and 0xA5; in the dNSName entry the length 0B is
    // written by hand for the 11 characters of "example.com".
    const Case cases[] = {
        {"dNSName", "82 0B " + text("example.com"), X501GeneralName::DNS_NAME,
         [](const X501GeneralName& g) { return str(g.getDnsName()); }, "example.com"},
        {"rfc822Name", tlv("81", text("a@b.example")), X501GeneralName::RFC822_NAME,
         [](const X501GeneralName& g) { return str(g.getRfc822Name()); }, "a@b.example"},
        {"uniformResourceIdentifier", tlv("86", text("http://x/")), X501GeneralName::URI,
         [](const X501GeneralName& g) { return str(g.getUrl()); }, "http://x/"},
        {"iPAddress v4", "87 04 7F 00 00 01", X501GeneralName::IP_ADDRESS,
         [](const X501GeneralName& g) { return hexOf(g.getIpAddress()); }, "7F 00 00 01"},
        {"iPAddress of any length", "87 03 01 02 03", X501GeneralName::IP_ADDRESS,
         [](const X501GeneralName& g) { return hexOf(g.getIpAddress()); }, "01 02 03"},
        {"registeredID", "88 03 2A 03 04", X501GeneralName::REGISTERED_ID,
         [](const X501GeneralName& g) { return hexOf(g.getRegisteredId()); }, "2A 03 04"},
        {"directoryName, empty", "A4 02 30 00", X501GeneralName::DIRECTORY_NAME,
         [](const X501GeneralName& g) { return hexOf(g.getDirectoryName().toDer()); }, "30 00"},
        {"directoryName", tlv("A4", dirName), X501GeneralName::DIRECTORY_NAME,
         [](const X501GeneralName& g) { return hexOf(g.getDirectoryName().toDer()); }, dirName},
        {"otherName", other, X501GeneralName::OTHER_NAME,
         [](const X501GeneralName& g) {
             // Both parts of the otherName are joined into one string, so a single comparison
             // covers the type id and the value.
             return hexOf(g.getOtherName().getTypeId()) + " / " + hexOf(g.getOtherName().getValue());
         },
         "2A 03 04 / " + otherValue},
        {"x400Address kept whole", "A3 05 30 03 02 01 05", X501GeneralName::X400_ADDRESS,
         [](const X501GeneralName& g) { return hexOf(g.toDer()); }, "A3 05 30 03 02 01 05"},
        {"ediPartyName", edi, X501GeneralName::EDI_PARTY_NAME,
         [](const X501GeneralName& g) {
             const orrin::X501EdiPartyName& e = g.getEdiPartyName();
             // hasFields returns a bool, so std::to_string gives "1" when the nameAssigner is
             // present.
             return std::to_string(e.hasFields(orrin::X501EdiPartyName::NAME_ASSIGNER)) + " " +
                    str(e.getNameAssigner().getValue()) + " " + str(e.getPartyName().getValue());
         },
         "1 as party"},
    };
    // Each case is checked three ways: the alternative reported by getType, the value read through
    // its own getter, and a write-back that must reproduce the input octets.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const X501GeneralName g = generalNameOf(c.der);
        EXPECT_EQ(g.getType(), c.type);
        EXPECT_EQ(c.value(g), c.expected);
        // spaced brings the expected hex into the same layout as hexOf, so hand-written and
        // tlv-built inputs compare alike.
        EXPECT_EQ(hexOf(g.toDer()), spaced(c.der));
    }
}

TEST(X501GeneralName, EdiPartyNameWithoutAssigner)
{
    // Only a partyName is given, as a BMPString (tag 1E) with the two octets 00 41, so the
    // nameAssigner bit stays clear.
    const std::string edi = tlv("A5", tlv("A1", tlv("1E", "00 41")));
    const X501GeneralName g = generalNameOf(edi);
    EXPECT_FALSE(g.getEdiPartyName().hasFields(orrin::X501EdiPartyName::NAME_ASSIGNER));
    // Even without an assigner, getNameAssigner returns an empty value tagged UTF8_STRING instead
    // of raising.
    EXPECT_EQ(g.getEdiPartyName().getNameAssigner().getTag(), orrin::X501DirectoryString::UTF8_STRING);
    EXPECT_EQ(hexOf(g.toDer()), spaced(edi));

    // A partyName is required; an IA5String is no DirectoryString.
    for (const std::string& bad : {tlv("A5", tlv("A0", tlv("0C", "61"))), tlv("A5", tlv("A1", tlv("16", "61")))})
        expectRaise(orrin::ErrorCode::MALFORMED_DATA, "Invalid X.501 GeneralName.", [&] { generalNameOf(bad); });
    // Fed straight to X501EdiPartyName, an empty SEQUENCE fails with the EdiPartyName message.
    // Inside a GeneralName, the same kind of fault is reported with the GeneralName message, as
    // the loop above shows.
    const orrin::Bytes empty = bytesOf("30 00");
    orrin::Asn1Parser parser(empty);
    expectRaise(orrin::ErrorCode::MALFORMED_DATA, "Invalid X.501 EdiPartyName.",
                [&] { orrin::X501EdiPartyName direct(parser); });
}

TEST(X501GeneralName, WrongAlternativeAndNoAlternative)
{
    // This name holds only an rfc822Name. Every getter of another alternative must raise NOT_FOUND
    // with its own message.
    const X501GeneralName mail = generalNameOf(tlv("81", text("a@b")));
    const struct {
        std::function<void()> get;
        const char* message;
    } getters[] = {
        {[&] { mail.getDnsName(); }, "No dnsName found."},
        {[&] { mail.getOtherName(); }, "No otherName found."},
        {[&] { mail.getDirectoryName(); }, "No directoryName found."},
        {[&] { mail.getEdiPartyName(); }, "No ediPartyName found."},
        {[&] { mail.getUrl(); }, "No url found."},
        {[&] { mail.getIpAddress(); }, "No ipAddress found."},
        {[&] { mail.getRegisteredId(); }, "No registeredId found."},
        {[&] { X501GeneralName().getRfc822Name(); }, "No rfc822Name found."},
        {[&] { X501GeneralName().getType(); }, "Name type is not set."},
        {[&] { X501GeneralName().toDer(); }, "Name type is not set."},
    };
    // expectRaise runs each getter and checks both the error code and the exact message.
    for (const auto& g : getters)
        expectRaise(orrin::ErrorCode::NOT_FOUND, g.message, g.get);
}

TEST(X501GeneralName, SettersReplaceTheValueAndCopiesKeepTheirs)
{
    X501GeneralName original;
    original.setDnsName("a.example");
    // The copy is changed after it is taken; the original must still read "a.example", so copies
    // do not share the stored value.
    X501GeneralName copy = original;
    copy.setDnsName("b.example");
    EXPECT_EQ(str(original.getDnsName()), "a.example");
    EXPECT_EQ(str(copy.getDnsName()), "b.example");

    // Each setter writes its own tag.
    X501GeneralName g;
    // The setters run on one object in turn. Each one replaces the previous alternative, so toDer
    // shows only the tag of the latest call.
    g.setRfc822Name("m@x");
    EXPECT_EQ(hexOf(g.toDer()), tlv("81", text("m@x")));
    g.setUrl("u");
    EXPECT_EQ(hexOf(g.toDer()), tlv("86", text("u")));
    g.setIpAddress(bytesOf("0A 00 00 01"));
    EXPECT_EQ(hexOf(g.toDer()), "87 04 0A 00 00 01");
    g.setRegisteredId(bytesOf("2A 03"));
    EXPECT_EQ(hexOf(g.toDer()), "88 02 2A 03");
    // An empty X501Dn encodes as 30 00, which [4] wraps as A4 02 30 00.
    g.setDirectoryName(orrin::X501Dn());
    EXPECT_EQ(hexOf(g.toDer()), "A4 02 30 00");
    EXPECT_EQ(g.getType(), X501GeneralName::DIRECTORY_NAME);
    // Once the name has switched to directoryName, the registeredID set earlier is gone and its
    // getter throws.
    EXPECT_THROW(g.getRegisteredId(), orrin::exception);

    const std::string other = tlv("A0", "06 01 2A " + tlv("A0", "05 00"));
    // The otherName (OID octet 2A, value NULL) and later the ediPartyName are taken from decoded
    // names, so their write-back must equal the octets they were read from.
    g.setOtherName(generalNameOf(other).getOtherName());
    EXPECT_EQ(hexOf(g.toDer()), spaced(other));
    const std::string edi = tlv("A5", tlv("A1", tlv("13", text("p"))));
    g.setEdiPartyName(generalNameOf(edi).getEdiPartyName());
    EXPECT_EQ(hexOf(g.toDer()), spaced(edi));

    // Setting a name from its own value.
    g.setDnsName("self");
    // The argument refers to the value that the call replaces, and the stored name must survive
    // being set from itself.
    g.setDnsName(g.getDnsName());
    EXPECT_EQ(str(g.getDnsName()), "self");
}

TEST(X501GeneralName, MalformedInput)
{
    // Each entry must fail on its own. In "82 05 61" the length claims 5 octets but only 1
    // follows.
    const std::string broken[] = {
        "89 01 00",                                   // [9]
        "A1 03 16 01 61",                             // [1] constructed
        "16 01 61",                                   // IA5String without tag
        "A4 04 30 00 05 00",                          // two elements in [4]
        "A4 02 31 00",                                // [4] around a SET
        tlv("A0", "06 01 2A"),                        // otherName without value
        tlv("A0", "06 01 2A " + tlv("A0", "05 00 05 00")), // two values in [0]
        "82 05 61",                                   // short
    };
    for (const std::string& der : broken) {
        SCOPED_TRACE(der);
        expectRaise(orrin::ErrorCode::MALFORMED_DATA, "Invalid X.501 GeneralName.", [&] { generalNameOf(der); });
    }
    // The first element is valid but the second uses the unknown tag [9]. The whole list fails,
    // and the message names GeneralNames rather than GeneralName.
    const std::string names = tlv("30", "82 01 61 89 01 00");
    X501GeneralNames list;
    expectRaise(orrin::ErrorCode::MALFORMED_DATA, "Invalid X.501 GeneralNames.", [&] { list.fromBer(bytesOf(names)); });
}

TEST(X501GeneralNames, ListInOrderAndDirectoryNames)
{
    // Three names in the order "b", "a", directoryName; front() returning "b" shows the list keeps
    // input order and does not sort.
    const std::string der = tlv("30", "82 01 62 82 01 61 " + tlv("A4", name({rdn({cn("x")})})));
    const X501GeneralNames names = decoded<X501GeneralNames>(der);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(str(names.front().getDnsName()), "b");
    EXPECT_EQ(hexOf(names.toDer()), spaced(der));

    X501GeneralNames built;
    // addDirectoryName appends in call order. The empty DN gives A4 02 30 00, and an empty list
    // writes a bare 30 00.
    built.addDirectoryName(decoded<orrin::X501Dn>(name({rdn({cn("x")})})));
    built.addDirectoryName(orrin::X501Dn());
    EXPECT_EQ(hexOf(built.toDer()), tlv("30", tlv("A4", name({rdn({cn("x")})})) + " A4 02 30 00"));
    EXPECT_EQ(hexOf(X501GeneralNames().toDer()), "30 00");
}

} // namespace
