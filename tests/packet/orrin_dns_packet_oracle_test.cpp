// Messages we build are parsed by dnspython and messages dnspython builds are
// parsed here; both sides print the same one-line description.
#include "orrin_dns_packet.h"

#include "dns_canonical.h"
#include "dns_python_oracle.h"
#include "dns_test_support.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using dnstest::canonical;
using dnstest::fromHex;
using dnstest::PythonDns;
using dnstest::toHex;
using orrin::Bytes;
using orrin::DnsPacket;
using orrin::DnsQuestionRecord;
using orrin::DnsResourceRecord;
using orrin::DnsResourceRecordL;
using orrin::String;

// Input lines: "parse <hex>" (strict), "lenient <hex>" (keeps what reads
// before an error) or "make <hex of message text>" (dnspython builds the
// message with its own compression and prints "<wire hex> <description>").
const char* const SCRIPT = R"PY(
import sys
import dns.message, dns.ipv4, dns.ipv6

def nm(n):
    labels = list(n.labels)
    if labels and labels[-1] == b'':
        labels = labels[:-1]
    return b'.'.join(labels)

def rd(r):
    t = r.rdtype
    if t == 1:
        return dns.ipv4.inet_aton(r.address).hex().encode()
    if t == 28:
        return dns.ipv6.inet_aton(r.address).hex().encode()
    if t in (5, 12):
        return nm(r.target)
    if t == 6:
        return b' '.join([nm(r.mname), nm(r.rname)] +
                         [str(v).encode() for v in (r.serial, r.refresh, r.retry, r.expire, r.minimum)])
    if t == 33:
        return b'%d %d %d ' % (r.priority, r.weight, r.port) + nm(r.target)
    if t == 16:
        return b','.join(b'<' + s.hex().encode() + b'>' for s in r.strings)
    return b'raw:' + r.to_wire().hex().encode()

def canon(m):
    parts = [b'id=%d flags=%d' % (m.id, int(m.flags) | (int(m.opcode()) << 11) | (int(m.rcode()) & 15))]
    for q in m.question:
        parts.append(b'Q ' + nm(q.name) + b' %d %d' % (q.rdtype, q.rdclass))
    for tag, section in ((b'AN', m.answer), (b'NS', m.authority), (b'AR', m.additional)):
        for rrset in section:
            for r in rrset:
                parts.append(tag + b' ' + nm(rrset.name) + b' %d %d %d ' % (rrset.rdtype, rrset.rdclass, rrset.ttl) + rd(r))
    return b' | '.join(parts)

out = sys.stdout.buffer
for line in open(sys.argv[1]):
    mode, _, arg = line.strip().partition(' ')
    try:
        if mode == 'make':
            wire = dns.message.from_text(bytes.fromhex(arg).decode()).to_wire()
            m = dns.message.from_wire(wire, one_rr_per_rrset=True)
            out.write(wire.hex().encode() + b' ' + canon(m) + b'\n')
        else:
            m = dns.message.from_wire(bytes.fromhex(arg), one_rr_per_rrset=True,
                                      continue_on_error=(mode == 'lenient'))
            out.write(canon(m) + b'\n')
    except Exception as e:
        out.write(b'ERROR ' + repr(e).encode() + b'\n')
)PY";

// Shared builder: it sets the owner and TTL, then lets the callback create the data and set any
// type or class the record needs.
DnsResourceRecord record(const char* owner, uint32_t ttl, const std::function<void(DnsResourceRecord&)>& fill)
{
    DnsResourceRecord r;
    r.setName(owner);
    r.setTtl(ttl);
    fill(r);
    return r;
}

// Address record with TTL 300; the hex gives the address bytes, and the cases pass both 4-byte and
// 16-byte values through this one helper.
DnsResourceRecord a(const char* owner, const char* hex)
{
    return record(owner, 300, [&](DnsResourceRecord& r) {
        const std::vector<uint8_t> addr = fromHex(hex);
        r.setResourceAddr(Bytes(addr.data(), static_cast<uint32_t>(addr.size())));
    });
}

// CNAME record with TTL 60; the target is set on the data that createResourceCname returns.
DnsResourceRecord cname(const char* owner, const char* target)
{
    return record(owner, 60, [&](DnsResourceRecord& r) { r.createResourceCname().setName(target); });
}

// TXT record with TTL 3600; each string is passed with its explicit size rather than as C text, so
// empty strings and strings holding a zero byte reach addString whole.
DnsResourceRecord txt(const char* owner, const std::vector<std::string>& strings)
{
    return record(owner, 3600, [&](DnsResourceRecord& r) {
        orrin::DnsTxtRdata& data = r.createResourceTxt();
        for (const std::string& s : strings)
            data.addString(String(s.data(), static_cast<uint32_t>(s.size())));
    });
}

// Untyped record with TTL 86400: the hex bytes become the whole data, and the type is set after
// createResourceRaw. The script has no branch for types 13, 15 or 65280, so it prints these
// through its raw: fallback.
DnsResourceRecord raw(const char* owner, uint16_t type, const char* hex)
{
    return record(owner, 86400, [&](DnsResourceRecord& r) {
        const std::vector<uint8_t> data = fromHex(hex);
        r.createResourceRaw().setData(Bytes(data.data(), static_cast<uint32_t>(data.size())));
        r.setType(type);
    });
}

// Assembles a message from plain vectors. Sections left out default to empty, and all three record
// sections are still set.
DnsPacket packet(uint16_t id, uint16_t flags, std::vector<DnsQuestionRecord> questions,
                 std::vector<DnsResourceRecord> answers, std::vector<DnsResourceRecord> authorities = {},
                 std::vector<DnsResourceRecord> additionals = {})
{
    DnsPacket p;
    p.setId(id);
    p.setFlags(flags);
    for (const DnsQuestionRecord& q : questions)
        p.addQuestion(q);
    // Copies a vector into the list type that the section setters take.
    const auto list = [](const std::vector<DnsResourceRecord>& records) {
        DnsResourceRecordL l;
        for (const DnsResourceRecord& r : records)
            l.add(r);
        return l;
    };
    p.setAnswers(list(answers));
    p.setAuthorities(list(authorities));
    p.setAdditionals(list(additionals));
    return p;
}

// One message we build: a label for failure output, the model packet, the flags passed to build,
// and whether the parsed result must equal the model.
struct BuiltCase {
    std::string what;
    DnsPacket packet;
    uint32_t flags;
    // The description of the model itself is what comes back (no name takes
    // the letter case of an earlier one through compression).
    bool sameAsModel;
};

// Models covering each data kind the script prints: addresses, CNAME, PTR, SRV, SOA, TXT, raw
// data, a non-IN class, mixed-case and maximum-length names, a root question, and messages long
// enough to need pointers past the first kilobyte.
std::vector<BuiltCase> builtCases()
{
    std::vector<BuiltCase> cases;
    // 253 characters of text: labels of 63, 63, 63 and 61 plus three dots. With length bytes and
    // the final zero that is (1+63)×3 + (1+61) + 1 = 255 octets on the wire.
    const std::string longest = std::string(63, 'a') + "." + std::string(63, 'b') + "." + std::string(63, 'c') +
                                "." + std::string(61, 'd');
    // Seven bytes built with an explicit length so the leading zero byte is kept. The script
    // prints TXT strings as hex, so every byte is compared exactly.
    const std::string binary("\x00\xff\"\\; \x7f", 7);

    // All five SOA numbers are set, because both descriptions print them after the two names.
    DnsResourceRecord soa = record("example.com", 900, [](DnsResourceRecord& r) {
        orrin::DnsSoaRdata& s = r.createResourceSoa();
        s.setPrimaryServerName("ns1.example.com");
        s.setMailboxName("hostmaster.example.com");
        s.setSerial(2026121201);
        s.setRefresh(7200);
        s.setRetry(3600);
        s.setExpire(1209600);
        s.setMinimum(300);
    });
    DnsResourceRecord srv = record("_sip._tcp.example.com", 120, [](DnsResourceRecord& r) {
        orrin::DnsSrvRdata& s = r.createResourceSrv();
        s.setPriority(10);
        s.setWeight(60);
        s.setPort(5060);
        s.setTarget("sipserver.example.com");
    });
    DnsResourceRecord ptr =
        record("1.2.0.192.in-addr.arpa", 3600, [](DnsResourceRecord& r) { r.createResourcePtr().setName("host.example"); });

    const std::vector<DnsResourceRecord> none;
    // Header flags 0x0100 set only RD. Build flags 0 are used for this case and most of the
    // others.
    cases.push_back({"query", packet(1, 0x0100, {DnsQuestionRecord("one.two.three", 1, 1)}, none), 0, true});
    cases.push_back({"addresses with authority and additionals",
                     packet(2, 0x8580, {DnsQuestionRecord("www.example.com", 1, 1)},
                            {a("www.example.com", "c0000201"), a("www.example.com", "c0000202"),
                             a("www.example.com", "20010db8000000000000000000000001")},
                            {soa}, {a("ns1.example.com", "c6336401"), a("ns2.example.com", "c6336402")}),
                     0, true});
    cases.push_back({"cname chain",
                     packet(3, 0x8180, {DnsQuestionRecord("www.example.com", 1, 1)},
                            {cname("www.example.com", "web.example.com"),
                             cname("web.example.com", "host.cdn.example.net"), a("host.cdn.example.net", "0a000001")}),
                     0, true});
    cases.push_back({"ptr", packet(4, 0x8400, {DnsQuestionRecord("1.2.0.192.in-addr.arpa", 12, 1)}, {ptr}), 0, true});
    cases.push_back({"srv with additional",
                     packet(5, 0x8400, {DnsQuestionRecord("_sip._tcp.example.com", 33, 1)}, {srv}, {},
                            {a("sipserver.example.com", "c0000205")}),
                     0, true});
    cases.push_back({"txt strings",
                     packet(6, 0x8400, {DnsQuestionRecord("example.org", 16, 1)},
                            {txt("example.org", {"v=spf1 -all", "", std::string(255, 'z'), binary})}),
                     0, true});
    cases.push_back({"untyped data written as it is",
                     packet(7, 0x8400, {DnsQuestionRecord("example.com", 15, 1)},
                            {raw("example.com", 15, "000a 046d61696c 076578616d706c65 03636f6d 00"),
                             raw("example.com", 65280, "deadbeef"), raw("example.com", 13, "0378383603637063")}),
                     0, true});
    // The class is set inside the callback after createResourceTxt, and the record carries TTL 0.
    cases.push_back({"chaos class",
                     packet(8, 0x8400, {DnsQuestionRecord("version.bind", 16, 3)},
                            {record("version.bind", 0, [](DnsResourceRecord& r) {
                                r.createResourceTxt().addString("9.18");
                                r.setClass(3);
                            })}),
                     0, true});
    // Compression may point later names at the question's spelling, so the parsed letters can
    // differ from the model. Only the comparison with dnspython applies here.
    cases.push_back({"letter case taken from the earlier name",
                     packet(9, 0x8400, {DnsQuestionRecord("Example.COM", 1, 1)},
                            {a("example.com", "c0000209"), cname("www.EXAMPLE.com", "WEB.example.COM")}),
                     0, false});
    // The CNAME owner replaces the first two characters with "x.", giving another 253-character
    // name that shares the last three labels with the question.
    cases.push_back({"longest name",
                     packet(10, 0x8400, {DnsQuestionRecord(longest.c_str(), 1, 1)},
                            {a(longest.c_str(), "01020304"), cname(("x." + longest.substr(2)).c_str(), longest.c_str())}),
                     0, true});
    // A root question and a name whose first label is three bytes above 0x7f. sameAsModel is
    // false, so only our parse is compared with dnspython's.
    cases.push_back({"root and bytes above 0x7f",
                     packet(11, 0x8400, {DnsQuestionRecord(".", 2, 1), DnsQuestionRecord("\xe3\x81\x82.jp", 1, 1)},
                            {a("\xe3\x81\x82.jp", "7f000001")}),
                     0, false});

    // More than a kilobyte of records: later names cannot point past 1023.
    std::vector<DnsResourceRecord> many;
    // Sixty TXT records with distinct owners, then a CNAME whose target repeats the last owner,
    // which lies far into the message.
    for (int i = 0; i < 60; ++i)
        many.push_back(txt(("host" + std::to_string(i) + ".zone.example").c_str(), {"record " + std::to_string(i)}));
    many.push_back(cname("alias.zone.example", "host59.zone.example"));
    cases.push_back({"beyond the first kilobyte",
                     packet(12, 0x8400, {DnsQuestionRecord("zone.example", 16, 1)}, many), 0, true});
    // The same model built with flags 2 + 4, which the case name ties to tcp. It must still parse
    // and match the model.
    cases.push_back({"beyond the first kilobyte over tcp",
                     packet(12, 0x8400, {DnsQuestionRecord("zone.example", 16, 1)}, many), 2 + 4, true});
    // A small message built with flags 1 + 4, which the case name ties to udp. It fits whole, so
    // it must still match the model.
    cases.push_back({"small message over udp", packet(13, 0x8180, {DnsQuestionRecord("a.b", 1, 1)},
                                                      {a("a.b", "01010101")}),
                     1 + 4, true});
    return cases;
}

class DnsPacketOracle : public ::testing::Test {
protected:
    // Each oracle test needs python3 with dnspython. When PythonDns::available() says no, the test
    // is reported through MISSING_PREREQUISITE.
    void SetUp() override
    {
        if (!PythonDns::available())
            MISSING_PREREQUISITE() << "python3-dnspython is not installed";
    }
};

// Builds every model and checks our own parse, then sends all the wires to the script in one run.
// Output line i must equal our description of case i, so the script prints one line per input,
// including ERROR lines.
TEST_F(DnsPacketOracle, DnspythonReadsWhatWeBuild)
{
    const std::vector<BuiltCase> cases = builtCases();
    std::vector<std::string> input;
    std::vector<std::string> ours;
    for (const BuiltCase& c : cases) {
        // Built once as a new Bytes value and once into a buffer of MAX_TCP_SIZE bytes. The
        // returned length tells how much of the buffer was written.
        const Bytes wire = c.packet.build(c.flags);
        // What fits is the same whether built into a buffer or appended.
        std::vector<uint8_t> buffer(DnsPacket::MAX_TCP_SIZE);
        const uint32_t length = c.packet.build(c.flags, buffer.data(), DnsPacket::MAX_TCP_SIZE);
        EXPECT_EQ(toHex(buffer.data(), length), toHex(wire)) << c.what;
        DnsPacket parsed;
        // Our parse must succeed first. Dnspython's description is compared with this parsed
        // result, not with the model, so case changes from compression are allowed.
        ASSERT_TRUE(parsed.parse(wire)) << c.what;
        ours.push_back(canonical(parsed));
        if (c.sameAsModel) {
            EXPECT_EQ(ours.back(), canonical(c.packet)) << c.what;
        }
        // Strict mode: any dnspython error prints an ERROR line, which can never equal our
        // description.
        input.push_back("parse " + toHex(wire));
    }
    std::vector<std::string> output;
    std::string err;
    // One script run handles every input and answers in input order.
    ASSERT_TRUE(PythonDns::run(SCRIPT, input, output, err)) << err;
    ASSERT_EQ(output.size(), cases.size()) << err;
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(output[i], ours[i]) << cases[i].what;
}

// Forty A records for one owner do not fit in 512 bytes. The header takes 12 bytes and the
// question 13 + 4. Each record is a 2-byte owner pointer, 10 fixed bytes and 4 address bytes, 16
// in all. So 29 + 30×16 = 509 fits, and a 31st record would reach 525.
TEST_F(DnsPacketOracle, DnspythonReadsTheWholeRecordsOfATruncatedMessage)
{
    std::vector<DnsResourceRecord> answers;
    // Each address ends in the first byte in memory of i, so the forty addresses differ on a
    // little-endian host.
    for (int i = 0; i < 40; ++i)
        answers.push_back(a("example.org", ("0a0000" + toHex(reinterpret_cast<const uint8_t*>(&i), 1)).c_str()));
    const DnsPacket full = packet(21, 0x8400, {DnsQuestionRecord("example.org", 1, 1)}, answers);
    std::vector<std::string> input;
    std::vector<std::string> ours;
    for (uint32_t flags : {1u, 5u}) {
        const Bytes wire = full.build(flags);
        // The build stays within 512 bytes instead of writing the whole message.
        ASSERT_LE(wire.length(), 512u);
        DnsPacket parsed;
        // Parse reports failure, yet it keeps the 30 whole records it read.
        EXPECT_FALSE(parsed.parse(wire));
        EXPECT_EQ(parsed.getAnswers().size(), 30u);
        ours.push_back(canonical(parsed));
        // Lenient mode lets dnspython keep what it read before its error, which matches our
        // partial result.
        input.push_back("lenient " + toHex(wire));
    }
    std::vector<std::string> output;
    std::string err;
    ASSERT_TRUE(PythonDns::run(SCRIPT, input, output, err)) << err;
    ASSERT_EQ(output.size(), 2u) << err;
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(output[i], ours[i]);
        // The model's 0x8400 plus the 0x0200 that the truncated build must carry gives 0x8600,
        // which is 34304.
        EXPECT_NE(output[i].find("flags=34304"), std::string::npos) << output[i]; // QR AA TC
    }
}

// Message texts in dnspython's own notation.
const char* const MADE_CASES[] = {
    "id 100\nflags RD\n;QUESTION\nexample.com. IN A\n",
    "id 101\nflags QR AA RD RA\n;QUESTION\nwww.example.com. IN A\n;ANSWER\n"
    "www.example.com. 60 IN CNAME web.example.com.\nweb.example.com. 300 IN A 192.0.2.10\n"
    "web.example.com. 300 IN AAAA 2001:db8::10\n",
    "id 102\nflags QR AA\nrcode NXDOMAIN\n;QUESTION\nnothing.example.com. IN A\n;AUTHORITY\n"
    "example.com. 900 IN SOA ns1.example.com. hostmaster.example.com. 2026121201 7200 3600 1209600 300\n",
    "id 103\nflags QR\n;QUESTION\n_ldap._tcp.example.com. IN SRV\n;ANSWER\n"
    "_ldap._tcp.example.com. 600 IN SRV 0 100 389 dc1.example.com.\n"
    "_ldap._tcp.example.com. 600 IN SRV 10 50 3389 dc2.example.com.\n;ADDITIONAL\n"
    "dc1.example.com. 600 IN A 10.0.0.1\n",
    "id 104\nflags QR\n;QUESTION\nexample.org. IN TXT\n;ANSWER\n"
    "example.org. 3600 IN TXT \"v=spf1 -all\" \"\" \"quote\\\" and \\000 byte\"\n",
    "id 105\nflags QR\n;QUESTION\n10.2.0.192.in-addr.arpa. IN PTR\n;ANSWER\n"
    "10.2.0.192.in-addr.arpa. 86400 IN PTR host.example.\n",
    "id 106\nflags QR\n;QUESTION\nexample.net. IN ANY\n;ANSWER\nexample.net. 300 IN HINFO \"x86\" \"linux\"\n"
    "example.net. 300 IN CAA 0 issue \"ca.example\"\nexample.net. 300 IN TYPE65280 \\# 3 abcdef\n",
    "id 107\nflags QR TC\nopcode STATUS\nrcode SERVFAIL\n;QUESTION\nWWW.Example.com. IN A\n;ANSWER\n"
    "www.example.com. 5 IN CNAME Web.EXAMPLE.com.\n",
    "id 108\nflags QR\n;QUESTION\nversion.bind. CH TXT\n;ANSWER\nversion.bind. 0 CH TXT \"9.18\"\n",
};

// Dnspython turns each text into wire form with its own compression and prints the wire hex, then
// its description. We parse that wire and compare descriptions, then rebuild and parse again.
TEST_F(DnsPacketOracle, WeReadWhatDnspythonBuilds)
{
    std::vector<std::string> input;
    for (const char* text : MADE_CASES)
        input.push_back("make " + toHex(reinterpret_cast<const uint8_t*>(text), std::strlen(text)));

    // A large response whose later names point beyond the first kilobyte.
    std::string big = "id 109\nflags QR\n;QUESTION\nzone.example. IN A\n;ANSWER\n";
    // 120 A records and 18 CNAMEs (i = 0, 7, …, 119) make the message long enough that dnspython's
    // pointers reach past the first kilobyte.
    for (int i = 0; i < 120; ++i)
        big += "host" + std::to_string(i) + ".zone.example. 30 IN A 10.1.0." + std::to_string(i) + "\n";
    for (int i = 0; i < 120; i += 7)
        big += "alias" + std::to_string(i) + ".zone.example. 30 IN CNAME host" + std::to_string(i) + ".zone.example.\n";
    input.push_back("make " + toHex(reinterpret_cast<const uint8_t*>(big.data()), big.size()));

    std::vector<std::string> output;
    std::string err;
    ASSERT_TRUE(PythonDns::run(SCRIPT, input, output, err)) << err;
    ASSERT_EQ(output.size(), input.size()) << err;
    for (const std::string& line : output) {
        // A line starting with ERROR means dnspython could not make the message, so there is no
        // wire hex to read.
        ASSERT_NE(line.rfind("ERROR", 0), 0u) << line;
        // The wire hex and the description are split at the first space, since the description
        // itself contains spaces.
        const size_t space = line.find(' ');
        const std::vector<uint8_t> wire = fromHex(line.substr(0, space));
        DnsPacket parsed;
        ASSERT_TRUE(parsed.parse(wire.data(), static_cast<uint32_t>(wire.size()))) << line;
        EXPECT_EQ(canonical(parsed), line.substr(space + 1));

        // Built again by us and read back, the message says the same.
        const Bytes again = parsed.build();
        DnsPacket reparsed;
        ASSERT_TRUE(reparsed.parse(again)) << line;
        EXPECT_EQ(canonical(reparsed), canonical(parsed));
    }
}

} // namespace
