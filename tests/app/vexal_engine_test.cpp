// Script reading, include expansion, the script copy, `global` and
// `default` sections, the thread pool and the capture outputs, judged by
// running the program and reading its output with outside tools.
#include "vexal_program_test_support.h"

#include <gtest/gtest.h>

using namespace vexaltest;

namespace {

// A unit that prints its text on standard error: the order of these lines
// shows the order in which units ran.
std::string printUnit(const std::string& text)
{
    // Builds one unit with no trailing newline, so callers can set units back to back. The text
    // goes into a JSON string as it is, so it must hold no quote or backslash.
    return R"({"client": "10.0.0.1", "server": "10.0.0.2:9", "sequence": [["sys.print", ")" + text + R"("]]})";
}

// The script opens with the UTF-8 byte-order mark and puts two units with nothing between them. It
// then has white space with a carriage return, then a string, a number, true and null. Only the
// three units print, and the lone scalars neither print nor fail the run. A script of white space
// alone also ends with status 0 and no output.
TEST(VexalEngine, ValuesFollowEachOtherWithOrWithoutWhiteSpace)
{
    ScratchDir dir;
    const std::string script = "\xEF\xBB\xBF" + printUnit("one") + printUnit("two") + " \t\r\n" + printUnit("three") +
                               "\n\"a string\" 42 true null";
    RunResult run = runVexal(dir, {"--out.file", dir.file("o.pcap")}, script);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("one\ntwo\nthree\n", run.err);

    RunResult empty = runVexal(dir, {"--out.file", dir.file("e.pcap")}, " \n\t ");
    EXPECT_EQ(0, empty.status);
    EXPECT_EQ("", empty.err);
}

TEST(VexalEngine, ParseErrorsNameTheLineOfTheirInput)
{
    ScratchDir dir;
    writeFile(dir.file("broken.json"), "{\r\n  \"a\": 1,\r\n  \"b\": }\n");
    struct Case {
        std::string script;
        std::string line;
    };
    const Case cases[] = {
        {"{}\n{}\r\n\r\n{\"a\": [1,\n 2,,]}", "ERROR: standard input: line 5: Invalid JSON Value.\n"},
        {"{} , {}", "ERROR: standard input: line 1: Invalid JSON Value.\n"},
        {"\n\n{\"include\": \"" + dir.file("broken.json") + "\"}",
         "ERROR: " + dir.file("broken.json") + ": line 3: Invalid JSON Value.\n"},
    };
    for (const Case& c : cases) {
        RunResult run = runVexal(dir, {"--out.file", dir.file("o.pcap")}, c.script);
        EXPECT_EQ(2, run.status);
        EXPECT_EQ(c.line, run.err) << c.script;
    }
}

// The expected output shows four things. The include list runs a.json and then b.json. The object
// holding include never runs its own sequence. The include inside b.json is not followed, since a1
// and a2 appear only once.
TEST(VexalEngine, IncludeIsExpandedOneLevelDeepInFileOrder)
{
    ScratchDir dir;
    writeFile(dir.file("a.json"), printUnit("a1") + printUnit("a2"));
    writeFile(dir.file("b.json"),
              printUnit("b1") + R"({"include": ")" + dir.file("a.json") + R"("})" + printUnit("b2"));
    const std::string script = R"({"include": [")" + dir.file("a.json") + R"(", ")" + dir.file("b.json") +
                               R"("], "client": "10.0.0.1", "server": "10.0.0.2:9",
                                  "sequence": [["sys.print", "never"]]})" +
                               printUnit("last");
    RunResult run = runVexal(dir, {"--out.file", dir.file("o.pcap"), "--out.script", dir.file("copy.json")}, script);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("a1\na2\nb1\nb2\nlast\n", run.err);

    REQUIRE_PROGRAM("/usr/bin/python3");
    // The copy holds the values as dispatched, back to back: the include
    // object of b.json stays as it was, the top-level one is replaced.
    const std::string copy = readFile(dir.file("copy.json"));
    EXPECT_EQ(std::string::npos, copy.find("never"));
    // raw_decode does not skip white space, so the loop only gets through a copy whose values
    // abut. It prints the value count, how many values carry an include key, whether the text ends
    // with a brace and whether it holds a blank line. The six values are a1, a2, b1, b.json's
    // include object, b2 and last.
    writeFile(dir.file("check.py"), R"(import json, sys
text = open(sys.argv[1], encoding="utf-8").read()
decoder = json.JSONDecoder()
values, pos = [], 0
while pos < len(text):
    value, pos = decoder.raw_decode(text, pos)
    values.append(value)
print(len(values), sum(1 for v in values if "include" in v), text.endswith("}"), "\n\n" in text)
)");
    RunResult check = runCommand(dir, {"/usr/bin/python3", dir.file("check.py"), dir.file("copy.json")}, "");
    EXPECT_EQ(0, check.status) << check.err;
    EXPECT_EQ("6 1 True False\n", check.out);
}

// Each value is written with two spaces per level, members sorted by name and one array element
// per line. The next value follows the closing brace with no separator, and nothing trails the
// last, as `}7` shows. An object that is no unit and a bare number are still copied.
TEST(VexalEngine, ScriptCopyIsIndentedWithMembersInNameOrder)
{
    ScratchDir dir;
    RunResult run = runVexal(dir, {"--out.file", dir.file("o.pcap"), "--out.script", dir.file("copy.json")},
                             R"({"b": [1, "x"], "a": {"d": true, "c": null}} 7)");
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("{\n  \"a\": {\n    \"c\": null,\n    \"d\": true\n  },\n  \"b\": [\n    1,\n    \"x\"\n  ]\n}7",
              readFile(dir.file("copy.json")));
}

// Traced through the expected lines: global replaces the inherited HOME, and H can use the G set
// just before it. Default adds D but does not override the global G. A default inside a list
// reaches the later units of that list, nested lists included. A unit's own environment beats
// global. After the list, D is back to default. In the second input file D is unset and printed
// literally, while G still holds.
TEST(VexalEngine, GlobalAndDefaultShapeTheVariablesOfLaterUnits)
{
    ScratchDir dir;
    const std::string script =
        R"({"global": {"environment": {"G": "global", "HOME": "replaced", "H": "${G}-h"}}}
           {"default": {"environment": {"D": "default", "G": "ignored"}}}
           {"client": "10.0.0.1", "server": "10.0.0.2:9",
            "sequence": [["sys.print", "$G $H $D $HOME"]]}
           [{"default": {"environment": {"D": "list"}}, "client": "10.0.0.1", "server": "10.0.0.2:9",
             "sequence": [["sys.print", "$D"]]},
            [{"client": "10.0.0.1", "server": "10.0.0.2:9", "sequence": [["sys.print", "nested $D"]]}]]
           {"client": "10.0.0.1", "server": "10.0.0.2:9", "environment": {"G": "own"},
            "sequence": [["sys.print", "$G $D"]]})";
    writeFile(dir.file("second.json"),
              R"({"client": "10.0.0.1", "server": "10.0.0.2:9", "sequence": [["sys.print", "[$D] $G"]]})");
    writeFile(dir.file("first.json"), script);
    RunResult run = runVexal(dir, {"--out.file", dir.file("o.pcap"), "--in.file", dir.file("first.json"),
                                   "--in.file", dir.file("second.json")},
                             "", {"HOME=/root"});
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ("global global-h default replaced\nlist\nnested list\nown default\n[$D] global\n", run.err);
}

TEST(VexalEngine, GatewaysChooseTheServerMac)
{
    REQUIRE_PROGRAM("/usr/bin/tshark");
    ScratchDir dir;
    // 02 and the first five bytes of MD5(10.0.0.254), of MD5(10.0.0.9) and
    // of MD5(192.0.2.1).
    const std::string script =
        R"({"global": {"config": {"net.gateways": ["10.0.0.254/24"]}}}
           {"client": "10.0.0.5/24", "server": "192.0.2.1:80", "sequence": [["udp.send", "x"]]}
           {"client": "10.0.0.5/24", "server": "10.0.0.9:80", "sequence": [["udp.send", "x"]]}
           {"global": {"config": {"net.gateways": []}}}
           {"client": "10.0.0.5/24", "server": "192.0.2.1:80", "sequence": [["udp.send", "x"]]})";
    RunResult run = runVexal(dir, {"--out.file", dir.file("o.pcap")}, script);
    ASSERT_EQ(0, run.status) << run.err;
    RunResult digests = runCommand(
        dir,
        {"/usr/bin/python3", "-c",
         "import hashlib, socket\n"
         "for a in ['10.0.0.254', '10.0.0.9', '192.0.2.1']:\n"
         "    d = hashlib.md5(socket.inet_aton(a)).digest()[:5]\n"
         "    print('02:' + ':'.join('%02x' % b for b in d))\n"},
        "");
    const std::vector<std::string> macs = splitLines(digests.out);
    ASSERT_EQ(3u, macs.size());
    const std::vector<std::string> frames = tsharkFields(dir, dir.file("o.pcap"), {"eth.dst"});
    EXPECT_EQ((std::vector<std::string>{macs[0], macs[1], macs[2]}), frames);
}

// Fifty single-send units give fifty frames. gzip -t checks that the compressed stream is whole.
// -S makes capinfos report the start as seconds since the epoch, which is matched as a substring.
TEST(VexalEngine, StartTimeAndGzipCaptureAreReadByTheTools)
{
    REQUIRE_PROGRAM("/usr/bin/capinfos");
    ScratchDir dir;
    std::string script;
    for (int i = 0; i < 50; ++i)
        script += R"({"client": "10.0.0.1", "server": "10.0.0.2:7000", "sequence": [["udp.send", "abc"]]})";
    RunResult run = runVexal(dir,
                             {"--out.file", dir.file("o.pcap.gz"), "--pcap.compression", "9", "--pcap.stime",
                              "2020-02-29 23:59:58"},
                             script);
    ASSERT_EQ(0, run.status) << run.err;
    RunResult gzip = runCommand(dir, {"/bin/gzip", "-t", dir.file("o.pcap.gz")}, "");
    EXPECT_EQ(0, gzip.status) << gzip.err;
    RunResult info = runCommand(dir, {"/usr/bin/capinfos", "-c", "-a", "-S", dir.file("o.pcap.gz")}, "",
                                {"TZ=UTC"});
    EXPECT_EQ(0, info.status) << info.err;
    EXPECT_NE(std::string::npos, info.out.find("Number of packets:   50")) << info.out;
    EXPECT_NE(std::string::npos, info.out.find("1583020798")) << info.out;
}

// A script file large enough that the heap room for its values is reserved
// before it is read (as a file named on the command line or as an include)
// sends what the same text sends from standard input, where nothing is
// reserved.
TEST(VexalEngine, ALargeScriptFileSendsWhatItsTextSendsFromStandardInput)
{
    REQUIRE_PROGRAM("/usr/bin/tshark");
    ScratchDir dir;
    std::string script = "[";
    // Adds units until the text reaches 2 MiB (2 << 20 bytes). Client hosts run from 1 to 250, and
    // each payload is its index plus 80 to 129 x characters, so frames differ.
    for (int i = 0; script.size() < (size_t(2) << 20); ++i) {
        script += std::string(i > 0 ? ",\n" : "") + R"({"client": "10.1.)" + std::to_string(i / 250 % 250) + "." +
                  std::to_string(i % 250 + 1) + R"(:40000", "server": "10.2.0.1:7000", "sequence": [["udp.send", ")" +
                  std::to_string(i) + " " + std::string(80 + i % 50, 'x') + R"("]]})";
    }
    script += "]\n";
    writeFile(dir.file("large.json"), script);
    const std::vector<std::string> fields = {"frame.len", "ip.src", "ip.dst", "udp.srcport", "udp.dstport", "data.data"};

    RunResult fromStdin = runVexal(dir, {"--out.file", dir.file("stdin.pcap")}, script);
    ASSERT_EQ(0, fromStdin.status) << fromStdin.err;
    // Standard input is the reference. The file and include runs below must give the same decoded
    // fields in the same order, and more than 10000 frames shows the whole text went out.
    const std::vector<std::string> expected = tsharkFields(dir, dir.file("stdin.pcap"), fields);
    ASSERT_GT(expected.size(), 10000u);

    RunResult fromFile = runVexal(dir, {"--in.file", dir.file("large.json"), "--out.file", dir.file("file.pcap")});
    ASSERT_EQ(0, fromFile.status) << fromFile.err;
    EXPECT_EQ(expected, tsharkFields(dir, dir.file("file.pcap"), fields));

    RunResult included = runVexal(dir, {"--out.file", dir.file("include.pcap")},
                                  R"({"include": ")" + dir.file("large.json") + R"("})");
    ASSERT_EQ(0, included.status) << included.err;
    EXPECT_EQ(expected, tsharkFields(dir, dir.file("include.pcap"), fields));
}

TEST(VexalEngine, PoolRunsEveryUnitAndWaitsForThem)
{
    REQUIRE_PROGRAM("/usr/bin/tshark");
    ScratchDir dir;
    std::string script;
    // Ten sleeping single units plus the array's three give the 13 frames expected, so the program
    // exits only after every pooled unit has sent.
    for (int i = 0; i < 10; ++i)
        script += R"({"client": "10.0.0.)" + std::to_string(i + 1) +
                  R"(", "server": "10.0.1.1:7000", "sequence": [["sys.time.sleep", 30], ["udp.send", "x"]]})";
    // One array is one task: its three units run one after another.
    script += R"([{"client": "10.0.2.1", "server": "10.0.1.1:7000", "sequence": [["udp.send", "1"]]},
                  {"client": "10.0.2.1", "server": "10.0.1.1:7000", "sequence": [["udp.send", "2"]]},
                  {"client": "10.0.2.1", "server": "10.0.1.1:7000", "sequence": [["udp.send", "3"]]}])";
    RunResult run = runVexal(dir, {"--thread.pool", "4", "--out.file", dir.file("o.pcap")}, script);
    ASSERT_EQ(0, run.status) << run.err;
    std::vector<std::string> frames = tsharkFields(dir, dir.file("o.pcap"), {"ip.src", "data.data"});
    EXPECT_EQ(13u, frames.size());
    std::vector<std::string> fromArray;
    for (const std::string& frame : frames) {
        // Keeps only frames from the array's client, found as a prefix match. tshark prints
        // data.data as hex, so payloads 1, 2 and 3 read as 31, 32 and 33, and their capture order
        // shows the array's units ran in turn.
        if (frame.rfind("10.0.2.1|", 0) == 0)
            fromArray.push_back(frame);
    }
    EXPECT_EQ((std::vector<std::string>{"10.0.2.1|31", "10.0.2.1|32", "10.0.2.1|33"}), fromArray);
    EXPECT_TRUE(tsharkProblems(dir, dir.file("o.pcap")).empty());
}

TEST(VexalEngine, PoolUnitErrorsArePrintedOnceAndFailTheRun)
{
    ScratchDir dir;
    const std::string script =
        R"([[{"client": "10.0.0.1", "server": "10.0.0.2:9", "sequence": [["udp.send"]]}]]
           {"client": "10.0.0.1", "server": "10.0.0.2:9", "sequence": [["sys.time.sleep", 50], ["sys.print", "still runs"]]})";
    RunResult run = runVexal(dir, {"--thread.pool", "2", "--out.file", dir.file("o.pcap")}, script);
    EXPECT_EQ(2, run.status);
    const std::vector<std::string> lines = splitLines(run.err);
    ASSERT_EQ(2u, lines.size()) << run.err;
    EXPECT_EQ("ERROR: standard input: line 1: udp.send: Invalid args for 'udp.send' operation.", lines[0])
        << "the place of the unit in its nested list";
    EXPECT_EQ("still runs", lines[1]);
}

TEST(VexalEngine, AnErrorOnTheMainThreadWaitsForThePoolAndKeepsItsFrames)
{
    REQUIRE_PROGRAM("/usr/bin/capinfos");
    ScratchDir dir;
    // The units on the pool are still writing when the script turns out
    // broken; their frames reach the closed, complete gzip capture.
    std::string script;
    for (int i = 0; i < 3; ++i)
        script += R"({"client": "10.0.0.1", "server": "10.0.0.2:9",
                      "sequence": [["sys.time.sleep", 200], ["for", [0, 20], "", [["udp.send", "x"]]]]})";
    script += "{ broken";
    RunResult run = runVexal(dir,
                             {"--thread.pool", "4", "--pcap.compression", "1", "--out.file", dir.file("o.pcap.gz")},
                             script);
    EXPECT_EQ(2, run.status);
    // Only the parse error is printed, yet the gzip file passes its test and holds all 60 frames,
    // so the pooled units finished writing before the capture closed.
    EXPECT_EQ("ERROR: standard input: line 4: Invalid JSON Value.\n", run.err);
    RunResult gzip = runCommand(dir, {"/bin/gzip", "-t", dir.file("o.pcap.gz")}, "");
    EXPECT_EQ(0, gzip.status) << gzip.err;
    RunResult info = runCommand(dir, {"/usr/bin/capinfos", "-c", dir.file("o.pcap.gz")}, "");
    EXPECT_NE(std::string::npos, info.out.find("Number of packets:   60")) << info.out;
}

} // namespace
