// A UDP payload longer than one datagram is cut to what one datagram holds,
// and the first cut of each unit is reported.
#include "vexal_program_test_support.h"

#include <gtest/gtest.h>

using namespace vexaltest;

namespace {

TEST(VexalUdpCut, ALongPayloadIsCutToOneDatagramAndReportedOncePerUnit)
{
    REQUIRE_PROGRAM("/usr/bin/tshark");
    ScratchDir dir;
    // Three rounds of 3000 bytes per unit; exactly one datagram's worth goes
    // unreported.
    const std::string script =
        R"({"client": "10.0.0.1", "server": "10.0.0.2:7000", "sequence": [)"
        R"(["udp.send", "${rand.hex(1472)}"],)"
        R"(["for", [0, 3], "i", [["udp.send", "${rand.hex(3000)}"]]]]})"
        R"({"client": "2001:db8::1:4000", "server": "2001:db8::2:7000", "sequence": [)"
        R"(["udp.send", "${rand.hex(1452)}"],)"
        R"(["for", [0, 3], "i", [["udp.recv", "${rand.hex(3000)}"]]]]})";
    RunResult run = runVexal(dir, {"--out.file", dir.file("o.pcap")}, script);
    ASSERT_EQ(0, run.status) << run.err;
    EXPECT_EQ("WARNING: udp.send: a payload of 3000 bytes was cut to the 1472 bytes of one datagram.\n"
              "WARNING: udp.recv: a payload of 3000 bytes was cut to the 1452 bytes of one datagram.\n",
              run.err);
    // UDP length = 8 + payload; every datagram is whole and well-formed.
    const std::vector<std::string> lengths{"1480", "1480", "1480", "1480", "1460", "1460", "1460", "1460"};
    EXPECT_EQ(lengths, tsharkFields(dir, dir.file("o.pcap"), {"udp.length"}));
    EXPECT_TRUE(tsharkProblems(dir, dir.file("o.pcap")).empty());
}

} // namespace
