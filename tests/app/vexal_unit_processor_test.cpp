// A unit's endpoints, MAC addresses, variables, item forms, loops and child
// units, judged from the frames tshark decodes and the lines the program
// prints.
#include "vexal_program_test_support.h"

#include "vexal_unit_processor.h"

#include <gtest/gtest.h>

#include <set>

using namespace vexaltest;

namespace {

// Runs the program with the script as its standard input, which is why errors name "standard
// input", and writes the capture to o.pcap in the scratch folder. Any extra arguments follow the
// output file.
RunResult runScript(const ScratchDir& dir, const std::string& script, const std::vector<std::string>& extra = {})
{
    std::vector<std::string> args{"--out.file", dir.file("o.pcap")};
    args.insert(args.end(), extra.begin(), extra.end());
    return runVexal(dir, args, script);
}

// Codes do not follow table order: the sys entries take 30 to 34 and the dns entries 35 to 37.
// Lookup matches only the exact lower-case name, with no trimming of spaces.
TEST(VexalUnitProcessor, OperationTableNamesAndCodes)
{
    using UP = vexal::UnitProcessor;
    // Every name with its code, in table order; "" and "comment" share one.
    const std::pair<const char*, uint32_t> rows[] = {
        {"none", 0}, {"for", 1}, {"loop", 2}, {"for.session", 3}, {"loop.session", 4}, {"for.process", 5},
        {"loop.process", 6}, {"", 7}, {"comment", 7}, {"process", 8}, {"session.new", 9}, {"udp.send", 10},
        {"udp.recv", 11}, {"tcp.syn.stateless", 12}, {"tcp.syn+synack.stateless", 13}, {"tcp.handshake", 14},
        {"tcp.handshake.stateless", 15}, {"tcp.send", 16}, {"tcp.send.stateless", 17}, {"tcp.recv", 18},
        {"tcp.recv.stateless", 19}, {"tcp.shutdown", 20}, {"tcp.shutdown.stateless", 21},
        {"tcp.shutdown-by-peer", 22}, {"tcp.shutdown.shutdown-by-peer.stateless", 23}, {"tcp.clear.state", 24},
        {"ssl.handshake", 25}, {"ssl.send", 26}, {"ssl.recv", 27}, {"ssl.shutdown", 28},
        {"ssl.shutdown-by-peer", 29}, {"dns.q.a", 35}, {"dns.q.aaaa", 36}, {"dns.q.txt", 37},
        {"sys.time.drift", 30}, {"sys.time.sleep", 31}, {"sys.print", 32}, {"sys.log.syslog", 33},
        {"sys.log.syslog.noheader", 34},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.second, static_cast<uint32_t>(UP::toOperation(row.first))) << row.first;
    // OP_UNKNOWN is one past the last code, so the loop over 0 to 37 below covers every known
    // code.
    EXPECT_EQ(38u, static_cast<uint32_t>(UP::OP_UNKNOWN));
    EXPECT_EQ(UP::OP_UNKNOWN, UP::toOperation("TCP.SEND"));
    EXPECT_EQ(UP::OP_UNKNOWN, UP::toOperation("tcp.send "));
    // Code 7 has two names, and its printed name is the empty one, not "comment".
    EXPECT_STREQ("", UP::toOperationName(static_cast<UP::OPERATION>(7)));
    EXPECT_STREQ("tcp.syn+synack.stateless", UP::toOperationName(static_cast<UP::OPERATION>(13)));
    EXPECT_STREQ("unknown", UP::toOperationName(UP::OP_UNKNOWN));
    // Each code's printed name leads back to that same code. For code 7 this means the empty name
    // maps to 7.
    for (uint32_t code = 0; code < 38; ++code) {
        const UP::OPERATION op = static_cast<UP::OPERATION>(code);
        EXPECT_EQ(op, UP::toOperation(UP::toOperationName(op))) << code;
    }
}

// There are three units. The first is IPv4 with no client port. The second writes both ports and
// eth.dst. The third is IPv6, where the port follows the last colon, so "2001:db8::1:41000" means
// address 2001:db8::1 and port 41000. Expect five frames: a, b, c, d and e.
TEST(VexalUnitProcessor, EndpointsPortsAndDerivedMacs)
{
    REQUIRE_PROGRAM("/usr/bin/tshark");
    ScratchDir dir;
    const std::string script =
        R"({"client": "192.168.0.1", "server": "192.168.0.2:7000",
            "sequence": [["udp.send", "a"], ["session.new"], ["udp.send", "b"],
                         ["sys.print", "$VEXAL_CLIENT_IP $VEXAL_SERVER_IP $VEXAL_SERVER_PORT $VEXAL_CLIENT_MAC"]]}
           {"client": "10.0.0.1:1234", "server": "10.0.0.2:30080", "eth.dst": "0a:0B:0c:0d:0e:0f",
            "sequence": [["udp.send", "c"], ["session.new"], ["udp.send", "d"]]}
           {"client": "2001:db8::1:41000", "server": "2001:db8::2:38080",
            "sequence": [["udp.recv", "e"], ["sys.print", "$VEXAL_CLIENT_IP $VEXAL_CLIENT_PORT"]]})";
    // --eth.src sets the client MAC of every unit. The first unit's print shows it as
    // $VEXAL_CLIENT_MAC.
    RunResult run = runScript(dir, script, {"--eth.src", "00:11:22:33:44:55"});
    ASSERT_EQ(0, run.status) << run.err;
    // sys.print with no device writes to standard error, so run.err holds both printed lines.
    EXPECT_EQ("192.168.0.1 192.168.0.2 7000 00:11:22:33:44:55\n2001:db8::1 41000\n", run.err);

    const std::vector<std::string> frames = tsharkFields(
        dir, dir.file("o.pcap"), {"eth.src", "eth.dst", "ip.src", "ipv6.src", "udp.srcport", "udp.dstport"});
    ASSERT_EQ(5u, frames.size());
    // Splits one tshark line on '|'. getline yields no part for empty trailing fields, so
    // resize(6) pads the vector and each index below stays in range.
    auto field = [](const std::string& frame, int index) {
        std::vector<std::string> parts;
        std::stringstream in(frame);
        std::string part;
        while (std::getline(in, part, '|'))
            parts.push_back(part);
        parts.resize(6);
        return parts[index];
    };
    // The command-line client MAC; the server MAC derived from its address.
    EXPECT_EQ("00:11:22:33:44:55", field(frames[0], 0));
    // With no written client port, each session draws one from 10000 to 60000. The test checks
    // only the range, not that the two draws differ.
    const int first = std::stoi(field(frames[0], 4));
    const int second = std::stoi(field(frames[1], 4));
    EXPECT_GE(first, 10000);
    EXPECT_LE(first, 60000);
    EXPECT_GE(second, 10000);
    EXPECT_LE(second, 60000);
    EXPECT_EQ("7000", field(frames[0], 5));
    // A written port stays across sessions; the unit's eth.dst is used.
    EXPECT_EQ("1234", field(frames[2], 4));
    EXPECT_EQ("1234", field(frames[3], 4));
    // eth.dst is written in mixed case and comes back in lower case.
    EXPECT_EQ("0a:0b:0c:0d:0e:0f", field(frames[2], 1));
    // The server sends: source is the server.
    EXPECT_EQ("2001:db8::2", field(frames[4], 3));
    EXPECT_EQ("38080", field(frames[4], 4));
    EXPECT_EQ("41000", field(frames[4], 5));
    // tshark reports no malformed or suspect frames in the capture.
    EXPECT_TRUE(tsharkProblems(dir, dir.file("o.pcap")).empty());
}

TEST(VexalUnitProcessor, DerivedClientMacIsTheDigestOfItsAddress)
{
    REQUIRE_PROGRAM("/usr/bin/tshark");
    ScratchDir dir;
    RunResult run = runScript(dir, R"({"client": "192.168.0.1", "server": "192.168.0.2:9",
                                       "sequence": [["udp.send", "x"]]})");
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ((std::vector<std::string>{"02:fd:f0:b6:b4:b5"}), tsharkFields(dir, dir.file("o.pcap"), {"eth.src"}));
}

// Each case runs as a separate program invocation. The first case gathers items that do nothing: a
// bare string, an empty array, the empty name, sys.print with no text, "none" with extra
// arguments. "$OP" expands to sys.print and prints. Unknown names are reported as IGNORED and the
// run continues.
TEST(VexalUnitProcessor, ItemFormsUnknownNamesAndErrorPrefixes)
{
    ScratchDir dir;
    const std::string unit = R"({"client": "10.0.0.1", "server": "10.0.0.2:9", "environment": {"OP": "sys.print"},
                                 "sequence": )";
    struct Case {
        std::string sequence;
        int status;
        std::string err;
    };
    // Errors name the input and the line on which the unit starts.
    const std::string at = "ERROR: standard input: line 1: ";
    // An error inside a loop or child unit gets the name of each enclosing item in front,
    // outermost first, as in "for: for: udp.send:". A range array must hold two or three numbers.
    const Case cases[] = {
        {R"(["text", [], [""], ["sys.print"], {"op": ""}, ["none", 1, 2, 3, 4, 5], ["$OP", "expanded"]])", 0,
         "expanded\n"},
        {R"([["TCP.SEND", "x"], {"op": "Sys.Print", "text": "y"},
             {"op": "sys.print", "text": "z", "device": "stdout"}])",
         0, "IGNORED: Unknown operation: TCP.SEND\nIGNORED: Unknown operation: Sys.Print\n"},
        {R"([["udp.send"]])", 2, at + "udp.send: Invalid args for 'udp.send' operation.\n"},
        {R"([{"op": "tcp.send", "p.value": "x"}])", 2, at + "tcp.send: No value found for 'p.type'.\n"},
        {R"([["dns.q.a"]])", 2, at + "dns.q.a: Invalid args for 'dns.q.a' operation.\n"},
        {R"([["sys.print", "x", "STDOUT"]])", 2, at + "sys.print: Unknown device type: STDOUT.\n"},
        {R"([42])", 2, at + "JSON object or array is required for 'session' operation.\n"},
        {R"([["for", [0, 2], "i", [["for", [0, 1], "", [["udp.send", "bogus", "x"]]]]]])", 2,
         at + "for: for: udp.send: Invalid payload type: bogus.\n"},
        {R"([["for", [0], "", []]])", 2, at + "for: Too few conditions in the statement.\n"},
        {R"([["for", [0, 1, 1, 1], "", []]])", 2, at + "for: Too many conditions in the statement.\n"},
        {R"([["for.process", [0, 1], "", [{"sequence": [["udp.send"]]}]]])", 2,
         at + "for.process: process: udp.send: Invalid args for 'udp.send' operation.\n"},
        {R"([["process", 5]])", 2, at + "process: JSON object or array is required for 'process' operation.\n"},
        {R"([["ssl.send", "bogus", "x"]])", 2, at + "ssl.send: Invalid payload type: bogus.\n"},
    };
    for (const Case& c : cases) {
        RunResult run = runScript(dir, unit + c.sequence + "}");
        EXPECT_EQ(c.status, run.status) << c.sequence;
        EXPECT_EQ(c.err, run.err) << c.sequence;
    }
    // This unit only prints, yet an --out.eth interface that does not exist still ends the run
    // with status 2.
    RunResult out = runScript(dir, unit + R"([{"op": "sys.print", "text": "z", "device": "stdout"}]})",
                              {"--out.eth", "none-such-interface-name"});
    EXPECT_EQ(2, out.status);
}

// Ranges are [begin, end): [0, 10, 3] gives 0, 3, 6 and 9, and [5, 0] runs no rounds. After a
// loop, the variable's earlier value returns, hence "after before". String bounds are expanded, so
// ["1", "$N"] with N=4 gives 1 to 3. Near the int64 limit the loops stop without wrapping. From
// 2^63-3 to 2^63-1 there are two rounds. From 2^63-2 with step 2^63-1 there is one round.
TEST(VexalUnitProcessor, CountedLoopsAndTheirVariables)
{
    ScratchDir dir;
    const std::string script =
        R"({"client": "10.0.0.1", "server": "10.0.0.2:9", "environment": {"N": "4", "i": "before"},
            "sequence": [
              ["for", [0, 3], "i", [["sys.print", "a$i"]]],
              ["sys.print", "after $i"],
              ["for", [5, 0], "i", [["sys.print", "never"]]],
              ["for", [0, 10, 3], "j", [["sys.print", "b$j"]]],
              ["for", [-2, 1], "k", [["sys.print", "c$k"]]],
              ["for", ["1", "$N"], "m", [["sys.print", "d$m"]]],
              {"op": "for", "l.begin": 9223372036854775805, "l.end": 9223372036854775807, "l.step": 1,
               "l.name": "big", "l.sequence": [["sys.print", "e$big"]]},
              ["for", [9223372036854775806, 9223372036854775807, 9223372036854775807], "w", [["sys.print", "f$w"]]]
            ]})";
    RunResult run = runScript(dir, script);
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ("a0\na1\na2\nafter before\nb0\nb3\nb6\nb9\nc-2\nc-1\nc0\nd1\nd2\nd3\n"
              "e9223372036854775805\ne9223372036854775806\nf9223372036854775806\n",
              run.err);
}

// for.session runs three rounds of two datagrams, each round in a new session. Then two rounds of
// two child units add four frames, ten in all.
TEST(VexalUnitProcessor, SessionLoopsAndChildUnits)
{
    REQUIRE_PROGRAM("/usr/bin/tshark");
    ScratchDir dir;
    const std::string script =
        R"({"client": "10.0.0.1", "server": "10.0.0.2:9", "environment": {"OWN": "parent"},
            "sequence": [
              ["for.session", [0, 3], "", [["udp.send", "s"], ["udp.send", "s"]]],
              ["for", [0, 2], "n", [["process", [
                 {"server": "10.0.0.3:99", "sequence": [["udp.send", "child$n"], ["sys.print", "[$OWN] $n"]]},
                 {"client": "10.0.0.4", "sequence": [["udp.send", "second"]]}]]]]
            ]})";
    RunResult run = runScript(dir, script);
    ASSERT_EQ(0, run.status) << run.err;
    // The child expands the loop variable n, but OWN from the parent's environment stays literal.
    EXPECT_EQ("[$OWN] 0\n[$OWN] 1\n", run.err);
    const std::vector<std::string> frames =
        tsharkFields(dir, dir.file("o.pcap"), {"ip.src", "udp.srcport", "ip.dst", "udp.dstport", "data.data"});
    ASSERT_EQ(10u, frames.size());
    // Two datagrams per round on one port, a new port each round.
    std::set<std::string> ports;
    for (int round = 0; round < 3; ++round) {
        // Whole lines are compared, so the two datagrams of a round share address, ports and data.
        EXPECT_EQ(frames[2 * round], frames[2 * round + 1]);
        ports.insert(frames[2 * round]);
    }
    // Apart from the source port, the lines of different rounds are equal. Three distinct lines
    // therefore mean three distinct client ports.
    EXPECT_EQ(3u, ports.size());
    // The children inherit the parent's client, server and loop variable.
    EXPECT_EQ(0u, frames[6].find("10.0.0.1|")) << frames[6];
    EXPECT_NE(std::string::npos, frames[6].find("|10.0.0.3|99|6368696c6430")) << frames[6];
    EXPECT_NE(std::string::npos, frames[7].find("|10.0.0.2|9|7365636f6e64")) << frames[7];
    EXPECT_EQ(0u, frames[7].find("10.0.0.4|")) << frames[7];
}

TEST(VexalUnitProcessor, LoopEndsWithTheErrorOfItsBody)
{
    REQUIRE_PROGRAM("/usr/bin/tshark");
    ScratchDir dir;
    writeFile(dir.file("p0"), "zero");
    writeFile(dir.file("p1"), "one");
    // The third round names a file that does not exist: the frames of the
    // first two rounds stay written.
    const std::string script = R"x({"client": "10.0.0.1", "server": "10.0.0.2:9",
        "sequence": [["for", [0, 3], "i", [["udp.send", "file", "DIR/p$i"]]]]})x";
    // The placeholder DIR becomes the scratch folder's path.
    RunResult run = runScript(dir, std::string(script).replace(script.find("DIR"), 3, dir.path));
    EXPECT_EQ(2, run.status);
    // Only the prefix is fixed; the rest of the message is the system's text for the missing p2.
    EXPECT_EQ(0u, run.err.find("ERROR: standard input: line 1: for: udp.send: ")) << run.err;
    // Rounds 0 and 1 wrote their frames, holding the bytes of p0 and p1, before round 2 failed.
    EXPECT_EQ((std::vector<std::string>{"7a65726f", "6f6e65"}), tsharkFields(dir, dir.file("o.pcap"), {"data.data"}));
}

// The sequence runs before the missing client is reported, so "printed" comes first.
TEST(VexalUnitProcessor, UnitsWithoutEndpointsFailAfterTheirSequence)
{
    ScratchDir dir;
    RunResult run = runScript(dir, R"({"sequence": [["sys.print", "printed"]]})");
    EXPECT_EQ(2, run.status);
    EXPECT_EQ("printed\nERROR: standard input: line 1: No value found for 'client'.\n", run.err);
    // A top-level array holds several units. The one here lacks a sequence.
    run = runScript(dir, R"([{"client": "10.0.0.1", "server": "10.0.0.2:9"}])");
    EXPECT_EQ(2, run.status);
    EXPECT_EQ("ERROR: standard input: line 1: No value found for 'sequence'.\n", run.err);
    run = runScript(dir, R"([{"client": "10.0.0.1", "server": "10.0.0.2:9", "sequence": []}, 5])");
    EXPECT_EQ(2, run.status);
    EXPECT_EQ("ERROR: standard input: line 1: Unit must have JSON object or array.\n", run.err);
}

} // namespace
