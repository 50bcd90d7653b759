// TCP operations of scripts run by the vexal program, judged by an outside
// packet analyser: conversations per session round, payloads from text,
// files and child processes reassembled byte for byte, stateless forms, and
// the frames an error leaves behind.

#include "vexal_program_test_support.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

using namespace vexaltest;

namespace {

const char* const TSHARK = "/usr/bin/tshark";

std::string randomBytes(size_t length, uint32_t seed)
{
    std::string data(length, '\0');
    for (size_t i = 0; i < length; ++i) {
        seed = seed * 1664525 + 1013904223;
        data[i] = static_cast<char>(seed >> 24);
    }
    return data;
}

struct Stream {
    std::string fromClient;
    std::string fromServer;
};

class TcpScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_PROGRAM(TSHARK);
        if (!outside_tool::haveProgram(programPath().c_str()))
            MISSING_PREREQUISITE() << "the vexal program is not built";
        pcap = dir.file("out.pcap");
    }

    RunResult run(const std::string& script)
    {
        writeFile(dir.file("script.json"), script);
        return runVexal(dir, {"--in.file", dir.file("script.json"), "--out.file", pcap});
    }

    std::vector<std::string> tshark(const std::vector<std::string>& options)
    {
        std::vector<std::string> argv{TSHARK, "-n", "-r", pcap, "--disable-protocol", "http"};
        argv.insert(argv.end(), options.begin(), options.end());
        RunResult result = runCommand(dir, argv, "");
        EXPECT_EQ(0, result.status) << result.err;
        return splitLines(result.out);
    }

    // One line per frame with its TCP flags, as the analyser reads them.
    std::vector<std::string> flags() { return tsharkFields(dir, pcap, {"tcp.flags.str"}, "tcp"); }

    size_t count(const std::string& filter) { return tsharkFields(dir, pcap, {"frame.number"}, filter).size(); }

    size_t conversations()
    {
        size_t rows = 0;
        for (const std::string& line : tshark({"-q", "-z", "conv,tcp"}))
            rows += line.find("<->") != std::string::npos;
        return rows;
    }

    // The bytes of each direction of TCP stream n, reassembled by the analyser.
    Stream follow(size_t n)
    {
        Stream s;
        bool body = false;
        for (const std::string& line : tshark({"-q", "-z", "follow,tcp,raw," + std::to_string(n)})) {
            if (line.rfind("Node 1:", 0) == 0) {
                body = true;
                continue;
            }
            if (!body || line.empty() || line[0] == '=')
                continue;
            const bool server = line[0] == '\t';
            const std::string digits = server ? line.substr(1) : line;
            std::string& target = server ? s.fromServer : s.fromClient;
            for (size_t i = 0; i + 1 < digits.size(); i += 2)
                target.push_back(static_cast<char>(std::stoul(digits.substr(i, 2), nullptr, 16)));
        }
        return s;
    }

    void expectClean(bool stateful)
    {
        EXPECT_TRUE(tsharkProblems(dir, pcap).empty());
        if (stateful) {
            const std::vector<std::string> odd = tsharkFields(dir, pcap, {"frame.number"}, "tcp.analysis.flags");
            EXPECT_TRUE(odd.empty()) << odd.size() << " frames with sequence analysis remarks";
        }
    }

    ScratchDir dir;
    std::string pcap;
};

TEST_F(TcpScriptTest, PayloadsFromTextFilesAndChildProcessesArriveExactly)
{
    const std::string file = randomBytes(300000, 1);
    writeFile(dir.file("big.bin"), file);
    const std::string script = R"({
  "client": "192.0.2.1",
  "server": "198.51.100.2:80",
  "environment": {"WHO": "world"},
  "sequence": [
    ["tcp.send", "text", "hello ${WHO}"],
    ["tcp.recv", "file.raw", ")" + dir.file("big.bin") + R"("],
    ["tcp.send", "exec", "/bin/echo from a child"],
    ["tcp.recv", "hex", "00ff10"],
    ["tcp.shutdown-by-peer"]
  ]
})";
    RunResult result = run(script);
    ASSERT_EQ(0, result.status) << result.err;
    EXPECT_EQ("", result.err);
    expectClean(true);
    EXPECT_EQ(1u, conversations());
    EXPECT_EQ(1u, count("tcp.flags == 0x002")) << "one handshake";
    const Stream s = follow(0);
    EXPECT_EQ("hello worldfrom a child\n", s.fromClient);
    EXPECT_TRUE(file + std::string("\x00\xff\x10", 3) == s.fromServer) << s.fromServer.size() << " bytes";
    // The server closed first: its FIN is the first FIN of the capture.
    const std::vector<std::string> fins =
        tsharkFields(dir, pcap, {"tcp.srcport"}, "tcp.flags.fin == 1");
    ASSERT_EQ(2u, fins.size());
    EXPECT_EQ("80", fins[0]);
}

TEST_F(TcpScriptTest, SessionRoundsOpenOneConnectionEachWhilePlainLoopsShareOne)
{
    const std::string script = R"([
{"client": "192.0.2.1", "server": "198.51.100.2:80", "sequence": [
  ["for.session", [0, 3], "i", [
    ["tcp.send", "text", "request $i"],
    ["tcp.recv", "text", "response $i"]]]]},
{"client": "2001:db8::1:40000", "server": "2001:db8:1::2:443", "sequence": [
  ["for", [0, 3], "i", [
    ["tcp.send", "text", "part $i;"]]]]},
{"client": "192.0.2.9", "server": "198.51.100.2:80", "sequence": [
  ["tcp.send", "text", "before"],
  ["session.new"],
  ["tcp.handshake"],
  ["tcp.recv", "text", "after the new session"]]}
])";
    RunResult result = run(script);
    ASSERT_EQ(0, result.status) << result.err;
    expectClean(true);
    // Three rounds, one looped connection, one before and one after
    // session.new.
    EXPECT_EQ(6u, conversations());
    EXPECT_EQ(6u, count("tcp.flags == 0x002"));
    EXPECT_EQ(12u, count("tcp.flags.fin == 1")) << "every connection closed by a FIN from each side";
    for (size_t round = 0; round < 3; ++round) {
        const Stream s = follow(round);
        EXPECT_EQ("request " + std::to_string(round), s.fromClient);
        EXPECT_EQ("response " + std::to_string(round), s.fromServer);
    }
    EXPECT_EQ("part 0;part 1;part 2;", follow(3).fromClient);
    EXPECT_EQ("before", follow(4).fromClient);
    EXPECT_EQ("after the new session", follow(5).fromServer);
    // Each session without a written port moved to a port of its own.
    std::vector<std::string> ports = tsharkFields(dir, pcap, {"tcp.srcport"}, "tcp.flags == 0x002 && ip");
    std::sort(ports.begin(), ports.end());
    EXPECT_EQ(ports.end(), std::unique(ports.begin(), ports.end()));
}

// Sessions of one client without a written port never share a port in a
// run: 3,000 of them, the rounds of one unit or units on the pool, make
// 3,000 conversations on 3,000 ports, none marked as reusing a port. An
// IPv6 client, which must write a port, asks for drawn ones with -1.
TEST_F(TcpScriptTest, EverySessionOfAClientGetsAPortOfItsOwn)
{
    const std::string rounds = R"(["for.session", [0, ROUNDS], "i", [["tcp.send", "text", "x"]]])";
    const auto unitOf = [&](const char* count, const std::string& endpoints) {
        std::string sequence = rounds;
        sequence.replace(sequence.find("ROUNDS"), 6, count);
        return "{" + endpoints + R"(, "sequence": [)" + sequence + "]}\n";
    };
    const std::string v4 = R"("client": "192.0.2.1", "server": "198.51.100.2:7000")";
    std::string units;
    for (int i = 0; i < 1000; ++i)
        units += unitOf("3", v4);
    const struct {
        const char* name;
        std::string script;
        std::vector<std::string> options;
    } runs[] = {
        {"one unit", unitOf("3000", v4), {}},
        {"units on the pool", units, {"--thread.pool", "4"}},
        {"IPv6", unitOf("3000", R"("client": "2001:db8::1:-1/64", "server": "2001:db8::2:7000")"), {}},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.name);
        writeFile(dir.file("script.json"), r.script);
        std::vector<std::string> args{"--in.file", dir.file("script.json"), "--out.file", pcap};
        args.insert(args.end(), r.options.begin(), r.options.end());
        RunResult result = runVexal(dir, args);
        ASSERT_EQ(0, result.status) << result.err;
        expectClean(true);
        std::vector<std::string> ports = tsharkFields(dir, pcap, {"tcp.srcport"}, "tcp.flags == 0x002");
        EXPECT_EQ(3000u, ports.size());
        std::sort(ports.begin(), ports.end());
        EXPECT_EQ(3000, std::unique(ports.begin(), ports.end()) - ports.begin());
        EXPECT_EQ(3000u, conversations());
        EXPECT_EQ(0u, count("tcp.analysis.reused_ports"));
    }
}

// A written client port carries every session of the unit, also when the
// unit starts with a new session.
TEST_F(TcpScriptTest, AWrittenClientPortStaysWhateverComesFirst)
{
    RunResult result = run(R"({"client": "192.0.2.1:1234", "server": "198.51.100.2:7000", "sequence": [
  ["session.new"], ["tcp.send", "text", "one"], ["session.new"], ["tcp.send", "text", "two"]]})");
    ASSERT_EQ(0, result.status) << result.err;
    EXPECT_EQ(2u, count("tcp.flags == 0x002"));
    EXPECT_EQ(0u, count("tcp.srcport != 1234 && tcp.dstport != 1234"));
}

TEST_F(TcpScriptTest, StatelessFormsWriteExactlyTheirFrames)
{
    const std::string script = R"({"client": "192.0.2.1:40000", "server": "198.51.100.2:80", "sequence": [
  ["tcp.syn.stateless"],
  ["tcp.syn+synack.stateless"],
  ["tcp.handshake.stateless"],
  ["tcp.shutdown"],
  ["tcp.send.stateless", "text", "x"],
  ["tcp.recv.stateless", "text", "y"],
  ["tcp.shutdown.stateless"],
  ["tcp.shutdown.shutdown-by-peer.stateless"],
  ["tcp.clear.state"]
]})";
    RunResult result = run(script);
    ASSERT_EQ(0, result.status) << result.err;
    expectClean(false);
    const std::vector<std::string> expected = {
        // SYN; SYN, SYN/ACK; full handshake; "tcp.shutdown" writes nothing
        // without a TCP writer.
        "··········S·", "··········S·", "·······A··S·", "··········S·", "·······A··S·", "·······A····",
        // Data both ways without a handshake (this makes the TCP writer).
        "·······AP···", "·······A····", "·······AP···", "·······A····",
        // Client shutdown, server shutdown; the unit's end writes none since
        // the writer's state was cleared.
        "·······A···F", "·······A····", "·······A···F", "·······A····",
        "·······A···F", "·······A····", "·······A···F", "·······A····"};
    EXPECT_EQ(expected, flags());
    // A written client port never moves.
    EXPECT_EQ(0u, count("tcp.port != 40000"));
}

TEST_F(TcpScriptTest, EndlessSessionLoopEndsAtTheFailingRoundWithItsFramesWritten)
{
    // A child that fails on its third start.
    const std::string step = dir.file("step.sh");
    writeFile(step, "#!/bin/sh\nn=$(cat " + dir.file("count") + " 2>/dev/null || echo 0)\nn=$((n + 1))\n"
                    "echo $n > " + dir.file("count") + "\necho round $n\n[ $n -lt 3 ]\n");
    chmod(step.c_str(), 0700);
    const std::string script = R"({"client": "192.0.2.1", "server": "198.51.100.2:80", "sequence": [
  ["loop.session", [["tcp.send", "exec.raw", ")" + step + R"("]]]
]})";
    RunResult result = run(script);
    EXPECT_EQ(0u, result.err.find("ERROR: " + dir.file("script.json") +
                                  ": line 1: loop.session: tcp.send: Child process exited with non-zero"))
        << result.err;
    expectClean(true);
    EXPECT_EQ(3u, count("tcp.flags == 0x002")) << "three rounds started";
    EXPECT_EQ(4u, count("tcp.flags.fin == 1")) << "two rounds closed; the failing one stays open";
    EXPECT_EQ("round 3\n", follow(2).fromClient) << "the output before the failure was sent";
}

} // namespace
