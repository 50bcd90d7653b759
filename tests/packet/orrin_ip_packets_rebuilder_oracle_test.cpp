// An outside packet analyser judges the frames: checksums, lengths, TCP
// sequence analysis and the reassembled stream payloads.

#include "frames_test_support.h"
#include "orrin_file_ostream.h"
#include "orrin_inet_address.h"
#include "orrin_ip_packets_rebuilder.h"
#include "orrin_pcap_writer.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

using orrin::IpPacketsRebuilder;
using namespace framestest;

namespace {

// These preferences make the analyser verify IP, TCP and UDP checksums, so the status fields
// filtered on below carry real verdicts.
const char* const CHECKSUMS = " -o ip.check_checksum:TRUE -o tcp.check_checksum:TRUE -o udp.check_checksum:TRUE";

// Comparing as hex strings makes a mismatch print readable bytes.
std::string hex(const std::vector<uint8_t>& data)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : data) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

// One TCP conversation as the analyser should see it.
struct Conversation {
    // The payload each side sent, in order. It is compared against the analyser's reassembly.
    std::vector<uint8_t> fromClient;
    std::vector<uint8_t> fromServer;
};

// Each test writes conversations through one PcapWriter into a temporary file, keeping a running
// count of the frames written. It then closes the writer and asks the outside tools about the
// file.
class RebuilderAnalyserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without both tools the test is marked as missing a prerequisite rather than run.
        if (!outside_tool::haveCommand("tshark") || !outside_tool::haveCommand("capinfos"))
            MISSING_PREREQUISITE() << "tshark/capinfos not installed";
        path = dir.file("conversations.pcap");
        orrin::OstreamPtr file = orrin::smart_ptr<orrin::FileOstream>::create(orrin::String(path.c_str()), "cw", false);
        pcap = orrin::smart_ptr<orrin::PcapWriter>::create(file, 1700000000);
    }

    // Handshake, data both ways (several segments each), shutdown.
    Conversation tcpConversation(const char* client, const char* server, uint16_t clientPort, uint16_t serverPort,
                                 IpPacketsRebuilder::INITIATOR closer, uint32_t seed)
    {
        // Each conversation gets its own builder sharing the test's writer, so frames land in the
        // file in call order.
        IpPacketsRebuilder builder(pcap, orrin::cbytes(CLIENT_MAC, 6), orrin::cbytes(SERVER_MAC, 6));
        builder.setClient(endpoint(client, clientPort));
        builder.setServer(endpoint(server, serverPort));
        Conversation c;
        c.fromClient = pattern(5001, seed);
        c.fromServer = pattern(3333, seed + 1);
        builder.writeTcpHandshake();
        builder.writeTcpPayload(IpPacketsRebuilder::CLIENT, c.fromClient.data(), 1);
        builder.writeTcpPayload(IpPacketsRebuilder::CLIENT, c.fromClient.data() + 1, 5000);
        builder.writeTcpPayload(IpPacketsRebuilder::SERVER, c.fromServer.data(), 3333);
        builder.writeTcpShutdown(closer);
        // This count must match the builder's segmentation: handshake 3, the 1-, 5000- and
        // 3333-byte writes in 1, 4 and 3 segments each paired with an ACK, and shutdown 4. A
        // change in segmentation must be mirrored here.
        frames += 3 + 2 * (1 + 4 + 3) + 4;
        return c;
    }

    void udpDatagrams(const char* client, const char* server)
    {
        IpPacketsRebuilder builder(pcap, orrin::cbytes(CLIENT_MAC, 6), orrin::cbytes(SERVER_MAC, 6));
        builder.setClient(endpoint(client, 50000));
        builder.setServer(endpoint(server, 50001));
        // Odd and even lengths, one cut to the MTU.
        for (uint32_t length : {1u, 2u, 511u, 1472u, 2000u}) {
            const std::vector<uint8_t> data = pattern(length, length);
            builder.writeUdpPacket(IpPacketsRebuilder::CLIENT, data.data(), length);
            // Both overloads are used once per direction: pointer with length, and cbytes.
            builder.writeUdpPacket(IpPacketsRebuilder::SERVER, orrin::cbytes(data.data(), length));
            // One frame per direction even for 2000, which is cut rather than split.
            frames += 2;
        }
    }

    // The tests call this before any tool reads the file.
    void finish() { pcap->close(); }

    std::vector<std::string> tshark(const std::string& options)
    {
        // The checksum options are always applied, and stderr is dropped so only result lines are
        // parsed.
        return runLines("tshark -n -r '" + path + "'" + CHECKSUMS + " 2>/dev/null " + options);
    }

    // The stream's payload of each direction, reassembled by the analyser.
    Conversation follow(int stream)
    {
        Conversation c;
        bool inBody = false;
        for (const std::string& line : tshark("-q -z follow,tcp,raw," + std::to_string(stream))) {
            // In raw follow output, payload hex follows the Node 1 header. Lines starting with a
            // tab belong to the other node, taken here as the server, and lines starting with '='
            // are separators.
            if (line.rfind("Node 1:", 0) == 0) {
                inBody = true;
                continue;
            }
            if (!inBody || line.empty() || line[0] == '=')
                continue;
            const bool server = line[0] == '\t';
            std::vector<uint8_t>& target = server ? c.fromServer : c.fromClient;
            const std::string digits = server ? line.substr(1) : line;
            // Each pair of hex digits gives one byte; an odd trailing digit is ignored.
            for (size_t i = 0; i + 1 < digits.size(); i += 2)
                target.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
        }
        return c;
    }

    TempDir dir;
    std::string path;
    orrin::smart_ptr<orrin::PcapWriter> pcap;
    // Running total of frames written, compared with what the tools report.
    uint32_t frames = 0;
};

} // namespace

TEST_F(RebuilderAnalyserTest, AnalyserFindsNoFaultInIpv4AndIpv6Conversations)
{
    const Conversation v4 = tcpConversation("192.0.2.10", "198.51.100.20", 49152, 80, IpPacketsRebuilder::CLIENT, 1);
    const Conversation v6 =
        tcpConversation("2001:db8::10", "2001:db8:1::20", 49153, 443, IpPacketsRebuilder::SERVER, 2);
    udpDatagrams("192.0.2.10", "198.51.100.53");
    udpDatagrams("2001:db8::10", "2001:db8:1::53");
    finish();

    // Every frame is read, and every checksum was verified and found good.
    const std::vector<std::string> info = runLines("capinfos -c -M '" + path + "' 2>/dev/null");
    bool counted = false;
    for (const std::string& line : info)
        if (line.find("Number of packets:") != std::string::npos) {
            counted = true;
            // The count is matched as a space followed by the number within capinfos' line.
            EXPECT_NE(std::string::npos, line.find(" " + std::to_string(frames))) << line;
        }
    EXPECT_TRUE(counted) << "capinfos did not read the file";

    // IPv6 has no header checksum, so the frames counted are IPv4 ones with a good checksum plus
    // every IPv6 frame, which together must be all frames.
    EXPECT_EQ(std::to_string(frames), tshark("-Y 'ip.checksum.status == 1 || ipv6' -T fields -e frame.number | "
                                             "wc -l | tr -d ' '")
                                          .at(0));
    const std::vector<std::string> good =
        tshark("-Y '(tcp && tcp.checksum.status == 1) || (udp && udp.checksum.status == 1)' -T fields -e frame.number");
    EXPECT_EQ(frames, good.size()) << "every transport checksum verified good";

    // A bad checksum, a malformed packet, any TCP analysis flag or an error-level expert note each
    // count as a fault.
    const std::vector<std::string> faults = tshark(
        "-Y 'ip.checksum.status == 0 || tcp.checksum.status == 0 || udp.checksum.status == 0 || _ws.malformed || "
        "tcp.analysis.flags || _ws.expert.severity >= error' -T fields -e frame.number -e _ws.expert.message");
    EXPECT_TRUE(faults.empty()) << faults.size() << " faulty frames, first: " << faults.front();

    // The IPv6 payload length is the frame length less 54.
    for (const std::string& line : tshark("-Y ipv6 -T fields -e frame.len -e ipv6.plen")) {
        std::istringstream fields(line);
        uint32_t frameLength = 0, payloadLength = 0;
        fields >> frameLength >> payloadLength;
        // 54 is 14 bytes of Ethernet header plus the 40-byte IPv6 header.
        EXPECT_EQ(frameLength - 54, payloadLength) << line;
    }

    // The analyser reassembles exactly the bytes each side sent.
    const Conversation seen4 = follow(0);
    EXPECT_EQ(hex(v4.fromClient), hex(seen4.fromClient));
    EXPECT_EQ(hex(v4.fromServer), hex(seen4.fromServer));
    const Conversation seen6 = follow(1);
    EXPECT_EQ(hex(v6.fromClient), hex(seen6.fromClient));
    EXPECT_EQ(hex(v6.fromServer), hex(seen6.fromServer));
}

TEST_F(RebuilderAnalyserTest, SynOptionsAndMssAsTheAnalyserReadsThem)
{
    tcpConversation("192.0.2.10", "198.51.100.20", 40000, 80, IpPacketsRebuilder::CLIENT, 3);
    tcpConversation("2001:db8::10", "2001:db8::20", 40001, 80, IpPacketsRebuilder::CLIENT, 4);
    finish();
    const std::vector<std::string> syns = tshark(
        "-Y 'tcp.flags.syn == 1' -T fields -e tcp.options.mss_val -e tcp.options.wscale.shift -e tcp.options.sack_perm");
    // Both the SYN and the SYN/ACK of each conversation, in write order.
    ASSERT_EQ(4u, syns.size());
    // 1460 in the IPv4 conversation and 1440 in the IPv6 one.
    const char* mss[] = {"1460", "1460", "1440", "1440"};
    for (size_t i = 0; i < syns.size(); ++i) {
        std::istringstream fields(syns[i]);
        std::string value, shift, sack;
        fields >> value >> shift >> sack;
        EXPECT_EQ(mss[i], value) << syns[i];
        // Every SYN carries a window scale shift of 8 and SACK permitted.
        EXPECT_EQ("8", shift) << syns[i];
        EXPECT_FALSE(sack.empty()) << syns[i];
    }
}
