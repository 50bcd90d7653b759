/*
 * Tests for NetBIOS name service packets: the NbtUtil name encoding, the wire layout of a name
 * query, NB record data, rejection of malformed input, record building, merging of response
 * records, and a check that tshark decodes a built query as NBNS. raisedCode turns an expected
 * orrin::exception into its error code, and buildQuery produces a one-question query.
 * nbRecordMessage assembles a response by hand around any record data, so parse can be fed lengths
 * and bytes that build would never write.
 */
#include "orrin_exception.h"
#include "orrin_nbt_packet.h"
#include "orrin_nbt_response_records.h"
#include "orrin_nbt_util.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using namespace orrin;

namespace {

// Returns the error code of an orrin::exception thrown by f, or 0 when f returns normally;
// exceptions of other types pass straight through.
uint32_t raisedCode(const std::function<void()>& f)
{
    try {
        f();
    } catch (const orrin::exception& e) {
        return static_cast<uint32_t>(e.getCode());
    }
    return 0;
}

std::vector<uint8_t> buildQuery(uint16_t id, uint16_t flags, const char* name)
{
    NbtPacket packet;
    packet.setId(id);
    packet.setFlags(flags);
    packet.addQuestion(DnsQuestionRecord(NbtUtil::encodeWindowsName(0, cstring(name, std::strlen(name))), 32, 1));
    std::vector<uint8_t> out(512);
    // The size that build returns trims the 512-byte buffer to the packet.
    out.resize(packet.build(NbtPacket::BUILD_UDP | NbtPacket::BUILD_CHECK_COUNTS, out.data(), 512));
    return out;
}

// An NB record for the name with the given raw data bytes.
std::vector<uint8_t> nbRecordMessage(const std::vector<uint8_t>& rdata, uint16_t rdlength)
{
    // Twelve header bytes, then the 0x20 length byte that opens the 32-character encoded name
    // label.
    std::vector<uint8_t> m = {0x12, 0x34, 0x85, 0x00, 0, 0, 0, 1, 0, 0, 0, 0, 0x20};
    const String label = NbtUtil::encodeWindowsName(0, cstring("HOST", 4));
    m.insert(m.end(), label.c_str(), label.c_str() + label.length());
    // After the label come the terminating zero, type 0x0020, class 0x0001, a TTL of 30 and the
    // two-byte big-endian rdlength.
    m.insert(m.end(), {0, 0x00, 0x20, 0x00, 0x01, 0, 0, 0, 30, static_cast<uint8_t>(rdlength >> 8),
                       static_cast<uint8_t>(rdlength)});
    m.insert(m.end(), rdata.begin(), rdata.end());
    return m;
}

// Builds an NB record with the given name and entries, leaving every other field at its default.
NbtResourceRecord nbRecord(const char* name, std::vector<NbtAddrEntry> entries)
{
    NbtNbRdata data;
    for (const NbtAddrEntry& e : entries)
        data.getEntries().push_back(e);
    NbtResourceRecord record;
    record.setName(String(name));
    record.setResourceNb(data);
    return record;
}

Bytes ip(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    const uint8_t raw[4] = {a, b, c, d};
    return Bytes(raw, 4);
}

} // namespace

TEST(NbtUtilTest, EncodesNamesIntoOneLabel)
{
    struct Case {
        const char* name;
        uint8_t suffix;
        std::string expected;
    } cases[] = {
        {"HOST", 0, "EIEPFDFE" + std::string(22, 'X') + "AA"},
        {"", 0, std::string(30, 'X') + "AA"},
        {"abcdefghijklmno", 0x20, "GBGCGDGEGFGGGHGIGJGKGLGMGNGOGPCA"},
        {"Ho", 0x1B, "EIGP" + std::string(26, 'X') + "BL"},
    };
    // Each name byte becomes two letters, 'A' plus the high nibble and then 'A' plus the low one:
    // 'H' is 0x48, giving "EI". Padding fills the name to 15 bytes and the suffix adds one more
    // pair, so 0x1B gives "BL" (1 → B, 11 → L) and the result is always 32 characters.
    for (const Case& c : cases) {
        std::string expected = c.expected;
        // Each "XX" pair in the table stands for one padding byte and becomes "CA", the same pair
        // the 0x20 suffix gives in the third case. Only even positions are checked, so a pair
        // never straddles two encoded bytes; for "HOST", 22 X's make 11 padding bytes.
        for (size_t i = 0; i + 1 < expected.size(); i += 2) {
            if (expected[i] == 'X')
                expected.replace(i, 2, "CA");
        }
        const String got = NbtUtil::encodeWindowsName(c.suffix, cstring(c.name, std::strlen(c.name)));
        EXPECT_EQ(std::string(got.c_str(), got.length()), expected) << c.name;
    }
    // Fifteen characters is the longest name accepted, since 15 bytes plus the suffix fill the 32
    // encoded characters.
    EXPECT_TRUE(NbtUtil::isValidWindowsName(cstring("123456789012345", 15)));
    EXPECT_FALSE(NbtUtil::isValidWindowsName(cstring("1234567890123456", 16)));
    EXPECT_EQ(raisedCode([] { NbtUtil::encodeWindowsName(0, cstring("1234567890123456", 16)); }), orrin::ErrorCode::MALFORMED_DATA);
}

TEST(NbtPacketTest, QueryHasTheWireLayoutOfANameQuery)
{
    const std::vector<uint8_t> q = buildQuery(1, 0x0110, "HOST");
    // 50 bytes: 12 header bytes, a length byte, 32 name characters, a terminating zero, then two
    // bytes each for type and class.
    ASSERT_EQ(q.size(), 50u);
    const uint8_t header[] = {0, 1, 0x01, 0x10, 0, 1, 0, 0, 0, 0, 0, 0, 0x20};
    EXPECT_EQ(std::memcmp(q.data(), header, sizeof(header)), 0);
    // The name starts at offset 13, after the header and its length byte; "EIEPFDFE" is "HOST"
    // encoded.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&q[13]), 8), "EIEPFDFE");
    const uint8_t tail[] = {0, 0x00, 0x20, 0x00, 0x01};
    // Offset 45 is 13 + 32: the terminating zero, then type 32 and class 1 as passed to
    // DnsQuestionRecord.
    EXPECT_EQ(std::memcmp(&q[45], tail, sizeof(tail)), 0);

    NbtPacket back;
    ASSERT_TRUE(back.parse(q.data(), static_cast<uint32_t>(q.size())));
    EXPECT_EQ(back.getId(), 1);
    ASSERT_EQ(back.getQuestions().size(), 1u);
    EXPECT_EQ(back.getQuestions().front().getType(), 32);
}

TEST(NbtPacketTest, NbDataParsesWholeEntriesOnly)
{
    struct Case {
        std::vector<uint8_t> rdata;
        bool ok;
        size_t entries;
        bool group;
        uint8_t nodeType;
    } cases[] = {
        {{0x60, 0x00, 192, 168, 1, 10}, true, 1, false, 3},
        {{0xE0, 0x00, 10, 0, 0, 1}, true, 1, true, 3},
        {{0x40, 0x00, 10, 0, 0, 1, 0x00, 0x00, 10, 0, 0, 2}, true, 2, false, 2},
        {{0x60, 0x00, 10, 0, 0, 1, 0}, false, 0, false, 0},
        {{}, false, 0, false, 0},
    };
    // Each NB entry is 6 bytes, a 2-byte flags word and a 4-byte address; a 7-byte rdata leaves a
    // partial entry and an empty one has no entry, so both fail. 0x60 and 0xE0 differ only in the
    // top bit, which the expectations read as group; both give node type 3, while 0x40 gives 2.
    for (const Case& c : cases) {
        const std::vector<uint8_t> m = nbRecordMessage(c.rdata, static_cast<uint16_t>(c.rdata.size()));
        NbtPacket packet;
        ASSERT_EQ(packet.parse(m.data(), static_cast<uint32_t>(m.size())), c.ok) << c.rdata.size();
        if (!c.ok)
            continue;
        const NbtNbRdata& nb = packet.getAnswers().front().getResourceNb();
        ASSERT_EQ(nb.getEntries().size(), c.entries);
        EXPECT_EQ(nb.getEntries().front().isGroup(), c.group);
        EXPECT_EQ(nb.getEntries().front().getNodeType(), c.nodeType);
    }
    // The address is checked on its own here, since the loop only checks count, group and node
    // type.
    const std::vector<uint8_t> first = nbRecordMessage({0x60, 0x00, 192, 168, 1, 10}, 6);
    NbtPacket packet;
    ASSERT_TRUE(packet.parse(first.data(), static_cast<uint32_t>(first.size())));
    EXPECT_TRUE(packet.getAnswers().front().getResourceNb().getEntries().front().getAddr() == ip(192, 168, 1, 10));
}

TEST(NbtPacketTest, MalformedMessagesAreRejectedWithoutReadingPastTheBuffer)
{
    const std::vector<uint8_t> good = nbRecordMessage({0x60, 0x00, 192, 168, 1, 10}, 6);
    // Every truncation, an RDLENGTH pointing past the end, and random
    // corruptions: each must parse as false (or true) without touching bytes
    // outside the exact-sized heap copy, which ASan would report.
    for (size_t n = 0; n < good.size(); ++n) {
        // Every prefix shorter than the full message, the empty one included, must be rejected.
        std::vector<uint8_t> cut(good.begin(), good.begin() + n);
        NbtPacket packet;
        EXPECT_FALSE(packet.parse(cut.data(), static_cast<uint32_t>(cut.size()))) << n;
    }
    // This message claims 600 bytes of record data while only 6 follow.
    std::vector<uint8_t> longLength = nbRecordMessage({0x60, 0x00, 192, 168, 1, 10}, 600);
    NbtPacket packet;
    EXPECT_FALSE(packet.parse(longLength.data(), static_cast<uint32_t>(longLength.size())));
    // The fixed seed 7 makes the corruptions the same on every run; each round overwrites three
    // random positions and requires only that parse returns, whatever its result.
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> bad = good;
        for (int k = 0; k < 3; ++k)
            bad[random() % bad.size()] = static_cast<uint8_t>(random());
        std::vector<uint8_t> exact(bad);
        packet.parse(exact.data(), static_cast<uint32_t>(exact.size()));
    }
    // A bare 12-byte header with every count at 0xFFFF and no records behind it must be rejected.
    const uint8_t counts[] = {0, 1, 0x85, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    std::vector<uint8_t> huge(counts, counts + sizeof(counts));
    EXPECT_FALSE(packet.parse(huge.data(), static_cast<uint32_t>(huge.size())));
}

TEST(NbtPacketTest, RecordsBuildAndRejectUnwritableData)
{
    NbtPacket packet;
    packet.setId(9);
    packet.setFlags(0x8500);
    packet.addAnswer(nbRecord("EIEPFDFE", {NbtAddrEntry(true, 2, ip(10, 1, 2, 3))}));
    uint8_t buffer[512];
    const uint32_t n = packet.build(NbtPacket::BUILD_UDP, buffer, sizeof(buffer));
    ASSERT_GT(n, 0u);
    // The last six bytes are the single entry, its flags word and then four address bytes; 0xC0
    // 0x00 is the word for a group entry of node type 2.
    EXPECT_EQ(buffer[n - 6], 0xC0);
    EXPECT_EQ(buffer[n - 5], 0x00);
    NbtPacket back;
    ASSERT_TRUE(back.parse(buffer, n));
    // compare returning 0 means the record parsed back equals the one that was built.
    EXPECT_EQ(back.getAnswers().front().compare(packet.getAnswers().front()), 0);

    NbtPacket wide;
    const uint8_t v6[16] = {0};
    // A 16-byte address cannot be written as an NB entry, so build raises MALFORMED_DATA.
    wide.addAnswer(nbRecord("X", {NbtAddrEntry(false, 0, Bytes(v6, 16))}));
    EXPECT_EQ(raisedCode([&] { wide.build(NbtPacket::BUILD_UDP, buffer, sizeof(buffer)); }), orrin::ErrorCode::MALFORMED_DATA);
    NbtPacket empty;
    empty.addAnswer(nbRecord("X", {}));
    // A record with no entries raises NOT_FOUND on build, as does reading NB data from a record
    // that never had any.
    EXPECT_EQ(raisedCode([&] { empty.build(NbtPacket::BUILD_UDP, buffer, sizeof(buffer)); }), orrin::ErrorCode::NOT_FOUND);
    EXPECT_EQ(raisedCode([] { NbtResourceRecord().getResourceNb(); }), orrin::ErrorCode::NOT_FOUND);
}

TEST(NbtResponseRecordsTest, MergeDropsOnlyTrueDuplicates)
{
    // a and b differ only in node type (0 and 1), so they are distinct records.
    const NbtResourceRecord a = nbRecord("N", {NbtAddrEntry(false, 0, ip(10, 0, 0, 1))});
    const NbtResourceRecord b = nbRecord("N", {NbtAddrEntry(false, 1, ip(10, 0, 0, 1))});
    NbtResourceRecordL incoming;
    incoming.push_back(a);
    incoming.push_back(a);
    incoming.push_back(b);
    NbtResponseRecords records;
    records.mergeAnswers(incoming);
    // Merging the same list twice, with a repeated in it, still leaves only a and b: duplicates
    // are dropped within one call and also against records already held.
    records.mergeAnswers(incoming);
    EXPECT_EQ(records.getAnswers().size(), 2u);
    NbtResponseRecords other;
    other.mergeAdditionals(incoming);
    // merge carries the other object's additionals across, again as a and b only.
    records.merge(other);
    EXPECT_EQ(records.getAdditionals().size(), 2u);
    // With only the node type differing, a (0) sorts before b (1).
    EXPECT_LT(a.compare(b), 0);
    records.clear();
    EXPECT_TRUE(records.isEmpty());
}

// tshark, which knows the name service independently, must decode our
// broadcast query with the flags and the decoded name we meant.
TEST(NbtPacketTest, TsharkDecodesTheQueryAsNbns)
{
    // Without an executable tshark at that path the test reports a missing prerequisite instead of
    // running.
    if (::access("/usr/bin/tshark", X_OK) != 0)
        MISSING_PREREQUISITE() << "tshark not installed";
    const std::vector<uint8_t> q = buildQuery(0x4242, 0x0110, "VEXALHOST");
    // Ethernet header: broadcast destination, a locally chosen source, and EtherType 0x0800 for
    // IPv4.
    std::vector<uint8_t> frame = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 0, 1, 0x08, 0x00};
    // The IPv4 total length covers its 20-byte header, the 8-byte UDP header and the query: 20 + 8
    // + 50 = 78.
    const uint16_t ipLength = static_cast<uint16_t>(20 + 8 + q.size());
    uint8_t ipHeader[20] = {0x45, 0, static_cast<uint8_t>(ipLength >> 8), static_cast<uint8_t>(ipLength), 0, 1, 0, 0,
                            64, 17, 0, 0, 10, 0, 0, 1, 10, 0, 0, 255};
    // IPv4 header checksum: add the ten 16-bit words, fold any carries above bit 15 back in, and
    // store the complement in bytes 10 and 11.
    uint32_t sum = 0;
    for (int i = 0; i < 20; i += 2)
        sum += (ipHeader[i] << 8) | ipHeader[i + 1];
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    ipHeader[10] = static_cast<uint8_t>(~sum >> 8);
    ipHeader[11] = static_cast<uint8_t>(~sum);
    frame.insert(frame.end(), ipHeader, ipHeader + 20);
    const uint16_t udpLength = static_cast<uint16_t>(8 + q.size());
    // UDP header to port 137, the name service port, with checksum 0, which UDP over IPv4 treats
    // as no checksum.
    frame.insert(frame.end(), {0x80, 0x00, 0, 137, static_cast<uint8_t>(udpLength >> 8),
                               static_cast<uint8_t>(udpLength), 0, 0});
    frame.insert(frame.end(), q.begin(), q.end());

    char dir[] = "/tmp/nbns_tshark_XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string pcap = std::string(dir) + "/q.pcap";
    {
        std::ofstream out(pcap, std::ios::binary);
        // Classic pcap global header in host byte order: magic, version 2.4, zone and accuracy 0,
        // snapshot length 65535, and link type 1 (Ethernet).
        const uint32_t global[] = {0xa1b2c3d4, 0x00040002, 0, 0, 65535, 1};
        out.write(reinterpret_cast<const char*>(global), 24);
        // Per-packet header: a zero timestamp, then captured and original length both equal to the
        // frame size.
        const uint32_t record[] = {0, 0, static_cast<uint32_t>(frame.size()), static_cast<uint32_t>(frame.size())};
        out.write(reinterpret_cast<const char*>(record), 16);
        out.write(reinterpret_cast<const char*>(frame.data()), static_cast<std::streamsize>(frame.size()));
    }
    const std::string command = "/usr/bin/tshark -r " + pcap +
                                " -T fields -e nbns.id -e nbns.flags -e nbns.flags.broadcast -e nbns.name"
                                " -e nbns.type 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[512] = {0};
    const bool read = std::fgets(line, sizeof(line), pipe) != nullptr;
    ::pclose(pipe);
    // The capture file and its directory are removed before the read is asserted, so a failed read
    // leaves nothing behind.
    std::remove(pcap.c_str());
    ::rmdir(dir);
    ASSERT_TRUE(read);
    const std::string fields(line);
    EXPECT_NE(fields.find("0x4242"), std::string::npos) << fields;
    EXPECT_NE(fields.find("0x0110"), std::string::npos) << fields;
    // tshark prints the decoded name with its suffix in angle brackets; "\t32" matches the type
    // field after its tab.
    EXPECT_NE(fields.find("VEXALHOST<00>"), std::string::npos) << fields;
    EXPECT_NE(fields.find("\t32"), std::string::npos) << fields;
}
