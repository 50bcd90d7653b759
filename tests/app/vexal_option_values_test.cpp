// Every option value is checked before vexal opens, creates or truncates a
// file or reads a script: a bad value is a bad command line.
#include "vexal_program_test_support.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace vexaltest;

namespace {

const char* const PRECIOUS = "precious\n";

// A script that says when it was read, and writes one frame.
const char* const SCRIPT = R"({"client": "10.0.0.1", "server": "10.0.0.2:7000",
                               "sequence": [["sys.print", "the script was read"], ["udp.send", "x"]]})";

bool endsWithUsage(const std::string& text)
{
    const std::string last = "   --help                     : Show help.\n";
    return text.size() >= last.size() && text.compare(text.size() - last.size(), last.size(), last) == 0;
}

// A bad command line: the message, then the usage, status 1, and no script
// read.
void expectRefused(const RunResult& run, const std::string& message)
{
    EXPECT_EQ(1, run.status) << message;
    EXPECT_EQ(0u, run.err.find(message + "\n")) << run.err;
    EXPECT_TRUE(endsWithUsage(run.err)) << run.err;
    EXPECT_EQ(std::string::npos, run.err.find("the script was read")) << run.err;
}

TEST(VexalOptionValues, ABadValueLeavesEveryFileAsItWas)
{
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--line.speed", "abc"}, "--line.speed: Invalid unsigned integer format: abc."},
        {{"--line.speed", "4294967296"}, "--line.speed: Invalid unsigned integer format: 4294967296."},
        {{"--response.interval", "-5"}, "--response.interval: Invalid unsigned integer format: -5."},
        {{"--pcap.compression", "10"}, "--pcap.compression: Invalid compression level: level = 10."},
        {{"--pcap.compression", "4294967295"}, "--pcap.compression: Invalid compression level: level = 4294967295."},
        {{"--pcap.compression", "six"}, "--pcap.compression: Invalid unsigned integer format: six."},
        {{"--thread.pool", "x"}, "--thread.pool: Invalid unsigned integer format: x."},
        {{"--thread.pool", "100000"}, "--thread.pool: Too many threads: 100000 (at most 1024)."},
        {{"--eth.src", "00:11:22"}, "--eth.src: Invalid MAC address: 00:11:22."},
        {{"--eth.dst", "00:11:22:33:44:zz"}, "--eth.dst: Invalid MAC address: 00:11:22:33:44:zz."},
        {{"--pcap.stime", "2020-13-45"}, "--pcap.stime: Invalid date: '2020-13-45'."},
        {{"--pcap.stime", "1969-12-31 23:59:59"}, "--pcap.stime: Out of the posix time range"},
        {{"--pcap.stime", "2106-02-07 06:28:16"},
         "--pcap.stime: Out of the pcap time range (1970-01-01 00:00:00 to 2106-02-07 06:28:15 GMT)"},
        {{"--pcap.stime", "2200-01-01 00:00:00"},
         "--pcap.stime: Out of the pcap time range (1970-01-01 00:00:00 to 2106-02-07 06:28:15 GMT)"},
        // The last value is checked even when the first ones are fine.
        {{"--thread.pool", "4", "--eth.src", "00:11:22:33:44:55", "--response.interval", "1e3"},
         "--response.interval: Invalid unsigned integer format: 1e3."},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        writeFile(dir.file("o.pcap"), PRECIOUS);
        writeFile(dir.file("copy.json"), PRECIOUS);
        writeFile(dir.file("in.json"), R"({"sequence": [["sys.print", "the script was read"]]})");
        std::vector<std::string> args = c.args;
        const std::vector<std::string> files{"--in.file",  dir.file("in.json"),      "--out.file",
                                             dir.file("o.pcap"), "--out.script", dir.file("copy.json")};
        args.insert(args.end(), files.begin(), files.end());
        RunResult run = runVexal(dir, args);
        expectRefused(run, c.message);
        EXPECT_EQ(PRECIOUS, readFile(dir.file("o.pcap"))) << c.message;
        EXPECT_EQ(PRECIOUS, readFile(dir.file("copy.json"))) << c.message;
    }
}

// An output that is one of the scripts, under its own name or through a
// symbolic or hard link, is refused before it could be truncated.
TEST(VexalOptionValues, AnOutputThatIsAnInputIsRefused)
{
    REQUIRE_PROGRAM("/usr/bin/sha256sum");
    const std::string script = SCRIPT;
    struct Case {
        const char* option;
        // The name the output is given: the input itself, a link to it, or
        // the input seen from another directory.
        const char* output;
    };
    const Case cases[] = {
        {"--out.file", "in.json"},  {"--out.script", "in.json"}, {"--out.file", "symlink.json"},
        {"--out.script", "hardlink.json"}, {"--out.file", "sub/../in.json"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        writeFile(dir.file("other.json"), "[]");
        writeFile(dir.file("in.json"), script);
        ASSERT_EQ(0, symlink(dir.file("in.json").c_str(), dir.file("symlink.json").c_str()));
        ASSERT_EQ(0, link(dir.file("in.json").c_str(), dir.file("hardlink.json").c_str()));
        ASSERT_EQ(0, mkdir(dir.file("sub").c_str(), 0700));
        const RunResult before = runCommand(dir, {"/usr/bin/sha256sum", dir.file("in.json")}, "");
        ASSERT_EQ(0, before.status) << before.err;
        const std::string output = dir.file(c.output);
        RunResult run = runVexal(dir, {"--in.file", dir.file("other.json"), "--in.file", dir.file("in.json"),
                                       c.option, output});
        expectRefused(run, std::string(c.option) + " " + output + " is the same file as --in.file " +
                               dir.file("in.json") + ": the script would be overwritten.");
        EXPECT_EQ("", run.out) << c.option << " " << c.output;
        const RunResult after = runCommand(dir, {"/usr/bin/sha256sum", dir.file("in.json")}, "");
        EXPECT_EQ(before.out, after.out) << c.option << " " << c.output;
    }
    // Outputs beside the script, existing or not, are still written.
    ScratchDir dir;
    writeFile(dir.file("in.json"), script);
    writeFile(dir.file("old.pcap"), PRECIOUS);
    RunResult run = runVexal(dir, {"--in.file", dir.file("in.json"), "--out.file", dir.file("old.pcap"),
                                   "--out.script", dir.file("new.json")});
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ(script, readFile(dir.file("in.json")));
    EXPECT_NE(PRECIOUS, readFile(dir.file("old.pcap")));
    EXPECT_NE("", readFile(dir.file("new.json")));
}

// The capture and the script copy in one file would leave neither readable:
// the two outputs are compared with each other before either is opened,
// whether the file exists or not. An include of an output, which the run
// emptied when it started, is a script error instead of an empty include.
TEST(VexalOptionValues, TheCaptureAndTheScriptCopyNeverShareAFile)
{
    REQUIRE_PROGRAM("/usr/bin/capinfos");
    const std::string script = SCRIPT;
    struct Case {
        // Names inside the folder out/, which holds x.pcap (PRECIOUS), a
        // symbolic and a hard link to it, a dangling link to new.pcap and
        // the folder sub/.
        const char* capture;
        const char* copy;
        // --out.script comes first on the command line.
        bool copyFirst;
    };
    const Case cases[] = {
        {"x.pcap", "x.pcap", false},         {"x.pcap", "x.pcap", true},
        {"x.pcap", "symlink.pcap", false},   {"hardlink.pcap", "x.pcap", true},
        {"new.pcap", "./new.pcap", false},   {"sub/../new.pcap", "new.pcap", true},
        {"dangling.pcap", "new.pcap", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.capture) + " / " + c.copy + (c.copyFirst ? " (copy first)" : ""));
        ScratchDir dir;
        writeFile(dir.file("in.json"), script);
        const std::string out = dir.file("out");
        ASSERT_EQ(0, mkdir(out.c_str(), 0700));
        ASSERT_EQ(0, mkdir((out + "/sub").c_str(), 0700));
        writeFile(out + "/x.pcap", PRECIOUS);
        ASSERT_EQ(0, symlink("x.pcap", (out + "/symlink.pcap").c_str()));
        ASSERT_EQ(0, link((out + "/x.pcap").c_str(), (out + "/hardlink.pcap").c_str()));
        ASSERT_EQ(0, symlink("new.pcap", (out + "/dangling.pcap").c_str()));
        const RunResult listed = runCommand(dir, {"/bin/ls", "-A", out}, "");
        const std::string capture = out + "/" + c.capture;
        const std::string copy = out + "/" + c.copy;
        std::vector<std::string> args{"--in.file", dir.file("in.json"), "--out.file", capture};
        args.insert(c.copyFirst ? args.begin() : args.end(), {"--out.script", copy});
        RunResult run = runVexal(dir, args);
        expectRefused(run, "--out.script " + copy + " is the same file as --out.file " + capture +
                               ": the capture would be overwritten.");
        EXPECT_EQ(PRECIOUS, readFile(out + "/x.pcap"));
        EXPECT_EQ(listed.out, runCommand(dir, {"/bin/ls", "-A", out}, "").out);
    }

    // Distinct outputs side by side, one of them new, are both written.
    ScratchDir dir;
    writeFile(dir.file("in.json"), script);
    writeFile(dir.file("x.pcap"), PRECIOUS);
    RunResult run = runVexal(dir, {"--in.file", dir.file("in.json"), "--out.file", dir.file("x.pcap"),
                                   "--out.script", dir.file("x.pcap.json")});
    EXPECT_EQ(0, run.status) << run.err;
    const RunResult info = runCommand(dir, {"/usr/bin/capinfos", "-M", "-c", dir.file("x.pcap")}, "");
    EXPECT_NE(std::string::npos, info.out.find("Number of packets:   1")) << info.out << info.err;
    EXPECT_NE(std::string::npos, readFile(dir.file("x.pcap.json")).find("the script was read"));

    struct Include {
        const char* option;
        // The name the include gives the output, relative to the working
        // directory, which is the scratch folder.
        const char* included;
    };
    const Include includes[] = {{"--out.file", "inc.json"}, {"--out.script", "./inc.json"}};
    for (const Include& include : includes) {
        SCOPED_TRACE(include.option);
        writeFile(dir.file("inc.json"), script);
        writeFile(dir.file("main.json"), std::string(R"({"include": ")") + include.included + "\"}\n");
        RunResult included = runCommand(dir,
                                        {"/bin/sh", "-c",
                                         "cd \"$0\" && exec \"$1\" --in.file main.json \"$2\" inc.json",
                                         dir.path, programPath(), include.option},
                                        "");
        EXPECT_EQ(2, included.status);
        EXPECT_EQ("ERROR: main.json: line 1: include " + std::string(include.included) + " is the same file as " +
                      include.option + " inc.json, which this run writes: it was emptied when the run started.\n",
                  included.err);
    }
    // Another include still runs.
    writeFile(dir.file("inc.json"), script);
    RunResult other = runCommand(
        dir, {"/bin/sh", "-c", "cd \"$0\" && exec \"$1\" --in.file main.json --out.file o.pcap", dir.path, programPath()},
        "");
    EXPECT_EQ(0, other.status) << other.err;
    EXPECT_EQ("the script was read\n", other.err);
    const RunResult otherInfo = runCommand(dir, {"/usr/bin/capinfos", "-M", "-c", dir.file("o.pcap")}, "");
    EXPECT_NE(std::string::npos, otherInfo.out.find("Number of packets:   1")) << otherInfo.out << otherInfo.err;
}

TEST(VexalOptionValues, ABadValueWritesNothingToStandardOutput)
{
    ScratchDir dir;
    RunResult run = runVexal(dir, {"--pcap.compression", "10"},
                             R"({"client": "10.0.0.1", "server": "10.0.0.2:7000", "sequence": [["udp.send", "x"]]})");
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("", run.out);
}

TEST(VexalOptionValues, TheEdgesOfThePcapTimeRangeAreTimestampsTsharkReads)
{
    REQUIRE_PROGRAM("/usr/bin/tshark");
    struct Case {
        const char* start;
        const char* epoch;
    };
    const Case cases[] = {
        {"1970-01-01 00:00:00", "0.000000000"},
        {"2106-02-07 06:28:15", "4294967295.000000000"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        RunResult run = runVexal(dir, {"--pcap.stime", c.start, "--out.file", dir.file("o.pcap")},
                                 R"({"client": "10.0.0.1", "server": "10.0.0.2:7000", "sequence": [["udp.send", "x"]]})");
        ASSERT_EQ(0, run.status) << run.err;
        EXPECT_EQ(std::vector<std::string>{c.epoch}, tsharkFields(dir, dir.file("o.pcap"), {"frame.time_epoch"}))
            << c.start;
    }
}

} // namespace
