// TLS conversations written by the ssl operations, judged by an outside
// packet analyser: real records of an in-process client and server, carried
// as TCP data of the side that wrote them, between the TCP handshake and the
// TCP shutdown the operations ask for.
#include "vexal_program_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace vexaltest;

namespace {

// One unit on port 443 (where the analyser looks for TLS) with the sequence.
std::string unit(const std::string& sequence)
{
    return R"({"client": "192.0.2.10", "server": "198.51.100.7:443", "sequence": )" + sequence + "}";
}

// The frames of a capture as "side|tcp flags|tls content types|tls 1.3
// outer types|handshake types", side "c" for frames the client sent (after
// the hellos, TLS 1.3 records show only their outer type).
std::vector<std::string> frames(const ScratchDir& dir, const std::string& pcap)
{
    std::vector<std::string> lines =
        tsharkFields(dir, pcap, {"ip.src", "tcp.flags", "tls.record.content_type", "tls.record.opaque_type", "tls.handshake.type"});
    for (std::string& line : lines)
        line = (line.compare(0, 10, "192.0.2.10") == 0 ? "c" : "s") + line.substr(line.find('|'));
    return lines;
}

size_t countMatching(const std::vector<std::string>& lines, const std::string& part)
{
    return static_cast<size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

RunResult runUnits(const ScratchDir& dir, const std::string& units, const std::vector<std::string>& extra = {})
{
    std::vector<std::string> args{"--out.file", dir.file("o.pcap")};
    args.insert(args.end(), extra.begin(), extra.end());
    return runVexal(dir, args, "[" + units + "]");
}

TEST(VexalTlsScript, SendAloneWritesBothHandshakesDataAndTheClosesAtUnitEnd)
{
    REQUIRE_PROGRAM("/usr/bin/tshark");
    ScratchDir dir;
    RunResult run = runUnits(dir, unit(R"([["ssl.send", "GET / HTTP/1.1\r\n\r\n"]])"));
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_TRUE(tsharkProblems(dir, dir.file("o.pcap")).empty());
    const std::vector<std::string> lines = frames(dir, dir.file("o.pcap"));
    ASSERT_GE(lines.size(), 8u);
    // The TCP handshake comes first, then the ClientHello from the client.
    EXPECT_EQ("c|0x0002|||", lines[0]);
    EXPECT_EQ("s|0x0012|||", lines[1]);
    EXPECT_EQ("c|0x0010|||", lines[2]);
    EXPECT_EQ("c|0x0018|22||1", lines[3]);
    EXPECT_EQ(1u, countMatching(lines, "|22||1"));
    EXPECT_EQ(1u, countMatching(lines, "s|0x0018|22"));
    // The session close: the client's (encrypted) close alert, then the
    // client-initiated TCP shutdown.
    const std::vector<std::string> tail(lines.end() - 6, lines.end());
    EXPECT_EQ("c|0x0018||23|", tail[0]);
    EXPECT_EQ("s|0x0010|||", tail[1]);
    EXPECT_EQ("c|0x0011|||", tail[2]);
}

TEST(VexalTlsScript, ShutdownThenSendStartsANewTlsSessionOnTheSameConnection)
{
    REQUIRE_PROGRAM("/usr/bin/tshark");
    ScratchDir dir;
    RunResult run = runUnits(dir, unit(R"([["ssl.handshake"], ["ssl.send", "one"], ["ssl.shutdown-by-peer"],
                                            ["ssl.send", "two"], ["ssl.recv", "three"], ["tcp.shutdown"]])"));
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_TRUE(tsharkProblems(dir, dir.file("o.pcap")).empty());
    const std::vector<std::string> lines = frames(dir, dir.file("o.pcap"));
    EXPECT_EQ(1u, countMatching(lines, "|0x0002|"));
    EXPECT_EQ(2u, countMatching(lines, "|22||1"));
    EXPECT_EQ(1u, countMatching(lines, "c|0x0011|"));
}

TEST(VexalTlsScript, HandshakeWithoutTcpConnectionAndStatesThatNeedNone)
{
    REQUIRE_PROGRAM("/usr/bin/tshark");
    // shutdown operations without a TCP writer write nothing; after
    // "tcp.clear.state" the held session refuses a second handshake.
    ScratchDir dir;
    RunResult quiet = runUnits(dir, unit(R"([["ssl.shutdown"], ["ssl.shutdown-by-peer"]])"));
    ASSERT_EQ(0, quiet.status) << quiet.err;
    RunResult again = runUnits(dir, unit(R"([["ssl.handshake"], ["tcp.clear.state"], ["ssl.handshake"]])"));
    EXPECT_EQ(2, again.status);
    EXPECT_NE(std::string::npos, again.err.find("ssl.handshake: SSL/TLS handshake already completed.")) << again.err;
}

TEST(VexalTlsScript, UnitsOnPoolThreadsShareOneCredential)
{
    REQUIRE_PROGRAM("/usr/bin/tshark");
    ScratchDir dir;
    std::string units;
    for (int i = 0; i < 4; ++i)
        units += (i == 0 ? "" : ",") + unit(R"([["ssl.send", "hello"], ["ssl.recv", "world"]])");
    RunResult run = runUnits(dir, units, {"--thread.pool", "4"});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_TRUE(tsharkProblems(dir, dir.file("o.pcap")).empty());
    const std::vector<std::string> lines = frames(dir, dir.file("o.pcap"));
    EXPECT_EQ(4u, countMatching(lines, "|22||1"));
    EXPECT_EQ(4u, countMatching(lines, "|0x0002|"));
}

} // namespace
