/*
 * Tests IpPacketsRebuilder by having it write frames into a CollectingWriter that shares a
 * FakeClock, then reading the Ethernet, IP and TCP or UDP headers back with parse and checking
 * flags, sequence and acknowledgement numbers, payload sizes, fixed header fields and the sleeps
 * used for pacing. The fixture builds a new rebuilder for each test, and the test must set the
 * endpoints, for example with useIpv4 or useIpv6, before anything with a non-zero length is
 * written. The address tests show that this order matters. Separate tests check the static
 * checksum helpers, both in one pass and across split pieces, and check that finalizeIpPacket
 * refuses input that is not an IP packet.
 */
#include "frames_test_support.h"
#include "orrin_inet_address.h"
#include "orrin_ip_packets_rebuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

using orrin::IpPacketsRebuilder;
using namespace framestest;

namespace {

// The fields of one frame that the conversation tests look at.
struct View {
    // Read from frame bytes 12-13, after the two 6-byte MAC addresses.
    uint16_t etherType;
    // For IPv4 this is the low nibble of the first byte times 4, so 0x45 gives 20. Any other ether
    // type is taken as a fixed 40.
    uint32_t ipHeader;
    uint8_t protocol;
    // Set only for IPv4. Otherwise it stays 0, because v is value-initialised.
    uint16_t ipId;
    uint16_t srcPort;
    uint16_t dstPort;
    // seq, ack and flags are filled only when protocol is 6 (TCP). For UDP they stay 0.
    uint32_t seq;
    uint32_t ack;
    uint8_t flags;
    // For TCP this is the data offset nibble times 4, so 8 gives 32 on a SYN with options. For
    // anything else it is 8.
    uint32_t transportHeader;
    uint32_t payload;
    // Points into the parsed frame, so it is only valid while that frame stays in sink->frames.
    const uint8_t* transport;
};

// Assumes a 14-byte Ethernet header with no VLAN tag, treats every non-0x0800 frame as IPv6 with
// no extension headers, and treats every protocol other than 6 as UDP.
View parse(const Frame& f)
{
    View v{};
    v.etherType = be16(&f[12]);
    const uint8_t* ip = &f[14];
    if (v.etherType == 0x0800) {
        v.ipHeader = (ip[0] & 0x0F) * 4;
        v.protocol = ip[9];
        v.ipId = be16(ip + 4);
    } else {
        v.ipHeader = 40;
        v.protocol = ip[6];
    }
    const uint8_t* t = ip + v.ipHeader;
    v.transport = t;
    v.srcPort = be16(t);
    v.dstPort = be16(t + 2);
    if (v.protocol == 6) {
        v.seq = be32(t + 4);
        v.ack = be32(t + 8);
        v.transportHeader = (t[12] >> 4) * 4;
        v.flags = t[13];
    } else {
        v.transportHeader = 8;
    }
    // Example: a 1514-byte IPv4 data frame gives 1514 - 14 - 20 - 20 = 1460 bytes of payload.
    v.payload = static_cast<uint32_t>(f.size()) - 14 - v.ipHeader - v.transportHeader;
    return v;
}

class RebuilderTest : public ::testing::Test {
protected:
    // The clock is created first because the sink is built on it. Test 285 shows this is how the
    // sink records, for each frame, how many sleeps came before it.
    void SetUp() override
    {
        clock = orrin::smart_ptr<FakeClock>::create();
        sink = orrin::smart_ptr<CollectingWriter>::create(clock.get());
        builder.reset(new IpPacketsRebuilder(sink, orrin::cbytes(CLIENT_MAC, 6), orrin::cbytes(SERVER_MAC, 6)));
        // Sends the builder's pacing sleeps to the fake clock, where getSleeps reads them back.
        builder->setClock(clock);
    }
    void useIpv4()
    {
        // The ports 40000 and 80 are the srcPort values that the tests use to tell client frames
        // from server frames.
        builder->setClient(endpoint("192.0.2.1", 40000));
        builder->setServer(endpoint("192.0.2.2", 80));
    }
    void useIpv6()
    {
        builder->setClient(endpoint("2001:db8::1", 40000));
        builder->setServer(endpoint("2001:db8::2", 443));
    }
    // Parses again on every call, so a test calls it again after more writes to see the new
    // frames.
    std::vector<View> views() const
    {
        std::vector<View> out;
        for (const Frame& f : sink->frames)
            out.push_back(parse(f));
        return out;
    }

    orrin::smart_ptr<FakeClock> clock;
    orrin::smart_ptr<CollectingWriter> sink;
    std::unique_ptr<IpPacketsRebuilder> builder;
};

} // namespace

TEST_F(RebuilderTest, HandshakeThenClientDataOverIpv4)
{
    useIpv4();
    std::vector<uint8_t> data(3000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7);
    // The full handshake gives three frames. After that, each of the three data segments is
    // followed by a server ACK, which makes nine in all.
    builder->writeTcpHandshake();
    builder->writeTcpPayload(IpPacketsRebuilder::CLIENT, data.data(), 3000);

    const std::vector<View> v = views();
    ASSERT_EQ(9u, v.size());
    // The starting sequence numbers come from the rebuilder, so every later expectation is written
    // relative to the SYN and the SYN/ACK.
    const uint32_t cseq = v[0].seq;
    const uint32_t sseq = v[1].seq;
    // Flags use the standard TCP bits: 0x02 SYN, 0x12 SYN|ACK, 0x10 ACK and 0x18 PSH|ACK.
    // tcpHeader is 32 only on the two SYNs, which carry 12 option bytes.
    struct Expected {
        uint8_t flags;
        uint16_t src;
        uint32_t seq;
        uint32_t ack;
        uint32_t payload;
        uint32_t tcpHeader;
    } expected[] = {
        {0x02, 40000, cseq, 0, 0, 32},
        {0x12, 80, sseq, cseq + 1, 0, 32},
        {0x10, 40000, cseq + 1, sseq + 1, 0, 20},
        {0x18, 40000, cseq + 1, sseq + 1, 1460, 20},
        {0x10, 80, sseq + 1, cseq + 1 + 1460, 0, 20},
        {0x18, 40000, cseq + 1 + 1460, sseq + 1, 1460, 20},
        {0x10, 80, sseq + 1, cseq + 1 + 2920, 0, 20},
        {0x18, 40000, cseq + 1 + 2920, sseq + 1, 80, 20},
        {0x10, 80, sseq + 1, cseq + 1 + 3000, 0, 20},
    };
    for (size_t i = 0; i < v.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(0x0800, v[i].etherType);
        EXPECT_EQ(6, v[i].protocol);
        EXPECT_EQ(expected[i].flags, v[i].flags);
        EXPECT_EQ(expected[i].src, v[i].srcPort);
        EXPECT_EQ(expected[i].seq, v[i].seq);
        EXPECT_EQ(expected[i].ack, v[i].ack);
        EXPECT_EQ(expected[i].payload, v[i].payload);
        EXPECT_EQ(expected[i].tcpHeader, v[i].transportHeader);
        const Frame& f = sink->frames[i];
        // Frames sent from the client port must carry CLIENT_MAC as the Ethernet source at bytes
        // 6-11.
        const uint8_t* mac = expected[i].src == 40000 ? CLIENT_MAC : SERVER_MAC;
        EXPECT_EQ(0, std::memcmp(&f[6], mac, 6));
        // The IPv4 total length sits at frame offset 16 (IP byte 2) and covers everything after
        // the Ethernet header.
        EXPECT_EQ(f.size() - 14, be16(&f[16])) << "IPv4 total length";
        EXPECT_EQ(0x4000, be16(&f[20])) << "don't fragment";
        EXPECT_EQ(64, f[22]) << "TTL";
        // The window field is at TCP offset 14.
        EXPECT_EQ(0x2000, be16(v[i].transport + 14)) << "window";
    }
    // The payload arrives in order and unchanged.
    std::vector<uint8_t> joined;
    // Frames 3, 5 and 7 are the data segments. Their payload starts at offset 20 because data
    // segments carry no options.
    for (size_t i : {3u, 5u, 7u})
        joined.insert(joined.end(), v[i].transport + 20, v[i].transport + 20 + v[i].payload);
    EXPECT_EQ(data, joined);
    // The SYN's options: MSS 1460, no-op, window scale 8, no-op, no-op, SACK permitted.
    const uint8_t options[12] = {2, 4, 0x05, 0xB4, 1, 3, 3, 8, 1, 1, 4, 2};
    EXPECT_EQ(0, std::memcmp(v[0].transport + 20, options, 12));
}

// Over IPv6 the MSS is 1500 - 40 - 20 = 1440, so the 3000 bytes become 1440 + 1440 + 120. Without
// the final handshake ACK this gives 2 + 3 * 2 = 8 frames.
TEST_F(RebuilderTest, Ipv6CutsSegmentsAtTheSmallerMss)
{
    useIpv6();
    std::vector<uint8_t> data(3000, 0x41);
    builder->writeTcpHandshake(IpPacketsRebuilder::HANDSHAKE_SYN_SYNACK);
    builder->writeTcpPayload(IpPacketsRebuilder::SERVER, data.data(), 3000);
    const std::vector<View> v = views();
    ASSERT_EQ(8u, v.size());
    // 22 is the 20-byte fixed header plus the option's kind and length bytes. The same value must
    // appear on both the SYN and the SYN/ACK.
    EXPECT_EQ(1440, be16(v[0].transport + 22)) << "MSS option";
    EXPECT_EQ(1440, be16(v[1].transport + 22));
    const uint32_t sizes[] = {1440, 1440, 120};
    for (int i = 0; i < 3; ++i) {
        // The data segments are at indexes 2, 4 and 6, and each is followed by the client's ACK.
        const View& segment = v[2 + 2 * i];
        EXPECT_EQ(0x86DD, segment.etherType);
        EXPECT_EQ(443, segment.srcPort) << "the server sends";
        EXPECT_EQ(sizes[i], segment.payload);
        const Frame& f = sink->frames[2 + 2 * i];
        // The IPv6 payload length at frame offset 18 leaves out 14 Ethernet bytes and 40 IPv6
        // header bytes, which is 54.
        EXPECT_EQ(f.size() - 54, be16(&f[18])) << "IPv6 payload length";
        EXPECT_EQ(0x60, f[14]);
        // The hop limit is IPv6 byte 7, which is frame offset 21.
        EXPECT_EQ(64, f[21]) << "hop limit";
    }
}

// 1472 = 1500 - 20 - 8. The remaining 528 bytes do not become a second datagram, since only two
// frames appear in all.
TEST_F(RebuilderTest, UdpDatagramsAreCutToOneMtuAndNeverPaced)
{
    useIpv4();
    builder->setResponseInterval(100);
    std::vector<uint8_t> data(2000, 0x33);
    builder->writeUdpPacket(IpPacketsRebuilder::CLIENT, data.data(), 2000);
    builder->writeUdpPacket(IpPacketsRebuilder::SERVER, orrin::cbytes(data.data(), 10));
    const std::vector<View> v = views();
    ASSERT_EQ(2u, v.size());
    EXPECT_EQ(17, v[0].protocol);
    EXPECT_EQ(1472u, v[0].payload);
    // The UDP length includes its own 8-byte header, so 1472 + 8 = 1480, and the 10-byte reply
    // gives 18.
    EXPECT_EQ(1480, be16(v[0].transport + 4)) << "UDP length";
    EXPECT_EQ(80, v[1].srcPort);
    EXPECT_EQ(18, be16(v[1].transport + 4));
    // The interval is 100 and the sender switches from client to server, yet UDP records no sleep.
    EXPECT_TRUE(clock->getSleeps().empty()) << "every datagram initiates";

    // The endpoints can be switched between writes. Over IPv6 the cut is 1500 - 40 - 8 = 1452.
    useIpv6();
    builder->writeUdpPacket(IpPacketsRebuilder::CLIENT, data.data(), 2000);
    EXPECT_EQ(1452u, parse(sink->frames.back()).payload);
}

TEST_F(RebuilderTest, EmptyPayloadsWriteNothingAndNullDataIsRefused)
{
    // Length 0 returns before the addresses are even looked at.
    builder->writeTcpPayload(IpPacketsRebuilder::CLIENT, nullptr, 0);
    // Both writes come before any endpoint is set, which shows that a length of 0 returns before
    // the address checks.
    builder->writeUdpPacket(IpPacketsRebuilder::CLIENT, nullptr, 0);
    EXPECT_TRUE(sink->frames.empty());
    useIpv4();
    // A null pointer with a non-zero length and enum values outside their range all raise
    // ARGUMENT_REQUIRED.
    expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, nullptr,
                [&] { builder->writeTcpPayload(IpPacketsRebuilder::CLIENT, nullptr, 1); });
    expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, nullptr,
                [&] { builder->writeUdpPacket(IpPacketsRebuilder::CLIENT, nullptr, 1); });
    expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, nullptr,
                [&] { builder->writeTcpHandshake(static_cast<IpPacketsRebuilder::TCP_HANDSHAKE_OP>(3)); });
    expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, nullptr,
                [&] { builder->writeTcpShutdown(static_cast<IpPacketsRebuilder::INITIATOR>(2)); });
    EXPECT_TRUE(sink->frames.empty());
}

TEST_F(RebuilderTest, AddressErrorsComeBeforeAnyFrame)
{
    // x serves as both a one-byte payload and a one-byte address.
    const uint8_t x = 1;
    expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, "Invalid IP address length: 0.",
                [&] { builder->writeTcpHandshake(); });
    builder->setClient(endpoint("192.0.2.1", 1));
    builder->setServer(endpoint("2001:db8::2", 2));
    expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, "Unmatched IP address length: client = 4, server = 16.",
                [&] { builder->writeTcpHandshake(); });
    // UDP and shutdown run the same client-against-server length check as the handshake.
    expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, nullptr,
                [&] { builder->writeUdpPacket(IpPacketsRebuilder::CLIENT, &x, 1); });
    expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, nullptr,
                [&] { builder->writeTcpShutdown(IpPacketsRebuilder::SERVER); });
    // Lengths that match but are neither 4 nor 16 are still refused.
    builder->setClient(orrin::InetAddrPort(orrin::Bytes(&x, 1), 1));
    builder->setServer(orrin::InetAddrPort(orrin::Bytes(&x, 1), 2));
    expectRaise(orrin::ErrorCode::INVALID_ARGUMENT, "Invalid IP address length: 1.",
                [&] { builder->writeTcpPayload(IpPacketsRebuilder::CLIENT, &x, 1); });
    EXPECT_TRUE(sink->frames.empty());
}

TEST_F(RebuilderTest, SequenceNumbersAdvanceBySynAndShutdown)
{
    useIpv4();
    // Each SYN uses up one sequence number, so the second SYN goes out at the first one's seq + 1.
    builder->writeTcpHandshake(IpPacketsRebuilder::HANDSHAKE_SYN);
    builder->writeTcpHandshake(IpPacketsRebuilder::HANDSHAKE_SYN);
    std::vector<View> v = views();
    ASSERT_EQ(2u, v.size());
    EXPECT_EQ(v[0].seq + 1, v[1].seq);

    // A shutdown started by the client writes its FIN/ACK (0x11), the server's ACK, the server's
    // FIN/ACK and the client's final ACK.
    builder->writeTcpShutdown(IpPacketsRebuilder::CLIENT);
    v = views();
    ASSERT_EQ(6u, v.size());
    // i is the initiator's sequence number and r is the responder's, both taken from the first
    // shutdown frame.
    const uint32_t i = v[2].seq;
    const uint32_t r = v[2].ack;
    EXPECT_EQ(v[1].seq + 1, i);
    const uint8_t flags[] = {0x11, 0x10, 0x11, 0x10};
    const uint32_t seqs[] = {i, r, r, i + 1};
    const uint32_t acks[] = {r, i + 1, i + 1, r + 1};
    const uint16_t sources[] = {40000, 80, 80, 40000};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(flags[k], v[2 + k].flags);
        EXPECT_EQ(seqs[k], v[2 + k].seq);
        EXPECT_EQ(acks[k], v[2 + k].ack);
        EXPECT_EQ(sources[k], v[2 + k].srcPort);
    }
    // The responder's FIN is its ACK made over in place: one identification.
    EXPECT_EQ(v[3].ipId, v[4].ipId);
    // The initiator's FIN gets an identification of its own.
    EXPECT_NE(v[2].ipId, v[3].ipId);

    // Both sides stand two above where they were: the next data shows it.
    const uint8_t byte = 'x';
    // A one-byte server segment shows both counters: its seq is the server's and its ack is the
    // client's.
    builder->writeTcpPayload(IpPacketsRebuilder::SERVER, &byte, 1);
    v = views();
    EXPECT_EQ(r + 2, v[6].seq);
    EXPECT_EQ(i + 2, v[6].ack);
}

TEST_F(RebuilderTest, ResponseIntervalSleepsOnEveryChangeOfRole)
{
    useIpv4();
    builder->setResponseInterval(100);
    const uint8_t request[10] = {};
    const uint8_t response[20] = {};
    builder->writeTcpPayload(IpPacketsRebuilder::CLIENT, request, sizeof(request));
    builder->writeTcpPayload(IpPacketsRebuilder::SERVER, response, sizeof(response));
    // Frames: client data, server ACK, server data, client ACK.
    ASSERT_EQ(4u, sink->frames.size());
    // Pacing follows the switch between initiating and answering: client data initiates, the
    // server ACK answers, server data initiates and the client ACK answers. So each of the three
    // later frames waits the interval once.
    EXPECT_EQ((std::vector<uint32_t>{100, 100, 100}), clock->getSleeps());
    // Entry k is the number of sleeps recorded before frame k reached the sink.
    EXPECT_EQ((std::vector<size_t>{0, 1, 2, 3}), sink->sleepsBefore)
        << "no sleep before the first frame, one before each later one";

    // The full handshake: SYN initiates after the client's ACK (answering),
    // SYN/ACK answers, the final ACK initiates again.
    builder->writeTcpHandshake();
    // The handshake adds three more sleeps, one before each of its frames, giving 3 + 3 = 6.
    EXPECT_EQ(6u, clock->getSleeps().size());
}

TEST_F(RebuilderTest, PacingSleepsEvenWithIntervalZeroAndNeverBeforeTheFirstFrame)
{
    useIpv4();
    builder->writeTcpHandshake(IpPacketsRebuilder::HANDSHAKE_SYN_SYNACK);
    // No interval is set here. The SYN/ACK still calls sleep, with 0, while the first frame has no
    // sleep before it.
    EXPECT_EQ((std::vector<uint32_t>{0}), clock->getSleeps());
}

TEST(IpPacketsRebuilder, IdentificationsAreUniqueAcrossBuilders)
{
    // Both builders write into one sink and take turns.
    auto sink = orrin::smart_ptr<CollectingWriter>::create();
    IpPacketsRebuilder a(sink, orrin::cbytes(CLIENT_MAC, 6), orrin::cbytes(SERVER_MAC, 6));
    IpPacketsRebuilder b(sink, orrin::cbytes(CLIENT_MAC, 6), orrin::cbytes(SERVER_MAC, 6));
    for (IpPacketsRebuilder* r : {&a, &b}) {
        r->setClient(endpoint("198.51.100.1", 1000));
        r->setServer(endpoint("198.51.100.2", 53));
    }
    const uint8_t byte = 0;
    for (int i = 0; i < 100; ++i)
        (i % 2 == 0 ? a : b).writeUdpPacket(IpPacketsRebuilder::CLIENT, &byte, 1);
    std::set<uint16_t> ids;
    for (const Frame& f : sink->frames)
        ids.insert(be16(&f[18]));
    EXPECT_EQ(100u, ids.size());
}

TEST(IpPacketsRebuilder, ConstructorChecksWriterAndMacs)
{
    const uint8_t shortMac[5] = {};
    expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, nullptr, [&] {
        // An empty writer pointer is refused, and so is a 5-byte MAC address.
        IpPacketsRebuilder r(orrin::EthernetMessageWriterPtr(), orrin::cbytes(CLIENT_MAC, 6),
                             orrin::cbytes(SERVER_MAC, 6));
    });
    auto sink = orrin::smart_ptr<CollectingWriter>::create();
    expectRaise(orrin::ErrorCode::MALFORMED_DATA, "Invalid MAC address length: 5.",
                [&] { IpPacketsRebuilder r(sink, orrin::cbytes(shortMac, 5), orrin::cbytes(SERVER_MAC, 6)); });
}

TEST(IpPacketsRebuilderChecksum, MatchesTheRfc1071ExampleInAnySplit)
{
    // RFC 1071's worked example sums to 0xDDF2; the checksum is its complement.
    const uint8_t data[8] = {0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7};
    // The same bytes must give the same checksum whether they are summed in one call or in pieces.
    EXPECT_EQ(0x220D, IpPacketsRebuilder::computeChecksum(data, 8));
    // Pieces of odd length shift the pairing of the bytes that follow.
    const std::vector<std::vector<uint32_t>> splits = {{1, 7}, {3, 5}, {1, 1, 1, 5}, {7, 1}, {2, 3, 3}, {5, 0, 3}};
    for (const auto& split : splits) {
        // The state carries the running sum from one updateChecksum call to the next, and
        // finishChecksum turns it into the final value.
        IpPacketsRebuilder::ChecksumState state;
        uint32_t at = 0;
        for (uint32_t n : split) {
            IpPacketsRebuilder::updateChecksum(state, data + at, n);
            at += n;
        }
        EXPECT_EQ(0x220D, IpPacketsRebuilder::finishChecksum(state)) << split.size() << " pieces";
    }
}

TEST(IpPacketsRebuilderChecksum, LongOddBufferAgreesWithAPlainSum)
{
    // An odd length of 65531 tests padding of the last byte, and the size is large enough that
    // carries must be folded more than once.
    std::vector<uint8_t> data(65531);
    uint32_t x = 12345;
    for (uint8_t& b : data) {
        // A pseudo-random fill, so the bytes are not all the same.
        x = x * 1103515245 + 12345;
        b = static_cast<uint8_t>(x >> 16);
    }
    uint64_t sum = 0;
    // The reference sum takes big-endian 16-bit words and treats the lone last byte as a high byte
    // with a zero low byte.
    for (size_t i = 0; i < data.size(); i += 2)
        sum += (static_cast<uint32_t>(data[i]) << 8) | (i + 1 < data.size() ? data[i + 1] : 0);
    // Folds the carries back into 16 bits until none are left.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    EXPECT_EQ(static_cast<uint16_t>(~sum), IpPacketsRebuilder::computeChecksum(data.data(), 65531));
    IpPacketsRebuilder::ChecksumState state;
    // The split at 333, an odd number, makes the second piece start in the middle of a 16-bit
    // word.
    IpPacketsRebuilder::updateChecksum(state, data.data(), 333);
    IpPacketsRebuilder::updateChecksum(state, data.data() + 333, 65531 - 333);
    EXPECT_EQ(static_cast<uint16_t>(~sum), IpPacketsRebuilder::finishChecksum(state));
}

TEST(IpPacketsRebuilderFinalize, RejectsWhatIsNoIpPacket)
{
    // The buffer is 70000 bytes so that the oversized lengths below still point into memory the
    // test owns.
    std::vector<uint8_t> packet(70000, 0);
    expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, nullptr,
                [&] { IpPacketsRebuilder::finalizeIpPacket(packet.data(), 0); });
    packet[0] = 0x55;
    expectRaise(orrin::ErrorCode::UNSUPPORTED, "Unsupported IP version: 5.",
                [&] { IpPacketsRebuilder::finalizeIpPacket(packet.data(), 40); });
    packet[0] = 0x45;
    // The limit for IPv4 is 65535 total bytes.
    expectRaise(orrin::ErrorCode::TOO_MANY, "Packet is too large: 65536.",
                [&] { IpPacketsRebuilder::finalizeIpPacket(packet.data(), 65536); });
    expectRaise(orrin::ErrorCode::MALFORMED_DATA, nullptr,
                [&] { IpPacketsRebuilder::finalizeIpPacket(packet.data(), 19); });
    packet[0] = 0x60;
    // For version 6, 39 bytes cannot hold the 40-byte header. A payload of 65536 after the header
    // is more than the 16-bit payload length can hold.
    expectRaise(orrin::ErrorCode::MALFORMED_DATA, nullptr,
                [&] { IpPacketsRebuilder::finalizeIpPacket(packet.data(), 39); });
    expectRaise(orrin::ErrorCode::TOO_MANY, nullptr,
                [&] { IpPacketsRebuilder::finalizeIpPacket(packet.data(), 40 + 65536); });
}

TEST(IpPacketsRebuilderFinalize, HeaderChecksumVerifiesAndOtherProtocolsAreLeftAlone)
{
    uint8_t packet[28] = {0x45, 0, 0, 0, 0, 1, 0x40, 0, 64, 1, 0xAB, 0xCD, 10, 0, 0, 1, 10, 0, 0, 2,
                          8, 0, 0x12, 0x34, 0, 1, 0, 1};
    // finalizeIpPacket writes the total length and the header checksum in place.
    IpPacketsRebuilder::finalizeIpPacket(packet, sizeof(packet));
    EXPECT_EQ(28, be16(packet + 2));
    // Summing a header together with its correct checksum gives a complement of 0.
    EXPECT_EQ(0, IpPacketsRebuilder::computeChecksum(packet, 20)) << "the header verifies";
    EXPECT_EQ(0x12, packet[22]) << "ICMP payload untouched";
    EXPECT_EQ(0x34, packet[23]);
}
