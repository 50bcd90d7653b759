// A fixed conversation set, written to pcap with a fixed clock, start time
// and IPv4 identification, must come out as the very bytes it always did.
// Only the initial sequence numbers are drawn at random: every transport
// checksum is verified here by a plain sum, and then the numbers are made
// relative to each sender's first SYN and the checksum cleared, so that the
// digest of what remains pins every other byte of the capture.

#include "prerequisite.h"
#include "frames_test_support.h"
#include "orrin_file_ostream.h"
#include "orrin_inet_address.h"
#include "orrin_ip_packets_rebuilder.h"
#include "orrin_pcap_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>

using orrin::IpPacketsRebuilder;
using namespace framestest;

namespace {

// The sha256 of the normalised capture that the frame builder has always written.
const char* const CAPTURE_SHA256 = "1be775981d71a7f9d3f946f8e6837a6c525d6f82fb0e5fad6a13b7bf0777b57d";

void conversation(const orrin::EthernetMessageWriterPtr& writer, const orrin::MonotonicClockPtr& clock,
                  const char* client, uint16_t clientPort, const char* server, uint16_t serverPort)
{
    IpPacketsRebuilder builder(writer, orrin::cbytes(CLIENT_MAC, 6), orrin::cbytes(SERVER_MAC, 6));
    builder.setClock(clock);
    builder.setResponseInterval(7);
    builder.setClient(endpoint(client, clientPort));
    builder.setServer(endpoint(server, serverPort));
    builder.writeTcpHandshake();
    const std::vector<uint8_t> request = pattern(5001, clientPort);
    const std::vector<uint8_t> response = pattern(70001, serverPort);
    builder.writeTcpPayload(IpPacketsRebuilder::CLIENT, request.data(), 1);
    builder.writeTcpPayload(IpPacketsRebuilder::CLIENT, request.data() + 1, 5000);
    builder.writeTcpPayload(IpPacketsRebuilder::SERVER, response.data(), 70001);
    builder.writeTcpShutdown(IpPacketsRebuilder::CLIENT);
    builder.writeTcpHandshake(IpPacketsRebuilder::HANDSHAKE_SYN);
    builder.writeTcpHandshake(IpPacketsRebuilder::HANDSHAKE_SYN_SYNACK);
    builder.writeTcpPayload(IpPacketsRebuilder::SERVER, response.data(), 3);
    builder.writeTcpShutdown(IpPacketsRebuilder::SERVER);
    for (uint32_t length : {1u, 2u, 511u, 1452u, 1453u, 1472u, 1473u, 2000u}) {
        builder.writeUdpPacket(IpPacketsRebuilder::CLIENT, response.data() + length, length);
        builder.writeUdpPacket(IpPacketsRebuilder::SERVER, orrin::cbytes(request.data() + length, length));
    }
}

// Plain RFC 1071 sum of the pseudo-header and the segment; 0xFFFF when the
// stored checksum is right.
uint16_t transportSum(const uint8_t* ip, bool v4, const uint8_t* segment, uint32_t length, uint8_t protocol)
{
    uint64_t sum = protocol + length;
    const uint8_t* addresses = v4 ? ip + 12 : ip + 8;
    const uint32_t addressBytes = v4 ? 8 : 32;
    for (uint32_t i = 0; i < addressBytes; i += 2)
        sum += be16(addresses + i);
    for (uint32_t i = 0; i < length; i += 2)
        sum += (static_cast<uint32_t>(segment[i]) << 8) | (i + 1 < length ? segment[i + 1] : 0);
    while ((sum >> 16) != 0)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(sum);
}

void put32(uint8_t* p, uint32_t value)
{
    p[0] = static_cast<uint8_t>(value >> 24);
    p[1] = static_cast<uint8_t>(value >> 16);
    p[2] = static_cast<uint8_t>(value >> 8);
    p[3] = static_cast<uint8_t>(value);
}

// Checks the transport checksum, then makes the sequence numbers relative
// and clears the checksum. isn maps a sender's port to its first SYN's number.
void normalise(Frame& f, std::map<uint16_t, uint32_t>& isn)
{
    const bool v4 = be16(&f[12]) == 0x0800;
    uint8_t* ip = &f[14];
    const uint32_t ipHeader = v4 ? 20 : 40;
    const uint8_t protocol = v4 ? ip[9] : ip[6];
    uint8_t* t = ip + ipHeader;
    const uint32_t segment = static_cast<uint32_t>(f.size()) - 14 - ipHeader;
    ASSERT_EQ(0xFFFF, transportSum(ip, v4, t, segment, protocol)) << "transport checksum";
    if (protocol == 17) {
        t[6] = t[7] = 0;
        return;
    }
    const uint16_t from = be16(t);
    const uint16_t to = be16(t + 2);
    const uint8_t flags = t[13];
    if ((flags & 0x02) != 0 && isn.count(from) == 0)
        isn[from] = be32(t + 4);
    ASSERT_EQ(1u, isn.count(from)) << "a sender's first frame is its SYN";
    put32(t + 4, be32(t + 4) - isn[from]);
    if ((flags & 0x10) != 0) {
        ASSERT_EQ(1u, isn.count(to));
        put32(t + 8, be32(t + 8) - isn[to]);
    }
    t[16] = t[17] = 0;
}

} // namespace

TEST(IpPacketsRebuilderCapture, FixedConversationsGiveTheSameBytes)
{
    REQUIRE_PROGRAM("/usr/bin/sha256sum");
    IpPacketsRebuilder::ipIdentification = 0;
    auto clock = orrin::smart_ptr<FakeClock>::create(5000);
    TempDir dir;
    const std::string path = dir.file("capture.pcap");
    {
        orrin::OstreamPtr file = orrin::smart_ptr<orrin::FileOstream>::create(orrin::String(path.c_str()), "cw", false);
        auto pcap = orrin::smart_ptr<orrin::PcapWriter>::create(file, 1700000000);
        pcap->setClock(clock);
        conversation(pcap, clock, "192.0.2.10", 40000, "198.51.100.20", 80);
        conversation(pcap, clock, "2001:db8::10", 40001, "2001:db8:1::20", 443);
        pcap->close();
    }

    std::vector<uint8_t> file = readFile(path);
    std::vector<PcapRecord> records;
    ASSERT_TRUE(readPcap(file, records));
    // Per conversation: handshake 3, data 2 + 8, the 70001 bytes in 48 (IPv4)
    // or 49 (IPv6) segments with their ACKs, shutdown 4, SYN 1, SYN and
    // SYN/ACK 2, data 2, shutdown 4, datagrams 16.
    EXPECT_EQ(138u + 140u, records.size());
    std::map<uint16_t, uint32_t> isn;
    size_t at = 24;
    for (PcapRecord& record : records) {
        at += 16;
        normalise(record.frame, isn);
        if (HasFatalFailure())
            return;
        std::memcpy(&file[at], record.frame.data(), record.frame.size());
        at += record.frame.size();
    }
    const std::string normalised = dir.file("normalised.pcap");
    std::ofstream(normalised, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
    const std::vector<std::string> digest = runLines("sha256sum '" + normalised + "' | cut -d' ' -f1");
    ASSERT_EQ(1u, digest.size());
    EXPECT_EQ(CAPTURE_SHA256, digest[0]);
}
