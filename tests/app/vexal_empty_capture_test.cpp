// A run that writes no frame still leaves a capture: the pcap header alone,
// gzip-framed when asked for, which tshark and capinfos read as 0 packets.
#include "vexal_program_test_support.h"

#include <gtest/gtest.h>

using namespace vexaltest;

namespace {

// Expected file contents, compared byte for byte. The length is passed because the bytes include
// zeros that would end a C string early.
const std::string PCAP_HEADER("\xa1\xb2\xc3\xd4\x00\x02\x00\x04\x00\x00\x00\x00\x00\x00\x00\x00"
                              "\x00\x00\xff\xff\x00\x00\x00\x01",
                              24);

TEST(VexalEmptyCapture, ARunWithoutFramesWritesTheHeaderAlone)
{
    // Both tools are needed for the checks further down.
    REQUIRE_PROGRAM("/usr/bin/tshark");
    REQUIRE_PROGRAM("/usr/bin/capinfos");
    // Each script leads to no frame, from empty input to a sequence with nothing in it.
    const char* const scripts[] = {
        "",
        R"(["a comment", "another comment"])",
        R"({"client": "10.0.0.1", "server": "10.0.0.2:7000", "sequence": [["for", [0, 0], "i", [["udp.send", "x"]]]]})",
        R"({"client": "10.0.0.1", "server": "10.0.0.2:7000", "sequence": []})",
    };
    for (const char* script : scripts) {
        // Every script runs to a file and to standard output, plain and gzip, for sixteen runs in
        // all, each in its own scratch directory.
        for (const bool toFile : {true, false}) {
            for (const bool gzip : {false, true}) {
                ScratchDir dir;
                std::vector<std::string> args;
                if (toFile)
                    args = {"--out.file", dir.file("o.pcap")};
                if (gzip)
                    args.insert(args.end(), {"--pcap.compression", "6"});
                RunResult run = runVexal(dir, args, script);
                ASSERT_EQ(0, run.status) << run.err;
                const std::string context = std::string(script) + (toFile ? " to a file" : " to stdout") +
                                            (gzip ? ", gzip" : "");
                // Standard output is saved under the same name, so every case is checked from the
                // file.
                if (!toFile)
                    writeFile(dir.file("o.pcap"), run.out);
                if (gzip) {
                    // The gzip case is checked after decompression, so the header must sit inside
                    // the gzip frame.
                    RunResult plain = runCommand(dir, {"/bin/gzip", "-dc", dir.file("o.pcap")}, "");
                    EXPECT_EQ(0, plain.status) << context << ": " << plain.err;
                    EXPECT_EQ(PCAP_HEADER, plain.out) << context;
                } else {
                    EXPECT_EQ(PCAP_HEADER, readFile(dir.file("o.pcap"))) << context;
                }
                // capinfos must read the file and count no packets, and tshark must list no frame
                // numbers.
                RunResult info = runCommand(dir, {"/usr/bin/capinfos", "-M", "-c", dir.file("o.pcap")}, "");
                EXPECT_EQ(0, info.status) << context << ": " << info.err;
                EXPECT_NE(std::string::npos, info.out.find("Number of packets:   0")) << context << ": " << info.out;
                EXPECT_TRUE(tsharkFields(dir, dir.file("o.pcap"), {"frame.number"}).empty()) << context;
            }
        }
    }
}

} // namespace
