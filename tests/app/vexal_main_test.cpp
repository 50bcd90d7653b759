// The command line, the usage text, exit statuses and the error line of the
// vexal program, judged from outside.
#include "vexal_program_test_support.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

using namespace vexaltest;

namespace {

// The exact usage text that ends standard error after --help and after every bad command line. A
// change to any option's wording in the program must be copied here, or every test that calls
// endsWithUsage fails.
const char* const USAGE_BLOCK =
    "Usage: vexal [options]\n"
    " where options are:\n"
    "   --thread.pool <n>          : Maximum number of threads for the thread pool.\n"
    "   --eth.src <mac>            : Default client MAC address.\n"
    "   --eth.dst <mac>            : Default server MAC address.\n"
    "   --in.file <file>           : Name of a script file which to generate packets. (default: stdin).\n"
    "   --out.file <file>          : Name of a file to which to save packets in PCAP. (default: stdout).\n"
    "   --out.eth <name>           : Name of a network interface to which to send packets.\n"
    "   --out.script <file>        : Name of a file to which to write the script data.\n"
    "   --line.speed <bps>         : Line speed (bps) in writing packets.\n"
    "   --response.interval <ms>   : Interval time for response.\n"
    "   --pcap.stime <time>        : Base time (GMT) for the pcap file. (YYYY-MM-DD HH:mm:ss)\n"
    "   --pcap.compression <level> : Compress the pcap file in gzip. Compression level is [0-9].\n"
    "   --help                     : Show help.\n";

const char* const UDP_UNIT = R"({"client": "10.0.0.1", "server": "10.0.0.2:7000", "sequence": [["udp.send", "x"]]})";

bool endsWithUsage(const std::string& text)
{
    const std::string block = USAGE_BLOCK;
    // The size check comes first: without it, text.size() - block.size() would wrap round as an
    // unsigned value for text shorter than the block.
    return text.size() >= block.size() && text.compare(text.size() - block.size(), block.size(), block) == 0;
}

// Help counts as an ended run rather than a success, so it returns status 1. Standard output stays
// empty, and standard error holds the version line, a blank line, then the usage.
TEST(VexalMain, HelpPrintsTheUsageAndExitsWithOne)
{
    ScratchDir dir;
    RunResult run = runVexal(dir, {"--help"});
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("", run.out);
    EXPECT_EQ(0u, run.err.find("vexal version 0.7.0"));
    EXPECT_NE(std::string::npos, run.err.find("\n\nUsage: vexal [options]\n"));
    EXPECT_TRUE(endsWithUsage(run.err)) << run.err;
}

TEST(VexalMain, BadCommandLinesPrintTheirMessageAndTheUsage)
{
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Each message must sit at offset 0 of standard error, and the usage must come after it.
    const Case cases[] = {
        {{"--bogus"}, "Unknown option: --bogus.\n"},
        {{"--out.file"}, "Missing parameter value for '--out.file'.\n"},
        {{"--out.file", "a", "--out.file", "b"}, "2 or more options are not allowed for '--out.file'.\n"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        RunResult run = runVexal(dir, c.args);
        EXPECT_EQ(1, run.status) << c.message;
        EXPECT_EQ(0u, run.err.find(c.message)) << run.err;
        EXPECT_TRUE(endsWithUsage(run.err)) << run.err;
    }
}

TEST(VexalMain, AValueThatLooksLikeAnOptionIsTakenAsTheValue)
{
    // The program runs through a shell inside the scratch folder, so the relative file name
    // "--help" is created there. Its size must be more than 24 bytes, the pcap file header, so at
    // least one record was written.
    ScratchDir dir;
    // "--help" is the file name here, so no usage is printed and the
    // capture goes to a file of that name.
    RunResult run = runCommand(dir, {"/bin/sh", "-c", "cd " + dir.path + " && " + programPath() + " --out.file --help"},
                               UDP_UNIT);
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ("", run.err);
    EXPECT_GT(readFile(dir.file("--help")).size(), 24u);
}

TEST(VexalMain, RunErrorsPrintOneLineAndExitWithTwo)
{
    struct Case {
        std::vector<std::string> args;
        std::string script;
        std::string line;
    };
    // Each run error must be the whole of standard error, a single line, with status 2.
    const Case cases[] = {
        {{}, "{} ,", "ERROR: standard input: line 1: Invalid JSON Value.\n"},
        {{}, R"({"sequence": [["udp.send", "x"]]})",
         "ERROR: standard input: line 1: udp.send: No value found for 'client'.\n"},
        {{}, R"({"client": "10.0.0.1", "server": "10.0.0.2:1", "sequence": [["udp.send"]]})",
         "ERROR: standard input: line 1: udp.send: Invalid args for 'udp.send' operation.\n"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        // The cases are const, so the arguments are copied before --out.file is added. Without
        // that option the capture would go to standard output.
        std::vector<std::string> args = c.args;
        args.push_back("--out.file");
        args.push_back(dir.file("out.pcap"));
        RunResult run = runVexal(dir, args, c.script);
        EXPECT_EQ(2, run.status) << c.line;
        EXPECT_EQ(c.line, run.err);
    }
}

TEST(VexalMain, AMissingInputFailsBeforeAnyInputIsRead)
{
    ScratchDir dir;
    writeFile(dir.file("a.json"), R"({"sequence": [["sys.print", "from a"]]})");
    RunResult run = runVexal(dir, {"--in.file", dir.file("a.json"), "--in.file", dir.file("missing.json"),
                                   "--out.file", dir.file("out.pcap")});
    // The first script's sys.print must be absent: the missing second input is found before a.json
    // runs.
    EXPECT_EQ(2, run.status);
    EXPECT_EQ(std::string::npos, run.err.find("from a")) << run.err;
    EXPECT_EQ(0u, run.err.find("ERROR: ")) << run.err;
    EXPECT_NE(std::string::npos, run.err.find("missing.json")) << run.err;
}

TEST(VexalMain, AFailedFinalWriteIsAnError)
{
    // Every write to /dev/full fails, so the last flush of the capture fails too. The test is
    // skipped where that device is not writable.
    if (access("/dev/full", W_OK) != 0)
        MISSING_PREREQUISITE() << "no /dev/full";
    // The empty string means no --pcap.compression, so the plain writer is tried; "6" tries the
    // gzip one.
    for (const char* compression : {"", "6"}) {
        ScratchDir dir;
        std::vector<std::string> args{"--out.file", "/dev/full"};
        if (*compression != '\0') {
            args.push_back("--pcap.compression");
            args.push_back(compression);
        }
        RunResult run = runVexal(dir, args, UDP_UNIT);
        EXPECT_EQ(2, run.status) << compression;
        EXPECT_EQ(0u, run.err.find("ERROR: ")) << run.err;
        EXPECT_EQ(1u, splitLines(run.err).size()) << run.err;
    }
}

TEST(VexalMain, WithoutOutputOptionsTheCaptureGoesToStandardOutput)
{
    ScratchDir dir;
    RunResult run = runVexal(dir, {"--pcap.stime", "2021-03-04 05:06:07"}, UDP_UNIT);
    ASSERT_EQ(0, run.status) << run.err;
    // Big-endian pcap magic, then one record of a 43-byte frame whose
    // timestamp is the start time.
    ASSERT_EQ(24u + 16u + 43u, run.out.size());
    // Byte 24 starts the first record header, whose first field is the seconds. 0x60406abf is
    // 1614834367, which is 2021-03-04 05:06:07 GMT. The 43-byte frame is 14 Ethernet, 20 IPv4, 8
    // UDP and 1 payload byte.
    EXPECT_EQ(std::string("\xa1\xb2\xc3\xd4", 4), run.out.substr(0, 4));
    EXPECT_EQ(std::string("\x60\x40\x6a\xbf", 4), run.out.substr(24, 4));
}

} // namespace
