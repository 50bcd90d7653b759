/*
 * Tests DnsResourceRecord against one answer placed after a fixed question. Parsing succeeds only
 * when the data ends exactly at RDLENGTH and inside the message, and known types (A, AAAA, CNAME,
 * PTR, SOA, SRV, TXT) fill typed objects, while MX is kept as raw bytes of kind 255. Building
 * compresses names, those inside the data included. buildCalmly returns the end offset or 0, and
 * build throws MALFORMED_DATA or TOO_MANY. The tests also cover setting addresses by length, deep
 * copies, and compare, which ignores the TTL.
 */
#include "orrin_dns_resource_record.h"

#include "dns_test_support.h"
#include "orrin_exception.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using dnstest::fromHex;
using dnstest::message;
using dnstest::toHex;
using orrin::Bytes;
using orrin::DnsResourceRecord;
using orrin::String;

// Returns the thrown code, or 0 when f throws nothing.
template <class F>
uint32_t raisedCode(F&& f)
{
    try {
        f();
    } catch (const orrin::exception& e) {
        return static_cast<uint32_t>(e.getCode());
    }
    return 0;
}

// Question name a.b (12..16) and type/class, then the record under test at 21.
constexpr const char* QUESTION = "016101620000010001";
// 12 header bytes + 5 for the name a.b + 4 for type and class.
constexpr uint32_t RECORD_AT = 21;

// ok tells whether parsing should end exactly at the end of the message.
struct ParseCase {
    const char* what;
    const char* record;
    bool ok;
};

TEST(DnsResourceRecord, ParsesOnlyDataThatEndsAtRdlength)
{
    // A and AAAA need exactly 4 and 16 data bytes, though RDLENGTH 0 is accepted as empty. SOA is
    // two names plus 20 numeric bytes, SRV is 6 fixed bytes plus a name, TXT is length-prefixed
    // strings, and c0ff points past the message.
    const ParseCase cases[] = {
        {"A", "c00c 0001 0001 00000e10 0004 c0000201", true},
        {"A with RDLENGTH 5", "c00c 0001 0001 00000e10 0005 c000020101", false},
        {"A with 16 bytes", "c00c 0001 0001 00000e10 0010 00000000000000000000000000000001", false},
        {"A with RDLENGTH 0", "c00c 0001 0001 00000e10 0000", true},
        {"AAAA", "c00c 001c 0001 00000e10 0010 20010db8000000000000000000000001", true},
        {"AAAA with 4 bytes", "c00c 001c 0001 00000e10 0004 c0000201", false},
        {"CNAME ending in a pointer", "c00c 0005 0001 00000e10 0004 0178 c00c", true},
        {"CNAME running past RDLENGTH", "c00c 0005 0001 00000e10 0003 0178 c00c", false},
        {"CNAME shorter than RDLENGTH", "c00c 0005 0001 00000e10 0005 0178 c00c 00", false},
        {"PTR", "c00c 000c 0001 00000e10 0002 c00c", true},
        {"SOA", "c00c 0006 0001 00000e10 0018 c00c c00c 00000001 00000002 00000003 00000004 00000005", true},
        {"SOA with 4 numeric bytes", "c00c 0006 0001 00000e10 0008 c00c c00c 00000001", false},
        {"SOA with 21 numeric bytes",
         "c00c 0006 0001 00000e10 0019 c00c c00c 00000001 00000002 00000003 00000004 00000005 00", false},
        {"SRV", "c00c 0021 0001 00000e10 0008 0001 0002 0035 c00c", true},
        {"SRV shorter than 6 bytes", "c00c 0021 0001 00000e10 0005 0001 0002 00", false},
        {"TXT abc and empty", "c00c 0010 0001 00000e10 0005 03616263 00", true},
        {"TXT string past RDLENGTH", "c00c 0010 0001 00000e10 0005 03616263 01", false},
        {"MX as raw data", "c00c 000f 0001 00000e10 0004 000a c00c", true},
        {"data past the message", "c00c 0001 0001 00000e10 0008 c0000201", false},
        {"fixed fields cut off", "c00c 0001 0001 00000e10 00", false},
        {"owner name broken", "c0ff 0001 0001 00000e10 0000", false},
    };
    for (const ParseCase& c : cases) {
        const std::vector<uint8_t> msg = message(1, 1, 0, 0, std::string(QUESTION) + c.record);
        DnsResourceRecord record;
        const uint32_t end = record.parse(msg.data(), static_cast<uint32_t>(msg.size()), RECORD_AT);
        // An accepted record must consume everything up to the message end, and a rejected one
        // returns 0.
        EXPECT_EQ(end, c.ok ? msg.size() : 0u) << c.what;
    }
}

DnsResourceRecord parseRecord(const std::string& hex)
{
    const std::vector<uint8_t> msg = message(1, 1, 0, 0, std::string(QUESTION) + hex);
    DnsResourceRecord record;
    // EXPECT rather than ASSERT, so a failed parse still hands back the record and the caller's
    // checks go on.
    EXPECT_EQ(record.parse(msg.data(), static_cast<uint32_t>(msg.size()), RECORD_AT), msg.size()) << hex;
    return record;
}

TEST(DnsResourceRecord, ParsesTypedData)
{
    DnsResourceRecord a = parseRecord("c00c 0001 0001 00000e10 0004 c0000201");
    EXPECT_STREQ(a.getName().c_str(), "a.b");
    EXPECT_EQ(a.getTtl(), 3600u);
    EXPECT_EQ(toHex(a.getResourceA().getAddr()), "c0000201");
    // A getter for another type throws NOT_FOUND instead of returning an empty object.
    EXPECT_EQ(raisedCode([&] { a.getResourceAaaa(); }), orrin::ErrorCode::NOT_FOUND);

    DnsResourceRecord empty = parseRecord("c00c 0001 0001 00000e10 0000");
    EXPECT_EQ(empty.getType(), 1);
    // RDLENGTH 0 leaves no typed object, so the A getter throws as well.
    EXPECT_EQ(empty.getResource(), nullptr);
    EXPECT_EQ(raisedCode([&] { empty.getResourceA(); }), orrin::ErrorCode::NOT_FOUND);

    DnsResourceRecord cname = parseRecord("c00c 0005 0001 00000e10 0004 0178 c00c");
    // The label x followed by the pointer c00c resolves to x.a.b.
    EXPECT_STREQ(cname.getResourceCname().getName().c_str(), "x.a.b");

    DnsResourceRecord soa =
        parseRecord("c00c 0006 0001 00000e10 001b 026e73 c00c c00c 00000001 00000002 00000003 00000004 00000005");
    EXPECT_STREQ(soa.getResourceSoa().getPrimaryServerName().c_str(), "ns.a.b");
    EXPECT_STREQ(soa.getResourceSoa().getMailboxName().c_str(), "a.b");
    EXPECT_EQ(soa.getResourceSoa().getSerial(), 1u);
    EXPECT_EQ(soa.getResourceSoa().getMinimum(), 5u);

    DnsResourceRecord srv = parseRecord("c00c 0021 0001 00000e10 0008 0001 0002 0035 c00c");
    EXPECT_EQ(srv.getResourceSrv().getPort(), 53);
    EXPECT_STREQ(srv.getResourceSrv().getTarget().c_str(), "a.b");

    DnsResourceRecord txt = parseRecord("c00c 0010 0001 00000e10 0005 03616263 00");
    ASSERT_EQ(txt.getResourceTxt().getStrings().size(), 2u);
    EXPECT_STREQ(txt.getResourceTxt().getStrings().front().c_str(), "abc");
    EXPECT_TRUE(txt.getResourceTxt().getStrings().back().isEmpty());

    // Raw data is written back byte for byte, its pointer included.
    DnsResourceRecord mx = parseRecord("c00c 000f 0001 00000e10 0004 000a c00c");
    EXPECT_EQ(mx.getResourceKind(), 255);
    EXPECT_EQ(toHex(mx.getResourceRaw().getData()), "000ac00c");
    std::vector<uint8_t> out = message(1, 1, 0, 0, QUESTION);
    out.resize(64);
    // 21 + 2 for the owner pointer + 10 fixed bytes + 4 raw bytes = 37.
    EXPECT_EQ(mx.buildCalmly(out.data(), 64, RECORD_AT), RECORD_AT + 2 + 10 + 4);
    EXPECT_EQ(toHex(out.data() + RECORD_AT, 16), "c00c000f000100000e100004000ac00c");
}

TEST(DnsResourceRecord, BuildsCompressedNamesInsideData)
{
    const std::vector<uint8_t> head = message(1, 2, 0, 0, QUESTION);
    Bytes msg(head.data(), static_cast<uint32_t>(head.size()));
    DnsResourceRecord cname;
    cname.setName("www.a.b");
    cname.setTtl(60);
    cname.createResourceCname().setName("web.www.a.b");
    cname.build(msg);
    DnsResourceRecord srv;
    srv.setName("_sip._udp.a.b");
    orrin::DnsSrvRdata& data = srv.createResourceSrv();
    data.setPriority(1);
    data.setWeight(2);
    data.setPort(5060);
    data.setTarget("web.www.a.b");
    srv.build(msg);
    // c015 points at offset 21, where www begins. c025 points at offset 37 (21 + 6 for the owner +
    // 10 fixed bytes), where web begins. The SRV TTL was never set and stays 0, and 13c4 is port
    // 5060.
    const std::string expected = std::string("03777777c00c" "0005" "0001" "0000003c" "0006" "03776562c015") +
                                 "045f736970045f756470c00c" "0021" "0001" "00000000" "0008" "0001" "0002" "13c4" "c025";
    EXPECT_EQ(toHex(msg.data() + 21, msg.length() - 21), expected);

    // The buffer form writes the same bytes, and nothing once the room ends.
    std::vector<uint8_t> buffer = message(1, 2, 0, 0, QUESTION);
    buffer.resize(200);
    const uint32_t first = cname.buildCalmly(buffer.data(), 200, 21);
    const uint32_t second = srv.buildCalmly(buffer.data(), 200, first);
    EXPECT_EQ(toHex(buffer.data() + 21, second - 21), expected);
    // One byte short of the end yields 0, and so does room 21 past first, which cannot hold the
    // 12-byte owner and 10 fixed bytes.
    EXPECT_EQ(srv.buildCalmly(buffer.data(), second - 1, first), 0u);
    EXPECT_EQ(srv.buildCalmly(buffer.data(), first + 21, first), 0u);
}

TEST(DnsResourceRecord, RefusesDataItCannotWrite)
{
    const std::vector<uint8_t> head = message(1, 1, 0, 0, QUESTION);
    std::vector<uint8_t> buffer = head;
    buffer.resize(1024);

    DnsResourceRecord txt;
    txt.setName("a.b");
    orrin::DnsTxtRdata& strings = txt.createResourceTxt();
    strings.addString(std::string(300, 't').c_str());
    // A TXT string carries at most 255 bytes after its length byte, so the estimate stops at 256
    // and the record cannot be written.
    EXPECT_EQ(strings.getEstimatedSize(), 256u);
    EXPECT_EQ(txt.buildCalmly(buffer.data(), 1024, 21), 0u);
    Bytes msg(head.data(), static_cast<uint32_t>(head.size()));
    try {
        txt.build(msg);
        FAIL() << "no exception";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::MALFORMED_DATA);
        EXPECT_STREQ(e.what(), "Invalid resource data.");
    }
    // Only the owner name stays appended.
    EXPECT_EQ(msg.length(), head.size() + 2);

    DnsResourceRecord a;
    a.setName("a.b");
    a.setResourceA(orrin::DnsARdata(Bytes(reinterpret_cast<const uint8_t*>("0123456789abcdef"), 16)));
    // An A record whose address is 16 bytes cannot be written.
    EXPECT_EQ(a.buildCalmly(buffer.data(), 1024, 21), 0u);

    DnsResourceRecord big;
    big.setName("a.b");
    orrin::DnsTxtRdata& many = big.createResourceTxt();
    // 300 strings * 256 bytes = 76800, beyond what a 16-bit RDLENGTH can hold, so build throws
    // TOO_MANY.
    for (int i = 0; i < 300; ++i)
        many.addString(std::string(255, 'm').c_str());
    Bytes bigMsg(head.data(), static_cast<uint32_t>(head.size()));
    try {
        big.build(bigMsg);
        FAIL() << "no exception";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::TOO_MANY);
        EXPECT_STREQ(e.what(), "Resource size is too large: estimated size=76800.");
    }

    DnsResourceRecord badOwner;
    badOwner.setName("a..b");
    EXPECT_EQ(badOwner.buildCalmly(buffer.data(), 1024, 21), 0u);
    EXPECT_EQ(raisedCode([&] { badOwner.build(msg); }), orrin::ErrorCode::MALFORMED_DATA);
}

TEST(DnsResourceRecord, SetsAddressesByLength)
{
    DnsResourceRecord record;
    record.setResourceAddr(Bytes(reinterpret_cast<const uint8_t*>("\xc0\x00\x02\x01"), 4));
    // A length of 4 selects type 1, 16 selects 28, and any other length throws MALFORMED_DATA,
    // keeping the previous type.
    EXPECT_EQ(record.getType(), 1);
    EXPECT_EQ(record.getResourceKind(), 1);
    record.setResourceAddr(Bytes(fromHex("20010db8000000000000000000000001").data(), 16));
    EXPECT_EQ(record.getType(), 28);
    EXPECT_EQ(toHex(record.getResourceAaaa().getAddr()), "20010db8000000000000000000000001");
    try {
        record.setResourceAddr(Bytes(reinterpret_cast<const uint8_t*>("123456"), 6));
        FAIL() << "no exception";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::MALFORMED_DATA);
        EXPECT_STREQ(e.what(), "Invalid IP address: length = 6.");
    }
    EXPECT_EQ(raisedCode([&] { record.setResourceAddr(Bytes()); }), orrin::ErrorCode::MALFORMED_DATA);
    EXPECT_EQ(record.getType(), 28);

    record.createResourceRaw();
    // createResourceRaw sets both the type and the kind to 255, and clearResource drops the data
    // object.
    EXPECT_EQ(record.getType(), 255);
    EXPECT_EQ(record.getResourceKind(), 255);
    EXPECT_NE(record.getResource(), nullptr);
    record.clearResource();
    EXPECT_EQ(record.getResource(), nullptr);

    // Copies carry their own typed object.
    DnsResourceRecord original;
    original.createResourceCname().setName("one");
    DnsResourceRecord copy(original);
    // Replacing the original's data after copying leaves the copy's CNAME untouched.
    original.createResourceCname().setName("two");
    EXPECT_STREQ(copy.getResourceCname().getName().c_str(), "one");
}

DnsResourceRecord txtRecord(const char* owner, uint32_t ttl, std::initializer_list<const char*> strings)
{
    DnsResourceRecord record;
    record.setName(owner);
    record.setTtl(ttl);
    orrin::DnsTxtRdata& data = record.createResourceTxt();
    for (const char* s : strings)
        data.addString(s);
    return record;
}

TEST(DnsResourceRecord, ComparesEverythingButTheTtl)
{
    // The TTL is ignored, while names compare case by case.
    EXPECT_EQ(txtRecord("a.b", 1, {"x"}).compare(txtRecord("a.b", 99, {"x"})), 0);
    EXPECT_NE(txtRecord("a.b", 1, {"x"}).compare(txtRecord("A.b", 1, {"x"})), 0);
    // String lists compare element by element and the first difference decides, so y over x
    // outweighs a under z, and a shorter list that is a prefix sorts first.
    EXPECT_LT(txtRecord("a.b", 1, {"x"}).compare(txtRecord("a.b", 1, {"x", ""})), 0);
    EXPECT_GT(txtRecord("a.b", 1, {"y", "a"}).compare(txtRecord("a.b", 1, {"x", "z"})), 0);
    EXPECT_LT(txtRecord("a", 1, {}).compare(txtRecord("a.b", 1, {})), 0);

    DnsResourceRecord a1;
    a1.setResourceAddr(Bytes(fromHex("c0000201").data(), 4));
    DnsResourceRecord a2 = a1;
    a2.setResourceAddr(Bytes(fromHex("c0000202").data(), 4));
    // Addresses compare byte by byte, and SOA records by their numeric fields such as the serial.
    EXPECT_LT(a1.compare(a2), 0);
    EXPECT_GT(a2.compare(a1), 0);

    DnsResourceRecord soa1;
    soa1.createResourceSoa().setSerial(7);
    DnsResourceRecord soa2;
    soa2.createResourceSoa().setSerial(8);
    EXPECT_LT(soa1.compare(soa2), 0);

    DnsResourceRecord none1;
    DnsResourceRecord none2;
    // Two records without data are equal.
    EXPECT_EQ(none1.compare(none2), 0);
    // A type set after the data does not change the kind compared.
    DnsResourceRecord raw;
    raw.createResourceRaw().setData(Bytes(fromHex("01").data(), 1));
    // Raw data of kind 255 sorts after no data at all.
    EXPECT_GT(raw.compare(none1), 0);
}

} // namespace
