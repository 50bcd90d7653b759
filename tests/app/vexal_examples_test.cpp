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

// A python3 program that writes the script argv[1] to argv[2] with every
// ssl.send and ssl.recv payload (the last element of the step) emptied, and
// prints how many non-empty payloads the client (ssl.send) and the server
// (ssl.recv) had.
const char EMPTY_TLS_PAYLOADS[] = R"(import json, sys
counts = {"ssl.send": 0, "ssl.recv": 0}
def empty(node):
    if isinstance(node, list):
        if len(node) >= 2 and isinstance(node[0], str) and node[0] in counts:
            counts[node[0]] += node[-1] != ""
            node[-1] = ""
        for item in node:
            empty(item)
    elif isinstance(node, dict):
        for item in node.values():
            empty(item)
with open(sys.argv[1]) as script:
    tree = json.load(script)
empty(tree)
with open(sys.argv[2], "w") as twin:
    json.dump(tree, twin)
print(counts["ssl.send"], counts["ssl.recv"])
)";

// Each TLS session of an example's capture has its ClientHello from the
// client and its TLS 1.3 ServerHello from the server, and each side whose
// steps send data shows application-data records beyond those of the same
// example with its payloads emptied: in TLS 1.3 the handshake after the
// ServerHello is encrypted into records of the same type as the data.
void expectTlsConversations(const ScratchDir& dir, const std::string& path,
                            const std::vector<std::vector<TlsSessionRead>>& streams)
{
    const std::string twin = dir.file("twin.json");
    RunResult made = runCommand(dir, {"/usr/bin/python3", "-c", EMPTY_TLS_PAYLOADS, path, twin}, "");
    ASSERT_EQ(0, made.status) << made.err;
    std::istringstream counts(made.out);
    size_t payloads[2] = {};
    counts >> payloads[0] >> payloads[1];
    RunResult run = runVexal(dir, {"--in.file", twin, "--out.file", dir.file("twin.pcap")});
    ASSERT_EQ(0, run.status) << run.err;
    const std::vector<std::vector<TlsSessionRead>> twinStreams = tsharkTlsSessions(dir, dir.file("twin.pcap"), 443);
    ASSERT_EQ(streams.size(), twinStreams.size());
    // Records and type-23 records of the client and of the server, in the
    // example's capture (0) and in the twin's (1).
    size_t records[2][2] = {};
    size_t dataRecords[2][2] = {};
    for (size_t capture = 0; capture < 2; ++capture) {
        for (const std::vector<TlsSessionRead>& sessions : capture == 0 ? streams : twinStreams) {
            for (const TlsSessionRead& session : sessions) {
                EXPECT_EQ(1u, session.client.clientHellos) << path;
                EXPECT_EQ(1u, session.server.serverHellos) << path;
                EXPECT_EQ(0u, session.client.serverHellos + session.server.clientHellos) << path;
                EXPECT_EQ("0x0304", session.version) << path;
                records[capture][0] += session.client.records;
                records[capture][1] += session.server.records;
                dataRecords[capture][0] += session.client.dataRecords;
                dataRecords[capture][1] += session.server.dataRecords;
            }
        }
    }
    for (size_t side = 0; side < 2; ++side) {
        SCOPED_TRACE(side == 0 ? "client" : "server");
        EXPECT_EQ(records[0][side] - records[1][side], dataRecords[0][side] - dataRecords[1][side]) << path;
        if (payloads[side] == 0) {
            EXPECT_EQ(records[1][side], records[0][side]) << path;
        } else {
            EXPECT_GE(records[0][side], records[1][side] + payloads[side]) << path;
        }
    }
}

// Beside well-formed frames, a TCP connection without any analysis flag and,
// where an example speaks TLS (on port 443), whole TLS conversations.
TEST(VexalExamples, EveryExampleRunsCleanly)
{
    REQUIRE_PROGRAM("/usr/bin/tshark");
    REQUIRE_PROGRAM("/usr/bin/python3");
    size_t count = 0;
    for (const std::string& path : examplePaths()) {
        ++count;
        ScratchDir dir;
        RunResult run = runVexal(dir, {"--in.file", path, "--out.file", dir.file("o.pcap")});
        EXPECT_EQ(0, run.status) << path << ": " << run.err;
        EXPECT_EQ(std::string::npos, run.err.find("ERROR")) << path;
        EXPECT_FALSE(tsharkFields(dir, dir.file("o.pcap"), {"frame.number"}).empty()) << path;
        EXPECT_EQ(std::vector<std::string>{}, tsharkTcpProblems(dir, dir.file("o.pcap"))) << path;
        const std::vector<std::vector<TlsSessionRead>> streams = tsharkTlsSessions(dir, dir.file("o.pcap"), 443);
        if (std::filesystem::path(path).filename() == "tls.json") {
            EXPECT_FALSE(streams.empty()) << path;
        }
        if (!streams.empty())
            expectTlsConversations(dir, path, streams);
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
