// The one-line text form of distinguished names: RDN order, multi-valued
// RDNs, type names, value escaping under each flag, strings in either
// segmented form and the hex form of values that are no strings.

#include "orrin_asn1_util.h"
#include "orrin_x501_ava_type.h"
#include "orrin_x501_dn.h"
#include "orrin_x501_dn_notation.h"

#include "asn1_test_support.h"
#include "x501_name_builder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using orrin::X501Dn;
using orrin::X501DnNotation;
using x501_test::ava;
using x501_test::cn;
using x501_test::decoded;
using x501_test::name;
using x501_test::rdn;
using x501_test::text;
using x501_test::tlv;

// Copies with an explicit length, so any zero octets in the formatted text are kept.
std::string str(const orrin::String& s)
{
    return std::string(s.c_str(), s.length());
}

// Decodes the hex as a name, then formats it with the given notation rather than the default
// toString.
std::string formatted(const std::string& der, const X501DnNotation& notation)
{
    orrin::String out;
    notation.format(out, decoded<X501Dn>(der));
    return str(out);
}

X501DnNotation withFlags(uint32_t flags)
{
    X501DnNotation notation;
    notation.flags = flags;
    return notation;
}

TEST(X501DnNotation, NamesAndRdns)
{
    const std::string jp = ava(x501_test::C, "13", text("JP"));
    const std::string example = ava(x501_test::O, "0C", text("Example"));
    // An empty name formats as empty text.
    EXPECT_EQ(str(X501Dn().toString()), "");
    // RDNs print in the reverse of their encoded order, so the last RDN encoded is printed first.
    EXPECT_EQ(str(decoded<X501Dn>(name({rdn({jp}), rdn({example}), rdn({cn("host")})})).toString()),
              "cn=host,o=Example,c=JP");
    // AVAs inside an RDN are joined with '+' in DER order (a before b), whatever order they were
    // encoded in.
    EXPECT_EQ(str(decoded<X501Dn>(name({rdn({cn("b"), cn("a")})})).toString()), "cn=a+cn=b");
    // The text form sorts the AVAs but keeps duplicates, unlike DER, which writes a repeated AVA
    // once.
    EXPECT_EQ(str(decoded<X501Dn>(name({rdn({cn("a"), cn("b"), cn("a")})})).toString()), "cn=a+cn=a+cn=b");
    // The empty RDN, encoded first, prints as nothing at the end, but the comma before it remains.
    EXPECT_EQ(str(decoded<X501Dn>(name({rdn({}), rdn({cn("a")})})).toString()), "cn=a,");

    X501DnNotation lines;
    lines.multiLine = true;
    lines.indent = 2;
    lines.separator = ";";
    // The custom separator replaces the comma and comes before the line break. Each later RDN is
    // indented by `indent` spaces, and a '+' continuation line by one space more.
    EXPECT_EQ(formatted(name({rdn({jp}), rdn({cn("b"), cn("a")})}), lines), "cn=a\n   + cn=b;\n  c=JP");
}

TEST(X501DnNotation, TypeNames)
{
    const struct {
        orrin::cbytes type;
        const char* name;
    } rows[] = {
        {orrin::X501AvaType::COMMON_NAME, "cn"},
        {orrin::X501AvaType::LOCALITY_NAME, "l"},
        {orrin::X501AvaType::STATE_OR_PROVINCE_NAME, "st"},
        {orrin::X501AvaType::ORGANIZATION_NAME, "o"},
        {orrin::X501AvaType::ORGANIZATIONAL_UNIT_NAME, "ou"},
        {orrin::X501AvaType::COUNTRY_NAME, "c"},
        {orrin::X501AvaType::STREET_ADDRESS, "street"},
        {orrin::X501AvaType::DOMAIN_COMPONENT, "dc"},
        {orrin::X501AvaType::SERIAL_NUMBER, "serialNumber"},
        {orrin::X501AvaType::TITLE, "title"},
        {orrin::X501AvaType::POSTAL_CODE, "postalCode"},
        {orrin::X501AvaType::EMAIL_ADDRESS, "e"},
        {orrin::X501AvaType::DN_QUALIFIER, "dnQualifier"},
        {orrin::X501AvaType::SURNAME, "surname"},
        {orrin::X501AvaType::GIVEN_NAME, "givenName"},
        {orrin::X501AvaType::INITIALS, "initials"},
        {orrin::X501AvaType::GENERATION_QUALIFIER, "generationQualifier"},
        {orrin::X501AvaType::NAME, "name"},
        {orrin::X501AvaType::USER_ID, "uid"},
    };
    // For each known type, findName and the formatted name must agree.
    for (const auto& row : rows) {
        ASSERT_NE(X501DnNotation::findName(row.type), nullptr) << row.name;
        EXPECT_STREQ(X501DnNotation::findName(row.type), row.name);
        // The AVA is built from the hex of the type's OID content octets.
        const std::string type = asn1_test::hexOf(row.type.data, row.type.length);
        EXPECT_EQ(str(decoded<X501Dn>(name({rdn({ava(type, "13", text("v"))})})).toString()),
                  std::string(row.name) + "=v");
    }
    // The last further name of each row is its dotted OID.
    for (const X501DnNotation::AtInfo* row = X501DnNotation::AT_INFOS; row->name != nullptr; ++row) {
        const char* last = nullptr;
        for (const char* const* n = row->names; *n != nullptr; ++n)
            last = *n;
        ASSERT_NE(last, nullptr);
        EXPECT_STREQ(last, str(orrin::Asn1Util::buildOidString(row->oid)).c_str());
    }
    // A prefix shared by several known OIDs matches none of them, because lookup needs the whole
    // OID.
    EXPECT_EQ(X501DnNotation::findName(orrin::cbytes(reinterpret_cast<const uint8_t*>("\x55\x04"), 2)), nullptr);
    // An unknown type prints as its dotted OID. A value that is not a string prints as '#'
    // followed by the hex of its whole TLV: tag 02, length 01, content 05.
    EXPECT_EQ(str(decoded<X501Dn>(name({rdn({ava("2A 03 04", "02", "05")})})).toString()), "1.2.3.4=#020105");
}

TEST(X501DnNotation, ValueEscaping)
{
    // standard escapes specials and non-ASCII. minimal also escapes non-ASCII but leaves specials
    // and leading or trailing characters alone. raw and 0 both pass non-ASCII octets through.
    const uint32_t standard = X501DnNotation::ESCAPE_NON_ASCII;
    const uint32_t minimal = X501DnNotation::ESCAPE_NON_ASCII | X501DnNotation::MINIMAL_ESCAPING;
    const uint32_t raw = X501DnNotation::MINIMAL_ESCAPING;
    // Control octets below 0x20 and 0x7F become a backslash plus two uppercase hex digits under
    // every flag. With ESCAPE_NON_ASCII, each octet of 0x80 or above is escaped on its own,
    // including bytes of incomplete UTF-8 sequences.
    const struct {
        const char* value;
        uint32_t flags;
        const char* text;
    } cases[] = {
        {"plain text", standard, "plain text"},
        {" lead", standard, "\\ lead"},
        {"#lead", standard, "\\#lead"},
        {"mid#dle", standard, "mid#dle"},
        {"trail ", standard, "trail\\ "},
        {" ", standard, "\\ "},
        {"  ", standard, "\\ \\ "},
        {",=+\"\\<>;", standard, "\\,\\=\\+\\\"\\\\\\<\\>\\;"},
        {"a,b", minimal, "a,b"},
        {" #x ", minimal, " #x "},
        {",=+\"\\<>;", minimal, ",=+\"\\<>;"},
        {"\tlead", standard, "\\09lead"},
        {"mid\tdle", standard, "mid\\09dle"},
        {"trail\t", standard, "trail\\09"},
        {"mid\tdle", minimal, "mid\\09dle"},
        {"\nlead", standard, "\\0Alead"},
        {"a\n", standard, "a\\0A"},
        {"\x0B\x0C\r", standard, "\\0B\\0C\\0D"},
        {"\rx\n", minimal, "\\0Dx\\0A"},
        {"\x01x\x1F", standard, "\\01x\\1F"},
        {" \t", standard, "\\ \\09"},
        {"\t ", standard, "\\09\\ "},
        {"#\n", standard, "\\#\\0A"},
        {"del\x7f", standard, "del\\7F"},
        {"caf\xC3\xA9", standard, "caf\\C3\\A9"},
        {"caf\xC3\xA9", 0, "caf\xC3\xA9"},
        {"caf\xC3\xA9", raw, "caf\xC3\xA9"},
        {"\xE3\x81\x82,", 0, "\xE3\x81\x82\\,"},
        {"bad\xC3", standard, "bad\\C3"},
        {"bad\xC3x", standard, "bad\\C3x"},
        {"\xFF\xFE", standard, "\\FF\\FE"},
    };
    for (const auto& c : cases) {
        orrin::String out;
        X501DnNotation::escapeValue(out, orrin::cbytes(reinterpret_cast<const uint8_t*>(c.value),
                                                       static_cast<uint32_t>(std::strlen(c.value))),
                                    c.flags);
        EXPECT_EQ(str(out), c.text) << c.value << " flags " << c.flags;
    }
    orrin::String empty;
    // Empty input appends nothing.
    X501DnNotation::escapeValue(empty, orrin::cbytes(), X501DnNotation::ESCAPE_NON_ASCII);
    EXPECT_EQ(str(empty), "");

    // Through a whole name, under the notation's flags.
    EXPECT_EQ(formatted(name({rdn({cn(" a,b ")})}), withFlags(minimal)), "cn= a,b ");
    // format applies the notation's flags to every value, so the same name gives two different
    // texts.
    EXPECT_EQ(formatted(name({rdn({cn(" a,b ")})}), withFlags(standard)), "cn=\\ a\\,b\\ ");
    // A line break at either end of a value stays out of the one-line text.
    EXPECT_EQ(str(decoded<X501Dn>(name({rdn({cn("\na\r\n")}), rdn({cn("b\n")})})).toString()),
              "cn=b\\0A,cn=\\0Aa\\0D\\0A");
}

TEST(X501DnNotation, ValueTypes)
{
    // BMPString and UniversalString are converted to UTF-8 before escaping; a surrogate pair
    // becomes one four-octet sequence. TeletexString octets pass through unchanged. Constructed
    // strings are joined from segments that are OCTET STRINGs or of their own type, even nested
    // ones. A segment of any other type falls back to lowercase '#' hex of the whole TLV.
    const struct {
        const char* what;
        std::string tag;
        std::string value;
        const char* text;
    } cases[] = {
        {"BMPString", "1E", "00 41", "cn=A"},
        {"BMPString beyond ASCII", "1E", "00 E9", "cn=\\C3\\A9"},
        {"BMPString surrogate pair", "1E", "D8 3D DE 00", "cn=\\F0\\9F\\98\\80"},
        {"UniversalString", "1C", "00 00 00 41 00 00 00 2C", "cn=A\\,"},
        {"TeletexString kept as it is", "14", "41 E9", "cn=A\\E9"},
        {"NumericString", "12", text("123"), "cn=123"},
        {"VisibleString", "1A", text("v"), "cn=v"},
        {"GeneralString", "1B", text("g"), "cn=g"},
        {"IA5String", "16", text("i"), "cn=i"},
        {"OCTET STRING even when printable", "04", text("abc"), "cn=#0403616263"},
        {"constructed UTF8String", "2C", "0C 01 61", "cn=a"},
        {"constructed PrintableString of OCTET STRING segments", "33",
         tlv("04", text("Hello ")) + " " + tlv("04", text("World")), "cn=Hello World"},
        {"constructed BMPString, both segment forms", "3E", "04 02 00 41 1E 02 00 42", "cn=AB"},
        {"nested constructed segment", "33", "24 03 04 01 61 13 01 62", "cn=ab"},
        {"constructed string with a foreign segment", "2C", "02 01 61", "cn=#2c03020161"},
        {"INTEGER", "02", "05", "cn=#020105"},
        {"two-octet tag", "9F 1F", "00", "cn=#9f1f0100"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(str(decoded<X501Dn>(name({rdn({ava(x501_test::CN, c.tag, c.value)})})).toString()), c.text)
            << c.what;

    // A long value keeps its long length form in the hex.
    const std::string long200(200, 'x');
    // 200 octets need the long length form 81 C8 (0xC8 = 200). The text is "cn=#" (4 characters),
    // then "0481c8" (6), then 400 hex digits of content.
    const std::string hex = str(decoded<X501Dn>(name({rdn({ava(x501_test::CN, "04", text(long200))})})).toString());
    EXPECT_EQ(hex.substr(0, 10), "cn=#0481c8");
    EXPECT_EQ(hex.size(), 10u + 400u);
}

} // namespace
