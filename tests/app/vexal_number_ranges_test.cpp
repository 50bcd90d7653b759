// Numbers of a script that do not fit their type are refused with the value
// in the message, never wrapped round; frame times stay inside the range a
// pcap record can hold. Judged by running the program and reading the
// capture with capinfos and tshark.
#include "prerequisite.h"
#include "vexal_program_test_support.h"

#include <gtest/gtest.h>

using namespace vexaltest;

namespace {

const std::string UNIT_HEAD = R"({"client": "10.0.0.1:4000", "server": "10.0.0.2:7000", )";

TEST(VexalNumberRanges, ValuesOutsideTheirTypeAreRefusedWithTheValue)
{
    REQUIRE_PROGRAM("/usr/bin/tshark");
    struct Case {
        std::string script;
        std::string err;
        // Whether the datagram "a" is written before the value is met.
        bool writesFirst;
    };
    const std::string at = "ERROR: standard input: line 1: ";
    const Case cases[] = {
        {UNIT_HEAD + R"("sequence": [["udp.send", "a"], ["sys.time.sleep", -5], ["udp.send", "b"]]})",
         at + "sys.time.sleep: Number out of range (0 to 4294967295): -5.\n", true},
        {UNIT_HEAD + R"("sequence": [["udp.send", "a"], ["sys.time.drift", -1000], ["udp.send", "b"]]})",
         at + "sys.time.drift: Number out of range (0 to 4294967295): -1000.\n", true},
        {UNIT_HEAD + R"("sequence": [["udp.send", "a"], ["sys.time.drift", 99999999999999], ["udp.send", "b"]]})",
         at + "sys.time.drift: Number out of range (0 to 4294967295): 99999999999999.\n", true},
        {UNIT_HEAD + R"("sequence": [["udp.send", "a"], {"op": "sys.time.drift", "time": "-7"}]})",
         at + "sys.time.drift: Number out of range (0 to 4294967295): -7.\n", true},
        {UNIT_HEAD + R"("sequence": [["udp.send", "a"], ["sys.time.sleep", "0x100000000"]]})",
         at + "sys.time.sleep: Number out of range (0 to 4294967295): 0x100000000.\n", true},
        {UNIT_HEAD + R"("sequence": [["udp.send", "a"], ["for", [0, 18446744073709551615], "", []]]})",
         at + "for: Number out of range (64 bits): 18446744073709551615.\n", true},
        {UNIT_HEAD + R"("sequence": [["udp.send", "a"], ["for", [0, "99999999999999999999"], "", []]]})",
         at + "for: Number out of range (64 bits): 99999999999999999999.\n", true},
        {UNIT_HEAD + R"("controls": {"line-speed": -1}, "sequence": [["udp.send", "a"]]})",
         at + "line-speed out of range (0 to 4294967295): -1.\n", false},
        {UNIT_HEAD + R"("controls": {"response-interval": 4294967296}, "sequence": [["udp.send", "a"]]})",
         at + "response-interval out of range (0 to 4294967295): 4294967296.\n", false},
        {R"({"global": {"controls": {"line-speed": -8000}}})",
         at + "line-speed out of range (0 to 4294967295): -8000.\n", false},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        RunResult run = runVexal(dir, {"--out.file", dir.file("o.pcap")}, c.script);
        EXPECT_EQ(2, run.status) << c.script;
        EXPECT_EQ(c.err, run.err) << c.script;
        // What came before the refused value was written; nothing after it.
        if (c.writesFirst) {
            EXPECT_EQ((std::vector<std::string>{"61"}), tsharkFields(dir, dir.file("o.pcap"), {"udp.payload"}))
                << c.script;
        }
    }
}

// A number given as text that is no whole number fails its operation with
// the text; it never runs as 0 (an empty loop, a capture that looks whole)
// or as the digits it starts with.
TEST(VexalNumberRanges, TextThatIsNoNumberIsRefusedWithTheText)
{
    REQUIRE_PROGRAM("/usr/bin/tshark");
    struct Case {
        std::string item;
        std::string err;
    };
    const Case cases[] = {
        {R"(["for", [0, "$UNDEFINED_ROUNDS"], "i", [["udp.send", "b"]]])", "for: Invalid number: $UNDEFINED_ROUNDS."},
        {R"(["for", ["abc", 3], "", [["udp.send", "b"]]])", "for: Invalid number: abc."},
        {R"(["for", [0, 3, "1x"], "", [["udp.send", "b"]]])", "for: Invalid number: 1x."},
        {R"(["for.session", [0, "12abc"], "", [["udp.send", "b"]]])", "for.session: Invalid number: 12abc."},
        {R"(["for.process", [0, ""], "", [{"sequence": [["udp.send", "b"]]}]])", "for.process: Invalid number: ."},
        {R"({"op": "for", "l.begin": 0, "l.end": "3 rounds", "l.name": "", "l.sequence": [["udp.send", "b"]]})",
         "for: Invalid number: 3 rounds."},
        {R"({"op": "for", "l.begin": 0, "l.end": 3, "l.step": "+1", "l.name": "", "l.sequence": []})",
         "for: Invalid number: +1."},
        {R"(["sys.time.sleep", "5000x"])", "sys.time.sleep: Invalid number: 5000x."},
        {R"({"op": "sys.time.sleep", "time": "1.5"})", "sys.time.sleep: Invalid number: 1.5."},
        {R"(["sys.time.drift", "abc"])", "sys.time.drift: Invalid number: abc."},
        {R"({"op": "sys.time.drift", "time": "$NO_SUCH_DRIFT"})", "sys.time.drift: Invalid number: $NO_SUCH_DRIFT."},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        const std::string script = UNIT_HEAD + R"("sequence": [["udp.send", "a"], )" + c.item + "]}";
        RunResult run = runVexal(dir, {"--out.file", dir.file("o.pcap")}, script);
        EXPECT_EQ(2, run.status) << script;
        EXPECT_EQ("ERROR: standard input: line 1: " + c.err + "\n", run.err) << script;
        // The datagram before the refused value, and nothing of the loop.
        EXPECT_EQ((std::vector<std::string>{"61"}), tsharkFields(dir, dir.file("o.pcap"), {"udp.payload"})) << script;
    }
    // The port of an endpoint is such a number too, read whole: the unit
    // fails at its first frame instead of sending from or to the digits the
    // text starts with.
    const Case ports[] = {
        {R"({"client": "10.0.0.1:4000x", "server": "10.0.0.2:7000")", "udp.send: Invalid number: 4000x."},
        {R"({"client": "10.0.0.1/24", "server": "10.0.0.2:$SERVER_PORT")",
         "udp.send: Invalid number: $SERVER_PORT."},
        {R"({"client": "10.0.0.1:-1x/24", "server": "10.0.0.2:7000")", "udp.send: Invalid number: -1x."},
        {R"({"client": "10.0.0.1", "server": "10.0.0.2:-1")", "udp.send: Number out of range (0 to 65535): -1."},
        {R"({"client": "10.0.0.1", "server": "10.0.0.2:70000")", "udp.send: Number out of range (0 to 65535): 70000."},
    };
    for (const Case& c : ports) {
        ScratchDir dir;
        const std::string script = c.item + R"(, "sequence": [["udp.send", "a"]]})";
        RunResult run = runVexal(dir, {"--out.file", dir.file("o.pcap")}, script);
        EXPECT_EQ(2, run.status) << script;
        EXPECT_EQ("ERROR: standard input: line 1: " + c.err + "\n", run.err) << script;
        EXPECT_TRUE(tsharkFields(dir, dir.file("o.pcap"), {"frame.number"}).empty()) << script;
    }
    // Numbers in text, with white space around them, from variables too.
    ScratchDir dir;
    RunResult run = runVexal(dir, {"--out.file", dir.file("o.pcap")},
                             UNIT_HEAD + R"("sequence": [["for", [" 0x1", "$ROUNDS\n", "01"], "", [["udp.send", "a"]]],
                                                          ["for", ["-2", "0"], "", [["udp.send", "b"]]],
                                                          ["sys.time.drift", " 010 "], ["sys.time.sleep", "0"]]})",
                             {"ROUNDS=3"});
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ(std::vector<std::string>({"61", "61", "62", "62"}), tsharkFields(dir, dir.file("o.pcap"), {"udp.payload"}));
}

TEST(VexalNumberRanges, LargestValuesStillWork)
{
    REQUIRE_PROGRAM("/usr/bin/tshark");
    ScratchDir dir;
    RunResult run = runVexal(dir, {"--out.file", dir.file("o.pcap"), "--pcap.stime", "2000-01-01 00:00:00"},
                             UNIT_HEAD + R"("sequence": [["udp.send", "a"], ["sys.time.drift", 4294967295],
                                                          ["sys.time.drift", "0xFFFFFFFF"], ["udp.send", "b"],
                                                          ["for", ["9223372036854775806", 9223372036854775807],
                                                           "i", [["sys.print", "$i"]]]]})");
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ("9223372036854775806\n", run.err);
    // Two drifts of 2^32 - 1 ms: 99 days, 10 hours, 55 minutes and 34.59 s.
    const std::vector<std::string> times = tsharkFields(dir, dir.file("o.pcap"), {"frame.time_epoch"});
    ASSERT_EQ(2u, times.size());
    EXPECT_EQ(946684800, std::stoll(times[0]));
    EXPECT_EQ(946684800 + 8589934, std::stoll(times[1]));
}

TEST(VexalNumberRanges, FrameTimesStayInsideThePcapRange)
{
    REQUIRE_PROGRAM("/usr/bin/capinfos");
    ScratchDir dir;
    RunResult run = runVexal(dir, {"--out.file", dir.file("o.pcap"), "--pcap.stime", "2106-02-07 06:28:00"},
                             UNIT_HEAD + R"("sequence": [["udp.send", "a"], ["sys.time.drift", 14000],
                                                          ["udp.send", "b"], ["sys.time.drift", 2000],
                                                          ["udp.send", "c"]]})");
    EXPECT_EQ(2, run.status);
    EXPECT_EQ("ERROR: standard input: line 1: udp.send: Frame time is beyond the pcap range (2106-02-07 06:28:15 "
              "GMT): 4294967296.\n",
              run.err);
    // The two frames up to the last second are kept, readable and in order.
    RunResult info = runCommand(dir, {"/usr/bin/capinfos", "-T", "-r", "-c", "-a", "-e", "-S", dir.file("o.pcap")}, "");
    ASSERT_EQ(0, info.status) << info.err;
    EXPECT_NE(std::string::npos, info.out.find("\t2\t4294967280")) << info.out;
    EXPECT_NE(std::string::npos, info.out.find("\t4294967294")) << info.out;
}

} // namespace
