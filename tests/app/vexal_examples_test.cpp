// Every bundled example script runs as it stands and writes well-formed
// frames.
#include "vexal_program_test_support.h"

#include <gtest/gtest.h>

#include <regex>

using namespace vexaltest;

namespace {

// Bytes of a tshark hex field (with or without ':' between the bytes).
std::string fromHex(const std::string& field)
{
    std::string hex;
    for (char c : field) {
        if (c != ':')
            hex.push_back(c);
    }
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::vector<std::string> examplePaths()
{
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(VEXAL_SOURCE_DIR) + "/examples")) {
        if (entry.path().extension() == ".json")
            paths.push_back(entry.path().string());
    }
    return paths;
}

TEST(VexalExamples, EveryExampleRunsCleanly)
{
    REQUIRE_PROGRAM("/usr/bin/tshark");
    size_t count = 0;
    for (const std::string& path : examplePaths()) {
        ++count;
        ScratchDir dir;
        RunResult run = runVexal(dir, {"--in.file", path, "--out.file", dir.file("o.pcap")});
        EXPECT_EQ(0, run.status) << path << ": " << run.err;
        EXPECT_EQ(std::string::npos, run.err.find("ERROR")) << path;
        EXPECT_FALSE(tsharkFields(dir, dir.file("o.pcap"), {"frame.number"}).empty()) << path;
        EXPECT_TRUE(tsharkProblems(dir, dir.file("o.pcap")).empty()) << path;
    }
    EXPECT_GE(count, 1u);
}

// A name followed by '.' or '-' (or any other name character) must be
// braced; an example that forgets it sends "$name" as it stands. Only clear
// payloads can show it.
TEST(VexalExamples, NoVariableReachesAFrameUnexpanded)
{
    REQUIRE_PROGRAM("/usr/bin/tshark");
    const std::regex reference("\\$(\\{[^}]*\\}|[A-Za-z0-9_.-]+)");
    for (const std::string& path : examplePaths()) {
        ScratchDir dir;
        RunResult run = runVexal(dir, {"--in.file", path, "--out.file", dir.file("o.pcap")});
        ASSERT_EQ(0, run.status) << path << ": " << run.err;
        // TLS records (the examples hold them on port 443) are encrypted:
        // their bytes are random and say nothing about the script's variables.
        for (const std::string& line :
             tsharkFields(dir, dir.file("o.pcap"), {"udp.payload", "tcp.payload"}, "!(tcp.port == 443)")) {
            const size_t bar = line.find('|');
            const std::string payload = fromHex(line.substr(0, bar)) + fromHex(line.substr(bar + 1));
            std::smatch match;
            EXPECT_FALSE(std::regex_search(payload, match, reference)) << path << " sends " << match.str(0);
        }
    }
}

} // namespace
