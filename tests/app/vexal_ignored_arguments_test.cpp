// Options end at the first argument that is not an option; what follows is
// ignored, and vexal says so instead of dropping it in silence.
#include "vexal_program_test_support.h"

#include <gtest/gtest.h>

using namespace vexaltest;

namespace {

const char* const UDP_UNIT = R"({"client": "10.0.0.1", "server": "10.0.0.2:7000", "sequence": [["udp.send", "x"]]})";

TEST(VexalIgnoredArguments, ABareFileNameIsNamedInOneWarning)
{
    REQUIRE_PROGRAM("/usr/bin/tshark");
    ScratchDir dir;
    const std::string script = dir.file("script.json");
    writeFile(script, R"({"client": "10.0.0.9", "server": "10.0.0.2:7000", "sequence": [["udp.send", "file"]]})");
    RunResult run = runVexal(dir, {"--pcap.stime", "2021-03-04 05:06:07", script, "--out.file", dir.file("x.pcap")},
                             UDP_UNIT);
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ("WARNING: Ignored '" + script + " --out.file " + dir.file("x.pcap") +
                  "' (the options end at the first argument that is not an option); to read the script " + script +
                  ", write --in.file " + script + "\n",
              run.err);
    // The rule itself holds: standard input was read, standard output written.
    EXPECT_NE(0, access(dir.file("x.pcap").c_str(), F_OK));
    writeFile(dir.file("out.pcap"), run.out);
    EXPECT_EQ(std::vector<std::string>{"10.0.0.1"}, tsharkFields(dir, dir.file("out.pcap"), {"ip.src"}));
}

TEST(VexalIgnoredArguments, NoWarningWithoutIgnoredArguments)
{
    ScratchDir dir;
    RunResult run = runVexal(dir, {"--out.file", dir.file("x.pcap")}, UDP_UNIT);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("", run.err);
}

} // namespace
