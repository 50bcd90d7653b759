/*
 * Tests InetAddress's numeric parsing, printing, IPv4-mapped checks and host lookup. Parsing and
 * printing are compared with python3's ipaddress module, run through orrin_test::runPython, which
 * answers each input line with one output line. Rows where our rules differ carry their own
 * expected answer and also require python to still disagree. hexOf and fromHex turn Bytes into
 * lowercase hex and back, so both sides compare as plain strings. Tests that need python3 stop
 * through MISSING_PREREQUISITE when /usr/bin/python3 is absent, and lookups use only localhost and
 * numeric names.
 */
#include "orrin_inet_address.h"

#include "orrin_exception.h"
#include "orrin_outside_tool.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using orrin::Bytes;
using orrin::InetAddress;

std::string hexOf(const Bytes& b)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint32_t i = 0; i < b.length(); ++i) {
        out.push_back(digits[b.data()[i] >> 4]);
        out.push_back(digits[b.data()[i] & 15]);
    }
    return out;
}

Bytes fromHex(const std::string& hex)
{
    Bytes out;
    // Reads two digits at a time: "0102" gives the bytes 1 and 2. A lone trailing digit is dropped
    // because the loop needs i + 1 < size.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.append(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

std::string parsed(const char* text)
{
    // The calm parser reports failure by returning empty Bytes. That result is mapped to
    // "invalid", the same word the python script prints on ValueError.
    Bytes b = InetAddress::parseNumericNameCalmly(
        orrin::cbytes(reinterpret_cast<const uint8_t*>(text), static_cast<uint32_t>(std::strlen(text))));
    return b.isEmpty() ? "invalid" : hexOf(b);
}

// Prints one line for each input line. packed.hex() has the same lowercase form as hexOf: 8 digits
// for IPv4, 32 for IPv6.
const char* const PYTHON_PARSE = "import ipaddress, sys\n"
                                 "for line in sys.stdin:\n"
                                 "    t = line.rstrip('\\n')\n"
                                 "    try:\n"
                                 "        print(ipaddress.ip_address(t).packed.hex())\n"
                                 "    except ValueError:\n"
                                 "        print('invalid')\n";

// Each text is parsed by us and by python3's ipaddress. Where our own
// rules deliberately differ from python's, the row carries our answer and
// the reason; otherwise python's answer is the expected one.
struct ParseCase {
    const char* text;
    // When set, this is the expected text, and the test also requires python's answer to differ
    // from it.
    const char* own; // null: python's answer
};

// Rows run from dotted quads, through IPv6 groups and "::" forms, to dotted tails after ffff, then
// the rows that carry our own answer.
const ParseCase PARSE_CASES[] = {
    {"1.2.3.4", nullptr},
    {"0.0.0.0", nullptr},
    {"255.255.255.255", nullptr},
    {"1.2.3", nullptr},
    {"1.2.3.4.5", nullptr},
    {"1.2.3.256", nullptr},
    {"01.2.3.4", nullptr},
    {" 1.2.3.4", nullptr},
    {"1.2.3.4 ", nullptr},
    {"1..3.4", nullptr},
    {"1.2.3.-4", nullptr},
    {"1.2.3.4.", "01020304"},  // one trailing '.' is tolerated
    {"+1.2.3.4", "01020304"},  // the integer parser takes a '+' sign
    {"::", nullptr},
    {"::1", nullptr},
    {"1::", nullptr},
    {"1:2:3:4:5:6:7:8", nullptr},
    {"1:2:3::4:5:6:7", nullptr},
    {"1:2:3:4:5:6:7::", nullptr},
    {"::2:3:4:5:6:7:8", nullptr},
    {"1:2:3:4:5:6:7:8:9", nullptr},
    {"1::2:3:4:5:6:7:8", nullptr},
    {"1:2:3", nullptr},
    {"1::2::3", nullptr},
    {":1", nullptr},
    {"1:", nullptr},
    {"1:::", nullptr},
    {":::", nullptr},
    {"12345::", nullptr},
    {"ABCD:ef01::FfFf", nullptr},
    {"g::1", nullptr},
    {"::ffff:1.2.3.4", nullptr},
    {"0:0:0:0:0:ffff:1.2.3.4", nullptr},
    {"::ffff:7f00:1", nullptr},
    {"::ffff:1.2.3.256", nullptr},
    {"::ffff:1.2.3", nullptr},
    {"1:2:3:4:5:ffff:1.2.3.4", "invalid"},      // a dotted tail needs zero groups before ffff
    {"::1.2.3.4", "invalid"},                    // only after an ffff group
    {"0::ffff:1.2.3.4", "invalid"},              // "::" after a zero group
    {"2001:0db8::1", "invalid"},                 // leading zeros are rejected
    {"0001::", "invalid"},
    {":::1", "00000000000000000000000000000001"}, // the third ':' is a separator
};

TEST(InetAddressTest, ParsingAgreesWithPythonOutsideOurOwnRules)
{
    if (!orrin_test::haveProgram("/usr/bin/python3"))
        MISSING_PREREQUISITE() << "/usr/bin/python3 is not installed";
    std::vector<std::string> texts;
    for (const ParseCase& c : PARSE_CASES)
        texts.push_back(c.text);
    // Oracle lines come back in input order, so index i walks the table alongside them.
    std::vector<std::string> oracle = orrin_test::runPython(PYTHON_PARSE, texts);
    // Stops before indexing if python wrote a different number of lines than it was given.
    ASSERT_EQ(oracle.size(), texts.size());
    size_t i = 0;
    for (const ParseCase& c : PARSE_CASES) {
        const std::string expected = c.own != nullptr ? std::string(c.own) : oracle[i];
        EXPECT_EQ(parsed(c.text), expected) << "text '" << c.text << "'";
        if (c.own != nullptr) {
            // A row's own answer is only justified while python disagrees; if python starts giving
            // the same answer, this expectation reports the row.
            EXPECT_NE(oracle[i], expected) << "python now agrees on '" << c.text << "'";
        }
        ++i;
    }
}

TEST(InetAddressTest, FamilyIsChosenByTheFirstSeparator)
{
    EXPECT_EQ(parsed(""), "invalid");
    EXPECT_EQ(parsed("localhost"), "invalid");
    // Each family-specific parser rejects the other family's text by returning empty Bytes, which
    // hexOf shows as "".
    EXPECT_EQ(hexOf(InetAddress::parseNumericIpv4Name(orrin::cbytes(reinterpret_cast<const uint8_t*>("::1"), 3))),
              "");
    EXPECT_EQ(hexOf(InetAddress::parseNumericIpv6Name(orrin::cstring("1.2.3.4", 7))), "");
    try {
        // The raising form throws INVALID_ARGUMENT with the text quoted, instead of returning
        // empty.
        InetAddress::parseNumericName(orrin::cstring("host", 4));
        FAIL() << "no exception";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::INVALID_ARGUMENT);
        EXPECT_STREQ(e.what(), "Invalid ip address: 'host'");
    }
}

// Printing: python3 reads every text back to the same address; the text
// itself matches python's except where our rules differ: a single zero
// group is compressed too, and mapped addresses print as ::ffff:a.b.c.d.
TEST(InetAddressTest, PrintingAgreesWithPython)
{
    if (!orrin_test::haveProgram("/usr/bin/python3"))
        MISSING_PREREQUISITE() << "/usr/bin/python3 is not installed";
    // The fixed seed makes every run check the same 400 addresses.
    std::mt19937 random(20261212);
    // Zero is weighted four in seven, so zero runs of many lengths appear, including single zero
    // groups.
    const uint32_t choices[] = {0, 0, 0, 1, 0xffff, 0x20, 0xdb8};
    std::vector<Bytes> addresses;
    for (int n = 0; n < 400; ++n) {
        Bytes a;
        for (int g = 0; g < 8; ++g) {
            // One group in three is a fully random 16-bit value; the rest come from choices. Each
            // group is appended high byte first.
            uint32_t v = random() % 3 == 0 ? random() & 0xffff : choices[random() % 7];
            a.append(static_cast<uint8_t>(v >> 8));
            a.append(static_cast<uint8_t>(v));
        }
        addresses.push_back(a);
    }
    // Three fixed edge cases: a mapped address, all zeros, and a single zero group after the first
    // group.
    addresses.push_back(fromHex("00000000000000000000ffff01020304"));
    addresses.push_back(fromHex("00000000000000000000000000000000"));
    addresses.push_back(fromHex("00010000000200030004000500060007"));
    std::vector<std::string> input;
    for (const Bytes& a : addresses)
        input.push_back(hexOf(a) + " " + InetAddress::makeNumericName(a).c_str());
    std::vector<std::string> oracle = orrin_test::runPython(
        "import ipaddress, sys\n"
        "for line in sys.stdin:\n"
        "    h, ours = line.split()\n"
        "    a = ipaddress.IPv6Address(bytes.fromhex(h))\n"
        "    print(ipaddress.IPv6Address(ours).packed.hex(), str(a))\n",
        input);
    ASSERT_EQ(oracle.size(), addresses.size());
    for (size_t i = 0; i < addresses.size(); ++i) {
        const Bytes& a = addresses[i];
        const std::string ours = InetAddress::makeNumericName(a).c_str();
        // An oracle line is 32 hex digits, a space, then python's text, so the text starts at
        // offset 33.
        const std::string back = oracle[i].substr(0, 32);
        const std::string theirs = oracle[i].substr(33);
        EXPECT_EQ(back, hexOf(a)) << ours;
        // Our own IPv6 parser must also read our printed text back to the same bytes.
        EXPECT_EQ(hexOf(InetAddress::parseNumericIpv6Name(orrin::cstring(ours.c_str(), ours.size()))), hexOf(a))
            << ours;
        // Finds the longest run of all-zero 16-bit groups; for groups 1,0,0,2,0,0,0,3 it is 3.
        // Exactly 1 means we compress a single zero and python does not, so the text comparison is
        // skipped then, and for mapped addresses.
        int longest = 0;
        for (int g = 0, run = 0; g < 8; ++g) {
            run = a.data()[g * 2] == 0 && a.data()[g * 2 + 1] == 0 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        if (longest != 1 && !InetAddress::isIpv4Mapped(a)) {
            EXPECT_EQ(ours, theirs);
        }
    }
}

TEST(InetAddressTest, PrintingFollowsOurCompressionRule)
{
    const struct {
        const char* hex;
        const char* text;
    } cases[] = {
        {"00010000000000020000000000000003", "1:0:0:2::3"},
        {"00010000000000020003000000000004", "1::2:3:0:0:4"},
        {"00000000000000000000000000000001", "::1"},
        {"00010000000000000000000000000000", "1::"},
        {"00010000000200030004000500060007", "1::2:3:4:5:6:7"},
        {"00000000000000000000000000000000", "::"},
        {"00000000000000000000ffff01020304", "::ffff:1.2.3.4"},
        {"0a000001", "10.0.0.1"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(InetAddress::makeNumericName(fromHex(c.hex)).c_str(), c.text);
    try {
        // A 2-byte input throws INVALID_ARGUMENT, with the length in the message.
        InetAddress::makeNumericName(fromHex("0102"));
        FAIL() << "no exception";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::INVALID_ARGUMENT);
        EXPECT_STREQ(e.what(), "Invalid IP address. (length=2)");
    }
}

TEST(InetAddressTest, MappedAddresses)
{
    Bytes mapped = fromHex("00000000000000000000ffff01020304");
    // Mapping needs exactly ffff before the last four bytes: fffe does not count. unmapIpv4
    // returns unmapped input unchanged, and a 4-byte address is never mapped.
    EXPECT_TRUE(InetAddress::isIpv4Mapped(mapped));
    EXPECT_EQ(hexOf(InetAddress::unmapIpv4(mapped)), "01020304");
    Bytes plain = fromHex("00000000000000000000fffe01020304");
    EXPECT_FALSE(InetAddress::isIpv4Mapped(plain));
    EXPECT_EQ(InetAddress::unmapIpv4(plain), plain);
    EXPECT_FALSE(InetAddress::isIpv4Mapped(fromHex("01020304")));
}

TEST(InetAddressTest, ResolvingLocalhostAndNumericNames)
{
    orrin::BytesL local = InetAddress::findHostAddrs("localhost");
    ASSERT_FALSE(local.empty());
    bool loopback = false;
    for (const Bytes& a : local)
        loopback = loopback || hexOf(a) == "7f000001" || hexOf(a) == "00000000000000000000000000000001";
    EXPECT_TRUE(loopback);
    // Both the String and the const char* forms of getHostAddr return the packed bytes of a
    // numeric name.
    EXPECT_EQ(hexOf(InetAddress::getHostAddr(orrin::String("127.0.0.1"))), "7f000001");
    EXPECT_EQ(hexOf(InetAddress::getHostAddr("::1")), "00000000000000000000000000000001");

    // Lookups stay on this machine: a null name fails before the resolver
    // is asked (names the resolver rejects are covered with numeric-only
    // lookups in the enumerator's tests).
    EXPECT_TRUE(InetAddress::findHostAddrs(static_cast<const char*>(nullptr)).empty());
    try {
        InetAddress::getHostAddr(static_cast<const char*>(nullptr));
        FAIL() << "no exception";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), static_cast<int32_t>(orrin::ErrorCode::ARGUMENT_REQUIRED));
        EXPECT_STREQ(e.what(), "Unknown host name: (null).");
    }
    try {
        // The explicit length 10 keeps an embedded NUL. The lookup rejects the name, and its
        // message quotes only the part before the NUL.
        InetAddress::getHostAddr(orrin::String("local\0host", 10));
        FAIL() << "no exception";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::INVALID_ARGUMENT);
        EXPECT_STREQ(e.what(), "Invalid host name: 'local'");
    }
    // Only non-empty is checked, since the local name differs from machine to machine.
    EXPECT_FALSE(InetAddress::getLocalName().isEmpty());
}

} // namespace
